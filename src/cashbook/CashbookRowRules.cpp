/*
 * Supplies the payments and receipts grids with their column layout, the defaults of a new row,
 * which cells may be edited, and the checks made on a cell as it is typed and on a row as it is
 * saved. Column turns a field name into its index in the Columns layout, and NewRowDefaults,
 * CellOpens and CheckCell all key their cells by those indices. Every rule reads the same Context:
 * the database, the side (payment or receipt), the row's level, the parent row of a line, the
 * grid's year and month and the active period. The date and reference lookups are built as
 * Statement values by the Query functions, which the matching functions run, so the SQL can be had
 * without a database.
 */
#include "cashbook/CashbookRowRules.h"

#include "cashbook/CashbookRecord.h"
#include "controls/GridHelper.h"
#include "platform/ChequeNumbers.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <QStringList>
#include <cmath>

namespace CashbookRowRules {

namespace {

// A cell's or field's value as a date, or an invalid QDateTime.
QDateTime AsDateTime(const QVariant& value)
{
    if (vb::IsNull(value)) return {};
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    if (value.typeId() == QMetaType::QDate) return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return {};
    // Text must first parse through DateFromSql; text that does not is refused even if it holds a
    // time of day.
    const QDate d = vb::DateFromSql(text);
    if (!d.isValid()) return {};
    // A stored date-time keeps its time of day.
    const QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? dt : d.startOfDay();
}

// A zero number is not empty here, since its text is "0"; only null or blank text counts.
bool IsEmpty(const QVariant& value) { return vb::IsNull(value) || value.toString().isEmpty(); }

// Empty when the recordset has no ReferenceCode field, so a rule on the code then sees no code.
QString Code(const Recordset& rs)
{
    const int i = rs.FieldIndex(QStringLiteral("ReferenceCode"));
    return i < 0 ? QString() : vb::Nz(rs.Value(i)).toString();
}

} // namespace

// Receipts get 12 columns: Date, Details and the ten of the tail. Payments get 16: Date, Payment
// Type, Reference and Payee ahead of the tail, and two hidden reference fields after it. Hidden
// columns have no caption and zero width. On each side the visible widths add to 1.00, e.g.
// receipts 0.16+0.41+0.16+0.12+0.05+0.05+0.05.
QList<ColumnDef> Columns(bool payment)
{
    auto c = [](const char* caption, const char* field, const char* format, double width, ColumnStyle style,
                ColumnAlign align, bool skip) {
        return ColumnDef{.Caption = QString::fromUtf8(caption), .Field = QString::fromLatin1(field), .Style = style,
                         .Width = width, .Format = QString::fromLatin1(format), .Align = align, .SkipFocus = skip,
                         .Updateable = true};
    };
    const ColumnDef date = c("Date", "Date", "dd/mm/yyyy", 0.16, ColumnStyle::DropDown, ColumnAlign::Left, false);
    const QList<ColumnDef> tail = {
        c("Account", "Account", "", 0.16, ColumnStyle::DropDown, ColumnAlign::Left, false),
        c("Amount", "Amount", "$#,##0.00", 0.12, ColumnStyle::Text, ColumnAlign::Right, false),
        c("Rec", "Reconciled", "R;R; ", 0.05, ColumnStyle::DropDown, ColumnAlign::Center, true),
        c("", "ReconciledDate", "dd/mm/yyyy", 0, ColumnStyle::Text, ColumnAlign::General, false),
        c("Adj", "Accrued", "A;A; ", 0.05, ColumnStyle::DropDown, ColumnAlign::Center, true),
        c("", "AccruedFrom", "dd/mm/yyyy", 0, ColumnStyle::Text, ColumnAlign::General, false),
        c("", "AccruedTo", "dd/mm/yyyy", 0, ColumnStyle::Text, ColumnAlign::General, false),
        c("", "AccruedDaily", "$#,##0.00", 0, ColumnStyle::Text, ColumnAlign::General, false),
        c("Dep", "Depreciation", "\"D\";\"D\"; ", 0.05, ColumnStyle::DropDown, ColumnAlign::Center, true),
        c("", "DepreciationNumber", "#", 0, ColumnStyle::Text, ColumnAlign::General, false),
    };
    const auto text = ColumnStyle::Text, dropDown = ColumnStyle::DropDown;
    if (!payment) return QList<ColumnDef>{date, c("Details", "Details", "", 0.41, text, ColumnAlign::Left, false)} + tail;
    return QList<ColumnDef>{date, c("Payment Type", "PaymentType", "", 0.14, dropDown, ColumnAlign::Left, false),
                            c("Reference", "PaymentNumber", "", 0.10, text, ColumnAlign::Left, false),
                            c("Payee", "Details", "", 0.17, dropDown, ColumnAlign::Left, false)}
           + tail
           + QList<ColumnDef>{c("", "ReferenceCode", "", 0, text, ColumnAlign::General, false),
                              c("", "ReferenceNumber", "", 0, text, ColumnAlign::General, false)};
}

// Index into Columns of the side, or -1 when the field is not on that side's grid. Both layouts
// are built once and kept.
int Column(bool payment, const QString& field)
{
    static const QList<ColumnDef> payments = Columns(true), receipts = Columns(false);
    const QList<ColumnDef>& columns = payment ? payments : receipts;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Field == field) return i;
    return -1;
}

