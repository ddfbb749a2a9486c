#include "HelpWindow.h"

#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/widgets/WindowRegistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kName = "frmHelp";
}

HelpWindow* HelpWindow::current() { return WindowRegistry::instance().find<HelpWindow>(kName); }

bool HelpWindow::ShowHelp(const QString& page, const QString& topic)
{
    if (!QFileInfo(page).isFile()) return false;
    HelpWindow* w = WindowRegistry::instance().single<HelpWindow>(kName, [] { return new HelpWindow; });
    w->open(page, topic);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

bool HelpWindow::ShowPage(const QString& name, const QString& topic)
{
    const QString page = QDir(env().SharedPath()).filePath(QStringLiteral("help/") + name);
    if (ShowHelp(page, topic)) return true;
    prompt().msgBox(QStringLiteral("The help could not be opened."), int(MsgBox::Exclamation), QStringLiteral("Help"));
    return false;
}

void HelpWindow::AddHelpKey(QWidget* window, const QString& name, const QString& topic)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setObjectName(QStringLiteral("HelpKey"));
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [name, topic] { ShowPage(name, topic); });
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Quorvel Help"));
    resize(760, 620);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    // Addresses outside the help (web pages, mail) go to the desktop; help pages stay here.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative()) m_browser->setSource(m_browser->source().resolved(url));
        else if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto")
            QDesktopServices::openUrl(url);
    });

    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_forward = new QPushButton(QStringLiteral("&Forward >"), this);
    m_home = new QPushButton(QStringLiteral("&Contents"), this);
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (!m_homePage.isEmpty()) m_browser->setSource(QUrl::fromLocalFile(m_homePage));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

void HelpWindow::open(const QString& page, const QString& topic)
{
    m_homePage = QFileInfo(page).absolutePath() + "/index.html";
    QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    if (!topic.isEmpty()) url.setFragment(topic);
    m_browser->setSource(url);
}
