/*
 * Moves every reference to an account from one code to another inside one transaction. It writes
 * the listed table columns first, then the tax form lists, and the account's own row last, after
 * its sub-accounts' ParentAccount already names the new code.
 */
#include "accounts/AccountRenumberer.h"

#include "accounts/AccountListText.h"
#include "platform/Db.h"

#include <QList>
#include <QPair>

namespace AccountRenumberer {

void Renumber(QSqlDatabase db, const QString& oldCode, const QString& newCode)
{
    // An unchanged code needs no writes and skips the existence check, which would otherwise look
    // at the same row.
    if (oldCode == newCode) return;
    Transaction tx(db);
    // The table's key compares codes without regard to case, and so does this check: two
    // accounts must never be merged into one code.
    if (Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BAccounts WHERE Account = ? AND Account <> ?"),
                   {newCode, oldCode})
            .toInt() > 0)
        throw DbError(0, QStringLiteral("An account with the code %1 already exists.").arg(newCode));

    for (const Place& p : Places) {
        const QString table = Db::identifier(p.table);
        const QString column = Db::identifier(QString::fromLatin1(p.column));
        Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {newCode, oldCode});
    }

    // The new lists are gathered and the query finished before any update runs, so no row of
    // BTaxFormRules is rewritten while it is still being read.
    QList<QPair<qint64, QString>> lists;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT rowid, AccountList FROM BTaxFormRules"));
    while (q.next()) {
        const QString list = q.value(1).toString();
        // A cheap text check skips lists that cannot hold the code; Renumber may still leave a
        // list unchanged when the code only appears inside longer codes.
        if (!list.contains(oldCode)) continue;
        const QString renumbered = AccountListText::Renumber(list, oldCode, newCode);
        if (renumbered != list) lists.append({q.value(0).toLongLong(), renumbered});
    }
    q.finish();
    for (const auto& [rowid, list] : lists)
        Db::exec(db, QStringLiteral("UPDATE BTaxFormRules SET AccountList = ? WHERE rowid = ?"), {list, rowid});

    Db::exec(db, QStringLiteral("UPDATE BAccounts SET Account = ? WHERE Account = ?"), {newCode, oldCode});
    tx.commit();
}

} // namespace AccountRenumberer
