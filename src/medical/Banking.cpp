#include "medical/Banking.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/ReportModel.h"
#include "platform/StatementCache.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Banking {

namespace {

// The cashbook rows a banking may take: cash, cheque and manual card rows, not banked yet or
// banked on the day, that are drawer rows (receipts or payments, of any day) or the parents of
// payments of invoices a patient bill was posted to (every such parent is a "DINV" row). Rows whose
// account is missing from the chart are taken too, so the cash counted is the cash banked.
const QString Candidates = QStringLiteral(
    "SELECT t.[Number], t.[Date], t.Details, a.Description, t.PaymentType, t.Amount, t.AmountMultiplier, "
    "t.BankedCashDraw "
    "FROM BTransactions AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account "
    "WHERE t.[Number] IN ("
    "SELECT [Number] FROM BTransactions WHERE BankedCashDraw = 0 AND (CashDraw <> 0 OR ReferenceCode = ")
    + ReferenceCode::Sql({ReferenceCode::DebtorPayment}) + QStringLiteral(") "
    "AND PaymentType IN ('Cash', 'Cheque', 'Credit Card Manual') "
    // A patient's payment reversed before it was banked is banked with its reversal, a drawer row
    // too, the pair netting nil. One reversed by an earlier version, whose reversal left the bank
    // at once, is neither. (A term of its own, so the unbanked rows' index still serves.)
    "AND (CashDraw <> 0 OR NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceNumber = BTransactions.[Number] "
    "AND r.ReferenceCode = ")
    + ReferenceCode::Sql({ReferenceCode::Reversal}) + QStringLiteral(" AND r.CashDraw = 0)) "
    "UNION ALL "
    "SELECT [Number] FROM BTransactions WHERE BankedDate IS NOT NULL AND date(BankedDate) = ? AND BankedCashDraw <> 0 "
    "AND PaymentType IN ('Cash', 'Cheque', 'Credit Card Manual')) "
    "AND (t.CashDraw <> 0 OR EXISTS (SELECT 1 FROM BTransactions AS b INNER JOIN ")
    + InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Payments) + QStringLiteral(
    " AS p ON p.TransactionNumber = b.[Number] "
    "INNER JOIN MBills AS m ON m.InvoiceNumber = p.InvoiceNumber WHERE b.ParentNumber = t.[Number])) "
    "ORDER BY t.BankedCashDraw DESC, t.SortDate DESC, t.[Number] DESC");

struct Candidate {
    Line line;
    bool cash = false;
};

QList<Candidate> readCandidates(QSqlDatabase db, const QDate& day)
{
    QList<Candidate> out;
    QSqlQuery q = Db::exec(db, Candidates, {vb::SqlDate(day)});
    while (q.next()) {
        Candidate c;
        c.line.Number = q.value(0).toLongLong();
        c.line.Date = vb::DateFromSql(q.value(1));
        c.line.Details = q.value(2).toString();
        c.line.AccountName = q.value(3).toString();
        c.line.Signed = Money::Cents(q.value(5).toDouble() * q.value(6).toDouble());
        c.line.Banked = q.value(7).toInt() != 0;
        c.cash = q.value(4).toString().compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0;
        out << c;
    }
    return out;
}

double cashOf(const QList<Candidate>& candidates)
{
    double sum = 0;
    for (const Candidate& c : candidates)
        if (c.cash) sum += c.line.Signed;
    return sum;
}

QString systemAccount(QSqlDatabase db, const QString& role, const char* missing)
{
    const QString code = AppEnvironment::GetSystemAccount(db, role);
    if (code.isEmpty()) throw AppError(QString::fromLatin1(missing));
    return code;
}

AuditWriter::Entry entry(const char* action, const QString& account, double change, qint64 number)
{
    return {QString::fromLatin1(action), account, change, AuditWriter::CashbookArea(false), number, {}, 0};
}

