#include "accounts/OpeningBalanceSync.h"

#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

namespace OpeningBalanceSync {

void Sync(QSqlDatabase db, qint64 number, const QDate& start)
{
    Transaction tx(db);
    // The key on (Account, Period) keeps the rows a period already has.
    Db::exec(db,
             QStringLiteral("INSERT OR IGNORE INTO BOpeningBalances (Account, Period, OpeningDate, OpeningAmount) "
                            "SELECT Account, ?, ?, 0 FROM BAccounts"),
             {number, vb::SqlDate(start)});
    Db::exec(db, QStringLiteral("DELETE FROM BOpeningBalances "
                                "WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE BAccounts.Account = BOpeningBalances.Account)"));
    tx.commit();
}

void MakeCurrent(QSqlDatabase db, qint64 number)
{
    Transaction tx(db);
    Db::exec(db, QStringLiteral("UPDATE UPeriods SET Active = 0"));
    Db::exec(db, QStringLiteral("UPDATE UPeriods SET Active = 1 WHERE [Number] = ?"), {number});
    tx.commit();
}

void MoveStart(QSqlDatabase db, qint64 number, const QDate& shown, const QDate& start)
{
    Transaction tx(db);
    // Only the start the user was shown is moved: another user's save since is not written over.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT PeriodStart FROM UPeriods WHERE [Number] = ?"), {number});
    if (!q.next()) throw DbError(Recordset::RowGoneError, QString::fromLatin1(Recordset::RowGoneText));
    const QDate stored = vb::DateFromSql(q.value(0));
    q.finish();
    if (stored != shown) throw DbError(Recordset::RowChangedError, QString::fromLatin1(Recordset::RowChangedText));
    Db::exec(db, QStringLiteral("UPDATE UPeriods SET PeriodStart = ? WHERE [Number] = ?"), {vb::SqlDate(start), number});
    Db::exec(db, QStringLiteral("UPDATE BOpeningBalances SET OpeningDate = ? WHERE Period = ?"), {vb::SqlDate(start), number});
    tx.commit();
}

QString DateRefusal(const QDate& periodStart, const QVariant& date)
{
    if (!periodStart.isValid() || vb::DateFromSql(date) == periodStart) return {};
    return QStringLiteral("Every opening balance of this period counts from its first day, %1: an opening cannot "
                          "be dated another day.")
        .arg(periodStart.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace OpeningBalanceSync
