/*
 * Builds and runs a fixed-size setup wizard: a sidebar picture, a strip with Previous, Next and
 * Cancel buttons, and page frames kept in WizardFrame by page constant, all placed on one
 * rectangle and shown one at a time. Sequence lists the page constants in the order they are
 * visited, m_currentStep indexes into it and m_previousStep holds the step that Back returns to.
 * Next checks the current page through the WizardRules functions, and on the data file page it may
 * replace Sequence and record an overwrite agreement. On the last step Cancel turns into Finish,
 * which gathers every control into WizardChoices through Choices() and lets WizardFinish::Finish
 * decide whether to start the program, go back to the data file page or stay. The constructor must
 * build the pages before it fills in the default values, because those values go into widgets that
 * buildPages creates.
 */
#include "wizConfiguration.h"

#include "SidebarPicture.h"
#include "controls/widgets/NumberBox.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"
#include "startup/DataFilePath.h"
#include "startup/WizardRules.h"
#include "startup/modMain.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace WizardRules;

namespace {

// Twips (1440 to the inch) to pixels of this screen.
int px(int twips, const QWidget* w) { return qRound(twips * w->logicalDpiX() / 1440.0); }

// Word wrap lets long explanations break within the page width instead of widening the layout; the
// parent owns the label.
QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Gives indexed controls names such as "txtField_3" (name "txtField", index 3), so each member of
// an array has its own object name.
void setIndexedName(QWidget* w, const char* name, int index)
{
    w->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
}

} // namespace

// The user's documents folder with the platform's separators, used as the base of the proposed
// database path.
QString wizConfiguration::DocumentsFolder()
{
    return QDir::toNativeSeparators(UserDocumentsFolder());
}

