#pragma once

#include <QWidget>

class QTextBrowser;
class QPushButton;

// The program's help window: the HTML pages of the help folder beside the program, with Back,
// Forward and Contents. One window serves every request; a request with a topic opens that
// anchor of the page.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows page (a file of the help folder) at topic (an anchor, may be empty). Returns false
    // when the page does not exist; nothing is shown then.
    static bool ShowHelp(const QString& page, const QString& topic = QString());
    // Shows a page of the help folder beside the program (AppPath "help/<name>") at topic; when
    // it cannot be shown the user is told so. Returns whether it was shown.
    static bool ShowPage(const QString& name, const QString& topic = QString());
    // F1 anywhere in window (a top-level window of the program) shows that page at topic.
    static void AddHelpKey(QWidget* window, const QString& name, const QString& topic = QString());
    // The window when one is open.
    static HelpWindow* current();

    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return m_browser; }

private:
    void open(const QString& page, const QString& topic);

    QTextBrowser* m_browser = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_home = nullptr;
    QString m_homePage;
};
