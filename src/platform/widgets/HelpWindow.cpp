#include "HelpWindow.h"

#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/widgets/WindowRegistry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kName = "frmHelp";
const char* const kPage = "helpPage";
const char* const kTopic = "helpTopic";

// F1 for the whole program: the page of the widget the key went to, or of the nearest widget
// around it that has one.
class HelpKey : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        for (const QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            const QString page = w->property(kPage).toString();
            if (!page.isEmpty()) {
                HelpWindow::ShowPage(page, w->property(kTopic).toString());
                return true;
            }
            // A modal message or question of a window is answered first: its owner's page would wait behind it.
            if (w->isWindow() && w->isModal()) return false;
        }
        return false;
    }
};
} // namespace

HelpWindow* HelpWindow::current() { return WindowRegistry::instance().find<HelpWindow>(kName); }

bool HelpWindow::ShowHelp(const QString& page, const QString& topic)
{
    if (!QFileInfo(page).isFile()) return false;
    HelpWindow* w = WindowRegistry::instance().single<HelpWindow>(kName, [] { return new HelpWindow; });
    // A modal dialog blocks every window but its own: asked for from one, the help comes up modal
    // itself, above the dialog, so that its page scrolls, its buttons take clicks and Esc closes it,
    // while the dialog waits behind it until the help is closed. Asked for from any other window the
    // help is an ordinary window beside it. Qt takes a new modality only while a window is hidden.
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal == w ? w->windowModality() : modal ? Qt::ApplicationModal : Qt::NonModal;
    if (w->windowModality() != wanted) {
        w->hide();
        w->setWindowModality(wanted);
    }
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
    prompt().msgBox(nullptr, QStringLiteral("The help could not be opened."), int(MsgBox::Exclamation), QStringLiteral("Help"));
    return false;
}

void HelpWindow::AddHelpKey(QWidget* widget, const QString& name, const QString& topic)
{
    widget->setProperty(kPage, name);
    widget->setProperty(kTopic, topic);
    // One filter for the program, made with the first page.
    static QPointer<HelpKey> filter;
    if (!filter && qApp) {
        filter = new HelpKey(qApp);
        qApp->installEventFilter(filter);
    }
}

QString HelpWindow::HelpPageOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString page = w->property(kPage).toString();
        if (page.isEmpty()) continue;
        const QString topic = w->property(kTopic).toString();
        return topic.isEmpty() ? page : page + u'#' + topic;
    }
    return QString();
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

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the help, as it closes the program's dialogs.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::open(const QString& page, const QString& topic)
{
    m_homePage = QFileInfo(page).absolutePath() + "/index.html";
    QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    if (!topic.isEmpty()) url.setFragment(topic);
    m_browser->setSource(url);
}