wizConfiguration::wizConfiguration(QWidget* parent, const QDate& today) : QDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("getting-started.html"), QStringLiteral("wizard"));
    setObjectName("wizConfiguration");
    setWindowTitle(" Quorvel - Configuration Wizard");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The wizard keeps its own font, whatever the user's font settings.
    setFont(QFont(WizardFontName, 8));

    // The window: 7188 x 5448 twips outside, the pages at 1440, 120 sized 5295 x 4095.
    setFixedSize(px(7188, this) - 6, px(5448, this) - 28);
    // All pages share this rectangle; at 96 dpi px(1440)=96, px(120)=8, px(5295)=353 and
    // px(4095)=273, so the pages sit at (96, 8), sized 353 x 273, with bottom() at 280.
    const QRect pageRect(px(1440, this), px(120, this), px(5295, this), px(4095, this));

    imgSidebar = new QLabel(this);
    imgSidebar->setObjectName("imgSidebar");
    // The sidebar fills the area left of the pages minus a 120-twip gap and reaches 60 twips below
    // them; at 96 dpi that is 88 x 284 pixels.
    imgSidebar->setGeometry(0, 0, pageRect.left() - px(120, this), pageRect.bottom() + px(60, this));
    imgSidebar->setPixmap(SidebarPicture::make(imgSidebar->size()));

    auto* strip = new QWidget(this);
    strip->setObjectName("Buttons");
    // The button strip starts 90 twips below the pages (286 at 96 dpi) and takes the rest of the
    // window's height.
    const int stripTop = pageRect.bottom() + px(90, this);
    strip->setGeometry(0, stripTop, width(), height() - stripTop);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(px(120, this), 0, px(120, this), px(120, this));
    fra3D = new QFrame(strip);
    fra3D->setObjectName("fra3D");
    fra3D->setFrameShape(QFrame::HLine);
    fra3D->setFrameShadow(QFrame::Sunken);
    stripLayout->addWidget(fra3D);
    stripLayout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cmdBack = new QPushButton("< &Previous", strip);
    cmdBack->setObjectName("cmdBack");
    cmdNext = new QPushButton("&Next >", strip);
    cmdNext->setObjectName("cmdNext");
    cmdClose = new QPushButton("&Cancel", strip);
    cmdClose->setObjectName("cmdClose");
    // With autoDefault off, a button does not become the dialog's default when it takes focus, so
    // Enter in a box does not press Next, Previous or Cancel by itself.
    for (QPushButton* b : {cmdBack, cmdNext, cmdClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(px(1200, this));
        row->addWidget(b);
    }
    // The row holds stretch, Previous, Next and Cancel at positions 0 to 3, so the spacing
    // inserted at 3 separates Cancel from Next.
    row->insertSpacing(3, px(120, this));
    stripLayout->addLayout(row);
    // The first step has no earlier step to return to.
    cmdBack->setEnabled(false);
    connect(cmdBack, &QPushButton::clicked, this, &wizConfiguration::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &wizConfiguration::cmdNext_Click);
    connect(cmdClose, &QPushButton::clicked, this, &wizConfiguration::cmdClose_Click);

    // Pages must exist before their geometry is set and before the defaults below are written into
    // their boxes; any WizardFrame slot that no page filled stays null and is skipped.
    buildPages();
    for (QWidget* page : WizardFrame)
        if (page) {
            page->setGeometry(pageRect);
            page->hide();
        }

    // Load.
    Sequence = InitialSequence();
    optDatafile[0]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to enable only the first
    // path box and its browse button.
    optDatafile_Click(0);
    // The same proposal, "Quorvel Data" then "Default" plus the data file extension under the
    // documents folder, goes into both boxes, so either option starts with a path.
    const QString proposed = DocumentsFolder() + QDir::separator() + "Quorvel Data" + QDir::separator() + "Default" +
                             env().DataFileExtension();
    txtDatafile[0]->setText(proposed);
    txtDatafile[1]->setText(proposed);
    txtField[3]->setText(env().GetLocalSetting("CompanyName", false));
    txtField[0]->setText(env().GetLocalSetting("BusinessName", false));
    cboBAS->setCurrentIndex(0);
    cboIAS->setCurrentIndex(0);
    // The period is derived from the date given to the constructor and written as dd/mm/yyyy text,
    // which the period check reads back later.
    const Period period = DefaultPeriod(today);
    txtStart->setText(vb::FormatDate(period.start, "dd/mm/yyyy"));
    txtEnd->setText(vb::FormatDate(period.end, "dd/mm/yyyy"));
    cboFont->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the sample fonts for the second choice are
    // applied here by hand.
    cboFont_Click(1);
    // Every page was hidden while being placed, so only the opening page is visible at start.
    WizardFrame[OpeningPage]->show();

    // Centres the window on its screen's available area; if no screen is known, the position is
    // left as it is.
    if (QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
}

// Creates a borderless page with a heading one point larger and bold, and records it in
// WizardFrame under its page constant. The continueNote property is only read later by finishPage,
// which adds the "Click [Next]" line after the caller has filled the page.
QWidget* wizConfiguration::makePage(int index, const QString& title, bool continueNote)
{
    auto* page = new QFrame(this);
    setIndexedName(page, "WizardFrame", index);
    page->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(90, this));
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("lblTitle_%1").arg(index));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    heading->setFont(f);
    layout->addWidget(heading);
    WizardFrame[index] = page;
    if (continueNote) page->setProperty("continueNote", true);
    return page;
}