// The day's retained-cash row of one kind (only the rows the banking wrote, by their details).
QPair<qint64, double> retainedRow(QSqlDatabase db, const QString& account, const QDate& day, bool retained)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Number], Amount FROM BTransactions WHERE Account = ? AND SortDate >= ? "
                                          "AND SortDate < ? AND [Date] >= ? AND [Date] < ? AND Details = ? AND CashDraw = 0 "
                                          "ORDER BY [Number] LIMIT 1"),
                           {account, vb::SqlDate(day), vb::SqlDate(day.addDays(1)), vb::SqlDate(day), vb::SqlDate(day.addDays(1)),
                            QString::fromLatin1(retained ? RetainedDetails : FundsDetails)});
    if (!q.next()) return {0, 0};
    return {q.value(0).toLongLong(), q.value(1).toDouble()};
}

// The day's bank rows, the first first. A day is banked under one bank row, whichever sheet of the
// day banks it: the first. A file an earlier build wrote may hold one for each sheet of the day.
QList<qint64> bankRows(QSqlDatabase db, const QDate& day)
{
    QList<qint64> rows;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Number] FROM BTransactions WHERE ReferenceCode = ? AND [Date] >= ? AND [Date] < ? "
                                          "ORDER BY [Number]"),
                           {QString::fromLatin1(CashbookRecord::CashDrawBanking), vb::SqlDate(day), vb::SqlDate(day.addDays(1))});
    while (q.next()) rows << q.value(0).toLongLong();
    return rows;
}

// A bank row's amount is the money its lines moved: their signed sum.
double amountUnder(QSqlDatabase db, qint64 bank)
{
    return Money::Cents(
        Db::scalar(db, QStringLiteral("SELECT COALESCE(SUM(Amount * AmountMultiplier), 0) FROM BTransactions WHERE ParentNumber = ?"),
                   {bank})
            .toDouble());
}

// A bank row of the day other than the one the banking keeps, once the banking has taken what it
// banks: worked out again from the lines it still holds, and removed when it holds none.
void settleOtherBankRow(QSqlDatabase db, qint64 bank, const QString& user, const QDateTime& now)
{
    QSqlQuery row = Db::exec(db, QStringLiteral("SELECT Account, Amount FROM BTransactions WHERE [Number] = ?"), {bank});
    if (!row.next()) return;
    const QString account = row.value(0).toString();
    const double before = row.value(1).toDouble();
    row.finish();
    const bool holds = Db::scalar(db, QStringLiteral("SELECT 1 FROM BTransactions WHERE ParentNumber = ? LIMIT 1"), {bank}).isValid();
    CashbookPosting posting(db, user, now);
    if (!holds) {
        posting.Remove(bank, entry(AuditWriter::Deleted, account, -before, bank));
    } else {
        const double amount = amountUnder(db, bank);
        if (amount == Money::Cents(before)) return;
        posting.Amend(bank, {.Amount = amount}, entry(AuditWriter::Modified, account, amount - before, bank));
    }
    posting.Commit();
}

} // namespace

QString CandidatesSql() { return Candidates; }

QString MoneyText(double amount) { return vb::FormatNumber(Money::Cents(amount), QStringLiteral("Currency")); }

double ReadMoney(const QString& text) { return vb::IsNumeric(text) ? vb::ToNumber(text) : 0.0; }

double ClampBanked(double typed, double totalCash) { return qMax(0.0, qMin(typed, totalCash)); }

QString CashFiguresRefusal(double openingCash, double pettyCash)
{
    if (Money::Cents(openingCash) < 0) return QString::fromLatin1(NegativeOpeningCash);
    if (Money::Cents(pettyCash) < 0) return QString::fromLatin1(NegativePettyCash);
    return {};
}

double GetRetainedCash(QSqlDatabase db, const QDate& day)
{
    const QString account = AppEnvironment::GetSystemAccount(db, SystemRole::RetainedCash);
    if (account.isEmpty()) return 0;
    return qAbs(retainedRow(db, account, day, true).second);
}

View Consolidate(QSqlDatabase db, const QDate& day, double openingCash, double pettyCash)
{
    View v;
    const QList<Candidate> candidates = readCandidates(db, day);
    v.TotalCash = Money::Cents(openingCash + pettyCash + cashOf(candidates));
    v.BankedCash = ClampBanked(Money::Cents(v.TotalCash - GetRetainedCash(db, day)), v.TotalCash);
    double ticked = 0;
    for (const Candidate& c : candidates) {
        if (c.cash) continue;
        v.Lines << c.line;
        if (c.line.Banked) ticked += c.line.Signed;
    }
    v.BankTotal = Money::Cents(ticked + v.BankedCash);
    return v;
}

