/*
 * Shows and edits the settings held in an OptionsSettings value. Form_Load copies the stored
 * values into the controls, and the font and colour choosers change the held fonts and colour
 * directly. save copies the controls back and stores everything. Colour and font choices go
 * through a command registered in the services when one exists, else through Qt's own dialogs.
 * Save closes after a successful store; any other close goes through ConfirmClose, which saves
 * first unless Save already did, and m_saved keeps the store from running twice.
 */
#include "menu/screens/frmOptions.h"

#include "controls/widgets/NumberBox.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/ScreenKit.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/widgets/HelpWindow.h"

#include <QKeySequence>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A registered ChooseColour command replaces the dialog and its answer is returned unchanged.
// QColorDialog returns an invalid colour on cancel, which becomes no choice.
std::optional<QColor> chooseColour(const QColor& initial, QWidget* parent)
{
    if (const auto choose = services().commands.get(CommandKeys::ChooseColour))
        return choose(initial, parent);
    const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Report colour scheme"));
    if (!c.isValid()) return std::nullopt;
    return c;
}

// Same order for fonts: the registered ChooseFont command first, else QFontDialog, whose ok flag
// stays false when cancelled.
std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent)
{
    if (const auto choose = services().commands.get(CommandKeys::ChooseFont))
        return choose(initial, parent);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) return std::nullopt;
    return f;
}