void wizConfiguration::buildPages()
{
    // Must run after a page's content is added: the stretch pushes the optional continue note to
    // the bottom of the page.
    auto finishPage = [](QWidget* page) {
        auto* layout = static_cast<QVBoxLayout*>(page->layout());
        layout->addStretch(1);
        if (page->property("continueNote").toBool()) layout->addWidget(new QLabel("Click [Next] to continue ...", page));
    };

    // 0: welcome
    {
        QWidget* p = makePage(OpeningPage, "Thank you for choosing Quorvel", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("This wizard will help you set up and configure the Quorvel accounting package.", p));
        l->addWidget(wrapped("You can press the [Back] button at any time to go back and correct any of the "
                             "information you have entered.", p));
        l->addWidget(wrapped("The wizard will help you perform the following steps:", p));
        auto* steps = new QLabel(" - Create an administrator user account\n - Enter you business details\n"
                                 " - Set up the current accounting period", p);
        l->addWidget(steps);
        finishPage(p);
    }
    // 10: data file
    {
        QWidget* p = makePage(DataFilePage, "Database location", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("Please specify which database you wish to connect to. If you are a new user, you will "
                             "need to create an empty database.", p));
        // The group makes the two options exclusive, and its ids 0 and 1 match the indexes of the
        // option, path and browse arrays.
        auto* group = new QButtonGroup(p);
        const char* options[2] = {"First time install", "Upgrade"};
        const char* labels[2] = {"Create a new database:", "Connect to an existing database:"};
        for (int i = 0; i < 2; ++i) {
            optDatafile[i] = new QRadioButton(options[i], p);
            setIndexedName(optDatafile[i], "optDatafile", i);
            group->addButton(optDatafile[i], i);
            l->addWidget(optDatafile[i]);
            auto* inner = new QVBoxLayout;
            inner->setContentsMargins(px(300, this), 0, 0, 0);
            inner->setSpacing(px(30, this));
            inner->addWidget(new QLabel(labels[i], p));
            auto* row = new QHBoxLayout;
            txtDatafile[i] = new QLineEdit(p);
            setIndexedName(txtDatafile[i], "txtDatafile", i);
            txtDatafile[i]->setMaxLength(255);
            cmdBrowseDatafile[i] = new QPushButton("...", p);
            setIndexedName(cmdBrowseDatafile[i], "cmdBrowseDatafile", i);
            cmdBrowseDatafile[i]->setAutoDefault(false);
            cmdBrowseDatafile[i]->setFixedWidth(px(450, this));
            // "..." has no letter to carry a key: each browse button has a shortcut its tip names.
            const char* browse[2] = {"Browse for the new database (Alt+B)", "Browse for the existing database (Alt+R)"};
            cmdBrowseDatafile[i]->setToolTip(browse[i]);
            // The accessible name is the tip up to " (", e.g. "Browse for the new database", so
            // the shortcut text is left out of it.
            cmdBrowseDatafile[i]->setAccessibleName(QString::fromLatin1(browse[i]).section(" (", 0, 0));
            cmdBrowseDatafile[i]->setShortcut(QKeySequence(Qt::ALT | (i == 0 ? Qt::Key_B : Qt::Key_R)));
            row->addWidget(txtDatafile[i], 1);
            row->addWidget(cmdBrowseDatafile[i]);
            inner->addLayout(row);
            l->addLayout(inner);
            // i is captured by value, so each button reports its own index to the handler.
            connect(optDatafile[i], &QRadioButton::clicked, this, [this, i] { optDatafile_Click(i); });
            connect(cmdBrowseDatafile[i], &QPushButton::clicked, this, [this, i] { cmdBrowseDatafile_Click(i); });
        }
        finishPage(p);
    }
    // 2: business type
    {
        QWidget* p = makePage(BusinessTypePage, "Enter you business details", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("Please specify the type of business you run. This setting will affect the way "
                             "information is presented on various reports.", p));
        // Cancel and Previous keep C and P on every page: the choices take the next letters.
        const char* captions[3] = {"C&ompany", "Sole &Trader", "P&artnership"};
        const char* tags[3] = {"Company", "Sole Trader", "Partnership"};
        auto* group = new QButtonGroup(p);
        for (int i = 0; i < 3; ++i) {
            optType[i] = new QRadioButton(captions[i], p);
            setIndexedName(optType[i], "optType", i);
            optType[i]->setProperty("Tag", QString::fromLatin1(tags[i]));
            group->addButton(optType[i], i);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(px(300, this), 0, 0, 0);
            row->addWidget(optType[i]);
            l->addLayout(row);
        }
        // Company is chosen by default, so the business type page starts with a choice made.
        optType[0]->setChecked(true);
        finishPage(p);
    }
    // 3: business details
    {
        QWidget* p = makePage(BusinessDetailsPage, "Enter you business details", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("Please enter your business details. This information will appear in the header of "
                             "all reports and correspondence.", p));
        auto* form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignLeft);
        // Rows appear as Company Name, Business Name, ABN, ACN, while the boxes are stored at
        // slots 3, 0, 1, 2; k is the row and i the array slot, and the tag comes from
        // WizardFinish::FieldTags for that slot.
        const int order[4] = {3, 0, 1, 2};
        const char* captions[4] = {"Company Name", "Business Name", "ABN", "ACN"};
        for (int k = 0; k < 4; ++k) {
            const int i = order[k];
            txtField[i] = new QLineEdit(p);
            setIndexedName(txtField[i], "txtField", i);
            txtField[i]->setMaxLength(255);
            txtField[i]->setProperty("Tag", QString::fromLatin1(WizardFinish::FieldTags[i]));
            form->addRow(captions[k], txtField[i]);
        }
        l->addLayout(form);
        finishPage(p);
    }
    // 5: accounting period
    {
        QWidget* p = makePage(PeriodPage, "Accounting period", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("Please specify the beginning and the end of the current accounting period. This "
                             "setting will affect the way opening balances and other reported figures are "
                             "calculated.", p));
        auto* form = new QFormLayout;
        txtStart = new QLineEdit(p);
        txtStart->setObjectName("txtStart");
        txtEnd = new QLineEdit(p);
        txtEnd->setObjectName("txtEnd");
        txtOpeningBalance = new QLineEdit("0", p);
        txtOpeningBalance->setObjectName("txtOpeningBalance");
        for (QLineEdit* e : {txtStart, txtEnd, txtOpeningBalance}) e->setMaximumWidth(px(1500, this));
        form->addRow("Start of accounting period", txtStart);
        form->addRow("End of accounting period", txtEnd);
        form->addRow("Opening balance", txtOpeningBalance);
        // The "0" filled in is replaced by what is typed after a click, and an amount is shown as
        // money once left; a text that is no amount is left for Next to refuse.
        NumberBox::SelectAllOnClick(txtOpeningBalance);
        connect(txtOpeningBalance, &QLineEdit::editingFinished, this, [this] {
            if (NumberBox::Accepts(NumberBox::Kind::Money, txtOpeningBalance->text()))
                txtOpeningBalance->setText(NumberBox::Shown(NumberBox::Kind::Money, txtOpeningBalance->text()));
        });
        l->addLayout(form);
        auto* note = wrapped("Your bank balance on the last day of the previous accounting period.", p);
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        l->addWidget(note);
        finishPage(p);
    }
    // 1: administrator
    {
        QWidget* p = makePage(AdministratorPage, "Create an administrator user account", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("The administrator controls every aspect of the system. Make sure you do not forget "
                             "the password you enter here, or you will not be able to log into the Quorvel system.",
                             p));
        auto* form = new QFormLayout;
        // The name is proposed as "Administrator" and limited to 50 characters.
        txtUsername = new QLineEdit("Administrator", p);
        txtUsername->setObjectName("txtUsername");
        txtUsername->setMaxLength(50);
        NumberBox::SelectAllOnClick(txtUsername); // the name filled in is replaced by what is typed
        txtPassword = new QLineEdit(p);
        txtPassword->setObjectName("txtPassword");
        txtConfirmPassword = new QLineEdit(p);
        txtConfirmPassword->setObjectName("txtConfirmPassword");
        for (QLineEdit* e : {txtPassword, txtConfirmPassword}) {
            e->setEchoMode(QLineEdit::Password);
            e->setStyleSheet("lineedit-password-character: 42;"); // typed characters show as "*"
        }
        form->addRow("Username", txtUsername);
        form->addRow("Password", txtPassword);
        form->addRow("Confirm password", txtConfirmPassword);
        l->addLayout(form);
        finishPage(p);
    }
    // 8: font size
    {
        QWidget* p = makePage(FontPage, "Choose font size", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("Please select the text size which best suits your monitor and resolution:", p));
        cboFont = new QComboBox(p);
        cboFont->setObjectName("cboFont");
        // Each item keeps its font setting number as item data, which cboFont_Click and Choices
        // read back.
        for (const FontChoice& c : FontChoices()) cboFont->addItem(c.caption, c.setting);
        cboFont->setMaximumWidth(px(2000, this));
        l->addWidget(cboFont);
        fraSample = new QGroupBox("Font samples", p);
        fraSample->setObjectName("fraSample");
        auto* sample = new QVBoxLayout(fraSample);
        cmdSample = new QPushButton("Sample", fraSample);
        cmdSample->setObjectName("cmdSample");
        cmdSample->setAutoDefault(false);
        txtSample = new QLineEdit("Some sample text as it will appear on the screen.", fraSample);
        txtSample->setObjectName("txtSample");
        txtSample->setCursorPosition(0);
        auto* sampleRow = new QHBoxLayout;
        sampleRow->addWidget(cmdSample);
        sampleRow->addStretch(1);
        sample->addLayout(sampleRow);
        sample->addWidget(txtSample);
        l->addWidget(fraSample);
        // activated fires only when the user picks an item, not when the index is set in code.
        connect(cboFont, &QComboBox::activated, this, &wizConfiguration::cboFont_Click);
        finishPage(p);
    }
    // 6: finished
    {
        // This page has no continue note: it ends the sequence, and its own line points to Finish.
        QWidget* p = makePage(FinishedPage, "Finished", false);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("You have now finished configuring you copy of Quorvel.", p));
        l->addWidget(wrapped("Once the program starts up you will be prompted with a login screen where you need to "
                             "enter you administrator username and password you just created.", p));
        l->addSpacing(px(240, this));
        auto* go = new QLabel("Click [Finish] to start using Quorvel", p);
        QFont f = go->font();
        f.setBold(true);
        go->setFont(f);
        l->addWidget(go);
        finishPage(p);
    }
    // 7: accounting model and tax forms (in no page order; its first choices are stored)
    {
        QWidget* p = makePage(ModelPage, "Enter you business details", true);
        auto* l = static_cast<QVBoxLayout*>(p->layout());
        l->addWidget(wrapped("Please select the accounting model you want to use. This setting will affect the way "
                             "information is presented and summarised on various reports. If you are unsure about "
                             "this setting, select 'cash accounting'.", p));
        const char* captions[2] = {"Ca&sh accounting", "&Accruals accounting"};
        const char* tags[2] = {"Cash Accounting", "Accruals Accounting"};
        auto* group = new QButtonGroup(p);
        for (int i = 0; i < 2; ++i) {
            optModel[i] = new QRadioButton(captions[i], p);
            setIndexedName(optModel[i], "optModel", i);
            optModel[i]->setProperty("Tag", QString::fromLatin1(tags[i]));
            group->addButton(optModel[i], i);
            l->addWidget(optModel[i]);
        }
        optModel[0]->setChecked(true);
        l->addWidget(new QLabel("How do you submit your BAS and IAS?", p));
        auto* form = new QFormLayout;
        cboBAS = new QComboBox(p);
        cboBAS->setObjectName("cboBAS");
        cboIAS = new QComboBox(p);
        cboIAS->setObjectName("cboIAS");
        // Both boxes get the same four periods; the constructor selects "none", and Choices passes
        // the shown text on.
        for (QComboBox* c : {cboBAS, cboIAS}) c->addItems({"none", "monthly", "quarterly", "yearly"});
        form->addRow("BAS", cboBAS);
        form->addRow("IAS", cboIAS);
        l->addLayout(form);
        finishPage(p);
    }
}

