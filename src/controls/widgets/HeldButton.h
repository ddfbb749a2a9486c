#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

// The button the user was going to when a refusal kept the focus where it was (a value refused as
// a box or a grid cell was left): what took the focus to it clicks nothing, as a click is held back
// while the program's message window is up. That is the press that moved the focus, with its
// release, and the click a key sets going once it took the focus there (the access key of a toggle,
// which moves the focus first and clicks a moment later; the access key of an owner-drawn button,
// which clicks as soon as the focus is there). A held toggle keeps its state, and so does every
// other button of its set: a radio's key leaves both radios as they were. The button reached again,
// by the focus, a press or its key, goes on: the refusal is asked again there.
class HeldButton : public QObject {
public:
    explicit HeldButton(QObject* parent = nullptr) : QObject(parent) {}

    // Holds button back when it is one (a QAbstractButton or an owner-drawn cktButton; nullptr or
    // any other widget: none); a button held before is let go.
    void hold(QWidget* button);
    bool holds(const QWidget* button) const { return button && m_held == button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_held;
    bool m_pressed = false; // the press held came: its release ends the hold
};
