#include "ledger/TotalsDerive.h"

#include "ledger/TotalsOptions.h"
#include "ledger/TotalsRun.h"

#include <QSqlQuery>
#include <cmath>

namespace TotalsDerive {

void TaxExclusive(TotalsRun& run)
{
    // Accounts whose tax code has no UTaxCodes row keep their amounts.
    run.run(QStringLiteral(
                "UPDATE ZAccountTotals SET Amount = Amount / (1 + c.Rate), YTD = YTD / (1 + c.Rate), "
                "AccrualsAmount = AccrualsAmount / (1 + c.Rate), AccrualsYTD = AccrualsYTD / (1 + c.Rate) "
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
    // inherited from the expense and income groups, would move the bank a second time). Shares come from the amounts' absolute values; the rule's tax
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
            "ABS(Amount) * cf / CASE WHEN TaxAction = 'C' THEN 1 + Rate ELSE 1 END, "
            "ABS(YTD) * cf / CASE WHEN TaxAction = 'C' THEN 1 + Rate ELSE 1 END, "
            "ABS(AccrualsAmount) * cf, ABS(AccrualsYTD) * cf, "
            "ABS(Amount) * df / CASE WHEN TaxAction = 'D' THEN 1 + Rate ELSE 1 END, "
            "ABS(YTD) * df / CASE WHEN TaxAction = 'D' THEN 1 + Rate ELSE 1 END, "
            "ABS(AccrualsAmount) * df, ABS(AccrualsYTD) * df, ABS(Amount * Rate) "
            "FROM (SELECT Amount, YTD, AccrualsAmount, AccrualsYTD, DebitAccount, CreditAccount, TaxAction, Rate, "
            "(1 + Rate) * COALESCE(CreditMultiplier, 0) AS cf, (1 + Rate) * COALESCE(DebitMultiplier, 0) AS df "
            "FROM (SELECT z.Amount, z.YTD, z.AccrualsAmount, z.AccrualsYTD, r.DebitAccount, r.CreditAccount, "
            "upper(COALESCE(r.TaxAction, '')) AS TaxAction, r.CreditMultiplier, r.DebitMultiplier, "
            "CASE WHEN ? THEN 0 ELSE COALESCE(c.Rate, 0) END AS Rate "
            "FROM ZAccountTotals AS z JOIN BAccounts AS a ON a.Account = z.Account "
            "JOIN UTaxCodes AS c ON a.TaxCode = c.Code JOIN BAccountRules AS r ON r.Account = z.Account "
            "WHERE z.Username = ? AND z.Account <> ? AND z.Account <> ? "
            "AND COALESCE(a.SpecialRole, '') NOT IN ('Depreciation', 'ProfitOnSale', 'LossOnSale')))"),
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

void InvoiceTax(TotalsRun& run)
{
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
