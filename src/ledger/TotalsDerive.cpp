#include "ledger/TotalsDerive.h"

#include "ledger/AccountAmount.h"
#include "ledger/AccountTotals.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"
#include "platform/Money.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace TotalsDerive {

void TaxExclusive(TotalsRun& run)
{
    // Money is held to the cent: each account's amounts with GST are rounded, kept as the gross the
    // posting rules move the bank by, and their parts without GST rounded again, so the GST of an
    // account is its gross less that part and every derived figure is a whole number of cents.
    run.run(QStringLiteral("UPDATE ZAccountTotals SET Amount = round(Amount, 2), YTD = round(YTD, 2), "
                           "AccrualsAmount = round(AccrualsAmount, 2), AccrualsYTD = round(AccrualsYTD, 2) "
                           "WHERE Username = ?"),
        {run.user});
    run.run(QStringLiteral("INSERT INTO temp.TotalsGross (rid, Amount, YTD, AccrualsAmount, AccrualsYTD) "
                           "SELECT rowid, Amount, YTD, AccrualsAmount, AccrualsYTD FROM ZAccountTotals WHERE Username = ?"),
        {run.user});
    // Accounts whose tax code has no UTaxCodes row keep their amounts.
    run.run(QStringLiteral(
                "UPDATE ZAccountTotals SET Amount = round(Amount / (1 + c.Rate), 2), YTD = round(YTD / (1 + c.Rate), 2), "
                "AccrualsAmount = round(AccrualsAmount / (1 + c.Rate), 2), "
                "AccrualsYTD = round(AccrualsYTD / (1 + c.Rate), 2) "
                "FROM BAccounts AS a JOIN (SELECT Code, COALESCE(Rate, 0) AS Rate FROM UTaxCodes) AS c "
                "ON a.TaxCode = c.Code WHERE a.Account = ZAccountTotals.Account AND ZAccountTotals.Username = ?"),
        {run.user});
}

