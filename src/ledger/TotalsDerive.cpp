#include "ledger/TotalsDerive.h"

#include "ledger/AccountAmount.h"
#include "ledger/DrawerRows.h"
#include "ledger/InvoiceFreight.h"
#include "ledger/RawStatement.h"
#include "ledger/TotalsCarry.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "platform/Money.h"
#include "platform/ReferenceCodes.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace TotalsDerive {

void TaxExclusive(TotalsRun& run)
{
    // Money is held to the cent: each account's amounts with GST are rounded, kept as the gross the
    // posting rules move the bank by, and their parts without GST rounded again, so the GST of an
    // account is its gross less that part and every derived figure is a whole number of cents.
    // The held rows carry both roundings as SQL made them; the posting rules read the gross again.
    // Accounts whose tax code has no UTaxCodes row keep their amounts.
    for (TotalsRow& r : run.rows()) {
        const double* v = r.taxKnown ? r.net : r.gross;
        r.amount = v[0];
        r.ytd = v[1];
        r.accrualsAmount = v[2];
        r.accrualsYTD = v[3];
    }
}

namespace {

// Asset and liability accounts, whose collected amounts the collecting steps turned round.
bool turned(const TotalsRow& r)
{
    const QByteArray role = TotalsSql::key(r.reportRole);
    return !r.nullReportRole && (role == "a" || role == "l");
}

// Accounts whose balance is usually a credit: income, liabilities and the proprietors' funds.
bool creditSide(const TotalsRow& r)
{
    const QByteArray role = TotalsSql::key(r.reportRole);
    return !r.nullReportRole && (role == "i" || role == "l" || role == "p");
}

} // namespace