// Stored colours keep red in the lowest byte, green in the next and blue in the third. For
// example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF, and toValue packs that colour back
// to the same number. Bits above the third byte are dropped.
QColor toColour(quint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
quint32 toValue(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

} // namespace

frmOptions::frmOptions(QWidget* parent)
    : RecordScreen(QStringLiteral("frmOptions"), QStringLiteral("Application Settings"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("settings.html"));
    auto* body = new QWidget;
    createControls(body);
    // wide lays a control across the form's three value columns, indented by the given amount.
    const auto wide = [](QWidget* w, int indent = 0) { return Kit::span(Kit::indent(w, indent), 3); };
    Kit::form(body, {
        {"Font Size", cboFont, cmdFont},
        {"Printer Type", cboPrinter},
        {"Envelope Window Size", cboEnvelopeWindowPos},
        {"Report colour scheme", txtReportColour, cmdSelectColour},
        {"Logo Image", txtLogo, cmdBrowseLogo},
        {Kit::span("Audit trail keeps track of the following operations:", 3)},
        {wide(chkAuditTransactions, 16)},
        {wide(chkAuditInvoices, 16)},
        {wide(chkAuditPayments, 16)},
        {Kit::span("When detecting duplicate entries, allow for a range of:", 3)},
        {Kit::span(Kit::indent(Kit::row({txtSimilarDateRange, Kit::label(body, QStringLiteral("days")), nullptr,
                                         txtSimilarAmountRange, Kit::label(body, QStringLiteral("dollars"))}, true), 16), 3)},
        {wide(chkStartupTimesheet)},
        {wide(chkMedicalDirector)},
        {m_mdLabels[0], txtMD[0], cmdBrowseMD[0]},
        {m_mdLabels[1], txtMD[1], cmdBrowseMD[1]},
    });
    // The colour box only shows the colour: its caption's key goes to the button that chooses it.
    for (QLabel* caption : body->findChildren<QLabel*>())
        if (caption->text().startsWith(QLatin1String("Report colour scheme"))) caption->setBuddy(cmdSelectColour);
    addBody(body);
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"), [this] { cmdSave_Click(); }, true);
    connectControls();
    Form_Load();
    // At least 460 wide, and as tall as the laid-out form asks for.
    resize(qMax(460, sizeHint().width()), sizeHint().height());
}

void frmOptions::createControls(QWidget* body)
{
    cboFont = Kit::list(body, QStringLiteral("cboFont"));
    // Each font size entry carries its preset code as data; Form_Load and save find and read
    // entries by that code, not by position.
    for (const OptionsSettings::FontSize& s : OptionsSettings::FontSizes()) cboFont->addItem(s.caption, s.code);
    cmdFont = Kit::button(body, QStringLiteral("cmdFont"), QStringLiteral("Customise ..."));
    mnuFontPopup = new QMenu(QStringLiteral("Customise Fonts"), this);
    mnuFontPopup->setObjectName(QStringLiteral("mnuFontPopup"));
    mnuFont[0] = mnuFontPopup->addAction(QStringLiteral("&Default Interface Font"));
    mnuFont[1] = mnuFontPopup->addAction(QStringLiteral("&Grid Font"));
    mnuFont[0]->setObjectName(QStringLiteral("mnuFont_0"));
    mnuFont[1]->setObjectName(QStringLiteral("mnuFont_1"));
    cboPrinter = Kit::list(body, QStringLiteral("cboPrinter"));
    const QStringList printers = OptionsSettings::PrinterEntries();
    // A printer entry's data is its position in the list, so the stored printColour is that index.
    for (int i = 0; i < printers.size(); ++i) cboPrinter->addItem(printers[i], i);
    cboEnvelopeWindowPos = Kit::list(body, QStringLiteral("cboEnvelopeWindowPos"), OptionsSettings::EnvelopeEntries());
    txtReportColour = Kit::box(body, QStringLiteral("txtReportColour"));
    txtReportColour->setReadOnly(true);
    txtReportColour->setFocusPolicy(Qt::NoFocus);
    txtReportColour->setAccessibleName(QStringLiteral("Report colour scheme"));
    cmdSelectColour = Kit::button(body, QStringLiteral("cmdSelectColour"), QStringLiteral("Select ..."));
    txtLogo = Kit::box(body, QStringLiteral("txtLogo"));
    cmdBrowseLogo = Kit::button(body, QStringLiteral("cmdBrowseLogo"), QStringLiteral("Browse ..."));
    chkAuditTransactions = Kit::check(body, QStringLiteral("chkAuditTransactions"), QStringLiteral("Cashbook transactions"));
    chkAuditInvoices = Kit::check(body, QStringLiteral("chkAuditInvoices"), QStringLiteral("Invoices and invoice lines"));
    chkAuditPayments = Kit::check(body, QStringLiteral("chkAuditPayments"), QStringLiteral("Invoice payments"));
    txtSimilarDateRange = Kit::box(body, QStringLiteral("txtSimilarDateRange"));
    txtSimilarAmountRange = Kit::box(body, QStringLiteral("txtSimilarAmountRange"));
    txtSimilarDateRange->setMaximumWidth(70);
    // Each range is followed by its unit, not led by a caption.
    txtSimilarDateRange->setAccessibleName(QStringLiteral("Duplicate date range in days"));
    txtSimilarAmountRange->setAccessibleName(QStringLiteral("Duplicate amount range in dollars"));
    txtSimilarAmountRange->setMaximumWidth(70);
    NumberBox::Attach(txtSimilarDateRange, NumberBox::Kind::Count, QStringLiteral("The date range must be a whole number of days."));
    NumberBox::Attach(txtSimilarAmountRange, NumberBox::Kind::Figure, QStringLiteral("The amount range must be a numeric value."));
    chkStartupTimesheet = Kit::check(body, QStringLiteral("chkStartupTimesheet"),
                                     QStringLiteral("On system startup, show timesheet screen"));
    chkMedicalDirector =
        Kit::check(body, QStringLiteral("chkMedicalDirector"), QStringLiteral("Integrate with Medical Director"));
    const QString mdCaptions[2] = {QStringLiteral("Data from MD (transfer.out)"), QStringLiteral("Data to MD (patients.in)")};
    const QString mdFilters[2] = {QStringLiteral("Patients file|transfer.out"), QStringLiteral("Patients file|patients.in")};
    for (int i = 0; i < 2; ++i) {
        m_mdLabels[i] = Kit::label(body, mdCaptions[i]);
        txtMD[i] = Kit::box(body, QStringLiteral("txtMD_%1").arg(i));
        cmdBrowseMD[i] = Kit::button(body, QStringLiteral("cmdBrowseMD_%1").arg(i), QStringLiteral("Browse ..."));
        // The Tag holds the file filter that cmdBrowseMD_Click passes to the open dialog, one per
        // file.
        cmdBrowseMD[i]->setProperty("Tag", mdFilters[i]);
    }
    // The third "Browse ..." finds every letter of its text taken by the two before it and the window's keys.
    Kit::reachByShortcut(cmdBrowseMD[1], QStringLiteral("Browse for the data to MD"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_B));
}

void frmOptions::connectControls()
{
    connect(cboFont, &QComboBox::activated, this, &frmOptions::cboFont_Click);
    connect(cmdFont, &QPushButton::clicked, this, &frmOptions::cmdFont_Click);
    connect(mnuFont[0], &QAction::triggered, this, [this] { mnuFont_Click(0); });
    connect(mnuFont[1], &QAction::triggered, this, [this] { mnuFont_Click(1); });
    connect(cmdSelectColour, &QPushButton::clicked, this, &frmOptions::cmdSelectColour_Click);
    connect(cmdBrowseLogo, &QPushButton::clicked, this, &frmOptions::cmdBrowseLogo_Click);
    connect(chkMedicalDirector, &QCheckBox::clicked, this, &frmOptions::chkMedicalDirector_Click);
    connect(cmdBrowseMD[0], &QPushButton::clicked, this, [this] { cmdBrowseMD_Click(0); });
    connect(cmdBrowseMD[1], &QPushButton::clicked, this, [this] { cmdBrowseMD_Click(1); });
}

void frmOptions::Form_Load()
{
    ApplyFontSettings(this);
    chkStartupTimesheet->setVisible(services().medicalEdition);
    // Each font entry's first caption is kept in its Tag before setFontCaption rewrites the text.
    // Later captions are then built from that base caption, not from an earlier rewritten one.
    for (QAction* a : mnuFont) a->setProperty("Tag", a->text());

    guarded([this] { m_values.Load(env()); });
    // A stored -1, or a value no entry carries, leaves the list with no selection, since findData
    // returns -1 for it.
    cboPrinter->setCurrentIndex(m_values.printColour >= 0 ? cboPrinter->findData(m_values.printColour) : -1);
    cboFont->setCurrentIndex(m_values.fontSetting >= 0 ? cboFont->findData(m_values.fontSetting) : -1);
    if (!m_values.envelope.isEmpty()) cboEnvelopeWindowPos->setCurrentText(m_values.envelope);
    else cboEnvelopeWindowPos->setCurrentIndex(-1);
    chkAuditTransactions->setChecked(m_values.audit[0]);
    chkAuditInvoices->setChecked(m_values.audit[1]);
    chkAuditPayments->setChecked(m_values.audit[2]);
    chkStartupTimesheet->setChecked(m_values.startupTimesheet);

    // The Medical Director link is kept for the medical edition but shown in none.
    chkMedicalDirector->setChecked(m_values.mdEnabled);
    for (int i = 0; i < 2; ++i) {
        txtMD[i]->setText(i == 0 ? m_values.mdIncomingFile : m_values.mdOutgoingFile);
        for (QWidget* w : {static_cast<QWidget*>(txtMD[i]), static_cast<QWidget*>(cmdBrowseMD[i]),
                           static_cast<QWidget*>(m_mdLabels[i])})
            w->hide();
    }
    chkMedicalDirector->hide();
    // Runs the click handler once so the file boxes and browse buttons start enabled or disabled
    // to match the loaded flag.
    chkMedicalDirector_Click();

    // The stored fonts, whatever the preset says.
    for (int i = 0; i < 2; ++i) setFontCaption(i);
    txtLogo->setText(m_values.logoImage);
    // The stored colour text becomes the packed number and then a QColor for the sample box.
    setColour(toColour(OptionsSettings::ColourFromText(m_values.reportColour)));
    txtSimilarDateRange->setText(m_values.similarDateRange);
    txtSimilarAmountRange->setText(m_values.similarAmountRange);
}

void frmOptions::setFontCaption(int index)
{
    const OptionsSettings::Font& f = m_values.fonts[index];
    mnuFont[index]->setText(
        OptionsSettings::FontCaption(mnuFont[index]->property("Tag").toString(), qRound(f.size), f.name));
}

void frmOptions::cboFont_Click()
{
    // With no selection, or an entry whose code is 0, the held fonts stay. Otherwise both fonts
    // are replaced by the preset's, interface first, and their captions are redrawn.
    const int code = cboFont->currentData().toInt();
    if (cboFont->currentIndex() < 0 || code == 0) return;
    for (int i = 0; i < 2; ++i) {
        m_values.fonts[i] = OptionsSettings::PresetFont(code, i);
        setFontCaption(i);
    }
}

void frmOptions::cmdFont_Click()
{
    // The popup opens just below the button, 2 pixels under its bottom edge.
    mnuFontPopup->popup(cmdFont->mapToGlobal(QPoint(0, cmdFont->height() + 2)));
}

void frmOptions::mnuFont_Click(int Index)
{
    OptionsSettings::Font& held = m_values.fonts[Index];
    // The held font starts the chooser, so cancelling leaves it unchanged; a choice replaces name,
    // size, bold and italic together.
    QFont initial(held.name);
    initial.setPointSizeF(held.size);
    initial.setBold(held.bold);
    initial.setItalic(held.italic);
    const std::optional<QFont> chosen = chooseFont(initial, this);
    if (!chosen) return;
    held.name = chosen->family();
    held.size = chosen->pointSizeF();
    held.bold = chosen->bold();
    held.italic = chosen->italic();
    setFontCaption(Index);
    // After a font is chosen by hand, the size list moves to its last entry.
    cboFont->setCurrentIndex(cboFont->count() - 1);
}

void frmOptions::setColour(const QColor& colour)
{
    m_colour = colour;
    // The box shows the colour only as its background; m_colour is what save stores.
    txtReportColour->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(colour.name()));
}

