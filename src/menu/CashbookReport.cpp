#include "menu/CashbookReport.h"

#include "cashbook/CashbookRecord.h"
#include "ledger/DrawerRows.h"
#include "ledger/TotalsCarry.h"
#include "platform/AppEnvironment.h"
#include "platform/SystemRoles.h"
#include "platform/TabularReport.h"

namespace {

// Rows of the period at level 0, the lines of split rows right under their parent at level 3
// (the style sheet's small italic lines), each line in the column of its own kind (a banking's
// payout and the cash it kept back are payments beneath a receipt). The list is the bank's: a row
// of the cash drawer (%3: ledger/DrawerRows.h) is in the bank on its banking's day, not on its own,
// so it is listed there and every line moves the balance by what it shows: as a line of that day's
// "Bank" row, or (a payout an earlier version banked as a top-level row on a later day) by a line
// of its own on the banking's day. Takings still in the drawer are not the bank's and are not
// listed; a report of a past date reads the same after a later banking.
const char* const RowsSql = R"(
SELECT t.[Date] AS [Date], %1 AS Account, t.Details AS Details,
       CASE WHEN t.Payment <> 0 THEN t.Amount END AS Payments,
       CASE WHEN COALESCE(t.Payment, 0) = 0 THEN t.Amount END AS Receipts,
       CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END AS Movement,
       0 AS Level, t.[Date] AS SortDate, t.[Number] AS SortNumber, 0 AS SortLine
FROM BTransactions AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account
WHERE t.ParentNumber = 0 AND t.[Date] >= :StartDate AND t.[Date] < :EndDate AND %5
  AND (COALESCE(:Account, '') = '' OR instr(';' || :Account || ';', ';' || t.Account || ';') > 0)
UNION ALL
SELECT %4, %1, 'Banked from the drawer: ' || COALESCE(t.Details, ''),
       CASE WHEN t.Payment <> 0 THEN t.Amount END, CASE WHEN COALESCE(t.Payment, 0) = 0 THEN t.Amount END,
       CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END, 0, %4, t.[Number], 1
FROM BTransactions AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account
WHERE t.BankedDate IS NOT NULL AND date(t.BankedDate) >= :StartDate AND date(t.BankedDate) < :EndDate
  AND %4 <> date(t.[Date]) AND %3
  AND (COALESCE(:Account, '') = '' OR instr(';' || :Account || ';', ';' || t.Account || ';') > 0)
UNION ALL
SELECT NULL, %2, c.Details,
       CASE WHEN COALESCE(c.Payment, p.Payment) <> 0 THEN c.Amount END,
       CASE WHEN COALESCE(c.Payment, p.Payment, 0) = 0 THEN c.Amount END,
       0, 3, p.[Date], p.[Number], c.[Number]
FROM BTransactions AS c INNER JOIN BTransactions AS p ON p.[Number] = c.ParentNumber
LEFT JOIN BAccounts AS a ON a.Account = c.Account
WHERE :Detail > 0 AND p.ParentNumber = 0 AND p.[Date] >= :StartDate AND p.[Date] < :EndDate AND %6
  AND (COALESCE(:Account, '') = '' OR instr(';' || :Account || ';', ';' || p.Account || ';') > 0)
ORDER BY SortDate, SortNumber, SortLine)";

// The condition that a top-level row aliased alias is in the bank on its own day: any row but one
// of the drawer's, which is there only when banked that day.
QString inBankOnItsDay(const QString& alias)
{
    return QStringLiteral("NOT (COALESCE(%1, 0) AND COALESCE(%2 <> date(%3.[Date]), 1))")
        .arg(DrawerRows::TopLevel(alias), DrawerRows::BankedDay(alias), alias);
}

// The bank's balance at the start of the first day: what it opens the latest period that starts
// on or before the day with (:BankOpening, typed or carried in from the period before, as the
// statements take it), and the rows from that period's start to the day before that
// moved the bank (a drawer's row by its banking's day).
const char* const OpeningSql = R"(
SELECT CASE WHEN COALESCE(:Account, '') <> '' THEN 0 ELSE
  COALESCE(:BankOpening, 0)
  + COALESCE((SELECT SUM(CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END) FROM BTransactions AS t
              WHERE t.ParentNumber = 0 AND (
                (t.[Date] < :StartDate AND NOT COALESCE(%1, 0)
                 AND t.[Date] >= COALESCE((SELECT MAX(PeriodStart) FROM UPeriods WHERE PeriodStart <= :StartDate), ''))
                OR (t.BankedDate IS NOT NULL AND %2 < :StartDate AND %1
                 AND %2 >= COALESCE((SELECT MAX(date(PeriodStart)) FROM UPeriods WHERE PeriodStart <= :StartDate), '')))), 0)
END)";

const TabularReport& table()
{
    using K = Report::Kind;
    using B = TabularReport::Bind;
    static const TabularReport report([] {
        TabularReport::Spec s;
        const QString drawer = DrawerRows::TopLevel(QStringLiteral("t")), banked = DrawerRows::BankedDay(QStringLiteral("t"));
        s.sql = QString::fromUtf8(RowsSql).arg(CashbookRecord::AccountLabel(), CashbookRecord::AccountLabel(QStringLiteral("c")),
                                               drawer, banked, inBankOnItsDay(QStringLiteral("t")),
                                               inBankOnItsDay(QStringLiteral("p")));
        s.binds = {{QStringLiteral("StartDate"), B::Date}, {QStringLiteral("EndDate"), B::DayAfter},
                   {QStringLiteral("Detail"), B::Number}};
        s.columns = {
            {QStringLiteral("Date"), K::Date, QStringLiteral("Date")},
            {QStringLiteral("Account"), K::Text, QStringLiteral("Account")},
            {QStringLiteral("Details"), K::Text, QStringLiteral("Details")},
            {QStringLiteral("Payments"), K::Money, QStringLiteral("Payments"), true},
            {QStringLiteral("Receipts"), K::Money, QStringLiteral("Receipts"), true},
            {QStringLiteral("Balance"), K::Money, QString()},
        };
        s.labelColumn = 2;
        s.levelField = QStringLiteral("Level");
        s.balanceColumn = 5;
        s.movementField = QStringLiteral("Movement");
        s.openingSql = QString::fromUtf8(OpeningSql).arg(drawer, banked);
        s.totalStyle = Report::Style::Total; // in the total's size, as the other cashbook lists
        return s;
    }());
    return report;
}

// The parameters with the bank's account and what it opens the report's period with.
ReportParameters withBank(const ReportParameters& parameters, QSqlDatabase db)
{
    ReportParameters p = parameters;
    const QString bank = AppEnvironment::GetSystemAccount(db, SystemRole::CashAtBank);
    p.set(QStringLiteral("Bank"), bank);
    const QDate from = p.date(QStringLiteral("StartDate"));
    p.set(QStringLiteral("BankOpening"), from.isValid() ? TotalsCarry::Opening(db, env().UserName(), bank, from) : 0.0);
    return p;
}

// The model with the report's title.
ReportModel titled(ReportModel model)
{
    model.title = QStringLiteral("Cashbook Report");
    return model;
}

} // namespace

ReportModel CashbookReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    return titled(table().Build(withBank(parameters, db), db));
}

ReportModel CashbookReport::Stream(const ReportParameters& parameters, QSqlDatabase db) const
{
    return titled(table().Stream(withBank(parameters, db), db));
}