QList<qint64> SaveRetainedCash(QSqlDatabase db, const QDate& day, double retained, double funds, const QString& user,
                              const QDateTime& now)
{
    const QString account = systemAccount(db, SystemRole::RetainedCash, NoRetainedCashAccount);
    QList<qint64> rows;
    // The cash kept back goes from the bank into the drawer (a payment), the opening and petty
    // cash from the drawer into the bank (a receipt); neither is ever below nil.
    for (const bool kept : {true, false}) {
        const double amount = Money::Cents(std::max(0.0, kept ? retained : funds));
        const char* details = kept ? RetainedDetails : FundsDetails;
        const int multiplier = kept ? -1 : 1;
        const auto [number, before] = retainedRow(db, account, day, kept);
        if (number) {
            CashbookPosting posting(db, user, now);
            if (amount == 0) {
                posting.Remove(number, entry(AuditWriter::Deleted, account, -before, number));
                posting.Commit();
                continue;
            }
            posting.Amend(number, {.Amount = amount, .AmountMultiplier = multiplier, .Payment = kept},
                          entry(AuditWriter::Modified, account, amount - before, number));
            posting.Commit();
            rows << number;
        } else if (amount != 0) {
            CashbookPosting posting(db, user, now);
            CashbookRow row;
            row.Date = day;
            row.Details = QString::fromLatin1(details);
            row.Account = account;
            row.Amount = amount;
            row.AmountMultiplier = multiplier;
            row.Payment = kept;
            row.PaymentType = QStringLiteral("Cash");
            row.BankedDate = day;
            const qint64 n = posting.Add(row, entry(AuditWriter::Added, account, amount, 0));
            posting.Commit();
            rows << n;
        }
    }
    return rows;
}

qint64 CreateBankTransaction(QSqlDatabase db, const QDate& day, qint64 sheet, const QDateTime& now)
{
    if (const QList<qint64> found = bankRows(db, day); !found.isEmpty()) return found.first();
    const QString income = systemAccount(db, SystemRole::TopLevelIncome, NoIncomeAccount);
    // The bank row writes no audit row: the posting needs no user.
    CashbookPosting posting(db, QString(), now);
    CashbookRow row;
    row.Date = day;
    row.Details = QString::fromLatin1(BankDetails);
    row.Account = income;
    row.ReferenceCode = QString::fromLatin1(CashbookRecord::CashDrawBanking);
    row.ReferenceNumber = sheet;
    const qint64 n = posting.Add(row);
    posting.Commit();
    return n;
}