void PostingRules(TotalsRun& run)
{
    const QString taxCollected = run.role(QStringLiteral("TaxCollected"));
    const QString taxPaid = run.role(QStringLiteral("TaxPaid"));
    const QString bank = run.role(QStringLiteral("CashAtBank"));
    const QString tradeDebtor = run.role(QStringLiteral("TradeDebtor"));
    const QString tradeCreditor = run.role(QStringLiteral("TradeCreditor"));

    // The shares of every row of the account view that has a rule: the account view is the
    // user's rows whose account has a known tax code; the two tax accounts are never derived
    // through their own rules, nor the depreciation and sale accounts, whose amounts the run
    // computes itself and whose other side is the asset, never the bank (their default rules,
    // inherited from the expense and income groups, would move the bank a second time). Shares
    // come from the amounts' absolute values: the side a rule's tax action names takes the part
    // without GST, the other side the gross, and the GST is the gross less that part; the tax
    // action takes the tax out of the Amount and YTD shares of its side. An empty multiplier
    // gives no share on its side.
    run.run(QStringLiteral("DELETE FROM temp.TotalsShares"));
    run.run(
        QStringLiteral(
            "INSERT INTO temp.TotalsShares (DebitAccount, CreditAccount, DebitIsBank, CreditIsBank, TaxAction, "
            "CreditAmount, CreditYTD, CreditAccruals, CreditAccrualsYTD, DebitAmount, DebitYTD, DebitAccruals, "
            "DebitAccrualsYTD, Tax) "
            "SELECT DebitAccount, CreditAccount, DebitAccount = ? COLLATE BINARY, CreditAccount = ? COLLATE BINARY, "
            "TaxAction, "
            "CASE WHEN TaxAction = 'C' THEN ABS(Amount) ELSE ABS(Gross) END * cf, "
            "CASE WHEN TaxAction = 'C' THEN ABS(YTD) ELSE ABS(GrossYTD) END * cf, "
            "ABS(GrossAccruals) * cf, ABS(GrossAccrualsYTD) * cf, "
            "CASE WHEN TaxAction = 'D' THEN ABS(Amount) ELSE ABS(Gross) END * df, "
            "CASE WHEN TaxAction = 'D' THEN ABS(YTD) ELSE ABS(GrossYTD) END * df, "
            "ABS(GrossAccruals) * df, ABS(GrossAccrualsYTD) * df, ABS(Gross) - ABS(Amount) "
            "FROM (SELECT x.Amount, x.YTD, x.DebitAccount, x.CreditAccount, x.TaxAction, "
            "COALESCE(g.Amount, x.Amount * (1 + x.Rate)) AS Gross, COALESCE(g.YTD, x.YTD * (1 + x.Rate)) AS GrossYTD, "
            "COALESCE(g.AccrualsAmount, x.AccrualsAmount * (1 + x.Rate)) AS GrossAccruals, "
            "COALESCE(g.AccrualsYTD, x.AccrualsYTD * (1 + x.Rate)) AS GrossAccrualsYTD, "
            "COALESCE(x.CreditMultiplier, 0) AS cf, COALESCE(x.DebitMultiplier, 0) AS df "
            "FROM (SELECT z.rowid AS rid, z.Amount, z.YTD, z.AccrualsAmount, z.AccrualsYTD, r.DebitAccount, "
            "r.CreditAccount, upper(COALESCE(r.TaxAction, '')) AS TaxAction, r.CreditMultiplier, r.DebitMultiplier, "
            "CASE WHEN ? THEN 0 ELSE COALESCE(c.Rate, 0) END AS Rate "
            "FROM ZAccountTotals AS z JOIN BAccounts AS a ON a.Account = z.Account "
            "JOIN UTaxCodes AS c ON a.TaxCode = c.Code JOIN BAccountRules AS r ON r.Account = z.Account "
            "WHERE z.Username = ? AND z.Account <> ? AND z.Account <> ? "
            "AND COALESCE(a.SpecialRole, '') NOT IN ('Depreciation', 'ProfitOnSale', 'LossOnSale')) AS x "
            "LEFT JOIN temp.TotalsGross AS g ON g.rid = x.rid)"),
        {bank, bank, run.has(TotalsOptions::KeepTaxInclusive), run.user, taxCollected, taxPaid});

    // The rule's debit account is credited and its credit account debited; where that is the
    // bank, only the part not outstanding on invoices reaches it.
    run.run(QStringLiteral(
        "UPDATE ZAccountTotals SET Credit = Credit + s.v FROM (SELECT f.rid, "
        "SUM(CASE WHEN h.DebitIsBank THEN h.CreditAmount - h.CreditAccruals ELSE h.CreditAmount END) AS v "
        "FROM temp.TotalsShares AS h JOIN temp.TotalsFound AS f ON f.Account = h.DebitAccount GROUP BY f.rid) AS s "
        "WHERE ZAccountTotals.rowid = s.rid"));
    run.run(QStringLiteral(
        "UPDATE ZAccountTotals SET Debit = Debit + s.v FROM (SELECT f.rid, "
        "SUM(CASE WHEN h.CreditIsBank THEN h.DebitAmount - h.DebitAccruals ELSE h.DebitAmount END) AS v "
        "FROM temp.TotalsShares AS h JOIN temp.TotalsFound AS f ON f.Account = h.CreditAccount GROUP BY f.rid) AS s "
        "WHERE ZAccountTotals.rowid = s.rid"));

    QSqlQuery q = run.exec(
        QStringLiteral("SELECT TOTAL(CASE WHEN DebitIsBank THEN CreditAccruals END), TOTAL(CASE WHEN CreditIsBank THEN "
                       "DebitAccruals END), "
                       "TOTAL(CASE WHEN TaxAction = 'D' THEN Tax END), TOTAL(CASE WHEN TaxAction = 'C' THEN Tax END), "
                       "TOTAL(CASE WHEN DebitIsBank THEN DebitAmount - CreditAccruals END), "
                       "TOTAL(CASE WHEN DebitIsBank THEN DebitYTD - CreditAccrualsYTD END), "
                       "TOTAL(CASE WHEN CreditIsBank THEN CreditAmount - DebitAccruals END), "
                       "TOTAL(CASE WHEN CreditIsBank THEN CreditYTD - DebitAccrualsYTD END) FROM temp.TotalsShares"));
    q.next();
    const double creditorAccruals = q.value(0).toDouble();
    const double debtorAccruals = q.value(1).toDouble();
    const double taxCollectedAmount = q.value(2).toDouble();
    const double taxPaidAmount = q.value(3).toDouble();
    const double bankDebitPeriod = q.value(4).toDouble();
    const double bankDebitYear = q.value(5).toDouble();
    const double bankCreditPeriod = q.value(6).toDouble();
    const double bankCreditYear = q.value(7).toDouble();
    q.finish();

    run.update(tradeCreditor, QStringLiteral("Credit = Credit + ?"), {creditorAccruals});
    run.update(tradeDebtor, QStringLiteral("Debit = Debit + ?"), {debtorAccruals});
    run.update(taxCollected, QStringLiteral("Credit = Credit + ?, Amount = Amount - ?"),
        {taxCollectedAmount, taxCollectedAmount});
    run.update(taxPaid, QStringLiteral("Debit = Debit + ?, Amount = Amount + ?"), {taxPaidAmount, taxPaidAmount});

    // These replace what the rows held.
    run.set(bank, bankCreditPeriod - bankDebitPeriod, bankCreditYear - bankDebitYear);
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
        "SELECT t.Payment <> 0, CASE WHEN ? THEN 0 ELSE COALESCE(c.Rate, 0) END AS Rate, "
        "TOTAL(CASE WHEN t.[Date] >= ? AND t.[Date] < ? THEN t.Amount * t.AmountMultiplier END), "
        "TOTAL(CASE WHEN t.[Date] >= ? AND t.[Date] < ? THEN t.Amount * t.AmountMultiplier END), "
        "round(TOTAL(CASE WHEN t.AccruedFrom < ? AND t.AccruedTo >= ? THEN t.AccruedDaily * t.AmountMultiplier * %1 END), 2), "
        "round(TOTAL(CASE WHEN t.AccruedFrom < ? AND t.AccruedTo >= ? THEN t.AccruedDaily * t.AmountMultiplier * %1 END), 2), "
        "t.Account FROM BTransactions AS t CROSS JOIN BAccounts AS a ON a.Account = t.Account "
        "CROSS JOIN BAccountRules AS r ON r.Account = t.Account LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
        "WHERE t.Accrued <> 0 AND %2 AND %3 >= ? AND (r.DebitAccount = ? OR r.CreditAccount = ?) "
        "GROUP BY +t.Account, 1, 2")
        .arg(AccruedDaysSql(), filter, QLatin1String(kAccruedUntil));
}

