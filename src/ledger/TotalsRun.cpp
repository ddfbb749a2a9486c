#include "ledger/TotalsRun.h"

#include "ledger/TotalsOptions.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlResult>
#include <memory>

namespace {
// Bound text must never be a null QString: that would bind NULL, and "x <> NULL" matches nothing.
QString notNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

constexpr char kFound[] = "SELECT rid FROM temp.TotalsFound WHERE Account = ?";

// The run's statements stay prepared on their connection from one run to the next: a run is a
// few dozen statements over a few hundred rows, and preparing them again would cost a fifth of
// it. A statement is kept with the database handle it was prepared on; closing the connection
// finalizes it, so one without a statement, or of another handle, is prepared again.
struct KeptStatements {
    QPointer<QSqlDriver> driver;
    QHash<QString, std::shared_ptr<QSqlQuery>> queries;
};
thread_local QHash<QString, KeptStatements> kept;

// The address a handle QVariant holds (the database's or a statement's), null when none.
const void* pointerOf(const QVariant& handle)
{
    return handle.isValid() ? *static_cast<const void* const*>(handle.constData()) : nullptr;
}

// A second handle on a kept statement, which the caller reads: a query's copies share its statement.
QSqlQuery share(const QSqlQuery& q)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QSqlQuery(q);
    QT_WARNING_POP
}

bool stillPrepared(const QSqlQuery& q, const void* database)
{
    return q.result() && pointerOf(q.result()->handle()) && q.driver() && pointerOf(q.driver()->handle()) == database;
}
} // namespace

TotalsRun::TotalsRun(QSqlDatabase db_, const QString& user_, const QDate& yearStart_, const QDate& fromDate_,
    const QDate& toDate_, int options_)
    : db(db_), user(notNull(user_)), periodStart(fromDate_), periodEnd(toDate_), yearStart(vb::SqlDate(yearStart_)),
      fromDate(vb::SqlDate(fromDate_)), toDate(vb::SqlDate(toDate_)), dayAfter(vb::SqlDate(toDate_.addDays(1))),
      options(options_)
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
            " UNION SELECT TransactionNumber FROM CInvoicePayments WHERE TransactionNumber IS NOT NULL)"
            // nor the reversal of a payment's row (its allocations were given back), nor one that
            // names no row. The reversed row is seeked by its number, never looked for among all rows.
            " AND NOT (t.ReferenceCode = 'REV' AND (t.ReferenceNumber IS NULL OR EXISTS (SELECT 1 FROM BTransactions "
            "AS r WHERE r.[Number] = t.ReferenceNumber AND r.ReferenceCode IN ('DINV', 'CINV', 'DINVLINE', 'CINVLINE'))))");
    }
    return f;
}

QString TotalsRun::cumulativeFrom() const
{
    QSqlQuery q = exec(QStringLiteral(
        "SELECT p.PeriodStart FROM UPeriods AS p WHERE p.Active <> 0 AND EXISTS (SELECT 1 FROM BOpeningBalances "
        "AS b WHERE b.[Period] = p.[Number]) ORDER BY p.[Number] DESC LIMIT 1"));
    const QString openingsFrom = q.next() ? q.value(0).toString().left(10) : QString();
    return openingsFrom.isEmpty() || openingsFrom > fromDate ? QStringLiteral("") : openingsFrom;
}

QString TotalsRun::role(const QString& name)
{
    auto it = m_roles.constFind(name);
    if (it != m_roles.constEnd()) return *it;
    const QString account = notNull(AppEnvironment::GetSystemAccount(db, name));
    m_roles.insert(name, account);
    return account;
}

QSqlQuery TotalsRun::exec(const QString& sql, const QVariantList& values) const
{
    KeptStatements& mine = kept[db.connectionName()];
    if (mine.driver != db.driver()) {
        mine.queries.clear();
        mine.driver = db.driver();
    }
    const void* database = pointerOf(db.driver()->handle());
    auto it = mine.queries.find(sql);
    if (it == mine.queries.end() || !stillPrepared(**it, database)) {
        auto q = std::make_shared<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(sql)) return Db::exec(db, sql, values); // raises the failure as every statement does
        it = mine.queries.insert(sql, q);
    }
    QSqlQuery& q = **it;
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) {
        // A failed statement changed nothing: it runs once more the usual way, which raises its
        // failure as every statement does.
        mine.queries.erase(it);
        return Db::exec(db, sql, values);
    }
    return share(q);
}

void TotalsRun::finishStatements() const
{
    auto mine = kept.find(db.connectionName());
    if (mine == kept.end()) return;
    for (const auto& q : std::as_const(mine->queries)) q->finish();
}

void TotalsRun::run(const QString& sql, const QVariantList& values) const { exec(sql, values).finish(); }

void TotalsRun::prepareWorkTables()
{
    run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsSums (Account TEXT COLLATE NOCASE, "
                       "ParentAccount TEXT COLLATE NOCASE, [Level] INTEGER, YTD REAL, Amount REAL, InPeriod INTEGER)"));
    run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsInvoices (Account TEXT COLLATE NOCASE, Type TEXT, "
                       "Amount REAL, Due REAL, Tax REAL, AmountYTD REAL, DueYTD REAL, TaxYTD REAL)"));
    run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsShares (DebitAccount TEXT COLLATE NOCASE, "
                       "CreditAccount TEXT COLLATE NOCASE, DebitIsBank INTEGER, CreditIsBank INTEGER, "
                       "TaxAction TEXT, CreditAmount REAL, CreditYTD REAL, CreditAccruals REAL, "
                       "CreditAccrualsYTD REAL, DebitAmount REAL, DebitYTD REAL, DebitAccruals REAL, "
                       "DebitAccrualsYTD REAL, Tax REAL)"));
    run(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS TotalsFound (Account TEXT COLLATE NOCASE PRIMARY KEY, rid INTEGER)"));
    run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsGross (rid INTEGER PRIMARY KEY, Amount REAL, YTD REAL, "
                       "AccrualsAmount REAL, AccrualsYTD REAL)"));
    run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsPaidAfter (LineNumber NUMERIC PRIMARY KEY, Paid REAL)"));
    run(QStringLiteral("DELETE FROM temp.TotalsGross"));
    run(QStringLiteral("DELETE FROM temp.TotalsSums"));
    run(QStringLiteral("DELETE FROM temp.TotalsInvoices"));
    run(QStringLiteral("DELETE FROM temp.TotalsShares"));
    run(QStringLiteral("DELETE FROM temp.TotalsFound"));
}

void TotalsRun::refreshFound()
{
    run(QStringLiteral("DELETE FROM temp.TotalsFound"));
    run(QStringLiteral("INSERT INTO temp.TotalsFound (Account, rid) SELECT Account, MIN(rowid) FROM ZAccountTotals "
                       "WHERE Username = ? AND Account IS NOT NULL GROUP BY Account"),
        {user});
}

bool TotalsRun::read(const QString& account, double* amount, double* ytd) const
{
    QSqlQuery q
        = exec(QStringLiteral("SELECT COALESCE(Amount, 0), COALESCE(YTD, 0) FROM ZAccountTotals WHERE rowid = (%1)")
                   .arg(QLatin1String(kFound)),
            {account});
    if (!q.next()) return false;
    *amount = q.value(0).toDouble();
    *ytd = q.value(1).toDouble();
    return true;
}

void TotalsRun::update(const QString& account, const QString& assignments, const QVariantList& values) const
{
    QVariantList all = values;
    all << account;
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
