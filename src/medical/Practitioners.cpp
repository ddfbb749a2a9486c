/*
 * Manages practitioners as MOperators rows, each tied to a slot field by BoundColumn and to an
 * income account through its practitioner role. Add numbers a practitioner, takes the lowest free
 * BoundColumn and creates its account, all in one transaction. Rename keeps the account's
 * description equal to the name. DeleteRefusal decides whether bills, procedure notes or account
 * use block deletion, and Delete asks it again inside its own transaction before clearing the slot
 * field and removing the rows and the account.
 */
#include "medical/Practitioners.h"

#include "accounts/AccountCode.h"
#include "accounts/ChartRules.h"
#include "accounts/PostingRules.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/SystemRoles.h"

namespace Practitioners {

namespace {

const QString ParentRole = SystemRole::TopLevelMedicalIncome;

// The lowest column no practitioner uses (a slot has the sixteen fields Client_0 ... Client_15).
int freeBoundColumn(QSqlDatabase db)
{
    // A slot has sixteen fields, so the scan covers 0 to 15. When every one is taken it raises
    // DbError with LimitMessage, which leaves Add before its commit.
    for (int n = 0; n < 16; ++n)
        if (!Db::scalar(db, QStringLiteral("SELECT 1 FROM MOperators WHERE BoundColumn = ?"), {n}).isValid()) return n;
    throw DbError(0, QString::fromLatin1(LimitMessage));
}

struct Practitioner {
    int boundColumn = -1;
    QString account;
};

Practitioner find(QSqlDatabase db, qint64 number)
{
    Practitioner p;
    // A missing practitioner keeps boundColumn -1, which DeleteRefusal and Delete read as "no such
    // row". The account comes from the role, so it may be empty.
    const QVariant column = Db::scalar(db, QStringLiteral("SELECT BoundColumn FROM MOperators WHERE [Number] = ?"), {number});
    if (!column.isValid()) return p;
    p.boundColumn = column.toInt();
    p.account = AppEnvironment::GetSystemAccount(db, Role(number));
    return p;
}

// The income account: the parent's row copied column by column, with the new account's own values.
void insertAccount(QSqlDatabase db, const QString& parent, const QString& code, const QString& role)
{
    // These are the columns whose values the new account supplies. Keys are lower case to match
    // the table's names without regard to case, and parentaccount takes the copied parent row's
    // own Account.
    const QMap<QString, QString> own = {
        {QStringLiteral("account"), QStringLiteral("?")},
        {QStringLiteral("parentaccount"), QStringLiteral("[Account]")},
        {QStringLiteral("startrange"), QStringLiteral("?")},
        {QStringLiteral("endrange"), QStringLiteral("?")},
        {QStringLiteral("description"), QStringLiteral("'New'")},
        {QStringLiteral("specialrole"), QStringLiteral("?")},
        {QStringLiteral("level"), QStringLiteral("COALESCE([Level], 0) + 1")},
        {QStringLiteral("haschildren"), QStringLiteral("0")},
    };
    QStringList columns, values;
    QVariantList bound;
    const double number = code.toDouble();
    QSqlQuery info = Db::exec(db, QStringLiteral("PRAGMA table_info(BAccounts)"));
    // Columns, values and bound values all follow the table's column order, so the ? placeholders
    // line up. For example, columns Account, StartRange, EndRange, SpecialRole bind code, number,
    // number, role, and the parent appended after the loop fills the WHERE.
    while (info.next()) {
        const QString name = Db::identifier(info.value(1).toString());
        columns << QStringLiteral("[%1]").arg(name);
        const QString key = name.toLower();
        if (!own.contains(key)) {
            values << QStringLiteral("[%1]").arg(name);
            continue;
        }
        values << own.value(key);
        if (key == QLatin1String("account")) bound << code;
        else if (key == QLatin1String("startrange") || key == QLatin1String("endrange")) bound << number;
        else if (key == QLatin1String("specialrole")) bound << role;
    }
    info.finish();
    bound << parent;
    Db::exec(db,
             QStringLiteral("INSERT INTO BAccounts (%1) SELECT %2 FROM BAccounts WHERE [Account] = ?")
                 .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
             bound);
}

} // namespace

QString DeleteQuestion(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete the practitioner %1 ?..").arg(name);
}

QString Role(qint64 number) { return SystemRole::Practitioner(number); }

QList<Entry> List(QSqlDatabase db)
{
    QList<Entry> entries;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number], [Name], BoundColumn, Active FROM MOperators ORDER BY [Name], [Number]"));
    while (q.next())
        entries.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt() != 0});
    return entries;
}