void PostingRules(TotalsRun& run)
{
    using namespace TotalsSql;
    const QString taxCollected = run.role(SystemRole::TaxCollected);
    const QString taxPaid = run.role(SystemRole::TaxPaid);
    const QString bank = run.role(SystemRole::CashAtBank);
    const QString tradeDebtor = run.role(SystemRole::TradeDebtor);
    const QString tradeCreditor = run.role(SystemRole::TradeCreditor);
    const QByteArray bankCode = bank.toUtf8();
    const QByteArray taxCollectedKey = key(taxCollected.toUtf8());
    const QByteArray taxPaidKey = key(taxPaid.toUtf8());
    const bool keepTax = run.has(TotalsOptions::KeepTaxInclusive);

    // The shares of every row of the account view that has a rule: the account view is the
    // user's rows whose account has a known tax code; the two tax accounts are never derived
    // through their own rules, nor the depreciation and sale accounts, whose amounts the run
    // computes itself and whose other side is the asset, never the bank (their default rules,
    // inherited from the expense and income groups, would move the bank a second time). A rule
    // describes its account's usual movement: money received where its credit account is the
    // bank, money paid where its debit account is, otherwise the side the account's report role
    // keeps its balance on. Shares are positive when the account moved the usual way over the
    // range and negative when it moved against it (a refund on an expense account, a customer
    // refund beyond the range's sales), so the bank and the GST move as the money did: the side
    // a rule's tax action names takes the part without GST, the other side the gross, and the GST
    // is the gross less that part; the tax action takes the tax out of the Amount and YTD shares
    // of its side. An empty multiplier gives no share on its side.
    struct Share {
        TotalsRow* debitRow;
        TotalsRow* creditRow;
        bool debitIsBank, creditIsBank;
        char taxAction;
        double creditAmount, creditYTD, creditAccruals, creditAccrualsYTD;
        double debitAmount, debitYTD, debitAccruals, debitAccrualsYTD, tax;
    };
    std::vector<Share> shares;
    for (TotalsRow* x : run.inAccountOrder()) {
        if (!x->taxKnown || !x->hasRule || x->nullAccount || x->key == taxCollectedKey || x->key == taxPaidKey) continue;
        const QByteArray& role = x->specialRole;
        if (QLatin1String(role) == SystemRole::Depreciation || QLatin1String(role) == SystemRole::ProfitOnSale
            || QLatin1String(role) == SystemRole::LossOnSale)
            continue;
        const double rate = keepTax ? 0 : x->rate;
        // The gross step 7 kept; without it (amounts kept with their tax) the amounts themselves.
        const bool kept = !keepTax;
        const auto gross = [&](int i, double v) { return kept && !isNull(x->gross[i]) ? x->gross[i] : v * (1 + rate); };
        const double g = gross(0, x->amount), gYTD = gross(1, x->ytd);
        const double gAccruals = gross(2, x->accrualsAmount), gAccrualsYTD = gross(3, x->accrualsYTD);
        const double cf = x->creditMultiplier, df = x->debitMultiplier;
        const char action = x->taxAction.size() == 1 ? x->taxAction[0] : (x->taxAction.isEmpty() ? '\0' : '?');
        Share s;
        s.debitRow = x->nullDebitAccount ? nullptr : run.foundByKey(key(x->debitAccount));
        s.creditRow = x->nullCreditAccount ? nullptr : run.foundByKey(key(x->creditAccount));
        s.debitIsBank = !x->nullDebitAccount && x->debitAccount == bankCode;
        s.creditIsBank = !x->nullCreditAccount && x->creditAccount == bankCode;
        s.taxAction = action;
        // The collected amounts are money received less money paid, turned round on asset and
        // liability accounts; signed by the rule's usual movement they are positive when the
        // account moved that way.
        const bool receiptRule = s.creditIsBank || (!s.debitIsBank && creditSide(*x));
        const double sign = (receiptRule ? 1.0 : -1.0) * (turned(*x) ? -1.0 : 1.0);
        const auto v = [sign](double value) { return sign * value; };
        s.creditAmount = v(action == 'C' ? x->amount : g) * cf;
        s.creditYTD = v(action == 'C' ? x->ytd : gYTD) * cf;
        s.creditAccruals = v(gAccruals) * cf;
        s.creditAccrualsYTD = v(gAccrualsYTD) * cf;
        s.debitAmount = v(action == 'D' ? x->amount : g) * df;
        s.debitYTD = v(action == 'D' ? x->ytd : gYTD) * df;
        s.debitAccruals = v(gAccruals) * df;
        s.debitAccrualsYTD = v(gAccrualsYTD) * df;
        s.tax = v(g) - v(x->amount);
        shares.push_back(s);
    }

    // The rule's debit account is credited and its credit account debited; where that is the
    // bank, only the part not outstanding on invoices reaches it. Each found row takes the sum
    // of its shares, all figured before any is added.
    QHash<TotalsRow*, Sum> credits, debits;
    for (const Share& s : shares) {
        if (s.debitRow) credits[s.debitRow].add(s.debitIsBank ? s.creditAmount - s.creditAccruals : s.creditAmount);
        if (s.creditRow) debits[s.creditRow].add(s.creditIsBank ? s.debitAmount - s.debitAccruals : s.debitAmount);
    }
    for (auto it = credits.begin(); it != credits.end(); ++it) it.key()->credit += it->sum();
    for (auto it = debits.begin(); it != debits.end(); ++it) it.key()->debit += it->sum();

    Sum creditorAccruals, debtorAccruals, taxCollectedAmount, taxPaidAmount, bankDebitPeriod, bankDebitYear,
        bankCreditPeriod, bankCreditYear;
    for (const Share& s : shares) {
        if (s.debitIsBank) {
            creditorAccruals.add(s.creditAccruals);
            bankDebitPeriod.add(s.debitAmount - s.creditAccruals);
            bankDebitYear.add(s.debitYTD - s.creditAccrualsYTD);
        }
        if (s.creditIsBank) {
            debtorAccruals.add(s.debitAccruals);
            bankCreditPeriod.add(s.creditAmount - s.debitAccruals);
            bankCreditYear.add(s.creditYTD - s.debitAccrualsYTD);
        }
        if (s.taxAction == 'D') taxCollectedAmount.add(s.tax);
        if (s.taxAction == 'C') taxPaidAmount.add(s.tax);
    }

    if (TotalsRow* r = run.found(tradeCreditor)) r->credit += creditorAccruals.total();
    if (TotalsRow* r = run.found(tradeDebtor)) r->debit += debtorAccruals.total();
    if (TotalsRow* r = run.found(taxCollected)) {
        r->credit += taxCollectedAmount.total();
        r->amount -= taxCollectedAmount.total();
    }
    if (TotalsRow* r = run.found(taxPaid)) {
        r->debit += taxPaidAmount.total();
        r->amount += taxPaidAmount.total();
    }

    // These replace what the rows held.
    run.set(bank, bankCreditPeriod.total() - bankDebitPeriod.total(), bankCreditYear.total() - bankDebitYear.total());
    run.set(tradeDebtor, run.period.debtor, run.year.debtor);
    run.set(tradeCreditor, run.period.creditor, run.year.creditor);
}

namespace {
// The later of an accrued row's date and its accrual's end, as the index of the accrued rows
// (BTransactions_AccruedUntil) holds it: '' when both are missing. A row is in a range's cash
// timing only when one of the two is on or after the range's start.
constexpr char kAccruedUntil[] = "max(COALESCE(t.AccruedTo, ''), COALESCE(t.[Date], ''))";
} // namespace

QString DeferredAccrualsSql(const QString& filter)
{
    // The accrued rows are found through their index by the later of their date and their
    // accrual's end (neither, when both are missing); each is then joined to its account and rule.
    // The plus sign keeps the planner from reading the rows in account order instead.
    return QStringLiteral(
        "SELECT t.Payment <> 0, CASE WHEN ? THEN 0 ELSE COALESCE(c.Rate, 0) END AS Rate, t.Account, "
        "CASE WHEN t.[Date] >= ? AND t.[Date] < ? THEN t.Amount * t.AmountMultiplier END, "
        "CASE WHEN t.[Date] >= ? AND t.[Date] < ? THEN t.Amount * t.AmountMultiplier END, "
        "t.AccruedFrom < ? AND t.AccruedTo >= ?, t.AccruedFrom < ? AND t.AccruedTo >= ?, %3 "
        "FROM BTransactions AS t CROSS JOIN BAccounts AS a ON a.Account = t.Account "
        "CROSS JOIN BAccountRules AS r ON r.Account = t.Account LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
        "WHERE t.Accrued <> 0 AND %1 AND %2 >= ? AND (r.DebitAccount = ? OR r.CreditAccount = ?)")
        .arg(filter, QLatin1String(kAccruedUntil), AccruedSpread::ColumnsSql());
}

