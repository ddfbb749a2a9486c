#include "ledger/TotalsRun.h"

#include "ledger/TotalsOptions.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

namespace {
// Bound text must never be a null QString: that would bind NULL, and "x <> NULL" matches nothing.
QString notNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

constexpr char kFound[] = "SELECT MIN(rowid) FROM ZAccountTotals WHERE Username = ? AND Account = ?";
} // namespace

TotalsRun::TotalsRun(QSqlDatabase db_, const QString& user_, const QDate& yearStart_, const QDate& fromDate_,
                     const QDate& toDate_, int options_)
    : db(db_), user(notNull(user_)), periodStart(fromDate_), periodEnd(toDate_), yearStart(vb::SqlDate(yearStart_)), fromDate(vb::SqlDate(fromDate_)),
      toDate(vb::SqlDate(toDate_)), dayAfter(vb::SqlDate(toDate_.addDays(1))), options(options_)
{
    // The model names are compared exactly: any other value is neither model.
    const QString model = AppEnvironment::GetSetting(db, QStringLiteral("AccountingModel"));
    accrualsModel = model == QLatin1String("Accruals Accounting");
    cashModel = model == QLatin1String("Cash Accounting");
}

bool TotalsRun::reconciledOnly() const { return cashModel && has(TotalsOptions::ReconciledOnly); }

QString TotalsRun::transactionFilter() const
{
    QString f = QStringLiteral("t.HasChildren = 0");
    if (reconciledOnly()) f += QStringLiteral(" AND t.Reconciled <> 0");
    if (accrualsModel) {
        // Invoices count by their lines under this model, so their payments must not count again:
        // neither the rows of a posted payment nor a row that an invoice payment names (a
        // scheduled instalment paid later carries no reference code).
        f += QStringLiteral(
            " AND (t.ReferenceCode IS NULL OR t.ReferenceCode NOT IN ('DINV', 'CINV', 'DINVLINE', 'CINVLINE'))"
            " AND t.[Number] NOT IN (SELECT TransactionNumber FROM DInvoicePayments WHERE TransactionNumber IS NOT NULL"
            " UNION SELECT TransactionNumber FROM CInvoicePayments WHERE TransactionNumber IS NOT NULL)");
    }
    return f;
}

QString TotalsRun::role(const QString& name)
{
    auto it = m_roles.constFind(name);
    if (it != m_roles.constEnd()) return *it;
    const QString account = notNull(AppEnvironment::GetSystemAccount(db, name));
    m_roles.insert(name, account);
    return account;
}

QSqlQuery TotalsRun::exec(const QString& sql, const QVariantList& values) const { return Db::exec(db, sql, values); }

void TotalsRun::run(const QString& sql, const QVariantList& values) const { Db::exec(db, sql, values).finish(); }

QString TotalsRun::foundRows()
{
    return QStringLiteral("(SELECT Account, MIN(rowid) AS rid FROM ZAccountTotals WHERE Username = ? GROUP BY Account)");
}

bool TotalsRun::read(const QString& account, double* amount, double* ytd) const
{
    QSqlQuery q = exec(QStringLiteral("SELECT COALESCE(Amount, 0), COALESCE(YTD, 0) FROM ZAccountTotals WHERE rowid = (%1)")
                           .arg(QLatin1String(kFound)),
                       {user, account});
    if (!q.next()) return false;
    *amount = q.value(0).toDouble();
    *ytd = q.value(1).toDouble();
    return true;
}

void TotalsRun::update(const QString& account, const QString& assignments, const QVariantList& values) const
{
    QVariantList all = values;
    all << user << account;
    run(QStringLiteral("UPDATE ZAccountTotals SET %1 WHERE rowid = (%2)").arg(assignments, QLatin1String(kFound)), all);
}

void TotalsRun::add(const QString& account, double amount, double ytd) const
{
    update(account, QStringLiteral("Amount = COALESCE(Amount, 0) + ?, YTD = COALESCE(YTD, 0) + ?"), {amount, ytd});
}

void TotalsRun::set(const QString& account, double amount, double ytd) const
{
    update(account, QStringLiteral("Amount = ?, YTD = ?"), {amount, ytd});
}
