#include "ledger/TotalsRun.h"

#include "ledger/RawStatement.h"
#include "ledger/TotalsOptions.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/ReferenceCodes.h"
#include "platform/Vb.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlResult>
#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

namespace {
// Bound text must never be a null QString: that would bind NULL, and "x <> NULL" matches nothing.
QString notNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// The run's statements stay prepared on their connection from one run to the next: a run is a
// few dozen statements over a few hundred rows, and preparing them again would cost a fifth of
// it. A statement is kept with the database handle it was prepared on; closing the connection
// finalizes it, so one without a statement, or of another handle, is prepared again.
struct KeptStatements {
    QPointer<QSqlDriver> driver;
    QHash<QString, std::shared_ptr<QSqlQuery>> queries;
};
thread_local QHash<QString, KeptStatements> kept;

// The held rows' storage, kept from one run to the next: a run's few hundred rows then reuse
// memory the process already has, rather than fresh pages each run.
thread_local std::vector<TotalsRow> rowStore;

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

// The columns of the held rows' figures, in TotalsRow::stored's order.
constexpr char kFigures[] = "Amount, YTD, AccrualsAmount, AccrualsYTD, Credit, Debit, RealAmount, RealYTD";

double* figure(TotalsRow& row, int i)
{
    double* const all[] = {&row.amount, &row.ytd, &row.accrualsAmount, &row.accrualsYTD, &row.credit, &row.debit,
        &row.realAmount, &row.realYTD};
    return all[i];
}
} // namespace

QByteArray TotalsSql::key(const QByteArray& code) { return code.toLower(); }

const QHash<QByteArray, double>& TotalsRun::taxRates()
{
    if (!m_ratesRead) {
        RawStatement q = statement(QStringLiteral("SELECT Code, COALESCE(Rate, 0) FROM UTaxCodes"));
        while (q.step()) m_rates.insert(TotalsSql::key(q.text(0)), q.real(1));
        m_ratesRead = true;
    }
    return m_rates;
}

double TotalsRun::taxDivisor(const TotalsAccount& account, bool keepTax)
{
    if (keepTax || account.nullTaxCode) return 1;
    const auto c = taxRates().constFind(account.taxKey);
    return c == taxRates().constEnd() ? 1 : 1 + *c;
}

double TotalsRun::cents(double x) const
{
    if (TotalsSql::isNull(x)) return x;
    double rounded = 0;
    if (Money::CentsAsSql(x, &rounded)) return rounded;
    RawStatement q(handle(), "SELECT round(?, 2)");
    q.bind(1, x);
    q.step();
    return q.real(0);
}

TotalsRun::TotalsRun(QSqlDatabase db_, const QString& user_, const QDate& yearStart_, const QDate& fromDate_,
    const QDate& toDate_, int options_)
    : db(db_), user(notNull(user_)), periodStart(fromDate_), periodEnd(toDate_), yearStart(vb::SqlDate(yearStart_)),
      fromDate(vb::SqlDate(fromDate_)), toDate(vb::SqlDate(toDate_)), dayAfter(vb::SqlDate(toDate_.addDays(1))),
      options(options_)
{
    m_rows.swap(rowStore);
    m_rows.clear();
    // The model names are compared exactly: any other value is neither model.
    QSqlQuery setting = exec(QStringLiteral("SELECT Value FROM USettings WHERE Name = ?"), {QStringLiteral("AccountingModel")});
    const QString model = setting.next() ? setting.value(0).toString() : QString();
    setting.finish();
    accrualsModel = model == QLatin1String("Accruals Accounting");
    cashModel = model == QLatin1String("Cash Accounting");
    // The latest period starting on or before FromDate (a start stored with a time of day counts
    // by its day).
    QSqlQuery p = exec(QStringLiteral("SELECT [Number], substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart < ? "
                                      "ORDER BY PeriodStart DESC, [Number] DESC LIMIT 1"),
        {vb::SqlDate(fromDate_.addDays(1))});
    if (p.next()) {
        periodNumber = p.value(0);
        periodFrom = p.value(1).toString();
    }
    p.finish();
}

