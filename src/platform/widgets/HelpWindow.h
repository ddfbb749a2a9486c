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
    // F1 anywhere in widget (a window of the program, or a panel of one) shows that page of the
    // help at topic. F1 goes to the page of the nearest widget that has one, from the focus
    // outwards: a panel's page before its window's, a window owned by another without a page of
    // its own to its owner's.
    static void AddHelpKey(QWidget* widget, const QString& name, const QString& topic = QString());
    // The page (a file name of the help folder) F1 in widget shows, with its topic after a "#";
    // empty when none.
    static QString HelpPageOf(const QWidget* widget);
    // The window when one is open.
    static HelpWindow* current();

    explicit HelpWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(const QString& page, const QString& topic);

    QTextBrowser* m_browser = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_home = nullptr;
    QString m_homePage;
};