CashbookRecord::Statement LatestDateInMonthQuery(bool payment, int year, int month)
{
    // The range is the month's first day up to the first day of the next month; addMonths takes
    // month 12 into the next year.
    const QDate first(year, month, 1);
    // Down the Date index from the month's end to the first row of the kind.
    return {QStringLiteral("SELECT [Date] FROM BTransactions WHERE [Date] >= ? AND [Date] < ? AND Payment = ? "
                           "ORDER BY [Date] DESC LIMIT 1"),
            {vb::SqlDate(first), vb::SqlDate(first.addMonths(1)), payment ? 1 : 0}};
}

CashbookRecord::Statement LatestDateOfKindQuery(bool payment)
{
    return {QStringLiteral("SELECT [Date] FROM BTransactions WHERE [Date] IS NOT NULL AND Payment = ? "
                           "ORDER BY [Date] DESC LIMIT 1"),
            {payment ? 1 : 0}};
}

CashbookRecord::Statement NextReferenceQuery()
{
    // The value of a reference is its leading number, as the index BTransactions_Cheques holds it;
    // read from the top of that index (the binary order of numbers is the index's own).
    return {QStringLiteral("SELECT CAST([PaymentNumber] AS REAL) FROM BTransactions "
                           "WHERE [PaymentType] = 'Cheque' AND [Payment] <> 0 "
                           "ORDER BY CAST([PaymentNumber] AS REAL) COLLATE BINARY DESC LIMIT 1"),
            {}};
}

namespace {
// A null or blank result comes back as an invalid QVariant, so callers need only test isValid.
QVariant DateOrNull(QSqlDatabase db, const CashbookRecord::Statement& s)
{
    const QVariant v = Db::scalar(db, s.sql, s.values);
    return vb::IsNull(v) || v.toString().isEmpty() ? QVariant() : v;
}
} // namespace

QVariant LatestDateInMonth(QSqlDatabase db, bool payment, int year, int month)
{
    return DateOrNull(db, LatestDateInMonthQuery(payment, year, month));
}

QVariant LatestDateOfKind(QSqlDatabase db, bool payment) { return DateOrNull(db, LatestDateOfKindQuery(payment)); }

QString NextReference(QSqlDatabase db)
{
    const auto q = NextReferenceQuery();
    const QVariant v = Db::scalar(db, q.sql, q.values);
    // With no cheque payment yet, numbering starts at 1.
    if (vb::IsNull(v)) return QStringLiteral("1");
    // Only the whole part counts, so a line reference such as 104.02 at the top gives 105.
    return QString::number(qint64(std::floor(v.toDouble())) + 1);
}

// Places line n (0-based) of a level as a decimal fraction under its parent's reference. With
// parent "104" at level 1: n 0 gives 104 + 1×0.01 = 104.01 and n 1 gives 104.02. Fifteen
// significant digits keep the binary rounding of the sum out of the text. An empty parent
// reference gives an empty reference.
QString LineReference(const QString& parentReference, int level, int n)
{
    if (parentReference.isEmpty()) return QString();
    const double value = vb::Val(parentReference) + (n + 1) * std::pow(10.0, -(level + 1));
    return QString::number(value, 'g', 15);
}

