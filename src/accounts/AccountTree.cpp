/*
 * Answers whether one account lies under another by loading every account's parent into a map
 * keyed by upper-cased code and walking up from the account.
 */
#include "accounts/AccountTree.h"

#include "platform/Db.h"

#include <QHash>
#include <QSet>

namespace AccountTree {

bool IsAccountWithin(QSqlDatabase db, const QString& ancestor, const QString& account)
{
    QHash<QString, QString> parentOf;
    QSqlQuery q = Db::exec(db, "SELECT Account, ParentAccount FROM BAccounts");
    while (q.next()) parentOf.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    q.finish();

    const QString target = ancestor.toUpper();
    QString current = account.toUpper();
    QSet<QString> seen;
    while (parentOf.contains(current) && !seen.contains(current)) {
        seen.insert(current);
        const QString parent = parentOf.value(current);
        // Example: A under B under C, asked for C: A's parent B misses, then B's parent C matches;
        // the account itself also counts.
        if (current == target || parent.toUpper() == target) return true;
        current = parent.toUpper();
    }
    return false;
}

} // namespace AccountTree
