#include "Db.h"
#include "Services.h"
#include "StatementCache.h"

#include "TextFold.h"
#include "Vb.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>


BusyError::BusyError() : DbError(Db::Error::Busy, QString::fromLatin1(Text)) {}

namespace Db {

namespace {

int errorNumber(const QSqlError& e)
{
    bool ok = false;
    int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : -1;
}

[[noreturn]] void raise(const QSqlError& e, const QString& context = {})
{
    if (Error::primary(errorNumber(e)) == Error::Busy) throw BusyError();
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (text.isEmpty()) text = context;
    throw DbError(errorNumber(e), text);
}

void sqlVal(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_double(ctx, vb::Val(QString::fromUtf8(text ? text : "")));
}

// The folding of a UTF-8 text, in UTF-8, kept by the thread until its next call. Most of what a
// search reads is ASCII, which folds to itself with A to Z lowered: such a text is folded here
// byte by byte, sparing it the conversion; any other goes through TextFold::Fold.
std::string_view foldedUtf8(const unsigned char* text, int size)
{
    thread_local std::string folded;
    folded.resize(size_t(size));
    for (int i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        if (c >= 0x80) {
            folded = TextFold::Fold(QString::fromUtf8(reinterpret_cast<const char*>(text), size)).toStdString();
            return folded;
        }
        folded[size_t(i)] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return folded;
}

// TextFold::Fold inside a statement (a value other than text is given back as it is).
void sqlCaseFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* text = sqlite3_value_text(argv[0]);
    const std::string_view folded = foldedUtf8(text, sqlite3_value_bytes(argv[0]));
    sqlite3_result_text(ctx, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

// TextFold::Contains inside a statement, Null for a Null text. The word is folded once for the
// statement that binds it (SQLite keeps it beside the statement while the bound value stays); an
// ASCII text is then matched without being converted at all, and holds no word of other letters.
void sqlCaseFoldContains(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* word = static_cast<std::string*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<std::string> folded;
    if (!word) {
        const auto* typed = sqlite3_value_text(argv[1]);
        folded = std::make_unique<std::string>(foldedUtf8(typed, sqlite3_value_bytes(argv[1])));
        word = folded.get();
    }
    const auto* text = sqlite3_value_text(argv[0]);
    const bool found = foldedUtf8(text, sqlite3_value_bytes(argv[0])).find(*word) != std::string_view::npos;
    // SQLite may drop the word at once, so it is handed over only when no longer used here.
    if (folded) sqlite3_set_auxdata(ctx, 1, folded.release(), [](void* p) { delete static_cast<std::string*>(p); });
    sqlite3_result_int(ctx, found ? 1 : 0);
}

// How a connection waits for the file another user holds for a save. SQLite's own wait sleeps
// longer and longer between its looks (up to a tenth of a second), so while another user saves
// again and again, with only a moment between the saves, it looks in at the wrong moments and gives
// up with the file busy although the file was free many times; under load it also waits far longer
// than its limit says, as it adds up its planned sleeps rather than the time gone by. This one looks
// every millisecond or two, a little unevenly so as not to keep step with the other user's saves,
// until the time given (timeoutMs, carried in the pointer) has gone by on the clock. It is called
// by SQLite on the thread that waits; count is 0 at the start of each wait.
int waitForTheFile(void* timeoutMs, int count)
{
    thread_local QElapsedTimer waited;
    if (count == 0) waited.start();
    if (waited.elapsed() >= static_cast<qint64>(reinterpret_cast<std::intptr_t>(timeoutMs))) return 0;
    sqlite3_sleep(1 + static_cast<int>(QRandomGenerator::global()->bounded(2)));
    return 1;
}

// The wait each connection was opened with, and how many NoWait hold it off, by the connection's
// handle. A connection is used only on the thread that opened it, so each thread keeps its own.
struct Wait {
    int timeoutMs = 0;
    int held = 0;
};
QHash<sqlite3*, Wait>& connectionWaits()
{
    thread_local QHash<sqlite3*, Wait> waits;
    return waits;
}

void waitFor(sqlite3* h, int timeoutMs)
{
    sqlite3_busy_handler(h, waitForTheFile, reinterpret_cast<void*>(static_cast<std::intptr_t>(timeoutMs)));
}

} // namespace

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

QSqlDatabase open(const QString& connectionName, const QString& path, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                             : QSqlDatabase::addDatabase("QSQLITE", connectionName);
    if (db.isOpen()) db.close();
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(0, services().waits.busyTimeoutMs));
    if (readOnly) options += ";QSQLITE_OPEN_READONLY";
    db.setConnectOptions(options);
    if (!db.open()) raise(db.lastError(), "The data file could not be opened.");
    if (sqlite3* h = handleOf(db)) {
        // The program's own wait in place of SQLite's (which the option above set for the open).
        const int timeoutMs = std::max(0, services().waits.busyTimeoutMs);
        connectionWaits()[h] = Wait{timeoutMs, 0};
        waitFor(h, timeoutMs);
    }
    try {
        exec(db, "PRAGMA foreign_keys=OFF").finish();
        // Up to 16 MiB of pages kept per connection (taken only as pages are read): about the index
        // pages a year's totals read in a cashbook of a million rows (some 4,000), which the
        // default 2 MiB reads from disk again on every run. More (64 MiB was tried) adds memory to
        // the long reports and the uploads, which read the cashbook once, and slows them. A
        // file that is no database refuses the setting; the caller's own check of the file says so.
        QSqlQuery(db).exec("PRAGMA cache_size=-16384");
        // Temporary tables, sorts and the journals of savepoints in memory: a posting that writes
        // each record under a savepoint of its own (an upload, an import) would otherwise write
        // every page it changes to a file first. A savepoint held open over thousands of changes
        // is dear with it, though: each statement that ends under it costs more the more the
        // savepoint holds, so a long posting writes in its transaction without one (the banking).
        QSqlQuery(db).exec("PRAGMA temp_store=MEMORY");
        registerFunctions(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

void enableWal(QSqlDatabase db)
{
    exec(db, "PRAGMA journal_mode=WAL").finish();
}

void registerFunctions(QSqlDatabase& db)
{
    if (sqlite3* h = handleOf(db)) {
        sqlite3_create_function_v2(h, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlVal, nullptr,
                                   nullptr, nullptr);
        sqlite3_create_function_v2(h, TextFold::SqlFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, sqlCaseFold, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(h, TextFold::SqlContainsFunction, 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, sqlCaseFoldContains,
                                   nullptr, nullptr, nullptr);
    }
}

namespace {
// The statements kept prepared, by connection and text, while a StatementCache is alive.
thread_local QHash<QString, QHash<QString, std::shared_ptr<QSqlQuery>>> kept;

// A second handle on the same prepared statement: a query's copies share its statement, which is
// what the cache wants (and the one place the program copies a query).
QSqlQuery share(const QSqlQuery& q)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QSqlQuery(q);
    QT_WARNING_POP
}
} // namespace

QSqlQuery exec(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    auto cache = kept.find(db.connectionName());
    std::shared_ptr<QSqlQuery> held = cache != kept.end() ? cache->value(sql) : nullptr;
    QSqlQuery q = held ? share(*held) : QSqlQuery(db); // a kept statement is reset by running it again
    if (!held) {
        q.setForwardOnly(true);
        if (!q.prepare(sql)) raise(q.lastError(), sql);
        if (cache != kept.end()) cache->insert(sql, std::make_shared<QSqlQuery>(share(q)));
    }
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) raise(q.lastError(), sql);
    return q;
}

StatementCache::StatementCache(QSqlDatabase db) : m_connection(db.connectionName())
{
    if (kept.contains(m_connection)) return;
    kept.insert(m_connection, {});
    m_outer = true;
}

StatementCache::~StatementCache()
{
    if (m_outer) kept.remove(m_connection);
}

StatementCache::Pause::Pause(QSqlDatabase db) : m_connection(db.connectionName())
{
    auto cache = kept.find(m_connection);
    if (cache == kept.end()) return;
    using Statements = QHash<QString, std::shared_ptr<QSqlQuery>>;
    auto aside = std::make_shared<Statements>(std::move(*cache));
    kept.erase(cache);
    for (const std::shared_ptr<QSqlQuery>& q : std::as_const(*aside)) q->finish();
    m_kept = aside;
}

StatementCache::Pause::~Pause()
{
    if (!m_kept) return;
    using Statements = QHash<QString, std::shared_ptr<QSqlQuery>>;
    kept.insert(m_connection, std::move(*std::static_pointer_cast<Statements>(m_kept)));
}

QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(db, sql, values);
    QVariant v;
    if (q.next()) v = q.value(0);
    q.finish();
    return v;
}

void runScript(QSqlDatabase db, const QString& script)
{
    // Statements end with ";" at the end of a line; comment lines are dropped first.
    QStringList lines;
    for (const QString& line : script.split('\n')) {
        if (line.trimmed().startsWith("--")) continue;
        lines << line;
    }
    static const QRegularExpression end(QStringLiteral(";[ \\t\\r]*\\n"));
    const QStringList statements = (lines.join('\n') + '\n').split(end);
    for (const QString& s : statements) {
        if (s.trimmed().isEmpty()) continue;
        QSqlQuery q(db);
        if (!q.exec(s)) raise(q.lastError(), s);
    }
}

int declaredLength(QSqlDatabase db, const QString& table, const QString& column)
{
    // The lengths of each table's text columns, by file and table, lower-cased column names.
    thread_local QHash<QString, QHash<QString, int>> lengths;
    const QString key = db.databaseName() + QLatin1Char('|') + table.toLower();
    auto it = lengths.find(key);
    if (it == lengths.end()) {
        QHash<QString, int> columns;
        static const QRegularExpression sized(QStringLiteral("^\\s*\\w+\\s*\\(\\s*(\\d+)\\s*\\)"));
        QSqlQuery q = exec(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next()) {
            const QRegularExpressionMatch m = sized.match(q.value(1).toString());
            if (m.hasMatch()) columns.insert(q.value(0).toString().toLower(), m.captured(1).toInt());
        }
        it = lengths.insert(key, columns);
    }
    return it->value(column.toLower(), 0);
}

QString tooLongText(const QString& field, int length)
{
    return QStringLiteral("The text for the field %1 is longer than its %2 characters.").arg(field).arg(length);
}

QString lengthProblem(QSqlDatabase db, const QString& table, const QString& column, const QString& text,
                      const QString& field)
{
    const int length = declaredLength(db, table, column);
    if (length > 0 && text.size() > length) return tooLongText(field.isEmpty() ? column : field, length);
    return {};
}

void checkLength(QSqlDatabase db, const QString& table, const QString& column, const QString& text, const QString& field)
{
    const QString problem = lengthProblem(db, table, column, text, field);
    if (!problem.isEmpty()) throw DbError(TooLong, problem);
}

QString FailureTitle(const std::exception& e, const QString& usual)
{
    return dynamic_cast<const BusyError*>(&e) ? QString::fromLatin1(BusyError::Title) : usual;
}

bool inTransaction(QSqlDatabase db)
{
    if (sqlite3* h = handleOf(db)) return sqlite3_get_autocommit(h) == 0;
    return false;
}

void copyDatabase(QSqlDatabase from, QSqlDatabase into)
{
    sqlite3* source = handleOf(from);
    sqlite3* target = handleOf(into);
    if (!source || !target) throw DbError(-1, QStringLiteral("A database can be copied only between SQLite connections."));
    sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
    if (!copy) throw DbError(sqlite3_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)));
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE) throw DbError(stepped, QString::fromUtf8(sqlite3_errstr(stepped)));
    if (finished != SQLITE_OK) throw DbError(finished, QString::fromUtf8(sqlite3_errmsg(target)));
}