QString SuperannuationSql(const QString& filter)
{
    // The first condition is the one of the index of these rows, which the planner then seeks by date.
    return QStringLiteral("SELECT TOTAL(CASE WHEN t.[Date] >= ? THEN t.Amount * t.AmountMultiplier END), "
                          "TOTAL(CASE WHEN t.[Date] >= ? THEN t.Amount * t.AmountMultiplier END) FROM BTransactions AS t "
                          "WHERE (t.ReferenceCode = %2 OR t.ReferenceCode = %3) AND t.ParentNumber <> 0 "
                          "AND (t.ReferenceCode = %2 OR (t.ReferenceCode = %3 AND EXISTS (SELECT 1 FROM "
                          "BTransactions AS s WHERE s.[Number] = t.ReferenceNumber AND s.ReferenceCode = %2))) "
                          "AND t.Accrued = 0 AND %1 AND t.[Date] >= ? AND t.[Date] < ?")
        .arg(filter, ReferenceCode::Sql({ReferenceCode::Superannuation}), ReferenceCode::Sql({ReferenceCode::Reversal}));
}

namespace {

// The accrued rows' part of the cash timing (see CashTiming).
using Group = TotalsCollect::Gathered::Deferred;

// The groups of the run's accrued rows whose rule moves the bank, of the accounts that accounts
// (on a: BAccounts) selects, binding more: by account (in the order of the codes), direction and
// rate, the whole amounts dated in the year and the period, and the shares the rules moved the
// bank by, each row's share its running total to the cent at the range's end less the one at its
// start, as step 3 takes it; and the parts without GST of both, each row's to the cent.
QList<Group> deferredGroups(TotalsRun& run, const QString& bank, const QString& accounts = QString(),
    const QVariantList& more = {})
{
    const bool keepTax = run.has(TotalsOptions::KeepTaxInclusive);
    // Only rows dated in the year, or accrued into it, count: the rows are read from where the
    // later of the two reaches the year (or the period, should it start first). The accounts'
    // condition goes with the rows' (its values before the row's reach).
    const QString filter = accounts.isEmpty() ? run.transactionFilter()
                                              : QStringLiteral("%1 AND %2").arg(run.transactionFilter(), accounts);
    RawStatement q = run.statement(DeferredAccrualsSql(filter));
    q.bindAll(QVariantList{keepTax, run.yearStart, run.dayAfter, run.fromDate, run.dayAfter, run.dayAfter, run.yearStart,
                  run.dayAfter, run.fromDate}
        + more + QVariantList{std::min(run.yearStart, run.fromDate), bank, bank});
    struct Sums {
        QByteArray account;
        TotalsCollect::NamedSums<Group::Name, TotalsSql::Sum> of;
    };
    std::map<std::tuple<QByteArray, bool, double>, Sums> sums;
    const double year = SqlDayNumber(vb::DateFromSql(run.yearStart)), from = SqlDayNumber(run.periodStart),
                 after = SqlDayNumber(run.periodEnd.addDays(1));
    const auto cents = [&run](double v) { return run.cents(v); };
    while (q.step()) {
        Sums& g = sums[{TotalsSql::key(q.text(2)), q.integer(0) != 0, q.real(1)}];
        if (g.account.isNull()) g.account = q.text(2);
        // A row's part without GST is its own to the cent, whole or shared, as step 3 takes its shares.
        const double divisor = 1 + q.real(1);
        const auto net = [&](double v) { return divisor == 0 ? TotalsSql::kNull : cents(v / divisor); };
        g.of[Group::WholeYear].add(q.real(3));
        g.of[Group::WholePeriod].add(q.real(4));
        g.of[Group::WholeNetYear].add(net(q.real(3)));
        g.of[Group::WholeNetPeriod].add(net(q.real(4)));
        const AccruedSpread spread = AccruedSpread::Of(q.real(7), q.real(8), q.real(9), q.real(10), q.real(11));
        if (!q.isNull(5) && q.integer(5) != 0) {
            g.of[Group::ShareYear].add(spread.share(year, after, cents));
            g.of[Group::ShareNetYear].add(spread.share(year, after, cents, divisor));
        }
        if (!q.isNull(6) && q.integer(6) != 0) {
            g.of[Group::SharePeriod].add(spread.share(from, after, cents));
            g.of[Group::ShareNetPeriod].add(spread.share(from, after, cents, divisor));
        }
    }
    QList<Group> groups;
    for (const auto& [group, g] : sums)
        groups.append({std::get<1>(group), std::get<2>(group), g.account, g.of.totals()});
    return groups;
}

void deferAccruals(TotalsRun& run, const QString& bank)
{
    // An accrued row moves the bank and the GST by the whole of it on its date; the rules moved
    // them by the share accrued so far. The difference, without its GST, is paid but not yet
    // expensed ("Prepayments") or received but not yet earned ("Income received in advance").
    // A share accrued before the row is paid gives a negative difference: it stands as a
    // negative prepayment (an amount owing) until the row's date.
    QList<Group> groups;
    if (run.gathered && run.gathered->deferredRead)
        for (const Group& g : run.gathered->deferred) groups.append(g);
    else
        groups = deferredGroups(run, bank);
    const auto cent = Money::Cents;
    for (const Group& g : groups) {
        // A data file without the account that holds the deferred part keeps the shares as they
        // were (the bank then follows them), so the statements still balance.
        const QString deferred = run.role(g.payment ? SystemRole::Prepayments : SystemRole::IncomeInAdvance);
        if (deferred.isEmpty()) continue;
        // The deferred part and its part without GST are the rows' own, whole less shared, each
        // row's to the cent; the GST is the rest. So the part without GST and the GST of an
        // account's accrued rows are each the sum of its rows' own, and nothing is left deferred
        // once every row's spread has ended.
        const auto& s = g.of;
        const double changed[2] = {cent(s[Group::WholePeriod] - cent(s[Group::SharePeriod])),
                                   cent(s[Group::WholeYear] - cent(s[Group::ShareYear]))};
        const double part[2] = {cent(s[Group::WholeNetPeriod] - s[Group::ShareNetPeriod]),
                                cent(s[Group::WholeNetYear] - s[Group::ShareNetYear])};
        run.add(bank, changed[0], changed[1]);
        run.add(run.role(g.payment ? SystemRole::TaxPaid : SystemRole::TaxCollected), -(changed[0] - part[0]),
            -(changed[1] - part[1]));
        run.add(deferred, -part[0], -part[1]);
    }
}

// Money an account holds in place of the bank at the end date, and what that changed by over the
// period, moved there from the bank: sql reads what the account held at the start of a day (the
// values valuesAt gives for the day). With sign 1 the account holds it as money of its own (the
// bank without it); with -1 the bank has it and the account owes it. With sinceEver what it held
// at the year start is in the period's opening, and the year counts from there.
void heldOutOfBank(TotalsRun& run, const QString& bank, const QString& holder, const QString& sql,
    const std::function<QVariantList(const QString&)>& valuesAt, double sign, bool sinceEver = false, bool keep = false)
{
    const auto heldAt = [&](const QString& day) {
        // What the statement gave a run before, while the payments it reads (those made before the
        // day of lines dated from it on) are as they were, when it is kept.
        if (keep) return Money::Cents(TotalsCarry::KeptSums(run, sql, valuesAt(day), 1, {day, day, {}}).value(0));
        QSqlQuery q = run.exec(sql, valuesAt(day));
        const double v = q.next() ? Money::Cents(q.value(0).toDouble()) : 0.0;
        q.finish();
        return v;
    };
    const double atEnd = heldAt(run.dayAfter);
    const double atStart = sinceEver ? heldAt(run.yearStart) : 0.0;
    const double year = Money::Cents(atEnd - atStart);
    const double period = run.fromDate <= run.yearStart ? year : Money::Cents(atEnd - heldAt(run.fromDate));
    if (year == 0 && period == 0) return;
    run.add(bank, -sign * period, -sign * year);
    run.add(holder, sign * period, sign * year);
}

} // namespace

