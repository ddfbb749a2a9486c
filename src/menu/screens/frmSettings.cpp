/*
 * Edits the business details of the data file through one text box per BusinessSettings field plus
 * four lists. Form_Load fills the boxes and records the shown values as m_loaded. ConfirmClose
 * compares the current values with that snapshot and asks to save only when they differ; Save
 * refreshes the snapshot after storing. The lower half is a stack of the main fields, the tax
 * panel and the bank panel, switched by two toggle buttons of which at most one stays pressed. The
 * medical edition adds two client boxes, whose presence the other methods test.
 */
#include "menu/screens/frmSettings.h"

#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/ScreenKit.h"
#include "menu/BusinessSettings.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/widgets/HelpWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Selects the entry equal to text, case counting; none when no entry is.
void select(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

frmSettings::frmSettings(QWidget* parent)
    : RecordScreen(QStringLiteral("frmSettings"), QStringLiteral("Business Settings"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("settings.html"));
    createFields();
    auto* upper = new QWidget;
    Kit::form(upper, {
        {"Company Name", Kit::span(txtField[0], 2)},
        {"Business Name", txtField[10], txtField[4]},
        {Kit::top(QStringLiteral("Business Details")), Kit::span(txtField[11], 2)},
        {Kit::top(QStringLiteral("Address")), Kit::span(txtField[5], 2)},
    }, {1, 2}, QMargins(12, 12, 12, 4), false);
    addBody(upper, 0);

    // The lower part: the main fields, or the tax or bank panel laid over them.
    m_lower = new QStackedWidget;
    // Page 0 is the main fields; showLowerPart falls back to it when neither toggle is pressed.
    m_lower->addWidget(mainFields());
    m_lower->addWidget(TaxDetails = taxPanel());
    m_lower->addWidget(BankDetails = bankPanel());
    addBody(m_lower, 1);

    chkTax = placeButton(Kit::toggle(Buttons, QStringLiteral("chkTax"), QStringLiteral("Tax details")));
    chkBank = placeButton(Kit::toggle(Buttons, QStringLiteral("chkBank"), QStringLiteral("Bank details")));
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"), [this] { cmdSave_Click(); }, true);
    connect(chkTax, &QPushButton::clicked, this, &frmSettings::chkTax_Click);
    connect(chkBank, &QPushButton::clicked, this, &frmSettings::chkBank_Click);

    Form_Load();
    // One label column for the upper fields, the lower fields and both panels.
    const int labelWidth = txtField[0]->fontMetrics().horizontalAdvance(QStringLiteral("Additional Contact Information")) + 16;
    for (QGridLayout* grid : findChildren<QGridLayout*>()) grid->setColumnMinimumWidth(0, labelWidth);
    resize(qMax(600, sizeHint().width()), sizeHint().height());
}

void frmSettings::createFields()
{
    // txtField is indexed by each field's own index, not by its place in the list. A multi-line
    // field gets a plain text box where Tab moves to the next control instead of typing a tab.
    for (const BusinessSettings::Field& f : BusinessSettings::Fields()) {
        QWidget* w = nullptr;
        if (f.multiLine) {
            auto* t = new QPlainTextEdit(this);
            t->setTabChangesFocus(true);
            t->setFixedHeight(58);
            w = t;
        } else {
            w = new QLineEdit(this);
        }
        w->setObjectName(QStringLiteral("txtField_%1").arg(f.index));
        w->setProperty("Tag", f.key);
        // Boxes sharing a row that another box's caption leads are named by their own field.
        if (QList<int>{4, 7, 8, 14}.contains(f.index)) w->setAccessibleName(f.label);
        txtField[f.index] = w;
    }
    cboType = Kit::list(this, QStringLiteral("cboType"), BusinessSettings::BusinessTypes());
    cboMethod = Kit::list(this, QStringLiteral("cboMethod"), BusinessSettings::AccountingModels());
    cboBAS = Kit::list(this, QStringLiteral("cboBAS"), BusinessSettings::ReportingChoices());
    cboIAS = Kit::list(this, QStringLiteral("cboIAS"), BusinessSettings::ReportingChoices());
}

QWidget* frmSettings::mainFields()
{
    auto* main = new QWidget;
    QWidget* const* f = txtField;
    QList<QList<Kit::Cell>> rows = {
        {"Phone / Fax / Mobile", Kit::span(Kit::row({f[6], f[7], f[8]}), 3)},
        {Kit::top(QStringLiteral("Additional Contact Information")), Kit::span(f[12], 3)},
        {"Email address", Kit::span(f[3], 3)},
        {"Web", Kit::span(f[9], 3)},
        {"ABN", f[1], "ACN (if applicable)", f[2]},
        {"Business Type", cboType, "Accounting Model", cboMethod},
        {"BAS Reporting", cboBAS, "IAS Reporting", cboIAS},
    };
    // txtMedicareClient and txtRepatClient stay null outside the medical edition; Form_Load,
    // shownValues and Save test txtMedicareClient for that.
    if (services().medicalEdition) {
        // The clients of the day's bulk-bill invoices of the medical practice.
        txtMedicareClient = Kit::box(this, QStringLiteral("txtMedicareClient"));
        txtRepatClient = Kit::box(this, QStringLiteral("txtRepatClient"));
        rows.append({"Medicare client", txtMedicareClient, "Veterans' affairs client", txtRepatClient});
    }
    Kit::form(main, rows, {1, 3}, QMargins(12, 4, 12, 8));
    return main;
}

QWidget* frmSettings::taxPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("TaxDetails"));
    txtField[18]->setMaximumWidth(90);
    txtField[19]->setMaximumWidth(90);
    Kit::form(panel, {
        {"Company Tax Rate", txtField[18], "%"},
        {"Superannuation Rate", txtField[19], "%"},
    }, {3}, QMargins(12, 4, 12, 8));
    return panel;
}