TotalsRun::~TotalsRun()
{
    finishStatements();
    m_rows.clear();
    if (m_rows.capacity() > rowStore.capacity()) m_rows.swap(rowStore);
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
            " AND (t.ReferenceCode IS NULL OR t.ReferenceCode NOT IN (%1))"
            " AND t.[Number] NOT IN (SELECT TransactionNumber FROM %3 WHERE TransactionNumber IS NOT NULL"
            " UNION SELECT TransactionNumber FROM %4 WHERE TransactionNumber IS NOT NULL)"
            // nor the reversal of a payment's row (its allocations were given back), nor one that
            // names no row. The reversed row is seeked by its number, never looked for among all rows.
            " AND NOT (t.ReferenceCode = %2 AND (t.ReferenceNumber IS NULL OR EXISTS (SELECT 1 FROM BTransactions "
            "AS r WHERE r.[Number] = t.ReferenceNumber AND r.ReferenceCode IN (%1))))")
                 .arg(ReferenceCode::InvoicePaymentSql(), ReferenceCode::Sql({ReferenceCode::Reversal}),
                      InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Payments),
                      InvoiceLedger::TableName(InvoiceLedger::Ledger::Creditors, InvoiceLedger::Table::Payments));
    }
    return f;
}

QString TotalsRun::cumulativeFrom() const
{
    if (!periodNumber.isValid()) return QStringLiteral("");
    QSqlQuery q = exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM BOpeningBalances AS b WHERE b.[Period] = ?)"), {periodNumber});
    const bool openings = q.next() && q.value(0).toBool();
    q.finish();
    return openings ? periodFrom : QStringLiteral("");
}

QString TotalsRun::role(const QString& name)
{
    auto it = m_roles.constFind(name);
    if (it != m_roles.constEnd()) return *it;
    // As AppEnvironment::GetSystemAccount finds it: the first account holding the role, in the
    // order of the codes (NOCASE).
    const QByteArray wanted = TotalsSql::key(name.toUtf8());
    const TotalsAccount* first = nullptr;
    for (const TotalsAccount& a : chart())
        if (a.specialKey == wanted && (!first || a.key < first->key)) first = &a;
    const QString account = first ? QString::fromUtf8(first->account) : QStringLiteral("");
    m_roles.insert(name, account);
    return account;
}

QSqlQuery* TotalsRun::prepared(const QString& sql) const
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
        if (!q->prepare(sql)) return nullptr;
        it = mine.queries.insert(sql, q);
    }
    return it->get();
}

QSqlQuery TotalsRun::exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery* kept = prepared(sql);
    if (!kept) return Db::exec(db, sql, values); // raises the failure as every statement does
    QSqlQuery& q = *kept;
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) {
        // A failed statement changed nothing: it runs once more the usual way, which raises its
        // failure as every statement does.
        ::kept[db.connectionName()].queries.remove(sql);
        return Db::exec(db, sql, values);
    }
    return share(q);
}