QString HeldUntilSql(InvoiceLedger::Ledger ledger, bool bounded)
{
    return QStringLiteral("SELECT TOTAL(p.Amount) FROM %1 AS l CROSS JOIN %2 AS p ON "
                          "p.InvoiceLineNumber = l.LineNumber CROSS JOIN BTransactions AS t ON "
                          "t.[Number] = p.TransactionNumber WHERE l.[Date] >= ? AND t.[Date] >= ? "
                          "AND t.[Date] < ?%3")
        .arg(InvoiceFreight::Lines(ledger), InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments),
            QLatin1String(bounded ? " AND l.[Date] < ?" : ""));
}

namespace {

// Under the accruals model an invoice line counts on its date, and the bank by what was paid on
// the lines counted. A payment made before its line's date is in the bank from its own day:
// until the line's date it is held, with its GST, in "Income received in advance" (a debtor's
// line) or "Prepayments" (a creditor's); an invoice's freight likewise. Held at a day: what was
// paid before that day on lines dated on or after it; what was held at the year start is in the
// period's opening (a payment of an earlier period for a line of this one leaves the bank once).
// The future lines are found through the lines' date index, so the year's payments are never
// read; each line's payments' rows are found by their number, a page of the cashbook each, so
// what that gives is kept until the books change (TotalsCarry::KeptSums).
void heldUntilLineDate(TotalsRun& run, const QString& bank)
{
    struct Ledger {
        InvoiceLedger::Ledger ledger;
        QString role;
        double sign; // money received: +1
    };
    const Ledger ledgers[] = {{InvoiceLedger::Ledger::Debtors, SystemRole::IncomeInAdvance, 1},
                              {InvoiceLedger::Ledger::Creditors, SystemRole::Prepayments, -1}};
    for (const Ledger& ledger : ledgers) {
        const QString held = run.role(ledger.role);
        if (held.isEmpty()) continue;
        const QString sql = HeldUntilSql(ledger.ledger, false);
        heldOutOfBank(run, bank, held, sql,
            [&](const QString& day) { return QVariantList{day, QStringLiteral(""), day}; }, -ledger.sign, true, true);
    }
}

// The cash drawer's takings (DrawerRows): a banking makes the drawer's receipts (and the cash and
// cheque payments of patients' invoices) and its payouts lines of the day's "Bank" row, and the
// cashbook has their money in the bank from that row's date (a payout an earlier version banked
// stays a top-level row marked banked on its banking's day). Each
// such row counts on its own date, so until its banking's day its money is held in the cash drawer
// (the retained-cash account), and a row not banked yet is held there still; a banking dated
// before some of the takings it takes has the money in the bank before the drawer took it in,
// which the drawer shows as a negative amount until the takings' date. What the drawer held at the
// start of a day, counting the rows and bankings from a day on (heldInDrawerValues): the rows dated
// from then to before the day whose banking is not, less the bankings from then to before the day
// whose rows are not. The banked rows are found through their banking day's index, from the year
// before the year start on; the unbanked ones through the index of the unbanked drawer rows.
QString heldInDrawerSql()
{
    const QString bankCode = ReferenceCode::Sql({ReferenceCode::CashDrawBanking});
    const QString unbankedIndex = QStringLiteral("(t.CashDraw <> 0 OR t.ReferenceCode = %1)")
                                      .arg(ReferenceCode::Sql({ReferenceCode::DebtorPayment}));
    return QStringLiteral(
        "SELECT TOTAL(v) FROM ("
        "SELECT c.Amount * c.AmountMultiplier * ((c.[Date] >= ? AND c.[Date] < ?) - (b.[Date] >= ? AND b.[Date] < ?)) AS v "
        "FROM BTransactions AS c CROSS JOIN BTransactions AS b ON b.[Number] = c.ParentNumber "
        "WHERE c.BankedDate IS NOT NULL AND date(c.BankedDate) >= ? AND c.ParentNumber <> 0 AND b.ReferenceCode = %1 "
        "UNION ALL SELECT t.Amount * t.AmountMultiplier * (t.[Date] >= ? AND t.[Date] < ?) FROM BTransactions AS t "
        "WHERE t.BankedCashDraw = 0 AND %2 AND %3 AND %5 "
        "UNION ALL SELECT t.Amount * t.AmountMultiplier * ((t.[Date] >= ? AND t.[Date] < ?) - (%4 >= ? AND %4 < ?)) "
        "FROM BTransactions AS t WHERE t.BankedDate IS NOT NULL AND date(t.BankedDate) >= ? AND t.BankedCashDraw <> 0 AND %3)")
        .arg(bankCode, unbankedIndex, DrawerRows::TopLevel(QStringLiteral("t")), DrawerRows::BankedDay(QStringLiteral("t")),
             DrawerRows::MayHoldAny());
}

// The values of heldInDrawerSql: what the drawer held at the start of day, counting the rows and
// bankings from since on; the banked rows are looked for from the year before the year start.
QVariantList heldInDrawerValues(const TotalsRun& run, const QString& since, const QString& day)
{
    const QString from = vb::SqlDate(vb::DateFromSql(run.yearStart).addYears(-1));
    return {since, day, since, day, from, since, day, since, day, since, day, from};
}

void heldInDrawer(TotalsRun& run, const QString& bank)
{
    const QString drawer = run.role(SystemRole::RetainedCash);
    if (drawer.isEmpty() || run.reconciledOnly()) return;
    heldOutOfBank(run, bank, drawer, heldInDrawerSql(),
        [&](const QString& day) { return heldInDrawerValues(run, run.yearStart, day); }, 1);
}

} // namespace

