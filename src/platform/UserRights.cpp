/*
 * Answers permission questions by reading one yes/no column of the user's UUsers row.
 * CheckMayDelete applies that lookup to the logged-in user and shows the refusal that the delete
 * commands need.
 */
#include "platform/UserRights.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"

namespace UserRights {

bool HasRight(QSqlDatabase db, const QString& userName, const QString& column)
{
    if (userName.isEmpty()) return false;
    // The column name is spliced into the statement, so it goes through Db::identifier, while the
    // user name is bound.
    const QVariant v = Db::scalar(db,
                                  QStringLiteral("SELECT %1 FROM UUsers WHERE Username = ?").arg(Db::identifier(column)),
                                  {userName});
    return v.isValid() && !v.isNull() && v.toLongLong() != 0;
}

bool MayDelete(QSqlDatabase db, const QString& userName)
{
    return HasRight(db, userName, QStringLiteral("AllowDeletes"));
}

bool CheckMayDelete(QSqlDatabase db)
{
    if (MayDelete(db, env().UserName())) return true;
    prompt().msgBox(nullptr, QString::fromLatin1(DeleteRefusedText), int(MsgBox::OKOnly) | int(MsgBox::Exclamation),
                    QString::fromLatin1(AccessDeniedTitle));
    return false;
}

} // namespace UserRights