// Top-level rows take today when the grid shows the current month, otherwise the latest date of
// the same side in that month, or the month's first day when it has none. A line copies its
// parent's date, details, reconciliation and payment type, but only while the parent recordset
// stands on a record.
QMap<int, QVariant> NewRowDefaults(const Context& ctx)
{
    QMap<int, QVariant> cells;
    auto set = [&](const char* field, const QVariant& v) { cells.insert(Column(ctx.payment, field), v); };
    set("Amount", 0);
    set("Accrued", false);
    if (ctx.level == 0) {
        const QDate today = ctx.now.date();
        if (today.year() == ctx.year && today.month() == ctx.month) {
            // The day alone: a time of day would put the row after the end of a range ending today.
            set("Date", today);
        } else {
            const QVariant latest = LatestDateInMonth(ctx.db, ctx.payment, ctx.year, ctx.month);
            set("Date", latest.isValid() ? QVariant(AsDateTime(latest)) : QVariant(QDate(ctx.year, ctx.month, 1)));
        }
        if (ctx.payment) {
            set("PaymentType", QStringLiteral("Cheque"));
            set("PaymentNumber", NextReference(ctx.db));
        } else {
            set("Details", QStringLiteral("Bank"));
        }
        set("Reconciled", false);
    } else if (ctx.parent && !ctx.parent->isEOF() && !ctx.parent->isBOF()) {
        const Recordset& p = *ctx.parent;
        set("Date", p.Value("Date"));
        set("Details", p.Value("Details"));
        set("Reconciled", p.Value("Reconciled").toBool());
        if (!vb::IsNull(p.Value("ReconciledDate"))) set("ReconciledDate", p.Value("ReconciledDate"));
        if (ctx.payment) {
            set("PaymentType", p.Value("PaymentType"));
            const QString reference = vb::Nz(p.Value("PaymentNumber")).toString();
            // Each further line of the level gets the next fraction of the parent's reference,
            // from the number of rows already in the level.
            if (!reference.isEmpty()) set("PaymentNumber", LineReference(reference, ctx.level, ctx.rowsInLevel));
        }
    }
    return cells;
}

// displayColumn counts one more than the index from Column, hence the +1 on the reconciliation
// cell. The checks run in order: a line's tick, then any line of a banking, then read-only codes,
// which apply only to stored rows.
bool CellOpens(const Context& ctx, int displayColumn, const QVariant& code, bool stored)
{
    const bool recCell = displayColumn == Column(ctx.payment, "Reconciled") + 1;
    // Lines take their parent's reconciliation.
    if (ctx.level > 0 && recCell) return false;
    // The lines of a banking of the cash drawer are the takings it took, and its amount is their
    // sum: they change only through the banking (a line unticked, or its bank row deleted).
    if (ctx.level > 0 && ctx.parent && !ctx.parent->isEOF() && !ctx.parent->isBOF()
        && CashbookRecord::IsBankingCode(Code(*ctx.parent)))
        return false;
    if (stored && !vb::IsNull(code) && CashbookRecord::IsReadOnlyCode(code.toString()))
        // A banking is ticked as the bank presents it, as any receipt is; nothing else of it opens.
        return recCell && CashbookRecord::IsBankingCode(code.toString());
    return true;
}

// Eight characters typed without slashes are split 2/2/4 and slashed before the date is read, so
// the whole entry is rewritten in newValue.
bool TypedDate(QVariant& newValue)
{
    const QString text = newValue.toString();
    if (newValue.typeId() == QMetaType::QString && !text.contains('/') && text.size() == 8)
        newValue = text.left(2) + '/' + text.mid(2, 2) + '/' + text.mid(4, 4);
    return AsDateTime(newValue).isValid();
}

// response becomes 1 when the date cannot be read or when the user answers anything but Yes to a
// date outside the active period. Changing a payment's type sets referenceCell: the next cheque
// number for a cheque, empty for any other type.
CellCheck CheckCell(const Context& ctx, int column, QVariant& newValue)
{
    CellCheck out;
    if (column == Column(ctx.payment, "Date")) {
        if (!TypedDate(newValue)) {
            prompt().msgBox(nullptr, InvalidDateText, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), DateTitle);
            out.response = 1;
            return out;
        }
        const QDate day = AsDateTime(newValue).date();
        // Without an active period there is nothing to compare the date with.
        if (ctx.period && (day < ctx.period->PeriodStart || day > ctx.period->PeriodEnd)) {
            if (prompt().msgBox(nullptr, OutsidePeriodText, int(MsgBox::YesNo) | int(MsgBox::Information), PeriodTitle) != MsgBox::Yes)
                out.response = 1;
        }
    } else if (ctx.payment && column == PayCol::PaymentType) {
        if (newValue.toString() == QLatin1String("Cheque"))
            out.referenceCell = QString::number(ChequeNumbers::Next(ctx.db));
        else
            out.referenceCell = QString();
    }
    return out;
}