namespace {

// What earlierLines sums of the rows of an earlier line's payments or credits (d: the day they
// count on, v: what they took off what the line owed, and the line's Tax, TotalDue and ExtraTax),
// binding the period's first day twice: for the year, what was taken off and its GST, then the
// same for the period.
QString earlierSums(InvoiceLedger::Ledger ledger)
{
    const QString taxOf = ledger == InvoiceLedger::Ledger::Creditors
        ? QStringLiteral("(v - v / (1 + x.Tax) + CASE WHEN x.TotalDue <> 0 THEN COALESCE(x.ExtraTax, 0) * v / x.TotalDue "
                         "ELSE 0 END)")
        : QStringLiteral("(v - v / (1 + x.Tax))");
    return QStringLiteral("TOTAL(v), TOTAL(%1), TOTAL(CASE WHEN d >= ? THEN v END), TOTAL(CASE WHEN d >= ? THEN %1 END)")
        .arg(taxOf);
}

} // namespace

void GatherDeferredAccruals(TotalsRun& run, const QString& from, const QString& before, TotalsCollect::Gathered& into)
{
    const QString bank = run.role(SystemRole::CashAtBank);
    if (bank.isEmpty()) return;
    // The rows whose reach (the later of their date and their accrual's end) is from one day to
    // before another: a range of the index the statement reads them through.
    const QString reach = QLatin1String(kAccruedUntil);
    TotalsCollect::Gathered part;
    for (const Group& g : deferredGroups(run, bank,
             before.isEmpty() ? QStringLiteral("%1 >= ?").arg(reach) : QStringLiteral("%1 >= ? AND %1 < ?").arg(reach),
             before.isEmpty() ? QVariantList{from} : QVariantList{from, before}))
        part.deferred.push_back(g);
    into.add(part);
}