// Steps forward once from the current step, then disables Back so the user cannot return to the
// step before, chooses the existing database option with its box enabled and puts the given path
// into that box.
void wizConfiguration::EnterOnDataFilePage(const QString& path)
{
    cmdNext->click();
    cmdBack->setEnabled(false);
    optDatafile[1]->setChecked(true);
    optDatafile_Click(1);
    txtDatafile[1]->setText(path);
}

// Runs the WizardRules check for a page and, on failure, moves focus to the box at fault; pages
// not listed here always pass, and the data file page is handled in cmdNext_Click instead.
bool wizConfiguration::checkPage(int page)
{
    switch (page) {
    case AdministratorPage:
        if (CheckPasswords(txtPassword->text(), txtConfirmPassword->text())) return true;
        // A mismatch clears both password boxes, so both must be typed again.
        txtPassword->clear();
        txtConfirmPassword->clear();
        txtPassword->setFocus();
        return false;
    case BusinessTypePage:
        // Passes whether any of the three types is checked.
        return CheckBusinessType(optType[0]->isChecked() || optType[1]->isChecked() || optType[2]->isChecked());
    case BusinessDetailsPage:
        // Business Name sits at slot 0 and Company Name at slot 3, matching the order used on the
        // details page.
        if (CheckBusinessNames(txtField[0]->text(), txtField[3]->text())) return true;
        txtField[0]->setFocus();
        return false;
    case PeriodPage: {
        // CheckPeriod reports both whether the period is valid and which of the three boxes, if
        // any, should take the focus.
        const PeriodCheck c = CheckPeriod(txtStart->text(), txtEnd->text(), txtOpeningBalance->text());
        if (c.focus == PeriodField::Start) txtStart->setFocus();
        if (c.focus == PeriodField::End) txtEnd->setFocus();
        if (c.focus == PeriodField::OpeningBalance) txtOpeningBalance->setFocus();
        return c.ok;
    }
    default: return true;
    }
}

