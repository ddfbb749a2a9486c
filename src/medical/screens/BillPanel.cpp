#include "medical/screens/BillPanel.h"

#include "controls/GridHelper.h"
#include "controls/PickerValue.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/PopupPlacement.h"
#include "controls/widgets/ScreenKit.h"
#include "medical/BillPosting.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum BillColumn { BillItemCol, BillDescriptionCol, BillBillingCol, BillFeeCol, BillMedicareCol, BillGapCol, BillRepatCol, BillSubtotalCol, BillAccountCol };

// The billing column is wide enough for a whole code ("PP - Account") beside its drop-down button.
const QList<ColumnDef> kBillColumns = {
    GridHelper::NewColumnDef("Item", "ItemCode", "", 0.1, 3, false, 1, false, true, 0),
    GridHelper::NewColumnDef("Description", "Description", "", 0.22, 0, true, 1, true, true, 0),
    GridHelper::NewColumnDef("Billing", "BillCode", "", 0.18, 3, false, 1, false, true, 0),
    GridHelper::NewColumnDef("Fee", "Fee", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Medicare", "Medicare", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Gap", "Gap", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Repat", "Repat", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("Subtotal", "Total", "$#,##0.00", 0.1, 0, false, 7, false, true, 0),
    GridHelper::NewColumnDef("", "Account", "", 0, 0, true, 9, true, true, 0),
};

const QString Title = QStringLiteral("Appointments");

double amount(const QVariant& v) { return vb::IsNull(v) ? 0.0 : vb::ToNumber(v.toString()); }

// Runs a step of the panel; a failure of the data file is shown over the panel's window, never
// escaping into the event loop.
template <class F>
bool guard(QWidget* panel, F&& step)
{
    try {
        step();
        return true;
    } catch (const AppError& e) {
        prompt().msgBox(panel, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), Title);
        return false;
    }
}

// Looks a cell's value up in its list (the fee items, the billing codes): true when found. A value
// the list lacks is told (unknown, under title), as a failure of the data file is.
template <class T, class F> bool listed(QWidget* panel, std::optional<T>& found, F&& lookUp, const char* unknown, const char* title)
{
    if (!guard(panel, [&] { found = lookUp(); })) return false;
    if (found) return true;
    prompt().msgBox(panel, QString::fromLatin1(unknown), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QString::fromLatin1(title));
    return false;
}

} // namespace

BillPanel::BillPanel(QWidget* parent, frmPicker* picker) : QWidget(parent), Picker(picker)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("bills.html"), QStringLiteral("overview"));
    setObjectName(QStringLiteral("BillPanel"));
    dgBill = new DataFlexGrid(this);
    dgBill->setObjectName(QStringLiteral("dgBill"));
    SubButtons = new QWidget(this);
    SubButtons->setObjectName(QStringLiteral("SubButtons"));
    cmdAddLine = Kit::button(SubButtons, QStringLiteral("cmdAddLine"), QStringLiteral("Add &line"));
    cmdDeleteLine = Kit::button(SubButtons, QStringLiteral("cmdDeleteLine"), QStringLiteral("Delete lin&e"));
    cmdPostInvoice = Kit::button(SubButtons, QStringLiteral("cmdPostInvoice"), QStringLiteral("Post to in&voice"));
    cmdShowInvoice = Kit::button(SubButtons, QStringLiteral("cmdShowInvoice"), QStringLiteral("Sho&w invoice"));
    auto* strip = new QHBoxLayout(SubButtons);
    strip->setContentsMargins(0, 4, 0, 0);
    for (QPushButton* b : {cmdAddLine, cmdDeleteLine, cmdPostInvoice, cmdShowInvoice}) strip->addWidget(b);
    strip->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dgBill, 1);
    layout->addWidget(SubButtons);

    connect(cmdAddLine, &QPushButton::clicked, this, [this] { AddBillLine(); });
    dgBill->AddRowByButton(cmdAddLine);
    connect(cmdDeleteLine, &QPushButton::clicked, this, [this] { DeleteBillLine(); });
    connect(cmdPostInvoice, &QPushButton::clicked, this, [this] { PostInvoice(); });
    connect(cmdShowInvoice, &QPushButton::clicked, this, [this] { ShowInvoice(); });
    if (Picker) connect(Picker, &frmPicker::Dismissed, this, [this] { m_pickerRequest = false; });

    DataFlexGridEvents& e = dgBill->events();
    e.AfterInsert = [this] {
        // A new line: no item yet, charged to the patient's account, the practitioner's income account.
        dgBill->setColumnValue(BillItemCol, QString());
        dgBill->setColumnValue(BillDescriptionCol, QString());
        dgBill->setColumnValue(BillBillingCol, QString::fromLatin1(BillRules::Account));
        for (int c = BillFeeCol; c <= BillSubtotalCol; ++c) dgBill->setColumnValue(c, QStringLiteral("0"));
        QString account;
        guard(this, [&] { account = BillStore::PractitionerAccount(env().Connection(), CurrentPractitionerNumber); });
        dgBill->setColumnValue(BillAccountCol, account);
    };
    e.BeforeColUpdate = [this](int& ColIndex, QVariant&, QVariant& newValue, int& Response) {
        dgBill_BeforeColUpdate(ColIndex, newValue, Response);
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) { dgBill_BeforeUpdate(Row, Response); };
    e.DropDown = [this](Recordset&, int& ColIndex) { dgBill_DropDown(ColIndex); };

    m_lines = std::make_unique<Recordset>();
}