double HeldUntilLineDate(TotalsRun& run, InvoiceLedger::Ledger ledger, const QString& day, const QString& from,
    const QString& to)
{
    RawStatement q = run.statement(HeldUntilSql(ledger, !to.isEmpty()));
    QVariantList values = {std::max(day, from), QStringLiteral(""), day};
    if (!to.isEmpty()) values << to;
    q.bindAll(values);
    return q.step() ? q.real(0) : 0.0;
}

QString EarlierLinesPaidSql(InvoiceLedger::Ledger ledger, bool freight, bool fromRows, bool parted)
{
    const QString payments = InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments);
    const QString lines = InvoiceFreight::LineSources(ledger).value(freight ? 1 : 0);
    // A freight line is numbered by its invoice's number negated, so it is found through the
    // invoice's key, not by a search of every invoice; its payments, keyed by that number, through
    // the index of the payments' lines.
    const QString line = freight ? QStringLiteral("x.InvoiceNumber = -p.InvoiceLineNumber")
                                 : QStringLiteral("x.LineNumber = p.InvoiceLineNumber");
    const QString from = fromRows
        ? QStringLiteral("BTransactions AS t CROSS JOIN %1 AS p ON p.TransactionNumber = t.[Number]").arg(payments)
        : QStringLiteral("%1 AS p CROSS JOIN BTransactions AS t ON t.[Number] = p.TransactionNumber").arg(payments);
    return QStringLiteral("SELECT %1 FROM (SELECT t.[Date] AS d, p.Amount AS v, x.Tax AS Tax, x.TotalDue AS TotalDue, "
                          "%2 AS ExtraTax FROM %3 CROSS JOIN %4 AS x ON %5 WHERE %6t.[Date] >= ? AND t.[Date] < ? "
                          "AND x.[Date] < ?%7) AS x")
        .arg(earlierSums(ledger), QLatin1String(ledger == InvoiceLedger::Ledger::Creditors ? "x.ExtraTax" : "0"), from,
            lines, line, QLatin1String(freight && !fromRows ? "p.InvoiceLineNumber <= 0 AND " : ""),
            QLatin1String(parted && !fromRows ? " AND p.rowid >= ? AND p.rowid < ?" : ""));
}

namespace {

// Under the accruals model the invoice lines of an earlier period still owed at the year start
// are in the debtors' and creditors' opening, with the GST of what is owed in the provisions.
// What their payments, refunds, payment reversals and credits dated in the range took off what
// they owed moves the bank, the debtors or creditors and that GST from the provision to the GST
// collected or paid; never income, expense or the activity statements. A credit counts as its
// own (negative) line, whose part not owed the bank pays back as the rules move it: the credited
// line's part paid grows by as much, as it would were the line of this period. The credits are
// read through the index of the lines they credit.
void earlierLines(TotalsRun& run, const QString& bank)
{
    struct Ledger {
        InvoiceLedger::Ledger ledger;
        QString owed, tax, provision;
        double sign; // money received: +1
    };
    const Ledger ledgers[] = {{InvoiceLedger::Ledger::Debtors, run.role(SystemRole::TradeDebtor),
                                  run.role(SystemRole::TaxCollected), run.role(SystemRole::ProvisionForGSTCollected), 1},
                              {InvoiceLedger::Ledger::Creditors, run.role(SystemRole::TradeCreditor),
                                  run.role(SystemRole::TaxPaid), run.role(SystemRole::ProvisionForGSTPaid), -1}};
    for (const Ledger& ledger : ledgers) {
        // For the year and the period: what was taken off what was owed, and its GST.
        double settled[2] = {0, 0}, gst[2] = {0, 0};
        // [0]: the year, [1]: the period.
        const auto add = [&](const QList<double>& sums) {
            for (int i = 0; i < 2; ++i) {
                settled[i] += sums[2 * i];
                gst[i] += sums[2 * i + 1];
            }
        };
        const auto read = [&](RawStatement& q) {
            QList<double> sums(4, 0.0);
            if (q.step())
                for (int i = 0; i < 4; ++i) sums[i] = q.real(i);
            add(sums);
        };
        // The payments are found from the fewer of the two: the range's own rows, each with its
        // payments (a day's or a week's rows, a few hundred), or the ledger's payments, each with
        // its row, a page of the cashbook for each; what those give is kept for the runs after
        // it until the books change (TotalsCarry::KeptSums).
        const QString payments = InvoiceLedger::TableName(ledger.ledger, InvoiceLedger::Table::Payments);
        RawStatement fewer = run.statement(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) > (SELECT COUNT(*) FROM (SELECT 1 FROM BTransactions AS t "
                           "WHERE t.[Date] >= ? AND t.[Date] < ? LIMIT (SELECT COUNT(*) FROM %1)))")
                .arg(payments));
        fewer.bindAll({run.yearStart, run.dayAfter});
        const bool fromRows = fewer.step() && fewer.integer(0) != 0;
        fewer.reset();
        const QStringList sources = InvoiceFreight::LineSources(ledger.ledger);
        for (qsizetype s = 0; s < sources.size(); ++s) {
            const QString sql = EarlierLinesPaidSql(ledger.ledger, s != 0, fromRows);
            const QVariantList values = {run.fromDate, run.fromDate, run.yearStart, run.dayAfter, run.yearStart};
            if (!fromRows) {
                add(TotalsCarry::KeptSums(run, sql, values, 4, {run.dayAfter, {}, run.yearStart}));
                continue;
            }
            RawStatement q = run.statement(sql);
            q.bindAll(values);
            read(q);
        }
        // A credit of an earlier line takes off what it owed.
        RawStatement c = run.statement(
            QStringLiteral("SELECT %1 FROM (SELECT c.[Date] AS d, 0.0 - c.TotalDue AS v, x.Tax AS Tax, x.TotalDue "
                           "AS TotalDue, %3 AS ExtraTax FROM %2 AS c CROSS JOIN %2 AS x ON x.LineNumber = c.CreditedLineNumber "
                           "WHERE c.CreditedLineNumber > 0 AND c.Credit <> 0 AND +c.[Date] >= ? AND +c.[Date] < ? "
                           "AND x.[Date] < ?) AS x")
                .arg(earlierSums(ledger.ledger), InvoiceLedger::TableName(ledger.ledger, InvoiceLedger::Table::Lines),
                    QLatin1String(ledger.sign < 0 ? "x.ExtraTax" : "0")));
        c.bindAll({run.fromDate, run.fromDate, run.yearStart, run.dayAfter, run.yearStart});
        read(c);
        const auto cent = Money::Cents;
        run.add(bank, ledger.sign * cent(settled[1]), ledger.sign * cent(settled[0]));
        run.add(ledger.owed, -ledger.sign * cent(settled[1]), -ledger.sign * cent(settled[0]));
        run.add(ledger.tax, -ledger.sign * cent(gst[1]), -ledger.sign * cent(gst[0]));
        run.add(ledger.provision, ledger.sign * cent(gst[1]), ledger.sign * cent(gst[0]));
    }
}

} // namespace