// Walks the recordset's fields in their own order. A field set earlier in the walk can be
// overwritten by a later one, as AmountMultiplier can be by the Number, PaymentType and Account
// branches. Every failure adds its message, and focus keeps the lowest failing column; 99 stands
// above every index.
RowCheck CheckRow(const Context& ctx, Recordset& rs)
{
    RowCheck out;
    int focus = 99;
    QString messages;
    auto fail = [&](const QString& text, int column) {
        messages += text + QStringLiteral("\r\n");
        focus = qMin(focus, column);
    };
    const QString code = Code(rs);
    const QStringList fields = rs.FieldNames();
    for (int i = 0; i < fields.size(); ++i) {
        const QString& name = fields[i];
        const QVariant value = rs.Value(i);
        if (name.compare("Number", Qt::CaseInsensitive) == 0) {
            // A row that already has a nonzero Number keeps it. Only a new row is numbered and
            // linked.
            if (!vb::IsNull(value) && value.toLongLong() != 0) continue;
            rs.setValue(i, Counters::Next(ctx.db, CounterName::Transaction));
            if (ctx.level == 0 || !ctx.parent) {
                rs.setValue("ParentNumber", 0);
                rs.setValue("AmountMultiplier", ctx.payment ? -1 : 1);
                rs.setValue("Payment", ctx.payment);
            } else {
                Recordset& p = *ctx.parent;
                // The parent is marked and saved before its Number is copied into the line, and
                // the line takes its side and multiplier from the parent rather than from
                // ctx.payment.
                p.setValue("HasChildren", true);
                p.Update();
                rs.setValue("ParentNumber", p.Value("Number"));
                rs.setValue("AmountMultiplier", p.Value("AmountMultiplier"));
                rs.setValue("Payment", p.Value("Payment"));
            }
        } else if (name.compare("Details", Qt::CaseInsensitive) == 0) {
            if (IsEmpty(value))
                fail(ctx.payment ? QStringLiteral("Payee cannot be empty.")
                                 : QStringLiteral("Please enter a description for this transaction."),
                     Column(ctx.payment, "Details"));
        } else if (ctx.payment && name.compare("PaymentType", Qt::CaseInsensitive) == 0) {
            if (IsEmpty(value)) fail(QStringLiteral("Payment type cannot be empty."), PayCol::PaymentType);
            // A withholding payment always stores a positive amount with multiplier -1, whatever
            // sign was typed.
            if (code.compare(QLatin1String(CashbookRecord::Withholding), Qt::CaseInsensitive) == 0) {
                rs.setValue("AmountMultiplier", -1);
                rs.setValue("Amount", std::abs(rs.Value("Amount").toDouble()));
            }
        } else if (ctx.payment && name.compare("PaymentNumber", Qt::CaseInsensitive) == 0) {
            if (IsEmpty(value) && vb::Nz(rs.Value("PaymentType")).toString().toLower() == QLatin1String("cheque"))
                fail(QStringLiteral("You must specify a cheque number."), PayCol::PaymentNumber);
        } else if (name.compare("Account", Qt::CaseInsensitive) == 0) {
            if (IsEmpty(value)) {
                fail(QStringLiteral("Account cannot be empty."), Column(ctx.payment, "Account"));
            } else {
                const QVariant role = Db::scalar(ctx.db, "SELECT ReportRole FROM BAccounts WHERE Account = ?",
                                                 {value.toString()});
                // An account whose ReportRole is "A" puts the multiplier back to the side's own
                // sign: -1 for payments, 1 for receipts.
                if (role.toString() == QLatin1String("A")) rs.setValue("AmountMultiplier", ctx.payment ? -1 : 1);
            }
        } else if (name.compare("Date", Qt::CaseInsensitive) == 0) {
            const QDateTime when = AsDateTime(value);
            if (when.isValid()) {
                // Reversal and withholding payments keep their stored SortDate; every other row
                // with a readable date has SortDate follow Date.
                const bool keep = ctx.payment
                                  && (code.compare(QLatin1String(CashbookRecord::Reversal), Qt::CaseInsensitive) == 0
                                      || code.compare(QLatin1String(CashbookRecord::Withholding), Qt::CaseInsensitive) == 0);
                if (!keep) rs.setValue("SortDate", value);
            } else {
                fail(QStringLiteral("The date you have entered is invalid."), Column(ctx.payment, "Date"));
            }
        }
    }
    // The row is refused only when some check failed. The caller then gets every message, the
    // column to focus and the answer to the retry question.
    if (!messages.isEmpty()) {
        out.message = messages;
        out.column = focus;
        out.response = GridHelper::AskRetryValidation(messages);
    }
    return out;
}

} // namespace CashbookRowRules
