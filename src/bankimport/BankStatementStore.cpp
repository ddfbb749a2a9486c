/*
 * Runs the bank import's SQL on one database. The constructor prepares the six statements an
 * import repeats for each line (adding a worksheet line, finding and adding payment types and
 * their translations, and finding the account learned for a description). The static members and
 * the other writers run one-off statements through the Db helpers. Writers check every text
 * against its column's length before they take a counter number or write anything. Any failing
 * prepared statement becomes a DbError carrying the database's error code and message.
 */
#include "bankimport/BankStatementStore.h"

#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlError>
#include <QVariant>

namespace {

// Uses the database's own message when it has one, else QSqlError's general text; a native code
// that is not a number becomes 0.
[[noreturn]] void raise(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    throw DbError(e.nativeErrorCode().toInt(), e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

// Runs a prepared statement with its values bound in order.
QSqlQuery& run(QSqlQuery& q, const QVariantList& values)
{
    // Binding is by position, so values must follow the order of the statement's "?" marks; a
    // failed exec throws and skips the return.
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) raise(q);
    return q;
}

// The first column of the first row, or nothing.
std::optional<QString> first(QSqlQuery& q, const QVariantList& values)
{
    run(q, values);
    std::optional<QString> found;
    // Only the first row is read, and finish() then releases the result so the same prepared
    // statement can be bound and run again on the next call.
    if (q.next()) found = q.value(0).toString();
    q.finish();
    return found;
}

// A NULL column means the rule gives no such submatch; any other value is taken as the submatch's
// number.
std::optional<int> submatch(const QVariant& v)
{
    if (vb::IsNull(v)) return std::nullopt;
    return v.toInt();
}

} // namespace

BankStatementStore::BankStatementStore(QSqlDatabase db) : m_db(db)
{
    // Eleven placeholders, matching the eleven values AddLine binds; WillImport is written 0, so
    // every new line starts unticked, and Balance starts at 0.
    m_addLine = prepared(QStringLiteral(
        "INSERT INTO XBankStatementLines ([Number], [StatementNumber], [WillImport], [Date], [ReconciledDate], [Payment], "
        "[PaymentType], [PaymentNumber], [Description], [Account], [Amount], [Balance], [Original]) "
        "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"));
    m_storedType = prepared(QStringLiteral("SELECT [PaymentType] FROM BPaymentTypes WHERE [PaymentType] = ? LIMIT 1"));
    m_translation = prepared(
        QStringLiteral("SELECT COALESCE([To], '') FROM XPaymentTypeMaps WHERE [BankVersion] = ? AND [From] = ? LIMIT 1"));
    m_addType = prepared(QStringLiteral("INSERT INTO BPaymentTypes ([PaymentType]) VALUES (?)"));
    m_addTranslation =
        prepared(QStringLiteral("INSERT INTO XPaymentTypeMaps ([BankVersion], [From], [To]) VALUES (?, ?, ?)"));
    m_account = prepared(QStringLiteral("SELECT COALESCE([To], '') FROM XAccountMaps WHERE [From] = ? LIMIT 1"));
}

QSqlQuery BankStatementStore::prepared(const QString& sql)
{
    QSqlQuery q(m_db);
    // Forward-only, because each result is read once from the front.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) raise(q);
    return q;
}

QList<BankStatementStore::Format> BankStatementStore::Formats(const QString& bank)
{
    QSqlQuery q = Db::exec(m_db,
                           QStringLiteral("SELECT [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], "
                                          "[Description], [Fields] FROM XBankStatementFormats WHERE [BankVersion] = ? "
                                          "ORDER BY rowid"),
                           {bank});
    QList<Format> formats;
    while (q.next()) {
        Format f;
        f.Pattern = q.value(0).toString();
        // A NULL Field is stored as -1.
        f.Field = vb::IsNull(q.value(1)) ? -1 : q.value(1).toInt();
        f.Credit = submatch(q.value(2));
        f.Debit = submatch(q.value(3));
        f.PaymentType = submatch(q.value(4));
        f.PaymentNumber = submatch(q.value(5));
        f.Description = submatch(q.value(6));
        // A NULL or negative Fields becomes 0 (for example -3 gives 0), which the header treats as
        // every layout of the bank.
        f.Fields = vb::IsNull(q.value(7)) ? 0 : qMax(0, q.value(7).toInt());
        formats << f;
    }
    return formats;
}

qint64 BankStatementStore::AddStatement(const QString& description, const QDateTime& at)
{
    // The description is checked before a number is taken from the counter, so an overlong one
    // raises before any number is used or any row is written.
    Db::checkLength(m_db, QStringLiteral("XBankStatements"), QStringLiteral("Description"), description);
    const qint64 number = Counters::Next(m_db, CounterName::BankStatement);
    Db::exec(m_db, QStringLiteral("INSERT INTO XBankStatements ([Number], [Date], [Description]) VALUES (?, ?, ?)"),
             {number, vb::SqlDateTime(at), description});
    return number;
}

void BankStatementStore::CheckLine(const Line& line)
{
    const QString table = QStringLiteral("XBankStatementLines");
    Db::checkLength(m_db, table, QStringLiteral("PaymentType"), line.PaymentType);
    Db::checkLength(m_db, table, QStringLiteral("PaymentNumber"), line.PaymentNumber);
    Db::checkLength(m_db, table, QStringLiteral("Description"), line.Description);
    Db::checkLength(m_db, table, QStringLiteral("Account"), line.Account);
    Db::checkLength(m_db, table, QStringLiteral("Original"), line.Original);
}

void BankStatementStore::AddLine(Line& line)
{
    CheckLine(line);
    // The new number is written into the caller's Line before the insert, so the caller can read
    // it after the call.
    line.Number = Counters::Next(m_db, CounterName::BankStatementLine);
    // The same formatted day is bound to both Date and ReconciledDate.
    const QString date = vb::SqlDate(line.Date);
    // Payment is stored as 1 or 0, which is what the [Payment] <> 0 and [Payment] = 0 filters in
    // LinesSql test.
    run(m_addLine, {line.Number, line.StatementNumber, date, date, line.Payment ? 1 : 0, line.PaymentType,
                    line.PaymentNumber, line.Description, line.Account, line.Amount, line.Original});
    m_addLine.finish();
}

std::optional<QString> BankStatementStore::StoredPaymentType(const QString& type) { return first(m_storedType, {type}); }

std::optional<QString> BankStatementStore::Translation(const QString& bank, const QString& word)
{
    return first(m_translation, {bank, word});
}

void BankStatementStore::AddPaymentType(const QString& type)
{
    Db::checkLength(m_db, QStringLiteral("BPaymentTypes"), QStringLiteral("PaymentType"), type);
    run(m_addType, {type});
    m_addType.finish();
}

void BankStatementStore::AddTranslation(const QString& bank, const QString& word, const QString& type)
{
    const QString table = QStringLiteral("XPaymentTypeMaps");
    Db::checkLength(m_db, table, QStringLiteral("BankVersion"), bank);
    Db::checkLength(m_db, table, QStringLiteral("From"), word, QStringLiteral("PaymentType"));
    Db::checkLength(m_db, table, QStringLiteral("To"), type, QStringLiteral("PaymentType"));
    run(m_addTranslation, {bank, word, type});
    m_addTranslation.finish();
}

// Without an association the result is the empty text, the same as a stored association whose To
// is NULL (COALESCE turns that into '').
QString BankStatementStore::AccountFor(const QString& description) { return first(m_account, {description}).value_or(QString()); }

QStringList BankStatementStore::PaymentTypes(QSqlDatabase db)
{
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [PaymentType] FROM BPaymentTypes ORDER BY [PaymentType]"));
    QStringList types;
    while (q.next()) types << q.value(0).toString();
    return types;
}

QString BankStatementStore::StatementsSql() { return QStringLiteral("SELECT * FROM XBankStatements ORDER BY [Date], [Number]"); }

QString BankStatementStore::LinesSql(bool payments)
{
    // Payment lines are ordered by date and then number, receipt lines by number alone, so
    // receipts keep the order in which they were imported.
    return payments ? QStringLiteral("SELECT * FROM XBankStatementLines WHERE [Payment] <> 0 AND [StatementNumber] = ? "
                                     "ORDER BY [Date], [Number]")
                    : QStringLiteral("SELECT * FROM XBankStatementLines WHERE [Payment] = 0 AND [StatementNumber] = ? "
                                     "ORDER BY [Number]");
}

int BankStatementStore::StatementCount(QSqlDatabase db)
{
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM XBankStatements")).toInt();
}

int BankStatementStore::LineCount(QSqlDatabase db, qint64 statement)
{
    // A statement of 0 counts the lines of every worksheet.
    if (!statement) return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM XBankStatementLines")).toInt();
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM XBankStatementLines WHERE [StatementNumber] = ?"), {statement})
        .toInt();
}

void BankStatementStore::DeleteStatement(QSqlDatabase db, qint64 statement)
{
    // Both deletes run inside one transaction, and the commit is reached only when both succeed;
    // an exception from either one skips it.
    Transaction tx(db);
    Db::exec(db, QStringLiteral("DELETE FROM XBankStatementLines WHERE [StatementNumber] = ?"), {statement});
    Db::exec(db, QStringLiteral("DELETE FROM XBankStatements WHERE [Number] = ?"), {statement});
    tx.commit();
}

QString BankStatementStore::AssociationsSql() { return QStringLiteral("SELECT * FROM XAccountMaps ORDER BY [From]"); }