QWidget* frmSettings::bankPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("BankDetails"));
    Kit::form(panel, {
        {"Bank Name", Kit::span(txtField[15], 2)},
        {"Branch Name", Kit::span(txtField[16], 2)},
        {"Account Name", Kit::span(txtField[17], 2)},
        {"BSB / Account No.", txtField[13], txtField[14]},
    }, {2}, QMargins(12, 4, 12, 8));
    return panel;
}

QString frmSettings::fieldText(int index) const
{
    // The box type is found by cast: a multi-line field is a QPlainTextEdit, and every other field
    // is the QLineEdit that createFields made.
    if (auto* t = qobject_cast<QPlainTextEdit*>(txtField[index])) return t->toPlainText();
    return static_cast<QLineEdit*>(txtField[index])->text();
}

void frmSettings::setFieldText(int index, const QString& text)
{
    if (auto* t = qobject_cast<QPlainTextEdit*>(txtField[index])) t->setPlainText(text);
    else static_cast<QLineEdit*>(txtField[index])->setText(text);
}

void frmSettings::Form_Load()
{
    ApplyFontSettings(this);
    BusinessSettings values;
    guarded([&] { values.Load(env()); });
    for (int i = 0; i < BusinessSettings::FieldCount; ++i) setFieldText(i, values.fields[i]);
    select(cboType, values.businessType);
    select(cboMethod, values.accountingModel);
    select(cboBAS, values.basReporting);
    select(cboIAS, values.iasReporting);
    if (txtMedicareClient) {
        txtMedicareClient->setText(values.medicareClient);
        txtRepatClient->setText(values.repatClient);
    }
    // The snapshot ConfirmClose compares against is taken from the controls, so it holds what the
    // boxes show rather than the raw stored values.
    m_loaded = shownValues();
}

QStringList frmSettings::shownValues() const
{
    QStringList values;
    // Order: every field, the four lists, then the two medical clients when present. Every
    // snapshot is built here, so the lists compare item by item.
    for (int i = 0; i < BusinessSettings::FieldCount; ++i) values << fieldText(i);
    values << cboType->currentText() << cboMethod->currentText() << cboBAS->currentText() << cboIAS->currentText();
    if (txtMedicareClient) values << txtMedicareClient->text() << txtRepatClient->text();
    return values;
}

bool frmSettings::ConfirmClose()
{
    // Unchanged values close without asking. Yes closes only if Save succeeds, No closes without
    // saving, and Cancel keeps the window.
    if (shownValues() == m_loaded) return true;
    const int answer = prompt().msgBox(this, QStringLiteral("Do you want to save the changes to the business settings?"),
                                       int(MsgBox::YesNoCancel) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                                       windowTitle());
    if (answer == MsgBox::Yes) return Save();
    return answer == MsgBox::No;
}

void frmSettings::showLowerPart()
{
    // Tax takes the stack when pressed, then bank, else the main fields.
    m_lower->setCurrentWidget(chkTax->isChecked() ? TaxDetails : chkBank->isChecked() ? BankDetails : m_lower->widget(0));
}

void frmSettings::chkTax_Click()
{
    // Pressing one toggle releases the other, so only one panel shows.
    if (chkTax->isChecked()) chkBank->setChecked(false);
    showLowerPart();
}

void frmSettings::chkBank_Click()
{
    if (chkBank->isChecked()) chkTax->setChecked(false);
    showLowerPart();
}

void frmSettings::cmdSave_Click()
{
    // Save refreshes m_loaded, so the close that follows finds no changes and does not ask.
    if (Save()) close();
}

bool frmSettings::Save()
{
    BusinessSettings values;
    for (int i = 0; i < BusinessSettings::FieldCount; ++i) values.fields[i] = fieldText(i);
    values.businessType = cboType->currentText();
    values.accountingModel = cboMethod->currentText();
    values.basReporting = cboBAS->currentText();
    values.iasReporting = cboIAS->currentText();
    // In the medical edition the two payer clients are checked against the data file before
    // anything is stored. A failed check or a refusal stores nothing and returns false.
    if (txtMedicareClient) {
        values.medical = true;
        values.medicareClient = txtMedicareClient->text();
        values.repatClient = txtRepatClient->text();
        QString refusal;
        if (!guarded([&] { refusal = values.PayerRefusal(env().Connection()); })) return false;
        if (!refusal.isEmpty()) {
            prompt().msgBox(this, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), windowTitle());
            (refusal.contains(QLatin1String("as the Medicare client")) ? txtMedicareClient : txtRepatClient)->setFocus();
            return false;
        }
    }
    // A failure returns false, which keeps the window open and leaves m_loaded as it was.
    if (!guarded([&] { values.Save(env()); }, QStringLiteral("The business settings could not be saved."))) return false;
    m_loaded = shownValues();
    return true;
}