Result Bank(QSqlDatabase db, const Request& r, const QString& user, const QDateTime& now)
{
    Result out;
    if (const QString refusal = CashFiguresRefusal(r.openingCash, r.pettyCash); !refusal.isEmpty()) {
        out.error = refusal;
        return out;
    }
    try {
        Transaction tx(db);
        // Everything the banking relies on is read again here, inside its transaction. A banking the
        // bank has presented (its bank row ticked) is not banked again until it is unticked: a line
        // taken out would leave the drawer still marked presented, and lines added or a new amount
        // would stand under a tick the bank never gave them. Every bank row of the day counts: a
        // banking from any sheet of the day takes the rows banked under each.
        const QList<qint64> dayBankRows = bankRows(db, r.day);
        for (const qint64 banked : dayBankRows)
            if (CashbookRecord::IsTickedBanking(db, banked)) throw AppError(QString::fromLatin1(TickedBankingNotBanked));
        const QList<Candidate> candidates = readCandidates(db, r.day);
        QHash<qint64, const Candidate*> listed;
        for (const Candidate& c : candidates)
            if (!c.cash) listed.insert(c.line.Number, &c);
        for (const auto& [number, ticked] : r.lines)
            if (ticked && !listed.contains(number)) throw AppError(QString::fromLatin1(LineTakenMeanwhile));

        out.totalCash = Money::Cents(r.openingCash + r.pettyCash + cashOf(candidates));
        out.bankedCash = Money::Cents(ClampBanked(r.bankedCash, out.totalCash));
        // A drawer that paid out more than it held banks no cash: its cash rows stay in it, for a
        // later banking whose cash covers them, and nothing is kept back or banked from its float.
        const bool shortfall = out.totalCash < 0;
        const double retained = shortfall ? 0 : Money::Cents(out.totalCash - out.bankedCash);

        const int sheetRows = Db::exec(db,
                                       QStringLiteral("UPDATE MTimesheets SET OpeningCash = ?, OpeningCheque = ?, OpeningCredit = ?, "
                                                      "IntroducedCash = ?, BankedCash = ? WHERE [Number] = ?"),
                                       {r.openingCash, r.openingCheque, r.openingCredit, r.pettyCash, out.bankedCash, r.sheet})
                                  .numRowsAffected();
        if (sheetRows != 1) throw AppError(QStringLiteral("The day sheet is no longer in the data file."));

        const QList<qint64> retainedRows =
            SaveRetainedCash(db, r.day, retained, shortfall ? 0 : r.openingCash + r.pettyCash, user, now);

        // The amendments below run the same few statements for every line: each prepared once.
        Db::StatementCache keep(db);
        // The bank row's lines: the ticked lines, the drawer's cash (its takings and its payouts)
        // and the day's retained-cash rows.
        QList<qint64> children;
        // The postings below write in the banking's transaction, which rolls back as a whole when one
        // of them raises: they open no savepoint of their own. With the temporary store in memory, a
        // savepoint held open across thousands of row changes makes each change dearer than the one
        // before it (the banking of 50,000 drawer rows took minutes).
        const auto held = CashbookPosting::Savepoints::Callers;
        CashbookPosting lines(db, user, now, held);
        for (const auto& [number, ticked] : r.lines) {
            if (!listed.contains(number)) continue; // banked on another day meanwhile: not this banking's
            if (ticked) children << number;
            else
                lines.Amend(number, {.ParentNumber = 0, .BankedDate = QDate(), .BankedCashDraw = false});
        }
        for (const Candidate& c : candidates) {
            if (!c.cash) continue;
            if (!shortfall) children << c.line.Number;
            else if (c.line.Banked) // taken by an earlier banking of the day: back in the drawer
                lines.Amend(c.line.Number, {.ParentNumber = 0, .BankedDate = QDate(), .BankedCashDraw = false});
        }
        lines.Commit();
        children << retainedRows;

        if (children.isEmpty()) {
            // Nothing to bank: no bank row, and those left from earlier bankings of the day go.
            for (const qint64 other : dayBankRows) settleOtherBankRow(db, other, user, now);
            tx.commit();
            out.ok = true;
            out.nothingBanked = true;
            return out;
        }

        const bool made = dayBankRows.isEmpty();
        const qint64 bank = made ? CreateBankTransaction(db, r.day, r.sheet, now) : dayBankRows.first();
        const double before = made ? 0 : Db::scalar(db, QStringLiteral("SELECT Amount FROM BTransactions WHERE [Number] = ?"), {bank}).toDouble();
        CashbookPosting banking(db, user, now, held);
        for (const qint64 n : children) {
            CashbookChange moved{.ParentNumber = bank};
            if (!retainedRows.contains(n)) {
                moved.BankedDate = r.day;
                moved.BankedCashDraw = true;
            }
            banking.Amend(n, moved);
        }

        out.amount = amountUnder(db, bank);
        banking.Amend(bank, {.Amount = out.amount, .HasChildren = true},
                      entry(made ? AuditWriter::Added : AuditWriter::Modified,
                            Db::scalar(db, QStringLiteral("SELECT Account FROM BTransactions WHERE [Number] = ?"), {bank}).toString(),
                            out.amount - (made ? 0 : before), bank));
        banking.Commit();
        // The day's other bank rows (an earlier build wrote one for each sheet of the day) gave up
        // what this banking took: each keeps only the money of what it still holds.
        for (const qint64 other : dayBankRows)
            if (other != bank) settleOtherBankRow(db, other, user, now);
        tx.commit();
        out.bankRow = bank;
        out.ok = true;
    } catch (const AppError& e) {
        out = Result{};
        out.error = e.description();
    }
    return out;
}

} // namespace Banking
