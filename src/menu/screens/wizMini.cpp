/*
 * Runs the guide window, a single shared instance that swaps between a choice page and a step
 * page. setFormName loads the guides for a screen from the data file, builds one radio button per
 * guide and resets m_steps to step 0. Each Next or Back then asks m_steps for a Move and either
 * shows its step, rebuilds the choice page or closes the window. Database errors while reading
 * guides or steps give an empty choice list or close the window rather than propagating. Demo
 * creates one media player and one separate video window on first use and reuses them for later
 * steps.
 */
#include "wizMini.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {
// The guarded pointer turns null once the window is deleted after closing, so instance() then
// builds a new one.
QPointer<wizMini> g_instance;
}

wizMini* wizMini::instance()
{
    if (!g_instance) {
        g_instance = new wizMini;
        // Closing deletes the window, which clears g_instance.
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return g_instance;
}

wizMini::wizMini(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("getting-started.html"));
    setObjectName("wizMini");
    setWindowTitle("Wizard");

    lblHeading = new QLabel(this);
    lblHeading->setObjectName("lblHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    lblHeading->setFont(headingFont);

    lblBody = new QLabel(this);
    lblBody->setObjectName("lblBody");
    lblBody->setWordWrap(true);
    lblBody->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblBody->setTextFormat(Qt::PlainText);

    picChoice = new QWidget(this);
    picChoice->setObjectName("picChoice");
    auto* choiceLayout = new QVBoxLayout(picChoice);
    choiceLayout->setContentsMargins(8, 0, 0, 0);
    choiceLayout->addStretch();

    cmdPrev = new QPushButton("< Back", this);
    cmdPrev->setObjectName("cmdPrev");
    cmdNext = new QPushButton("Next >", this);
    cmdNext->setObjectName("cmdNext");
    cmdNext->setDefault(true);
    cmdDemo = new QPushButton("Demo", this);
    cmdDemo->setObjectName("cmdDemo");
    cmdClose = new QPushButton("Hide", this);
    cmdClose->setObjectName("cmdClose");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDemo);
    buttons->addStretch();
    buttons->addWidget(cmdPrev);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(lblBody, 1);
    layout->addWidget(picChoice, 1);
    layout->addLayout(buttons);
    resize(420, 260);

    connect(cmdNext, &QPushButton::clicked, this, &wizMini::cmdNext_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &wizMini::cmdPrev_Click);
    connect(cmdDemo, &QPushButton::clicked, this, &wizMini::cmdDemo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &wizMini::cmdClose_Click);

    // Form_Load
    cmdNext->setEnabled(false);
    cmdPrev->setEnabled(false);
    cmdDemo->setEnabled(false);
    lblBody->hide();
    picChoice->show();
}

wizMini::~wizMini()
{
    // The video window has no parent, so it is not destroyed with this one; the guarded pointer is
    // null if it is already gone.
    if (m_video) m_video->deleteLater();
}

void wizMini::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    raise(); // Form_Activate: above all others (the window flag keeps it there)
}

// SharedPath ends with a separator, so a step video "intro.mp4" is read from SharedPath +
// "media/intro.mp4".
QString wizMini::VideoPath(const QString& video) { return env().SharedPath() + "media/" + video; }

void wizMini::setFormName(const QString& name)
{
    m_formName = name;
    // Guides from an earlier screen are deleted first; deleting a widget also takes it out of the
    // layout.
    qDeleteAll(WizardChoice);
    WizardChoice.clear();

    QList<GuideSteps::Guide> guides;
    try {
        guides = GuideSteps::GuidesOf(env().Connection(), name);
    } catch (const DbError&) {
        guides.clear(); // no data file: a choice page without guides
    }
    auto* choiceLayout = static_cast<QVBoxLayout*>(picChoice->layout());
    for (int i = 0; i < guides.size(); ++i) {
        auto* option = new QRadioButton(guides[i].description, picChoice);
        option->setObjectName(QStringLiteral("WizardChoice_%1").arg(i));
        option->setProperty("Tag", guides[i].name);
        // Inserting at index i keeps the guides in their listed order, above the stretch added in
        // the constructor.
        choiceLayout->insertWidget(i, option);
        // The index is captured, but the handler only enables Next.
        connect(option, &QRadioButton::clicked, this, [this, i] { WizardChoice_Click(i); });
        option->setChecked(false);
        option->setVisible(true);
        WizardChoice.append(option);
    }
    choiceLayout->activate();
    // Resetting brings stepNumber back to 0, so the next Next reads the checked choice instead of
    // moving within the old guide.
    m_steps.reset();
    showChoicePage();
}