QString SuperannuationSql(const QString& filter)
{
    // The first condition is the one of the index of these rows, which the planner then seeks by date.
    return QStringLiteral("SELECT TOTAL(CASE WHEN t.[Date] >= ? THEN t.Amount * t.AmountMultiplier END), "
                          "TOTAL(CASE WHEN t.[Date] >= ? THEN t.Amount * t.AmountMultiplier END) FROM BTransactions AS t "
                          "WHERE (t.ReferenceCode = 'SUPER' OR t.ReferenceCode = 'REV') AND t.ParentNumber <> 0 "
                          "AND (t.ReferenceCode = 'SUPER' OR (t.ReferenceCode = 'REV' AND EXISTS (SELECT 1 FROM "
                          "BTransactions AS s WHERE s.[Number] = t.ReferenceNumber AND s.ReferenceCode = 'SUPER'))) "
                          "AND t.Accrued = 0 AND %1 AND t.[Date] >= ? AND t.[Date] < ?")
        .arg(filter);
}

namespace {

// The accrued rows' part of the cash timing (see CashTiming).
void deferAccruals(TotalsRun& run, const QString& bank)
{
    const bool keepTax = run.has(TotalsOptions::KeepTaxInclusive);

    // An accrued row moves the bank and the GST by the whole of it on its date; the rules moved
    // them by the share accrued so far. The difference, without its GST, is paid but not yet
    // expensed ("Prepayments") or received but not yet earned ("Income received in advance").
    // A share accrued before the row is paid gives a negative difference: it stands as a
    // negative prepayment (an amount owing) until the row's date.
    // Only rows dated in the year, or accrued into it, count: the rows are read from where the
    // later of the two reaches the year (or the period, should it start first).
    QSqlQuery q = run.exec(DeferredAccrualsSql(run.transactionFilter()),
        {keepTax, run.yearStart, run.dayAfter, run.fromDate, run.dayAfter, run.toDate, run.yearStart, run.toDate,
            run.yearStart, run.toDate, run.fromDate, run.toDate, run.fromDate, std::min(run.yearStart, run.fromDate),
            bank, bank});
    struct Group {
        bool payment;
        double rate, wholeYear, wholePeriod, shareYear, sharePeriod;
        QString account;
    };
    QList<Group> groups;
    while (q.next())
        groups.append({q.value(0).toBool(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
            q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toString()});
    q.finish();
    // Each account's gross as the rules took it (period, year), grown by each group's difference:
    // the GST of the account with its accrued rows whole is then that of its whole gross, to the
    // cent, as if the rows had been ordinary ones.
    QHash<QString, QPair<double, double>> gross;
    const auto cent = Money::Cents;
    for (const Group& g : groups) {
        // A data file without the account that holds the deferred part keeps the shares as they
        // were (the bank then follows them), so the statements still balance.
        const QString deferred = run.role(g.payment ? QStringLiteral("Prepayments") : QStringLiteral("IncomeInAdvance"));
        if (deferred.isEmpty()) continue;
        if (!gross.contains(g.account)) {
            QSqlQuery r = run.exec(QStringLiteral("SELECT g.Amount, g.YTD FROM temp.TotalsGross AS g JOIN temp.TotalsFound "
                                                  "AS f ON f.rid = g.rid WHERE f.Account = ?"),
                {g.account});
            gross.insert(g.account, r.next() ? qMakePair(r.value(0).toDouble(), r.value(1).toDouble()) : qMakePair(0.0, 0.0));
        }
        QPair<double, double>& before = gross[g.account];
        const double year = cent(g.wholeYear - g.shareYear);
        const double period = cent(g.wholePeriod - g.sharePeriod);
        // The deferred part without GST to the cent: what the part without GST of the account's
        // gross grows by; the GST is the rest.
        const auto without = [&](double v) { return cent(v / (1 + g.rate)); };
        const double deferredYear = without(before.second + year) - without(before.second);
        const double deferredPeriod = without(before.first + period) - without(before.first);
        before.first += period;
        before.second += year;
        run.add(bank, period, year);
        run.add(run.role(g.payment ? QStringLiteral("TaxPaid") : QStringLiteral("TaxCollected")),
            -(period - deferredPeriod), -(year - deferredYear));
        run.add(deferred, -deferredPeriod, -deferredYear);
    }
}

} // namespace

void CashTiming(TotalsRun& run)
{
    const QString bank = run.role(QStringLiteral("CashAtBank"));
    if (bank.isEmpty()) return;
    // A run that counts accrued rows whole has moved the bank and the GST by them already.
    if (!run.has(TotalsOptions::TaxFormTiming))
        deferAccruals(run, bank);

    // A wages group's superannuation line is not paid with the wages (its parent's amount leaves
    // it out): it is owed, in "Superannuation payable", until a payment to that account clears it;
    // the reversal of such a line undoes it there too.
    const QString super = run.role(QStringLiteral("SuperannuationPayable"));
    if (super.isEmpty()) return;
    QSqlQuery s = run.exec(SuperannuationSql(run.transactionFilter()), {run.fromDate, run.yearStart, run.yearStart, run.dayAfter});
    s.next();
    const double period = s.value(0).toDouble();
    const double year = s.value(1).toDouble();
    s.finish();
    run.add(bank, -period, -year);
    run.add(super, period, year);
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
    QSqlQuery q = run.exec(
        QStringLiteral("WITH RECURSIVE c(a) AS (SELECT MIN(Account) FROM BTransactions UNION ALL "
                       "SELECT (SELECT MIN(b.Account) FROM BTransactions AS b WHERE b.Account > c.a) FROM c "
                       "WHERE c.a IS NOT NULL), "
                       "m(a) AS (SELECT a FROM c WHERE a IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM BAccounts AS x WHERE x.Account = c.a)) "
                       "SELECT COUNT(*), TOTAL(CASE WHEN d >= ? THEN v END), TOTAL(v) FROM (%1 UNION ALL %2)")
            .arg(rows.arg(dc, QStringLiteral("t.Account IN (SELECT a FROM m)"), filter),
                rows.arg(dc, QStringLiteral("t.Account IS NULL"), filter)),
        {cumulative ? from : run.fromDate, from, run.dayAfter, from, run.dayAfter});
    q.next();
    if (q.value(0).toLongLong() == 0) return;
    const auto cent = [](double v) { return std::round(v * 100.0) / 100.0; };
    const double period = cent(q.value(1).toDouble());
    const double year = cent(q.value(2).toDouble());
    q.finish();
    run.add(run.role(QStringLiteral("CashAtBank")), period, year);
    // A liability: money received stands to its credit, money paid to its debit.
    run.run(QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, [Level], Amount, YTD) VALUES (?, ?, 0, ?, ?)"),
        {run.user, QString::fromLatin1(kMissingAccount), -period, -year});
}