// Shows a page and focuses the first enabled line edit or any combo box among its descendants, in
// the order findChildren lists them; disabled boxes such as the unselected data file path are
// skipped. Without one, focus goes to Next, or to Cancel when Next is off on the last step.
void wizConfiguration::showPage(int page)
{
    QWidget* frame = WizardFrame[page];
    frame->show();
    // The first box of the page takes the focus, so the user can type at once.
    const QList<QWidget*> children = frame->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if ((qobject_cast<QLineEdit*>(w) && w->isEnabled()) || qobject_cast<QComboBox*>(w)) {
            w->setFocus();
            return;
        }
    }
    if (cmdNext->isEnabled()) cmdNext->setFocus();
    else cmdClose->setFocus();
}

void wizConfiguration::cmdNext_Click()
{
    const int old = m_currentStep;
    const int page = Sequence.value(m_currentStep, -1);
    // On the data file page NextFromDataFilePage decides whether to advance; when it does, it also
    // gives the rest of the page order and whether overwriting the chosen file was agreed, which
    // is kept with the path it applied to.
    if (page == DataFilePage) {
        const int option = optDatafile[0]->isChecked() ? 0 : 1;
        const QString path = txtDatafile[option]->text();
        const DataFileStep step = NextFromDataFilePage(option, path);
        if (step.advance) {
            m_overwriteAgreed = step.overwriteAgreed;
            m_overwritePath = path;
            Sequence = step.sequence;
            ++m_currentStep;
        }
    } else if (checkPage(page)) {
        ++m_currentStep;
    }
    const bool moved = m_currentStep != old;
    if (moved) {
        // Back returns to the step just left, so old becomes the previous step.
        m_previousStep = old;
        WizardFrame[Sequence[old]]->hide();
        cmdBack->setEnabled(true);
    }
    // With six steps, reaching step 5 disables Next and turns Cancel into Finish; any earlier step
    // turns Finish back into Cancel.
    const bool last = m_currentStep == Sequence.size() - 1;
    cmdNext->setEnabled(!last);
    cmdClose->setText(last ? "&Finish" : "&Cancel");
    if (moved) showPage(Sequence[m_currentStep]);
}