void frmOptions::cmdSelectColour_Click()
{
    const std::optional<QColor> chosen = chooseColour(m_colour, this);
    if (chosen && chosen->isValid()) setColour(*chosen);
}

void frmOptions::cmdBrowseLogo_Click()
{
    const QString path = prompt().openFile(this, QStringLiteral("Logo Image"), QStringLiteral("Image files|*.jpg;*.gif;*.png;*.bmp"),
                                           txtLogo->text());
    // An empty answer leaves the box as it was.
    if (!path.isEmpty()) txtLogo->setText(path);
}

void frmOptions::chkMedicalDirector_Click()
{
    const bool on = chkMedicalDirector->isChecked();
    for (int i = 0; i < 2; ++i) {
        txtMD[i]->setEnabled(on);
        cmdBrowseMD[i]->setEnabled(on);
    }
}

void frmOptions::cmdBrowseMD_Click(int Index)
{
    const QString path = prompt().openFile(this, QStringLiteral("Medical Director"), cmdBrowseMD[Index]->property("Tag").toString(),
                                           txtMD[Index]->text());
    if (!path.isEmpty()) txtMD[Index]->setText(path);
}

bool frmOptions::save(bool closing)
{
    m_values.similarDateRange = txtSimilarDateRange->text();
    m_values.similarAmountRange = txtSimilarAmountRange->text();
    // No selection stores -1, which Form_Load reads back as no selection.
    m_values.printColour = cboPrinter->currentIndex() >= 0 ? cboPrinter->currentData().toInt() : -1;
    m_values.fontSetting = cboFont->currentIndex() >= 0 ? cboFont->currentData().toInt() : -1;
    m_values.envelope = cboEnvelopeWindowPos->currentText();
    m_values.audit[0] = chkAuditTransactions->isChecked();
    m_values.audit[1] = chkAuditInvoices->isChecked();
    m_values.audit[2] = chkAuditPayments->isChecked();
    m_values.startupTimesheet = chkStartupTimesheet->isChecked();
    m_values.logoImage = txtLogo->text();
    m_values.mdEnabled = chkMedicalDirector->isChecked();
    m_values.mdIncomingFile = txtMD[0]->text();
    m_values.mdOutgoingFile = txtMD[1]->text();
    m_values.reportColour = OptionsSettings::ColourText(toValue(m_colour));
    try {
        m_values.Save(env(), services().medicalEdition);
    } catch (const DbError& e) {
        const QString failure = QStringLiteral("The settings could not be saved.\r\n\r\n") + e.description();
        // When Save was pressed, the failure is only reported, and false keeps the window open.
        if (!closing) {
            prompt().msgBox(this, failure, MsgBox::Critical, QStringLiteral("Application Settings"));
            return false;
        }
        // The window stays unless the user lets the settings go.
        return prompt().msgBox(this, failure + QStringLiteral("\r\n\r\nClose the window without saving the settings ?"),
                               int(MsgBox::YesNo) | MsgBox::Exclamation | MsgBox::DefaultButton2,
                               QStringLiteral("Application Settings"))
               == MsgBox::Yes;
    }
    return true;
}

void frmOptions::cmdSave_Click()
{
    if (!save()) return;
    // m_saved is set before close() so that ConfirmClose, run by the close, does not store the
    // settings a second time.
    m_saved = true;
    close();
}

bool frmOptions::ConfirmClose()
{
    // Closing in any other way saves as Save does.
    if (!m_saved) {
        // A failed save the user does not let go returns false and keeps the window. Once the
        // settings are saved or let go, m_saved stops a later close from asking again.
        if (!save(true)) return false;
        m_saved = true;
    }
    return true;
}