BillPanel::~BillPanel() { dgBill->setRecordset(nullptr); }

void BillPanel::Load(const BillStore::Bill& bill)
{
    CurrentBillNumber = bill.Number;
    CurrentBillClient = bill.Client;
    CurrentBillInvoiceNumber = bill.InvoiceNumber;
    CurrentPractitionerNumber = bill.PractitionerNumber;
    dgBill->setRecordset(nullptr);
    m_lines->Open(env().Connection(), QString::fromLatin1(BillStore::LinesQuery), {bill.Number});
    dgBill->setRecordset(m_lines.get());
    dgBill->setColumnSet(kBillColumns);
    dgBill->setHeadLines(1);
    dgBill->Populate();
}

bool BillPanel::Close()
{
    if (!dgBill->Commit()) return false;
    CurrentBillClient.clear();
    return true;
}

void BillPanel::reload()
{
    m_lines->Requery();
    dgBill->Populate();
}

int BillPanel::lineCount() const
{
    std::unique_ptr<Recordset> rs = dgBill->RecordsetClone();
    return rs ? rs->RecordCount() : 0;
}

// ---- The line's amounts -----------------------------------------------------------------------

BillRules::Line BillPanel::lineOfGrid() const
{
    BillRules::Line l;
    l.ItemCode = vb::Text(dgBill->ColumnValue(BillItemCol));
    l.BillCode = vb::Text(dgBill->ColumnValue(BillBillingCol));
    l.Fee = amount(dgBill->ColumnValue(BillFeeCol));
    l.Medicare = amount(dgBill->ColumnValue(BillMedicareCol));
    l.Gap = amount(dgBill->ColumnValue(BillGapCol));
    l.Repat = amount(dgBill->ColumnValue(BillRepatCol));
    l.Total = amount(dgBill->ColumnValue(BillSubtotalCol));
    return l;
}

// Shows the line's amounts, all but the cell being stored (which takes its own new value).
void BillPanel::showAmounts(const BillRules::Line& l, int except)
{
    const double values[] = {l.Fee, l.Medicare, l.Gap, l.Repat, l.Total};
    for (int c = BillFeeCol; c <= BillSubtotalCol; ++c)
        if (c != except) dgBill->setColumnValue(c, values[c - BillFeeCol]);
}

void BillPanel::SetBillLineTotal(const QString& billCode)
{
    BillRules::Line l = lineOfGrid();
    BillRules::SetBillLineTotal(l, billCode);
    dgBill->setColumnValue(BillSubtotalCol, l.Total);
}

void BillPanel::fillFromItem(const BillRules::Line& item)
{
    dgBill->setColumnValue(BillDescriptionCol, item.Description);
    dgBill->setColumnValue(BillBillingCol, item.BillCode);
    showAmounts(item);
}

void BillPanel::dgBill_BeforeColUpdate(int col, QVariant& newValue, int& Response)
{
    switch (col) {
    case BillItemCol: {
        const auto feeItem = [&] { return BillStore::FeeItem(env().Connection(), vb::Text(newValue)); };
        std::optional<BillRules::Line> item;
        if (!listed(this, item, feeItem, BillRules::UnknownItem, BillRules::UnknownItemTitle)) {
            Response = 1;
            return;
        }
        fillFromItem(*item);
        break;
    }
    case BillBillingCol: {
        // A code of the list, stored as the list spells it; a code left empty is the line's own
        // check ("Billing code cannot be empty.").
        const QString typed = vb::Text(newValue).trimmed();
        const auto listedCode = [&] { return BillStore::ListedCode(env().Connection(), typed); };
        std::optional<QString> code;
        if (!typed.isEmpty() && !listed(this, code, listedCode, BillRules::UnknownBillCode, BillRules::UnknownBillCodeTitle)) {
            Response = 1;
            return;
        }
        newValue = code.value_or(QString());
        SetBillLineTotal(vb::Text(newValue));
        break;
    }
    case BillFeeCol:
    case BillMedicareCol:
    case BillGapCol:
    case BillRepatCol: {
        // The new value of the cell with the line's other amounts; a veterans' amount sets the
        // Subtotal of a "BB - Repat" line at once, as the other amounts do.
        static const BillRules::Amount which[] = {BillRules::Amount::Fee, BillRules::Amount::Medicare, BillRules::Amount::Gap,
                                                  BillRules::Amount::Repat};
        BillRules::Line l = lineOfGrid();
        BillRules::Edit(l, which[col - BillFeeCol], amount(newValue));
        showAmounts(l, col);
        break;
    }
    default:
        break;
    }
}