// Goes back one step: with current step 3 and previous 2, one click leaves current 2 and previous
// 1. Back is disabled on step 0, and a negative previous step makes the click do nothing.
void wizConfiguration::cmdBack_Click()
{
    if (m_previousStep < 0) return;
    WizardFrame[Sequence[m_currentStep]]->hide();
    cmdNext->setEnabled(true);
    cmdClose->setText("&Cancel");
    m_currentStep = m_previousStep;
    --m_previousStep;
    cmdBack->setEnabled(m_currentStep != 0);
    showPage(Sequence[m_currentStep]);
}

void wizConfiguration::cmdClose_Click()
{
    // The caption set by cmdNext_Click marks the last step: Cancel just closes, Finish applies the
    // choices.
    if (cmdClose->text() != QLatin1String("&Finish")) {
        close();
        return;
    }
    finish();
}

void wizConfiguration::finish()
{
    // The wait cursor covers only the Finish call and is restored before any later window opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const WizardFinish::Outcome outcome = WizardFinish::Finish(Choices());
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case WizardFinish::Outcome::Finished: {
        hide();
        // The start-up runs again before this window goes, so the program does not end in between.
        const bool shown = modMain::Main();
        close();
        // Quits when the start-up showed nothing, since closing this window would otherwise leave
        // the program running with no window.
        if (!shown) QCoreApplication::quit();
        break;
    }
    case WizardFinish::Outcome::DataFilePage:
        // Back to the data file page with the page order kept, so another location can be chosen.
        WizardFrame[Sequence[m_currentStep]]->hide();
        // Setting step 0 and clicking Next by code walks through the normal Next path onto the
        // next page; Back is then disabled so the steps before it are not revisited.
        m_currentStep = 0;
        cmdNext_Click();
        cmdBack->setEnabled(false);
        break;
    // The wizard stays on its last page, so the user can change nothing but still press Finish
    // again.
    case WizardFinish::Outcome::LastPage: break;
    }
}

