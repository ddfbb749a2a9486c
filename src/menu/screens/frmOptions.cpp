#include "menu/screens/frmOptions.h"

#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "startup/modMain.h"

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

std::function<std::optional<QColor>(const QColor&, QWidget*)> frmOptions::chooseColour =
    [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Report colour scheme"));
    if (!c.isValid()) return std::nullopt;
    return c;
};

std::function<std::optional<QFont>(const QFont&, QWidget*)> frmOptions::chooseFont =
    [](const QFont& initial, QWidget* parent) -> std::optional<QFont> {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) return std::nullopt;
    return f;
};

namespace {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* check(const QString& name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* list(const QString& name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QLineEdit* box(const QString& name, QWidget* parent)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    return t;
}

QColor toColour(quint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
quint32 toValue(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

} // namespace

frmOptions::frmOptions(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Application Settings"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Header = new aFormHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral("Application Settings"));
    outer->addWidget(Header);

    auto* body = new QWidget(this);
    auto* g = new QGridLayout(body);
    g->setContentsMargins(12, 12, 12, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->setColumnStretch(1, 1);
    int row = 0;

    g->addWidget(new QLabel(QStringLiteral("Font Size"), body), row, 0);
    cboFont = list(QStringLiteral("cboFont"), body);
    for (const OptionsSettings::FontSize& s : OptionsSettings::FontSizes()) cboFont->addItem(s.caption, s.code);
    g->addWidget(cboFont, row, 1);
    cmdFont = button(QStringLiteral("cmdFont"), QStringLiteral("Customise ..."), body);
    g->addWidget(cmdFont, row++, 2);
    mnuFontPopup = new QMenu(QStringLiteral("Customise Fonts"), this);
    mnuFontPopup->setObjectName(QStringLiteral("mnuFontPopup"));
    mnuFont[0] = mnuFontPopup->addAction(QStringLiteral("&Default Interface Font"));
    mnuFont[1] = mnuFontPopup->addAction(QStringLiteral("&Grid Font"));
    mnuFont[0]->setObjectName(QStringLiteral("mnuFont_0"));
    mnuFont[1]->setObjectName(QStringLiteral("mnuFont_1"));

    g->addWidget(new QLabel(QStringLiteral("Printer Type"), body), row, 0);
    cboPrinter = list(QStringLiteral("cboPrinter"), body);
    const QStringList printers = OptionsSettings::PrinterEntries();
    for (int i = 0; i < printers.size(); ++i) cboPrinter->addItem(printers[i], i);
    g->addWidget(cboPrinter, row++, 1);

    g->addWidget(new QLabel(QStringLiteral("Envelope Window Size"), body), row, 0);
    cboEnvelopeWindowPos = list(QStringLiteral("cboEnvelopeWindowPos"), body);
    cboEnvelopeWindowPos->addItems(OptionsSettings::EnvelopeEntries());
    g->addWidget(cboEnvelopeWindowPos, row++, 1);

    g->addWidget(new QLabel(QStringLiteral("Report colour scheme"), body), row, 0);
    txtReportColour = box(QStringLiteral("txtReportColour"), body);
    txtReportColour->setReadOnly(true);
    txtReportColour->setFocusPolicy(Qt::NoFocus);
    g->addWidget(txtReportColour, row, 1);
    cmdSelectColour = button(QStringLiteral("cmdSelectColour"), QStringLiteral("Select ..."), body);
    g->addWidget(cmdSelectColour, row++, 2);

    g->addWidget(new QLabel(QStringLiteral("Logo Image"), body), row, 0);
    txtLogo = box(QStringLiteral("txtLogo"), body);
    g->addWidget(txtLogo, row, 1);
    cmdBrowseLogo = button(QStringLiteral("cmdBrowseLogo"), QStringLiteral("Browse ..."), body);
    g->addWidget(cmdBrowseLogo, row++, 2);

    g->addWidget(new QLabel(QStringLiteral("Audit trail keeps track of the following operations:"), body), row++, 0, 1, 3);
    chkAuditTransactions = check(QStringLiteral("chkAuditTransactions"), QStringLiteral("Cashbook transactions"), body);
    chkAuditInvoices = check(QStringLiteral("chkAuditInvoices"), QStringLiteral("Invoices and invoice lines"), body);
    chkAuditPayments = check(QStringLiteral("chkAuditPayments"), QStringLiteral("Invoice payments"), body);
    for (QCheckBox* c : {chkAuditTransactions, chkAuditInvoices, chkAuditPayments}) {
        c->setContentsMargins(16, 0, 0, 0);
        g->addWidget(c, row++, 0, 1, 3);
    }

    g->addWidget(new QLabel(QStringLiteral("When detecting duplicate entries, allow for a range of:"), body), row++, 0, 1, 3);
    {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(16, 0, 0, 0);
        txtSimilarDateRange = box(QStringLiteral("txtSimilarDateRange"), body);
        txtSimilarAmountRange = box(QStringLiteral("txtSimilarAmountRange"), body);
        txtSimilarDateRange->setMaximumWidth(70);
        txtSimilarAmountRange->setMaximumWidth(70);
        h->addWidget(txtSimilarDateRange);
        h->addWidget(new QLabel(QStringLiteral("days"), body));
        h->addSpacing(16);
        h->addWidget(txtSimilarAmountRange);
        h->addWidget(new QLabel(QStringLiteral("dollars"), body));
        h->addStretch();
        g->addLayout(h, row++, 0, 1, 3);
    }

    chkStartupTimesheet =
        check(QStringLiteral("chkStartupTimesheet"), QStringLiteral("On system startup, show timesheet screen"), body);
    g->addWidget(chkStartupTimesheet, row++, 0, 1, 3);

    chkMedicalDirector = check(QStringLiteral("chkMedicalDirector"), QStringLiteral("Integrate with Medical Director"), body);
    g->addWidget(chkMedicalDirector, row++, 0, 1, 3);
    const QString mdCaptions[2] = {QStringLiteral("Data from MD (transfer.out)"), QStringLiteral("Data to MD (patients.in)")};
    const QString mdFilters[2] = {QStringLiteral("Patients file|transfer.out"), QStringLiteral("Patients file|patients.in")};
    for (int i = 0; i < 2; ++i) {
        m_mdLabels[i] = new QLabel(mdCaptions[i], body);
        g->addWidget(m_mdLabels[i], row, 0);
        txtMD[i] = box(QStringLiteral("txtMD_%1").arg(i), body);
        g->addWidget(txtMD[i], row, 1);
        cmdBrowseMD[i] = button(QStringLiteral("cmdBrowseMD_%1").arg(i), QStringLiteral("Browse ..."), body);
        cmdBrowseMD[i]->setProperty("Tag", mdFilters[i]);
        g->addWidget(cmdBrowseMD[i], row++, 2);
    }
    g->setRowStretch(row, 1);
    outer->addWidget(body, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("fra3D"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto* Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    auto* strip = new QHBoxLayout(Buttons);
    strip->setContentsMargins(12, 6, 12, 8);
    strip->addStretch();
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"), Buttons);
    strip->addWidget(cmdSave);
    outer->addWidget(Buttons);

    connect(cboFont, &QComboBox::activated, this, &frmOptions::cboFont_Click);
    connect(cmdFont, &QPushButton::clicked, this, &frmOptions::cmdFont_Click);
    connect(mnuFont[0], &QAction::triggered, this, [this] { mnuFont_Click(0); });
    connect(mnuFont[1], &QAction::triggered, this, [this] { mnuFont_Click(1); });
    connect(cmdSelectColour, &QPushButton::clicked, this, &frmOptions::cmdSelectColour_Click);
    connect(cmdBrowseLogo, &QPushButton::clicked, this, &frmOptions::cmdBrowseLogo_Click);
    connect(chkMedicalDirector, &QCheckBox::clicked, this, &frmOptions::chkMedicalDirector_Click);
    connect(cmdBrowseMD[0], &QPushButton::clicked, this, [this] { cmdBrowseMD_Click(0); });
    connect(cmdBrowseMD[1], &QPushButton::clicked, this, [this] { cmdBrowseMD_Click(1); });
    connect(cmdSave, &QPushButton::clicked, this, &frmOptions::cmdSave_Click);

    Form_Load();
    resize(qMax(460, sizeHint().width()), sizeHint().height());
}

void frmOptions::Form_Load()
{
    ApplyFontSettings(this);
    chkStartupTimesheet->setVisible(modMain::IsMedicalEdition());
    for (QAction* a : mnuFont) a->setProperty("Tag", a->text());

    try {
        m_values.Load(env());
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, QStringLiteral("Application Settings"));
    }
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
    chkMedicalDirector_Click();

    // The stored fonts, whatever the preset says.
    for (int i = 0; i < 2; ++i) setFontCaption(i);
    txtLogo->setText(m_values.logoImage);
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
    const int code = cboFont->currentData().toInt();
    if (cboFont->currentIndex() < 0 || code == 0) return;
    for (int i = 0; i < 2; ++i) {
        m_values.fonts[i] = OptionsSettings::PresetFont(code, i);
        setFontCaption(i);
    }
}

void frmOptions::cmdFont_Click()
{
    mnuFontPopup->popup(cmdFont->mapToGlobal(QPoint(0, cmdFont->height() + 2)));
}

void frmOptions::mnuFont_Click(int Index)
{
    OptionsSettings::Font& held = m_values.fonts[Index];
    QFont initial(held.name);
    initial.setPointSizeF(held.size);
    initial.setBold(held.bold);
    initial.setItalic(held.italic);
    const std::optional<QFont> chosen = chooseFont ? chooseFont(initial, this) : std::nullopt;
    if (!chosen) return;
    held.name = chosen->family();
    held.size = chosen->pointSizeF();
    held.bold = chosen->bold();
    held.italic = chosen->italic();
    setFontCaption(Index);
    cboFont->setCurrentIndex(cboFont->count() - 1);
}

void frmOptions::setColour(const QColor& colour)
{
    m_colour = colour;
    txtReportColour->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(colour.name()));
}

void frmOptions::cmdSelectColour_Click()
{
    const std::optional<QColor> chosen = chooseColour ? chooseColour(m_colour, this) : std::nullopt;
    if (chosen && chosen->isValid()) setColour(*chosen);
}

void frmOptions::cmdBrowseLogo_Click()
{
    const QString path = prompt().openFile(QStringLiteral("Logo Image"), QStringLiteral("Image files|*.jpg;*.gif;*.png;*.bmp"),
                                           txtLogo->text());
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
    const QString path = prompt().openFile(QStringLiteral("Medical Director"), cmdBrowseMD[Index]->property("Tag").toString(),
                                           txtMD[Index]->text());
    if (!path.isEmpty()) txtMD[Index]->setText(path);
}

bool frmOptions::save()
{
    m_values.similarDateRange = txtSimilarDateRange->text();
    m_values.similarAmountRange = txtSimilarAmountRange->text();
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
        m_values.Save(env(), modMain::IsMedicalEdition());
    } catch (const DbError& e) {
        prompt().msgBox(QStringLiteral("The settings could not be saved.\r\n\r\n") + e.description(), MsgBox::Critical,
                        QStringLiteral("Application Settings"));
        return false;
    }
    return true;
}

void frmOptions::cmdSave_Click()
{
    if (!save()) return;
    m_saved = true;
    close();
}

void frmOptions::closeEvent(QCloseEvent* event)
{
    // Closing in any other way saves as Save does.
    if (!m_saved) {
        save();
        m_saved = true;
    }
    QWidget::closeEvent(event);
}