void BillPanel::dgBill_BeforeUpdate(Recordset& Row, int& Response)
{
    QSqlDatabase db = env().Connection();
    if (vb::Nz(Row.Value(QStringLiteral("LineNumber")), 0).toLongLong() == 0) {
        if (!guard(this, [&] { Row.setValue(QStringLiteral("LineNumber"), Counters::Next(db, CounterName::BillLine)); })) {
            Response = 1;
            return;
        }
    }
    if (vb::Nz(Row.Value(QStringLiteral("BillNumber")), 0).toLongLong() == 0)
        Row.setValue(QStringLiteral("BillNumber"), CurrentBillNumber);
    const BillRules::Check check = BillRules::CheckLine(vb::Text(Row.Value(QStringLiteral("ItemCode"))),
                                                        vb::Text(Row.Value(QStringLiteral("BillCode"))));
    if (check.Message.isEmpty()) return;
    Response = GridHelper::AskRetryValidation(check.Message);
    dgBill->setCol(check.FocusColumn);
}

// ---- The pickers --------------------------------------------------------------------------------

void BillPanel::dgBill_DropDown(int col)
{
    if (!Picker) return;
    Picker->setAction(0);
    Picker->setExtraData(QString());
    Picker->setTag(QStringLiteral("bill"));
    if (col == BillItemCol) {
        guard(this, [this] { Picker->setAction(PickerValue::Prices); });
    } else if (col == BillBillingCol) {
        Picker->setExtraData(QString::fromLatin1(BillStore::BillCodesQuery));
        guard(this, [this] { Picker->setAction(PickerValue::CustomQuery); });
    } else {
        return;
    }
    Picker->setValue(dgBill->Value());
    m_pickerRequest = true;
    ShowPickerAtCell(Picker, dgBill);
}

void BillPanel::Picker_Change()
{
    if (!Picker || !m_pickerRequest || Picker->Action() == 0 || Picker->Tag() != QLatin1String("bill")) return;
    const QString picked = vb::Text(Picker->Value());
    const QString cell = vb::Text(dgBill->Value());
    if (Picker->Action() == PickerValue::Prices) {
        if (picked != cell) dgBill->setValue(picked);
        std::optional<BillRules::Line> item;
        guard(this, [&] { item = BillStore::FeeItem(env().Connection(), picked); });
        if (!item) return; // the cell's own check reports an unknown code when it is stored
        fillFromItem(*item);
        SetBillLineTotal(vb::Text(dgBill->ColumnValue(BillBillingCol)));
    } else if (Picker->Action() == PickerValue::CustomQuery) {
        if (picked != cell) dgBill->setValue(picked);
        SetBillLineTotal(vb::Text(dgBill->ColumnValue(BillBillingCol)));
    }
}

// ---- The strip ----------------------------------------------------------------------------------

void BillPanel::AddBillLine()
{
    if (!dgBill->Commit()) return;
    dgBill->AddNew();
    dgBill->setCol(BillItemCol);
    dgBill->SetFocus();
}

void BillPanel::DeleteBillLine()
{
    if (!dgBill->Commit() || dgBill->Row() < 0) return;
    QSqlDatabase db = env().Connection();
    if (!UserRights::CheckMayDelete(db)) return;
    qint64 line = 0;
    {
        std::unique_ptr<Recordset> rs = dgBill->RecordsetClone();
        if (!rs) return;
        rs->MoveFirst();
        for (int i = 0; i < dgBill->Row() && !rs->isEOF(); ++i) rs->MoveNext();
        if (rs->isEOF()) return;
        line = vb::Nz(rs->Value(QStringLiteral("LineNumber")), 0).toLongLong();
    }
    // The line goes with what it posted to the day's bulk-bill invoices, or not at all.
    bool deleted = false;
    if (!guard(this, [&] { deleted = BillPosting::DeleteBillLine(db, line); })) return;
    if (!deleted) {
        prompt().msgBox(this, QString::fromLatin1(BillPosting::LinePaidRefusal), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), Title);
        return;
    }
    guard(this, [this] { reload(); });
}

