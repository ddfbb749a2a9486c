#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QEvent;

// The button the user was going to when a refusal kept the focus where it was (a value refused as
// a box or a grid cell was left): what took the focus to it clicks nothing, as a click is held back
// while the program's message window is up. That is the press that moved the focus, with its
// release, and the click a key sets going a moment after it took the focus there (the access key
// of a toggle, which moves the focus first). The button reached again, by the focus, a press or
// its key, goes on: the refusal is asked again there.
class HeldButton : public QObject {
public:
    explicit HeldButton(QObject* parent = nullptr) : QObject(parent) {}

    // Holds button back (nullptr: none); a button held before is let go.
    void hold(QAbstractButton* button);
    bool holds(const QAbstractButton* button) const { return button && m_held == button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractButton> m_held;
    bool m_pressed = false; // the press held came: its release ends the hold
};