RawStatement TotalsRun::statement(const QString& sql) const
{
    QSqlQuery* q = prepared(sql);
    // Without a kept statement SQLite prepares it here, and raises its failure.
    if (!q) return RawStatement(handle(), sql.toUtf8().constData());
    return RawStatement(handle(), static_cast<sqlite3_stmt*>(const_cast<void*>(pointerOf(q->result()->handle()))));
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
    run(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TotalsPaidAfter (LineNumber NUMERIC PRIMARY KEY, Paid REAL)"));
    run(QStringLiteral("DELETE FROM temp.TotalsInvoices"));
}

sqlite3* TotalsRun::handle() const { return RawStatement::handleOf(db); }

const std::vector<TotalsAccount>& TotalsRun::chart()
{
    if (m_chartRead) return m_chart;
    m_chart.clear();
    m_chartIndex.clear();
    RawStatement q = statement(QStringLiteral(
        "SELECT Account, ParentAccount, [Level], ReportRole, SpecialRole, TaxCode FROM BAccounts ORDER BY rowid"));
    while (q.step()) {
        TotalsAccount a;
        a.account = q.text(0);
        a.key = TotalsSql::key(a.account);
        a.nullParent = q.isNull(1);
        a.parent = q.text(1);
        a.level = q.value(2);
        a.nullReportRole = q.isNull(3);
        a.reportRole = q.text(3);
        a.specialRole = q.text(4);
        a.specialKey = TotalsSql::key(a.specialRole);
        a.nullTaxCode = q.isNull(5);
        a.taxKey = TotalsSql::key(q.text(5));
        if (!m_chartIndex.contains(a.key)) m_chartIndex.insert(a.key, int(m_chart.size()));
        m_chart.push_back(std::move(a));
    }
    m_chartRead = true;
    return m_chart;
}

const TotalsAccount* TotalsRun::chartAccount(const QByteArray& key)
{
    chart();
    auto it = m_chartIndex.constFind(key);
    return it == m_chartIndex.constEnd() ? nullptr : &m_chart[*it];
}

void TotalsRun::appendAndNote(TotalsRow&& row)
{
    if (!row.nullAccount && !m_found.contains(row.key)) m_found.insert(row.key, int(m_rows.size()));
    m_rows.push_back(std::move(row));
    m_order.clear(); // the rows may have moved
}

void TotalsRun::addRow(const TotalsAccount& account, double amount, double ytd)
{
    TotalsRow r;
    r.account = account.account;
    r.key = account.key;
    r.nullParent = account.nullParent;
    r.parent = account.parent;
    r.parentKey = TotalsSql::key(r.parent);
    r.level = account.level;
    r.amount = amount;
    r.ytd = ytd;
    appendAndNote(std::move(r));
}

void TotalsRun::stage(const TotalsAccount& account, double amount)
{
    m_staged.push_back({int(&account - m_chart.data()), amount});
}

void TotalsRun::settleRows()
{
    // The tax codes and posting rules, each read whole (a few hundred rows, no seeks) and matched
    // to the rows by code as the NOCASE joins match them.
    struct Rule {
        bool nullDebit, nullCredit;
        QByteArray debit, credit, taxAction;
        double creditMultiplier, debitMultiplier;
    };
    const QHash<QByteArray, double>& rates = taxRates();
    QHash<QByteArray, Rule> rules;
    // The posting rules only for a run that derives through them (step 9).
    if (!has(TotalsOptions::SkipDerivations)) {
        RawStatement q = statement(QStringLiteral(
            "SELECT Account, DebitAccount, CreditAccount, upper(COALESCE(TaxAction, '')), "
            "COALESCE(CreditMultiplier, 0), COALESCE(DebitMultiplier, 0) FROM BAccountRules"));
        while (q.step())
            rules.insert(TotalsSql::key(q.text(0)),
                {q.isNull(1), q.isNull(2), q.text(1), q.text(2), q.text(3), q.real(4), q.real(5)});
    }
    // Each row with its account's place in the chart, tax code and posting rule, and step 7's
    // roundings: the gross to the cent and the part without GST to the cent. The collected
    // figures are as the data file would hold them: a zero without its sign.
    for (TotalsRow& r : m_rows) {
        for (int i = 0; i < 8; ++i) {
            double& v = *figure(r, i);
            v = v + 0.0;
        }
        if (!r.nullAccount) {
            if (const TotalsAccount* a = chartAccount(r.key)) {
                r.inChart = true;
                r.nullReportRole = a->nullReportRole;
                r.reportRole = a->reportRole;
                r.specialRole = a->specialRole;
                auto c = a->nullTaxCode ? rates.constEnd() : rates.constFind(a->taxKey);
                r.taxKnown = c != rates.constEnd();
                r.rate = r.taxKnown ? *c : 0;
            }
            auto rule = rules.constFind(r.key);
            if (rule != rules.constEnd()) {
                r.hasRule = true;
                r.nullDebitAccount = rule->nullDebit;
                r.debitAccount = rule->debit;
                r.nullCreditAccount = rule->nullCredit;
                r.creditAccount = rule->credit;
                r.taxAction = rule->taxAction;
                r.creditMultiplier = rule->creditMultiplier;
                r.debitMultiplier = rule->debitMultiplier;
            }
        }
        // SQL's x / 0 is Null.
        const double divisor = 1 + r.rate;
        for (int i = 0; i < 4; ++i) {
            r.gross[i] = cents(*figure(r, i));
            const bool accrued = i < 2 && (r.accruedGross[i] != 0 || r.accruedNet[i] != 0);
            if (divisor == 0) r.net[i] = TotalsSql::kNull;
            else if (accrued) r.net[i] = cents(cents((r.gross[i] - r.accruedGross[i]) / divisor) + r.accruedNet[i]);
            else r.net[i] = cents(r.gross[i] / divisor);
        }
    }
}

namespace {
// Rows are written by statements of up to this many rows each: one statement's work for many rows.
constexpr int kRowsAtOnce = 32;

// Inserts count rows through `into` (the INSERT up to its VALUES), with columns values each: bind
// binds row i's values from parameter first + 1 on.
template <class Bind>
void insertRows(const TotalsRun& run, const QString& into, int columns, int count, const Bind& bind)
{
    QString one = QStringLiteral("(?");
    for (int c = 1; c < columns; ++c) one += QStringLiteral(", ?");
    one += QLatin1Char(')');
    for (int start = 0; start < count; start += kRowsAtOnce) {
        const int n = std::min(kRowsAtOnce, count - start);
        QString sql = into + QStringLiteral(" VALUES ") + one;
        for (int k = 1; k < n; ++k) sql += QStringLiteral(", ") + one;
        RawStatement q = run.statement(sql);
        for (int k = 0; k < n; ++k) bind(q, k * columns, start + k);
        q.execute();
    }
}
} // namespace

void TotalsRun::saveRows()
{
    // The rows' texts stay where they are until their statement has run.
    const QByteArray userText = user.toUtf8();
    insertRows(*this,
        QStringLiteral("INSERT INTO ZAccountTotals (Username, Account, ParentAccount, [Level], %1)").arg(QLatin1String(kFigures)),
        12, int(m_rows.size()), [&](RawStatement& q, int first, int i) {
            TotalsRow& r = m_rows[i];
            q.bindInPlace(first + 1, userText);
            if (r.nullAccount) q.bindNull(first + 2);
            else q.bindInPlace(first + 2, r.account);
            if (r.nullParent) q.bindNull(first + 3);
            else q.bindInPlace(first + 3, r.parent);
            q.bind(first + 4, r.level);
            for (int f = 0; f < 8; ++f) q.bind(first + 5 + f, *figure(r, f));
        });
    insertRows(*this, QStringLiteral("INSERT INTO ZAccountTotalsYTD (Username, Account, ParentAccount, [Level], Amount)"), 5,
        int(m_staged.size()), [&](RawStatement& q, int first, int i) {
            const TotalsAccount& a = m_chart[m_staged[i].account];
            q.bindInPlace(first + 1, userText);
            q.bindInPlace(first + 2, a.account);
            if (a.nullParent) q.bindNull(first + 3);
            else q.bindInPlace(first + 3, a.parent);
            q.bind(first + 4, a.level);
            q.bind(first + 5, m_staged[i].amount);
        });
}

const std::vector<TotalsRow*>& TotalsRun::inAccountOrder()
{
    if (m_order.size() == m_rows.size()) return m_order;
    m_order.clear();
    m_order.reserve(m_rows.size());
    for (TotalsRow& r : m_rows) m_order.push_back(&r);
    // Rows of one account stay in the order they were made.
    std::stable_sort(m_order.begin(), m_order.end(), [](const TotalsRow* a, const TotalsRow* b) {
        if (a->nullAccount != b->nullAccount) return a->nullAccount;
        return std::string_view(a->key.constData(), a->key.size()) < std::string_view(b->key.constData(), b->key.size());
    });
    return m_order;
}

TotalsRow* TotalsRun::foundByKey(const QByteArray& key)
{
    auto it = m_found.constFind(key);
    return it == m_found.constEnd() ? nullptr : &m_rows[*it];
}

TotalsRow* TotalsRun::found(const QString& account) { return foundByKey(TotalsSql::key(account.toUtf8())); }

void TotalsRun::appendRow(const QString& account, int level, double amount, double ytd)
{
    TotalsRow r;
    r.account = account.toUtf8();
    r.key = TotalsSql::key(r.account);
    r.nullParent = true;
    r.level = QVariant(qlonglong(level));
    r.amount = amount;
    r.ytd = ytd;
    appendAndNote(std::move(r));
}

bool TotalsRun::read(const QString& account, double* amount, double* ytd)
{
    const TotalsRow* r = found(account);
    if (!r) return false;
    *amount = TotalsSql::coalesce(r->amount);
    *ytd = TotalsSql::coalesce(r->ytd);
    return true;
}

void TotalsRun::add(const QString& account, double amount, double ytd)
{
    if (TotalsRow* r = found(account)) {
        r->amount = TotalsSql::coalesce(r->amount) + amount;
        r->ytd = TotalsSql::coalesce(r->ytd) + ytd;
    }
}

void TotalsRun::set(const QString& account, double amount, double ytd)
{
    if (TotalsRow* r = found(account)) {
        r->amount = amount;
        r->ytd = ytd;
    }
}