void CashTiming(TotalsRun& run)
{
    const QString bank = run.role(SystemRole::CashAtBank);
    if (bank.isEmpty()) return;
    // A run that counts accrued rows whole has moved the bank and the GST by them already.
    if (!run.has(TotalsOptions::TaxFormTiming))
        deferAccruals(run, bank);
    if (run.accrualsModel) {
        heldUntilLineDate(run, bank);
        earlierLines(run, bank);
    }
    heldInDrawer(run, bank);

    // A wages group's superannuation line is not paid with the wages (its parent's amount leaves
    // it out): it is owed, in "Superannuation payable", until a payment to that account clears it;
    // the reversal of such a line undoes it there too.
    const QString super = run.role(SystemRole::SuperannuationPayable);
    if (super.isEmpty()) return;
    QSqlQuery s = run.exec(SuperannuationSql(run.transactionFilter()), {run.fromDate, run.yearStart, run.yearStart, run.dayAfter});
    s.next();
    const double period = s.value(0).toDouble();
    const double year = s.value(1).toDouble();
    s.finish();
    run.add(bank, -period, -year);
    run.add(super, period, year);
}

double DrawerHeldAtYearStart(TotalsRun& run)
{
    const QString drawer = run.role(SystemRole::RetainedCash);
    if (drawer.isEmpty() || run.reconciledOnly()) return 0;
    // Every row and banking before the year start counts ('' comes before every date).
    QSqlQuery q = run.exec(heldInDrawerSql(), heldInDrawerValues(run, QStringLiteral(""), run.yearStart));
    double held = q.next() ? q.value(0).toDouble() : 0.0;
    q.finish();
    // With the cash the bankings kept back in the drawer, less the opening cash they took from it:
    // the rows on the drawer's own account (money paid to it is in the drawer).
    QSqlQuery own = run.exec(QStringLiteral("SELECT TOTAL(-Amount * AmountMultiplier) FROM BTransactions WHERE Account = ? "
                                            "AND HasChildren = 0 AND [Date] < ?"),
        {drawer, run.yearStart});
    if (own.next()) held += own.value(0).toDouble();
    own.finish();
    return Money::Cents(held);
}

