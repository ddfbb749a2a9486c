#include "accounts/PostingRules.h"

#include "platform/Db.h"

#include <QList>

namespace PostingRules {

namespace {

// The accounts still without a rule, and one level of them.
const QString kMissing = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM BAccountRules AS r WHERE r.Account = a.Account)");

// A side of the parent's rule that posts to another account is passed on; one that posts to the
// parent itself (or a parent without a rule) makes the child post that side to itself.
QString inherited(const QString& side)
{
    return QStringLiteral("COALESCE((SELECT CASE WHEN p.Account = p.%1 THEN NULL ELSE p.%1 END "
                          "FROM BAccountRules AS p WHERE p.Account = a.ParentAccount), a.Account)")
        .arg(side);
}

} // namespace

void Requery(QSqlDatabase db)
{
    Transaction tx(db);
    QList<qint64> levels;
    {
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT DISTINCT COALESCE(a.[Level], 0) FROM BAccounts AS a WHERE ")
                                       + kMissing + QStringLiteral(" ORDER BY 1"));
        while (q.next()) levels << q.value(0).toLongLong();
    }
    const QString insert =
        QStringLiteral("INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount, TaxAction, DebitMultiplier, "
                       "CreditMultiplier) SELECT a.Account, %1, %2, "
                       "(SELECT p.TaxAction FROM BAccountRules AS p WHERE p.Account = a.ParentAccount), 1, 1 "
                       "FROM BAccounts AS a WHERE COALESCE(a.[Level], 0) = ? AND ")
            .arg(inherited(QStringLiteral("DebitAccount")), inherited(QStringLiteral("CreditAccount")))
        + kMissing;
    for (const qint64 level : levels) Db::exec(db, insert, {level});
    Db::exec(db, QStringLiteral("DELETE FROM BAccountRules WHERE NOT EXISTS "
                                "(SELECT 1 FROM BAccounts WHERE BAccounts.Account = BAccountRules.Account)"));
    tx.commit();
}

} // namespace PostingRules