void BillPanel::ShowInvoice()
{
    if (lineCount() < 1 || !ShowInvoiceNumber) return;
    // A bill whose lines all went to the day's bulk-bill invoices shows the one holding them.
    qint64 invoice = CurrentBillInvoiceNumber;
    if (!guard(this, [&] { invoice = BillPosting::InvoiceToShow(env().Connection(), CurrentBillNumber, invoice); })) return;
    if (invoice != 0) ShowInvoiceNumber(invoice);
}

void BillPanel::PostInvoice()
{
    if (!dgBill->Commit()) return;
    QSqlDatabase db = env().Connection();
    const QDate day = Day ? Day() : services().today();
    BillPosting::Result r;
    for (;;) {
        bool posted = false;
        // A bill whose lines all went to the day's invoices stands posted without a number of its
        // own. One posted under another number than this panel holds is told by the posting.
        if (!guard(this, [&] {
                posted = BillPosting::IsPosted(db, CurrentBillNumber)
                         && BillPosting::StoredInvoice(db, CurrentBillNumber) == CurrentBillInvoiceNumber;
            }))
            return;
        // A bill whose invoice line was deleted is not posted: it is posted again without the question.
        if (posted) {
            // Asked before anything is written, so no question holds the data file.
            QString refusal;
            if (!guard(this, [&] { refusal = BillPosting::RepostRefusal(db, CurrentBillNumber, CurrentBillInvoiceNumber, day); })) return;
            if (!refusal.isEmpty()) {
                prompt().msgBox(this, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                                QString::fromLatin1(BillPosting::RepostTitle));
                return;
            }
            const int answer = prompt().msgBox(this, QString::fromLatin1(BillPosting::RepostQuestion),
                                               int(MsgBox::YesNoCancel) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                                               QString::fromLatin1(BillPosting::RepostTitle));
            if (answer == MsgBox::No) ShowInvoice();
            if (answer != MsgBox::Yes) return;
        }
        r = BillPosting::Post(db, CurrentBillNumber, CurrentBillInvoiceNumber, day);
        if (!r.PostedMeanwhile) break;
        // Another user posted the bill since it was opened here: it is now a bill with that
        // invoice, asked about (and checked for payments) as any posted bill is.
        CurrentBillInvoiceNumber = r.InvoiceNumber;
        prompt().msgBox(this, r.Error, int(MsgBox::OKOnly) | int(MsgBox::Information), QString::fromLatin1(BillPosting::RepostTitle));
    }
    if (!r.Ok) {
        // Nothing was written: the bill keeps the invoice number it had before.
        prompt().msgBox(this, r.Error, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QString::fromLatin1(BillPosting::ErrorTitle));
        return;
    }
    CurrentBillInvoiceNumber = r.InvoiceNumber;
    // Lines billed to no one are named first, also when nothing was billed at all.
    const QString unbilled = BillPosting::UnbilledText(r.Unbilled);
    const char* question = nullptr;
    switch (r.Posted) {
    case BillPosting::Outcome::Patient: question = BillPosting::PostedPatient; break;
    case BillPosting::Outcome::Medicare: question = BillPosting::PostedMedicare; break;
    case BillPosting::Outcome::Repat: question = BillPosting::PostedRepat; break;
    case BillPosting::Outcome::None:
        if (!unbilled.isEmpty())
            prompt().msgBox(this, unbilled, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QString::fromLatin1(BillPosting::PostedTitle));
        return;
    }
    const QString text = unbilled.isEmpty() ? QString::fromLatin1(question) : unbilled + QStringLiteral("\n\n") + question;
    if (prompt().msgBox(this, text, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                        QString::fromLatin1(BillPosting::PostedTitle))
        != MsgBox::Yes)
        return;
    if (!ShowInvoiceNumber) return;
    if (r.Posted == BillPosting::Outcome::Patient) {
        ShowInvoiceNumber(r.InvoiceNumber);
        return;
    }
    qint64 dayInvoice = 0;
    guard(this, [&] {
        dayInvoice = r.Posted == BillPosting::Outcome::Medicare ? BillPosting::GetMedicareInvoice(db, day)
                                                                : BillPosting::GetRepatInvoice(db, day);
    });
    if (dayInvoice) ShowInvoiceNumber(dayInvoice);
}