Added Add(QSqlDatabase db)
{
    Transaction tx(db);
    // The count includes inactive practitioners, so they also use up places.
    if (Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM MOperators")).toInt() >= MaximumCount)
        return {AddOutcome::LimitReached, {}, {}};
    const QString parent = AppEnvironment::GetSystemAccount(db, ParentRole);
    QSqlQuery range = Db::exec(db, QStringLiteral("SELECT StartRange, EndRange FROM BAccounts WHERE [Account] = ?"), {parent});
    // An unset parent role and a parent with no row both refuse the addition before anything is
    // written, since the range comes from that row.
    if (parent.isEmpty() || !range.next()) return {AddOutcome::NoIncomeAccount, {}, {}};
    const double S = range.value(0).toDouble();
    const double E = range.value(1).toDouble();
    range.finish();

    Entry p;
    p.Number = Counters::Next(db, CounterName::Practitioner);
    p.Name = QStringLiteral("New");
    p.BoundColumn = freeBoundColumn(db);
    Db::exec(db, QStringLiteral("INSERT INTO MOperators ([Number], [Name], BoundColumn, Active) VALUES (?, ?, ?, 1)"),
             {p.Number, p.Name, p.BoundColumn});

    // The code is proposed within the parent's StartRange to EndRange. It is then read as a number
    // that serves as both ends of the new account's own range.
    const QString code = AccountCode::NumberText(ChartRules::ProposeRange(db, S, E));
    insertAccount(db, parent, code, Role(p.Number));
    Db::exec(db, QStringLiteral("UPDATE BAccounts SET HasChildren = 1 WHERE [Account] = ?"), {parent});
    PostingRules::Requery(db); // the new account's posting rule
    tx.commit();
    return {AddOutcome::Added, p, code};
}

bool Rename(QSqlDatabase db, qint64 number, const QString& name)
{
    // A blank name is refused without writing; otherwise the name is stored as given, untrimmed.
    if (name.trimmed().isEmpty()) return false;
    Transaction tx(db);
    Db::exec(db, QStringLiteral("UPDATE MOperators SET [Name] = ? WHERE [Number] = ?"), {name, number});
    const QString account = AppEnvironment::GetSystemAccount(db, Role(number));
    if (!account.isEmpty())
        Db::exec(db, QStringLiteral("UPDATE BAccounts SET [Description] = ? WHERE [Account] = ?"), {name, account});
    tx.commit();
    return true;
}

void SetActive(QSqlDatabase db, qint64 number, bool active)
{
    Db::exec(db, QStringLiteral("UPDATE MOperators SET Active = ? WHERE [Number] = ?"), {active ? 1 : 0, number});
}

QString DeleteRefusal(QSqlDatabase db, qint64 number)
{
    const Practitioner p = find(db, number);
    if (p.boundColumn < 0) return {};
    // Bills are matched by the practitioner's BoundColumn and notes by its Number. A procedure row
    // whose Procedure and Notes are both blank does not count.
    const bool bills = Db::scalar(db, QStringLiteral("SELECT 1 FROM MBills WHERE BoundColumn = ? LIMIT 1"), {p.boundColumn}).isValid();
    const bool notes = Db::scalar(db,
                                  QStringLiteral("SELECT 1 FROM MProcedures WHERE Operator = ? AND "
                                                 "(COALESCE(TRIM([Procedure]), '') <> '' OR COALESCE(TRIM(Notes), '') <> '') LIMIT 1"),
                                  {number})
                           .isValid();
    bool accountUsed = false;
    if (!p.account.isEmpty())
        accountUsed = !ChartRules::DeleteRefusal(db, p.account).isEmpty()
                      || Db::scalar(db, QStringLiteral("SELECT 1 FROM MBillLines WHERE Account = ? LIMIT 1"), {p.account}).isValid();
    return bills || notes || accountUsed ? QString::fromLatin1(HasRecordsMessage) : QString();
}

bool Delete(QSqlDatabase db, qint64 number)
{
    Transaction tx(db);
    const Practitioner p = find(db, number);
    // The refusal is asked again inside the transaction, so records added since an earlier check
    // still block deletion.
    if (p.boundColumn < 0 || !DeleteRefusal(db, number).isEmpty()) return false;
    const QString field = Db::identifier(QStringLiteral("Client_%1").arg(p.boundColumn));
    // Every sheet line's field for this BoundColumn is emptied, so a later practitioner given the
    // same free column starts with no appointments.
    Db::exec(db, QStringLiteral("UPDATE MTimesheetLines SET [%1] = '' WHERE COALESCE([%1], '') <> ''").arg(field));
    Db::exec(db, QStringLiteral("DELETE FROM MProcedures WHERE Operator = ?"), {number});
    Db::exec(db, QStringLiteral("DELETE FROM MOperators WHERE [Number] = ?"), {number});
    if (!p.account.isEmpty()) ChartRules::DeleteAccount(db, p.account);
    tx.commit();
    return true;
}

} // namespace Practitioners