void InvoiceTax(TotalsRun& run)
{
    const auto cent = Money::Cents;
    for (TotalsRun::InvoiceSums* sums : {&run.period, &run.year}) {
        sums->debtorTax = cent(sums->debtorTax);
        sums->creditorTax = cent(sums->creditorTax);
    }
    run.add(run.role(QStringLiteral("TaxCollected")), run.period.debtorTax, run.year.debtorTax);
    run.add(run.role(QStringLiteral("TaxPaid")), -run.period.creditorTax, -run.year.creditorTax);
    run.add(run.role(QStringLiteral("ProvisionForGSTCollected")), -run.period.debtorTax, -run.year.debtorTax);
    run.add(run.role(QStringLiteral("ProvisionForGSTPaid")), run.period.creditorTax, run.year.creditorTax);
}

void WagesNetting(TotalsRun& run)
{
    const char* pairs[][2] = {{"ProvisionForPAYG", "Wages"}, {"ProvisionForWithholding", "WagesWithholding"}};
    for (const auto& pair : pairs) {
        double amount = 0, ytd = 0;
        if (!run.read(run.role(QString::fromLatin1(pair[0])), &amount, &ytd)) continue;
        run.add(run.role(QString::fromLatin1(pair[1])), -std::abs(amount), -std::abs(ytd));
    }
}

void PayrollProvisions(TotalsRun& run)
{
    const char* pairs[][2] = {{"ProvisionForPAYG", "PAYGTax"}, {"ProvisionForWithholding", "WithholdingTax"}};
    for (const auto& pair : pairs)
        run.update(run.role(QString::fromLatin1(pair[0])), QStringLiteral("Amount = -Amount, YTD = -YTD"), {});
    for (const auto& pair : pairs) {
        double amount = 0, ytd = 0;
        if (!run.read(run.role(QString::fromLatin1(pair[1])), &amount, &ytd)) continue;
        run.add(run.role(QString::fromLatin1(pair[0])), -amount, -ytd);
    }
}

void CompanyTax(TotalsRun& run)
{
    double amount = 0, ytd = 0;
    if (run.read(run.role(QStringLiteral("CompanyTax")), &amount, &ytd))
        run.add(run.role(QStringLiteral("ProvisionForTax")), -amount, -ytd);
}

} // namespace TotalsDerive
