#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Tells a small window that the user has gone elsewhere: lost() is called once another window of
// the program has taken the activation from it, decided after the activation has settled, so the
// window's own popups, menus, child windows and message boxes do not count, nor does another
// program. The help window does not count either: while the user reads it the window stays, and it
// is left when the user goes on from the help to another window. The popup windows that close when
// the user clicks away use it.
class DeactivationWatch : public QObject {
    Q_OBJECT
public:
    // Watches window (and is owned by it). While suspended returns true, nothing is reported.
    DeactivationWatch(QWidget* window, std::function<void()> lost, std::function<bool()> suspended = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    void followHelp();

    QWidget* m_window;
    std::function<void()> m_lost;
    std::function<bool()> m_suspended;
    QMetaObject::Connection m_afterHelp; // waiting for the next window after the help
};