bool tableExists(QSqlDatabase db, const QString& name)
{
    return scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE",
                  {name})
               .toInt() > 0;
}

QString identifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^\\[?[A-Za-z_][A-Za-z0-9_]*\\]?$"));
    if (!re.match(name).hasMatch()) throw DbError(-1, QStringLiteral("Invalid name: %1").arg(name));
    return name;
}

static QString quoteWith(const QString& text, const QString& quote)
{
    QString s = text;
    s.replace(quote + quote, quote);
    s.replace(quote, quote + quote);
    return s;
}

QString SqlQuote(const QString& text) { return quoteWith(text, QStringLiteral("'")); }

QString SqlQuoteDouble(const QString& text) { return quoteWith(text, QStringLiteral("\"")); }

} // namespace Db

Transaction::Transaction(QSqlDatabase db) : m_db(db)
{
    if (Db::inTransaction(m_db)) return; // joins the caller's transaction
    // One wait of the busy timeout for another user's save to end, then the failure.
    QSqlQuery q(m_db);
    try {
        if (!q.exec("BEGIN IMMEDIATE")) Db::raise(q.lastError(), QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        // The transaction may have begun before the failure (memory running out as the driver
        // notes the statement's outcome): it is not left open, nor its write lock held. Straight
        // through SQLite, which needs no memory of ours.
        if (sqlite3* h = Db::handleOf(m_db); h && Db::inTransaction(m_db)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_outer = true;
}

Transaction::~Transaction()
{
    if (m_outer && !m_done) {
        QSqlQuery q(m_db);
        q.exec("ROLLBACK");
    }
}

void Transaction::commit()
{
    if (!m_outer || m_done) return;
    QSqlQuery q(m_db);
    if (!q.exec("COMMIT")) {
        QSqlError e = q.lastError();
        QSqlQuery r(m_db);
        r.exec("ROLLBACK");
        m_done = true;
        Db::raise(e, QStringLiteral("COMMIT"));
    }
    m_done = true;
}

NoWait::NoWait(QSqlDatabase db) : m_db(db), m_handle(Db::handleOf(db))
{
    if (!m_handle) return;
    auto& waits = Db::connectionWaits();
    auto it = waits.find(m_handle);
    // A connection not opened by Db::open is given the program's wait when this ends.
    if (it == waits.end()) it = waits.insert(m_handle, Db::Wait{std::max(0, services().waits.busyTimeoutMs), 0});
    if (it->held++ == 0) sqlite3_busy_handler(m_handle, nullptr, nullptr);
}

NoWait::~NoWait()
{
    // Nothing to put back on a connection closed meanwhile (its handle is gone).
    if (!m_handle || Db::handleOf(m_db) != m_handle) return;
    auto& waits = Db::connectionWaits();
    const auto it = waits.find(m_handle);
    if (it != waits.end() && --it->held == 0) Db::waitFor(m_handle, it->timeoutMs);
}

namespace {
constexpr int kSyncNormal = 1;
}

RelaxedSync::RelaxedSync(QSqlDatabase db) : m_db(db)
{
    if (Db::inTransaction(db)) return;
    if (Db::scalar(db, QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    const int level = Db::scalar(db, QStringLiteral("PRAGMA synchronous")).toInt();
    if (level <= kSyncNormal) return;
    Db::exec(db, QStringLiteral("PRAGMA synchronous = %1").arg(kSyncNormal)).finish();
    m_level = level;
}

RelaxedSync::~RelaxedSync()
{
    try {
        restore();
    } catch (const DbError&) {
        // The connection keeps the relaxed setting; nothing committed is lost by it.
    }
}

void RelaxedSync::restore()
{
    if (m_level <= kSyncNormal) return;
    Db::exec(m_db, QStringLiteral("PRAGMA synchronous = %1").arg(m_level)).finish();
    m_level = 0;
}

void RelaxedSync::durable()
{
    if (m_level <= kSyncNormal) return;
    restore();
    Db::exec(m_db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).finish();
}

void Transaction::rollback()
{
    if (!m_outer || m_done) return;
    QSqlQuery q(m_db);
    q.exec("ROLLBACK");
    m_done = true;
}