// Only the chosen option's path box and browse button are enabled, which also lets showPage skip
// the other box.
void wizConfiguration::optDatafile_Click(int index)
{
    for (int i = 0; i < 2; ++i) {
        txtDatafile[i]->setEnabled(i == index);
        cmdBrowseDatafile[i]->setEnabled(i == index);
    }
}

void wizConfiguration::cmdBrowseDatafile_Click(int index)
{
    const QString text = txtDatafile[index]->text();
    // The current text is split into folder and file name so the dialog opens where that path
    // points.
    const QString folder = DataFilePath::folderOf(text, false);
    const QString file = DataFilePath::fileNameOf(text);
    const QString ext = env().DataFileExtension();
    // The filter is given as description, "|", then the pattern, e.g. "*" followed by the data
    // file extension.
    const QString filter = "Quorvel Database Files|*" + ext;
    QString chosen = index == 0 ? prompt().saveFile(this, "New database name", filter, file, folder)
                                : prompt().openFile(this, "Select an existing database", filter, folder);
    // An empty result means the dialog was cancelled, and the box keeps its text.
    if (chosen.isEmpty()) return;
    // A new name with no dot gets the extension: "Shop" becomes "Shop" plus the data file
    // extension, while "Shop.db" is kept as typed.
    if (index == 0 && !DataFilePath::fileNameOf(chosen).contains('.')) chosen += ext;
    txtDatafile[index]->setText(QDir::toNativeSeparators(chosen));
}

// Applies a font setting to the samples: the button gets the default size and the text box the
// grid size for that setting; Choices later reads these two fonts back.
void wizConfiguration::cboFont_Click(int index)
{
    const int n = cboFont->itemData(index).toInt();
    // An item whose setting is 0 leaves the samples as they are.
    if (n == 0) return;
    cmdSample->setFont(QFont(WizardFontName, DefaultFontSize(n)));
    txtSample->setFont(QFont(WizardFontName, GridFontSize(n)));
}

// Takes a snapshot of every page's controls for WizardFinish::Finish; reading only happens here,
// so any page can be changed until Finish is pressed.
WizardChoices wizConfiguration::Choices() const
{
    WizardChoices c;
    c.dataFileOption = optDatafile[0]->isChecked() ? 0 : 1;
    c.dataFilePath = txtDatafile[c.dataFileOption]->text();
    // The overwrite agreement counts only for the path it was given for: agreed for one path, then
    // changed to another, it becomes false.
    c.overwriteAgreed = m_overwriteAgreed && m_overwritePath == c.dataFilePath;
    c.userName = txtUsername->text();
    c.password = txtPassword->text();
    for (int i = 0; i < 4; ++i) c.fields[i] = txtField[i]->text();
    // The business type is the Tag of the checked option, e.g. "Sole Trader" rather than the
    // caption with its key marker.
    for (QRadioButton* o : optType)
        if (o->isChecked()) {
            c.businessType = o->property("Tag").toString();
            break;
        }
    for (QRadioButton* o : optModel)
        if (o->isChecked()) {
            c.accountingModel = o->property("Tag").toString();
            break;
        }
    c.basReporting = cboBAS->currentText();
    c.iasReporting = cboIAS->currentText();
    c.start = txtStart->text();
    c.end = txtEnd->text();
    c.openingBalance = txtOpeningBalance->text();
    c.fontSetting = cboFont->currentData().toInt();
    // Copies the family, point size, bold and italic of a font into the wizard's own font record.
    auto font = [](const QFont& f) {
        WizardFont w;
        w.name = f.family();
        w.size = f.pointSizeF();
        w.bold = f.bold();
        w.italic = f.italic();
        return w;
    };
    c.gridFont = font(txtSample->font());
    c.defaultFont = font(cmdSample->font());
    return c;
}
