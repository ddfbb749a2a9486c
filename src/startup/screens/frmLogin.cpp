/*
 * Runs the login dialog. The constructor builds the form, fills the data file list and the
 * remembered user name, and paints the side picture at the final fixed size; showEvent places the
 * window and sets focus once. Picking the list's last entry browses for another file, which
 * changes the environment's data path and file and refills the list. Login passes the chosen name,
 * credentials and remember flag to LoginCheck::LogIn, then opens the menu or returns focus to the
 * user name box, depending on the outcome.
 */
#include "frmLogin.h"

#include "BuildInfo.h"
#include "ProgressLink.h"
#include "SidebarPicture.h"
#include "frmProgress.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/DataFilePath.h"
#include "startup/LoginCheck.h"
#include "startup/modMain.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The last entry of the database list; picking it opens a file dialog instead of naming a data
// file.
const QString kOther = QStringLiteral("(Other...)");
} // namespace

QString frmLogin::VersionText()
{
    // Example: version 2, 5 and 11 gives "v2.5.11", or "v2.5.11 [med]" in the medical edition.
    QString text = QStringLiteral("v%1.%2.%3")
                       .arg(BuildInfo::VersionMajor)
                       .arg(BuildInfo::VersionMinor)
                       .arg(BuildInfo::VersionRevision);
    if (modMain::IsMedicalEdition()) text += " [med]";
    return text;
}