void MissingAccounts(TotalsRun& run)
{
    // Counted as the bank counts its own rows: up to the end date from the openings when the
    // balances are cumulative, otherwise the year and the period; every row whole, on its date.
    const QString dc = run.reconciledOnly() ? QStringLiteral("t.ReconciledDate") : QStringLiteral("t.[Date]");
    const bool cumulative = run.has(TotalsOptions::CumulativeBalances);
    // The codes the rows use are walked in the cashbook's account index, one seek each, so a
    // book of a million rows is never read whole for the few rows of a missing account.
    const QString rows = QStringLiteral(
        "SELECT t.Amount * t.AmountMultiplier AS v, %1 AS d FROM BTransactions AS t "
        "WHERE %2 AND %3 AND %1 >= ? AND %1 < ?");
    const QString filter = run.transactionFilter();
    const QString from = cumulative ? run.cumulativeFrom() : run.yearStart;
    const QString sums = QStringLiteral("SELECT COUNT(*), TOTAL(CASE WHEN d >= ? THEN v END), TOTAL(v) FROM (%1)");
    const QString nullRows = rows.arg(dc, QStringLiteral("t.Account IS NULL"), filter);
    QVariantList values = {cumulative ? from : run.fromDate, from, run.dayAfter};
    // Each code against the chart the run holds: when every one is in it, only rows without an
    // account are missing.
    bool anyMissing = false;
    {
        RawStatement first = run.statement(QStringLiteral("SELECT MIN(Account) FROM BTransactions"));
        RawStatement next = run.statement(QStringLiteral("SELECT MIN(Account) FROM BTransactions WHERE Account > ?"));
        RawStatement* at = &first;
        while (at->step() && !at->isNull(0)) {
            // A code held as anything but text is never an account of the chart.
            if (at->type(0) != SQLITE_TEXT || !run.chartAccount(TotalsSql::key(at->text(0)))) {
                anyMissing = true;
                break;
            }
            const QByteArray code = at->text(0);
            next.reset();
            next.bind(1, code);
            at = &next;
        }
    }
    QSqlQuery q = anyMissing
        ? run.exec(QStringLiteral("WITH RECURSIVE c(a) AS (SELECT MIN(Account) FROM BTransactions UNION ALL "
                                  "SELECT (SELECT MIN(b.Account) FROM BTransactions AS b WHERE b.Account > c.a) FROM c "
                                  "WHERE c.a IS NOT NULL), "
                                  "m(a) AS (SELECT a FROM c WHERE a IS NOT NULL AND NOT EXISTS "
                                  "(SELECT 1 FROM BAccounts AS x WHERE x.Account = c.a)) ")
                       + sums.arg(QStringLiteral("%1 UNION ALL %2")
                                      .arg(rows.arg(dc, QStringLiteral("t.Account IN (SELECT a FROM m)"), filter), nullRows)),
              values + QVariantList{from, run.dayAfter})
        : run.exec(sums.arg(nullRows), values);
    q.next();
    if (q.value(0).toLongLong() == 0) return;
    const double period = Money::Cents(q.value(1).toDouble());
    const double year = Money::Cents(q.value(2).toDouble());
    q.finish();
    run.add(run.role(SystemRole::CashAtBank), period, year);
    // A liability: money received stands to its credit, money paid to its debit.
    run.appendRow(QString::fromLatin1(kMissingAccount), 0, -period, -year);
}

void ExtraTax(TotalsRun& run)
{
    const QString taxPaid = run.role(SystemRole::TaxPaid);
    if (taxPaid.isEmpty() || !run.found(taxPaid)) return;
    for (const TotalsRun::ExtraTax& e : run.extraTax) {
        TotalsRow* r = run.foundByKey(TotalsSql::key(e.account));
        if (!r) continue;
        // Money paid is negative in the collected amounts (turned round on asset and liability
        // accounts): GST paid on top of the price makes the price smaller.
        const double sign = turned(*r) ? -1.0 : 1.0;
        r->amount += sign * e.period;
        r->ytd += sign * e.year;
        run.add(taxPaid, e.period, e.year);
    }
}

void InvoiceTax(TotalsRun& run)
{
    const auto cent = Money::Cents;
    for (TotalsRun::InvoiceSums* sums : {&run.period, &run.year}) {
        sums->debtorTax = cent(sums->debtorTax);
        sums->creditorTax = cent(sums->creditorTax);
    }
    run.add(run.role(SystemRole::TaxCollected), run.period.debtorTax, run.year.debtorTax);
    run.add(run.role(SystemRole::TaxPaid), -run.period.creditorTax, -run.year.creditorTax);
    run.add(run.role(SystemRole::ProvisionForGSTCollected), -run.period.debtorTax, -run.year.debtorTax);
    run.add(run.role(SystemRole::ProvisionForGSTPaid), run.period.creditorTax, run.year.creditorTax);
}

void WagesNetting(TotalsRun& run)
{
    const QString pairs[][2] = {{SystemRole::ProvisionForPAYG, SystemRole::Wages}, {SystemRole::ProvisionForWithholding, SystemRole::WagesWithholding}};
    for (const auto& pair : pairs) {
        double amount = 0, ytd = 0;
        if (!run.read(run.role(pair[0]), &amount, &ytd)) continue;
        // What was withheld over the range; a range whose reversals give back more than its wages
        // withheld (the wages of an earlier range reversed) gives the wages that much back.
        run.add(run.role(pair[1]), -amount, -ytd);
    }
}

void PayrollProvisions(TotalsRun& run)
{
    const QString pairs[][2] = {{SystemRole::ProvisionForPAYG, SystemRole::PAYGTax}, {SystemRole::ProvisionForWithholding, SystemRole::WithholdingTax}};
    for (const auto& pair : pairs) {
        if (TotalsRow* r = run.found(run.role(pair[0]))) {
            r->amount = -r->amount;
            r->ytd = -r->ytd;
        }
    }
    for (const auto& pair : pairs) {
        double amount = 0, ytd = 0;
        if (!run.read(run.role(pair[1]), &amount, &ytd)) continue;
        run.add(run.role(pair[0]), -amount, -ytd);
    }
}

} // namespace TotalsDerive
