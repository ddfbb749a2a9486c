#include "menu/screens/frmSettings.h"

#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "menu/BusinessSettings.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"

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

QComboBox* list(const QString& name, const QStringList& entries, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(entries);
    return c;
}

// Labels sit level with a one-line box, and at the top of a multi-line one.
QLabel* label(const QString& text, QWidget* parent, bool top = false)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | (top ? Qt::AlignTop : Qt::AlignVCenter));
    if (top) l->setContentsMargins(0, 4, 0, 0);
    return l;
}

// Selects the entry equal to text, case counting; none when no entry is.
void select(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

frmSettings::frmSettings(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Business Settings"));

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
        txtField[f.index] = w;
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Header = new aFormHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral("Business Settings"));
    outer->addWidget(Header);

    auto* upper = new QWidget(this);
    auto* g = new QGridLayout(upper);
    g->setContentsMargins(12, 12, 12, 4);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    g->setColumnMinimumWidth(0, 150);
    int row = 0;
    g->addWidget(label(QStringLiteral("Company Name"), upper), row, 0);
    g->addWidget(txtField[0], row++, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Business Name"), upper), row, 0);
    g->addWidget(txtField[10], row, 1);
    g->addWidget(txtField[4], row++, 2);
    g->addWidget(label(QStringLiteral("Business Details"), upper, true), row, 0);
    g->addWidget(txtField[11], row++, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Address"), upper, true), row, 0);
    g->addWidget(txtField[5], row++, 1, 1, 2);
    outer->addWidget(upper);

    // The lower part: the main fields, or the tax or bank panel laid over them.
    m_lower = new QStackedWidget(this);
    auto* main = new QWidget(m_lower);
    auto* m = new QGridLayout(main);
    m->setContentsMargins(12, 4, 12, 8);
    m->setHorizontalSpacing(8);
    m->setVerticalSpacing(6);
    m->setColumnMinimumWidth(0, 150);
    row = 0;
    m->addWidget(label(QStringLiteral("Phone / Fax / Mobile"), main), row, 0);
    {
        auto* h = new QHBoxLayout;
        for (int i : {6, 7, 8}) h->addWidget(txtField[i]);
        m->addLayout(h, row++, 1, 1, 3);
    }
    m->addWidget(label(QStringLiteral("Additional Contact Information"), main, true), row, 0);
    m->addWidget(txtField[12], row++, 1, 1, 3);
    m->addWidget(label(QStringLiteral("Email address"), main), row, 0);
    m->addWidget(txtField[3], row++, 1, 1, 3);
    m->addWidget(label(QStringLiteral("Web"), main), row, 0);
    m->addWidget(txtField[9], row++, 1, 1, 3);
    m->addWidget(label(QStringLiteral("ABN"), main), row, 0);
    m->addWidget(txtField[1], row, 1);
    m->addWidget(label(QStringLiteral("ACN (if applicable)"), main), row, 2);
    m->addWidget(txtField[2], row++, 3);
    cboType = list(QStringLiteral("cboType"), BusinessSettings::BusinessTypes(), main);
    cboMethod = list(QStringLiteral("cboMethod"), BusinessSettings::AccountingModels(), main);
    cboBAS = list(QStringLiteral("cboBAS"), BusinessSettings::ReportingChoices(), main);
    cboIAS = list(QStringLiteral("cboIAS"), BusinessSettings::ReportingChoices(), main);
    m->addWidget(label(QStringLiteral("Business Type"), main), row, 0);
    m->addWidget(cboType, row, 1);
    m->addWidget(label(QStringLiteral("Accounting Model"), main), row, 2);
    m->addWidget(cboMethod, row++, 3);
    m->addWidget(label(QStringLiteral("BAS Reporting"), main), row, 0);
    m->addWidget(cboBAS, row, 1);
    m->addWidget(label(QStringLiteral("IAS Reporting"), main), row, 2);
    m->addWidget(cboIAS, row++, 3);
    m->setRowStretch(row, 1);
    m->setColumnStretch(1, 1);
    m->setColumnStretch(3, 1);
    m_lower->addWidget(main);

    TaxDetails = new QWidget(m_lower);
    TaxDetails->setObjectName(QStringLiteral("TaxDetails"));
    {
        auto* t = new QGridLayout(TaxDetails);
        t->setContentsMargins(12, 4, 12, 8);
        t->setColumnMinimumWidth(0, 150);
        t->addWidget(label(QStringLiteral("Company Tax Rate"), TaxDetails), 0, 0);
        t->addWidget(txtField[18], 0, 1);
        t->addWidget(new QLabel(QStringLiteral("%"), TaxDetails), 0, 2);
        t->addWidget(label(QStringLiteral("Superannuation Rate"), TaxDetails), 1, 0);
        t->addWidget(txtField[19], 1, 1);
        t->addWidget(new QLabel(QStringLiteral("%"), TaxDetails), 1, 2);
        txtField[18]->setMaximumWidth(90);
        txtField[19]->setMaximumWidth(90);
        t->setColumnStretch(3, 1);
        t->setRowStretch(2, 1);
    }
    m_lower->addWidget(TaxDetails);

    BankDetails = new QWidget(m_lower);
    BankDetails->setObjectName(QStringLiteral("BankDetails"));
    {
        auto* b = new QGridLayout(BankDetails);
        b->setContentsMargins(12, 4, 12, 8);
        b->setColumnMinimumWidth(0, 150);
        b->addWidget(label(QStringLiteral("Bank Name"), BankDetails), 0, 0);
        b->addWidget(txtField[15], 0, 1, 1, 2);
        b->addWidget(label(QStringLiteral("Branch Name"), BankDetails), 1, 0);
        b->addWidget(txtField[16], 1, 1, 1, 2);
        b->addWidget(label(QStringLiteral("Account Name"), BankDetails), 2, 0);
        b->addWidget(txtField[17], 2, 1, 1, 2);
        b->addWidget(label(QStringLiteral("BSB / Account No."), BankDetails), 3, 0);
        b->addWidget(txtField[13], 3, 1);
        b->addWidget(txtField[14], 3, 2);
        b->setColumnStretch(2, 1);
        b->setRowStretch(4, 1);
    }
    m_lower->addWidget(BankDetails);
    outer->addWidget(m_lower, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("fra3D"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto* Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    auto* strip = new QHBoxLayout(Buttons);
    strip->setContentsMargins(12, 6, 12, 8);
    chkTax = new QPushButton(QStringLiteral("Tax details"), Buttons);
    chkTax->setObjectName(QStringLiteral("chkTax"));
    chkTax->setCheckable(true);
    chkBank = new QPushButton(QStringLiteral("Bank details"), Buttons);
    chkBank->setObjectName(QStringLiteral("chkBank"));
    chkBank->setCheckable(true);
    cmdSave = new QPushButton(QStringLiteral("&Save"), Buttons);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    for (QPushButton* b : {chkTax, chkBank, cmdSave}) b->setAutoDefault(false);
    strip->addWidget(chkTax);
    strip->addWidget(chkBank);
    strip->addStretch();
    strip->addWidget(cmdSave);
    outer->addWidget(Buttons);

    connect(chkTax, &QPushButton::clicked, this, &frmSettings::chkTax_Click);
    connect(chkBank, &QPushButton::clicked, this, &frmSettings::chkBank_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmSettings::cmdSave_Click);

    Form_Load();
    // One label column for the upper fields, the lower fields and both panels.
    const int labelWidth = txtField[0]->fontMetrics().horizontalAdvance(QStringLiteral("Additional Contact Information")) + 16;
    for (QGridLayout* grid : findChildren<QGridLayout*>()) grid->setColumnMinimumWidth(0, labelWidth);
    resize(qMax(600, sizeHint().width()), sizeHint().height());
}

QString frmSettings::fieldText(int index) const
{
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
    try {
        values.Load(env());
    } catch (const DbError& e) {
        prompt().msgBox(e.description(), MsgBox::Critical, QStringLiteral("Business Settings"));
    }
    for (int i = 0; i < BusinessSettings::FieldCount; ++i) setFieldText(i, values.fields[i]);
    select(cboType, values.businessType);
    select(cboMethod, values.accountingModel);
    select(cboBAS, values.basReporting);
    select(cboIAS, values.iasReporting);
}

void frmSettings::showPanel()
{
    m_lower->setCurrentWidget(chkTax->isChecked() ? TaxDetails : chkBank->isChecked() ? BankDetails : m_lower->widget(0));
}

void frmSettings::chkTax_Click()
{
    if (chkTax->isChecked()) chkBank->setChecked(false);
    showPanel();
}

void frmSettings::chkBank_Click()
{
    if (chkBank->isChecked()) chkTax->setChecked(false);
    showPanel();
}

void frmSettings::cmdSave_Click()
{
    BusinessSettings values;
    for (int i = 0; i < BusinessSettings::FieldCount; ++i) values.fields[i] = fieldText(i);
    values.businessType = cboType->currentText();
    values.accountingModel = cboMethod->currentText();
    values.basReporting = cboBAS->currentText();
    values.iasReporting = cboIAS->currentText();
    try {
        values.Save(env());
    } catch (const DbError& e) {
        prompt().msgBox(QStringLiteral("The business settings could not be saved.\r\n\r\n") + e.description(),
                        MsgBox::Critical, QStringLiteral("Business Settings"));
        return;
    }
    close();
}