frmLogin::frmLogin(QWidget* parent) : QDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("getting-started.html"), QStringLiteral("login"));
    setObjectName("frmLogin");
    setWindowTitle(" Quorvel Accounting Software");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    imgSidebar = new QLabel(this);
    imgSidebar->setObjectName("imgSidebar");
    imgSidebar->setFixedWidth(110);
    imgSidebar->setScaledContents(true);
    outer->addWidget(imgSidebar);

    // The version text and its shadow, at the foot of the side picture.
    for (int i = 1; i >= 0; --i) {
        lblVersion[i] = new QLabel(VersionText(), imgSidebar);
        lblVersion[i]->setObjectName(QStringLiteral("lblVersion_%1").arg(i));
        QFont f = lblVersion[i]->font();
        f.setBold(true);
        lblVersion[i]->setFont(f);
        lblVersion[i]->setStyleSheet(i == 0 ? "color: white;" : "color: #0a1c3a;");
        lblVersion[i]->adjustSize();
    }

    auto* right = new QVBoxLayout;
    right->setContentsMargins(18, 16, 18, 14);
    right->setSpacing(8);
    outer->addLayout(right, 1);

    auto* welcome = new QLabel("Welcome to Quorvel,", this);
    welcome->setObjectName("Label_0");
    QFont bold = welcome->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    welcome->setFont(bold);
    welcome->setProperty("Tag", "{NOFONTCHANGE}"); // the greeting stays a heading
    right->addWidget(welcome);
    auto* intro = new QLabel("Before you can use this system, you must log in by providing your user name and password.", this);
    intro->setObjectName("Label_1");
    intro->setWordWrap(true);
    right->addWidget(intro);
    right->addSpacing(4);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    cboDatabase = new QComboBox(this);
    cboDatabase->setObjectName("cboDatabase");
    cboDatabase->setEditable(false);
    cboDatabase->setMinimumWidth(200);
    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName("txtUsername");
    txtUsername->setToolTip("Type in your user name in this text box");
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName("txtPassword");
    txtPassword->setToolTip("Type in your password in this text box");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet("lineedit-password-character: 42;"); // typed characters show as "*"
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("Select a database", cboDatabase), 0, 0);
    grid->addWidget(cboDatabase, 0, 1);
    grid->addWidget(label("User name", txtUsername), 1, 0);
    grid->addWidget(txtUsername, 1, 1);
    grid->addWidget(label("Password", txtPassword), 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    right->addLayout(grid);

    chkRemember = new QCheckBox("Remember my user name for future logins", this);
    chkRemember->setObjectName("chkRemember");
    chkRemember->setToolTip("Tick if you want to automatically use this user name for future logins");
    right->addWidget(chkRemember);
    right->addStretch(1);

    auto* line = new QFrame(this);
    line->setObjectName("fra3D");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    right->addWidget(line);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdContinue = new QPushButton("&Login", this);
    cmdContinue->setObjectName("cmdContinue");
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    for (QPushButton* b : {cmdContinue, cmdCancel}) {
        // Neither button is auto-default, so Enter in the text boxes is left to eventFilter.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);

    connect(cmdContinue, &QPushButton::clicked, this, &frmLogin::cmdContinue_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    connect(cboDatabase, &QComboBox::activated, this, &frmLogin::cboDatabase_Click);
    txtUsername->installEventFilter(this);
    txtPassword->installEventFilter(this);

    // Load.
    ApplyFontSettings(this);
    FillDatabaseList();
    // A stored name fills the box and ticks Remember; an empty one leaves Remember unticked.
    const QString last = env().GetLocalSetting("LastLogin", true);
    txtUsername->setText(last);
    chkRemember->setChecked(!last.isEmpty());

    for (QLabel* l : lblVersion) l->adjustSize();
    // The size is fixed at no less than 500 by 290, or larger if the layout needs it. This happens
    // before the picture is painted, so the picture matches the final height.
    setFixedSize(QSize(500, 290).expandedTo(sizeHint()));
    // The foot of the picture is kept clear for the version label plus 16 pixels.
    imgSidebar->setPixmap(SidebarPicture::make(QSize(imgSidebar->width(), height()), lblVersion[0]->height() + 16));
    const int top = height() - lblVersion[0]->height() - 10;
    lblVersion[0]->move(10, top);
    lblVersion[1]->move(11, top + 1);
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is placed only once: later shows keep it wherever the user moved it.
    if (m_placed) return;
    m_placed = true;
    if (QScreen* s = screen()) {
        const QRect r = s->geometry();
        // Centred across the screen and a quarter of the free height down. For example, a 1920 by
        // 1080 screen and a 500 by 290 frame give x 710 and y 197.
        move(r.x() + (r.width() - frameGeometry().width()) / 2, r.y() + (r.height() - frameGeometry().height()) / 4);
    }
    // Focus goes to the password box when a remembered name is already filled in.
    if (txtUsername->text().isEmpty())
        txtUsername->setFocus();
    else
        txtPassword->setFocus();
}

void frmLogin::FillDatabaseList()
{
    // m_filling makes cboDatabase_Click ignore any activation while the list is rebuilt.
    m_filling = true;
    cboDatabase->clear();
    AppEnvironment& e = env();
    const QStringList names = LoginCheck::DataFileNames(e.DataPath(), e.DataFileExtension());
    cboDatabase->addItems(names);
    cboDatabase->addItem(kOther);
    cboDatabase->setCurrentIndex(LoginCheck::IndexOfDataFile(names, e.DataFile()));
    m_filling = false;
}

void frmLogin::cboDatabase_Click(int index)
{
    // Only the last entry reacts; picking a data file just changes the selection.
    if (m_filling || cboDatabase->itemText(index) != kOther) return;
    AppEnvironment& e = env();
    const QString path = prompt().openFile(this, "Select a database", "Quorvel Data Files|*" + e.DataFileExtension(),
                                           e.DataPath());
    if (path.isEmpty()) {
        // Cancelling the file dialog leaves no entry selected, so Login then passes an empty name.
        cboDatabase->setCurrentIndex(-1);
        return;
    }
    const DataFilePath parts = DataFilePath::split(path);
    // Either setter may throw DbError. The message is shown, and the list is refilled either way
    // from what the environment now holds.
    try {
        e.setDataPath(parts.folder);
        e.setDataFile(parts.name);
    } catch (const DbError& error) {
        // The choice holds for this run; the user hears that it will not be kept.
        prompt().msgBox(this, error.description(), MsgBox::Exclamation, "Login");
    }
    FillDatabaseList();
}

void frmLogin::cmdContinue_Click()
{
    const int index = cboDatabase->currentIndex();
    // Both "nothing selected" and the last entry give an empty name.
    const QString selected = index >= 0 && cboDatabase->itemText(index) != kOther ? cboDatabase->itemText(index) : QString();
    // The progress window is loaded, hidden, for the upgrade, and unloaded after it.
    ProgressLink progress;
    // A fraction of 0 only updates the window; frmProgress shows itself only for values above 0.
    progress.window()->setProgressAndShow(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoginCheck::Outcome outcome = LoginCheck::LogIn(selected, txtUsername->text(), txtPassword->text(),
                                                          chkRemember->isChecked(), &progress, [&] { progress.unload(); });
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case LoginCheck::Outcome::LoggedIn: {
        // On success, the access level is copied from the environment and the dialog hides. The
        // menu screen is opened by name if the registry yields one, and then the dialog closes.
        m_accessLevel = env().AccessLevel();
        hide();
        // The menu is a screen of a part of the program above the start-up: opened by its name.
        if (QWidget* menu = WindowRegistry::instance().open(QStringLiteral("frmMenu"))) {
            menu->show();
            menu->raise();
        }
        close();
        break;
    }
    case LoginCheck::Outcome::Rejected:
        // A rejected password resets the level to 0 and moves focus to the user name box, where
        // eventFilter then selects its text.
        m_accessLevel = 0;
        txtUsername->setFocus();
        break;
    default: break;
    }
}

void frmLogin::cmdCancel_Click() { close(); }

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn) {
        // Selection is deferred to the event loop, so it runs after the line edit has finished its
        // own focus handling.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (edit == txtUsername)
                txtPassword->setFocus();
            else
                cmdContinue->click();
            // Enter is consumed: in the user name box it moves focus to the password, and in the
            // password box it presses Login.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