void wizMini::showChoicePage()
{
    lblHeading->setText(GuideSteps::ChoiceHeading);
    cmdNext->setText("Next >");
    // "FINISH" is set only by showStep on a guide's last step.
    cmdNext->setProperty("Tag", QString());
    cmdNext->setEnabled(false);
    cmdPrev->setEnabled(false);
    cmdDemo->setEnabled(false);
    lblBody->hide();
    picChoice->show();
}

void wizMini::setWizardName(const QString& name)
{
    m_wizardName = name;
    bringFormToFront();
}

void wizMini::WizardChoice_Click(int) { cmdNext->setEnabled(true); }

void wizMini::cmdNext_Click()
{
    QString guide = m_wizardName;
    // At step 0 the guide comes from the checked choice and is kept in m_wizardName for every
    // later Next. Next stays disabled until a choice is clicked.
    if (m_steps.stepNumber() == 0) {
        guide.clear();
        for (QRadioButton* option : WizardChoice)
            if (option->isChecked()) guide = option->property("Tag").toString();
        setWindowTitle("Wizard");
        picChoice->hide();
        m_wizardName = guide;
    }
    GuideSteps::Move move = GuideSteps::Move::Close;
    try {
        move = m_steps.next(env().Connection(), guide);
    } catch (const DbError&) {
        move = GuideSteps::Move::Close;
    }
    if (move == GuideSteps::Move::Close) {
        close();
        return;
    }
    showStep();
    cmdPrev->setEnabled(true);
}

void wizMini::cmdPrev_Click()
{
    const GuideSteps::Move move = m_steps.back();
    // Going back past the first step rebuilds the choice page for the same screen, which also
    // resets the steps.
    if (move == GuideSteps::Move::ShowChoice) {
        setFormName(m_formName);
        return;
    }
    if (move == GuideSteps::Move::Close) {
        close();
        return;
    }
    showStep();
}

void wizMini::showStep()
{
    const bool last = m_steps.isLast();
    cmdNext->setText(m_steps.nextCaption());
    // The tag marks the last step, whose button caption comes from nextCaption.
    cmdNext->setProperty("Tag", last ? QStringLiteral("FINISH") : QString());
    cmdNext->setEnabled(true);
    const GuideSteps::Step* step = m_steps.current();
    // Demo only for a step whose video is there to play.
    cmdDemo->setEnabled(m_steps.demoAvailable() && step && QFileInfo(VideoPath(step->video)).isFile());
    lblHeading->setText(m_steps.heading());
    lblBody->setText(step ? step->body : QString());
    lblBody->show();
    picChoice->hide();
    bringFormToFront();
}

void wizMini::bringFormToFront()
{
    // Without a screen name there is nothing to bring forward.
    if (m_formName.isEmpty()) return;
    if (QWidget* form = WindowRegistry::instance().find(m_formName)) {
        form->raise();
        form->activateWindow();
        form->setFocus();
        // Raised after the screen so the guide stays above the screen it describes.
        raise();
    }
}

void wizMini::cmdDemo_Click()
{
    const GuideSteps::Step* step = m_steps.current();
    // A step with a blank video name has nothing to play.
    if (!step || step->video.trimmed().isEmpty()) return;
    if (!Player) {
        Player = new QMediaPlayer(this);
        Player->setAudioOutput(new QAudioOutput(Player));
    }
    if (!m_video) {
        m_video = new QVideoWidget;
        // Closing the demo window only hides it, so later demos reuse it.
        m_video->setAttribute(Qt::WA_DeleteOnClose, false);
        m_video->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                | Qt::MSWindowsFixedSizeDialogHint);
        m_video->setWindowTitle("Demo");
        m_video->resize(640, 480);
        // If the video window is destroyed, the player stops instead of playing without an output.
        connect(m_video, &QObject::destroyed, Player, &QMediaPlayer::stop);
    }
    // Stopping first makes a demo that is still playing restart with the current step's file.
    Player->stop();
    Player->setVideoOutput(m_video);
    Player->setSource(QUrl::fromLocalFile(VideoPath(step->video)));
    m_video->show();
    m_video->raise();
    Player->play();
}

void wizMini::cmdClose_Click()
{
    // Both the sound and the demo window stop before the guide closes, because neither goes away
    // with the guide.
    if (Player) Player->stop();
    if (m_video) m_video->close();
    close();
}
