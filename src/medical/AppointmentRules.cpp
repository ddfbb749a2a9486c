/*
 * Answers the appointment grid's look-ups against the database: the clients that typed words may
 * mean, whether a name is a client's, and an appointment's bills, which it can also delete. Typed
 * words are case folded and escaped for LIKE before being bound as parameters. DeleteBill runs the
 * BillDeletable check inside its own transaction, then removes the posted day lines, the bill
 * lines and the bills, so a refused delete writes nothing.
 */
#include "medical/AppointmentRules.h"

#include "medical/BillPosting.h"

#include "cashbook/ClientLookup.h"
#include "controls/SearchQuery.h"
#include "platform/Db.h"
#include "platform/TextFold.h"


namespace AppointmentRules {

QString Patient::ListText() const { return QStringLiteral("%1 (%2, %3)").arg(Name, Address, Suburb); }

QString NameOfListText(const QString& text)
{
    // The last " (" is taken, so a name that itself holds " (" keeps it; text without one comes
    // back whole. Example: "Ann Lee (1 High St, Kew)" gives "Ann Lee".
    const qsizetype at = text.lastIndexOf(QStringLiteral(" ("));
    return at < 0 ? text : text.left(at);
}

QList<Patient> MatchingPatients(QSqlDatabase db, const QString& typed)
{
    // Empty parts are skipped so repeated blanks add no empty word; blank-only text returns no
    // patients.
    const QStringList words = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    QStringList conditions;
    QVariantList values;
    const QString first = TextFold::Sql(QStringLiteral("ContactFirst")), last = TextFold::Sql(QStringLiteral("ContactLast")),
                  name = TextFold::Sql(QStringLiteral("[Name]"));
    for (const QString& w : words) {
        const QString e = SearchQuery::EscapeLike(TextFold::Fold(w));
        // The four tests are ORed for one word, and the words are ANDed below. A word may begin
        // the first name, the last name, the name, or a word of the name after a blank.
        conditions << QStringLiteral("(%1 LIKE ? || '%' ESCAPE '\\' OR %2 LIKE ? || '%' ESCAPE '\\' "
                                     "OR %3 LIKE ? || '%' ESCAPE '\\' OR %3 LIKE '% ' || ? || '%' ESCAPE '\\')")
                          .arg(first, last, name);
        // One bound value per placeholder, in placeholder order, so the four are the same escaped
        // word.
        values << e << e << e << e;
    }
    QList<Patient> patients;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT DISTINCT [Name], Address, Suburb FROM BClients WHERE %1 ORDER BY [Name]")
                               .arg(conditions.join(QStringLiteral(" AND "))),
                           values);
    while (q.next()) patients.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return patients;
}

bool IsClientName(QSqlDatabase db, const QString& name)
{
    return !ClientLookup::FirstNamed(db, name).isEmpty();
}

qint64 BillOf(QSqlDatabase db, qint64 lineNumber, int boundColumn)
{
    return Db::scalar(db, QStringLiteral("SELECT [Number] FROM MBills WHERE SheetLineNumber = ? AND BoundColumn = ? LIMIT 1"),
                      {lineNumber, boundColumn})
        .toLongLong();
}

static QList<qint64> billsOf(QSqlDatabase db, qint64 lineNumber, int boundColumn)
{
    QList<qint64> bills;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Number] FROM MBills WHERE SheetLineNumber = ? AND BoundColumn = ?"),
                           {lineNumber, boundColumn});
    while (q.next()) bills << q.value(0).toLongLong();
    return bills;
}

bool BillDeletable(QSqlDatabase db, qint64 lineNumber, int boundColumn)
{
    // Any bill of the slot with paid day lines refuses the whole deletion.
    for (const qint64 bill : billsOf(db, lineNumber, boundColumn))
        if (BillPosting::DayLinesPaid(db, bill)) return false;
    return true;
}

bool DeleteBill(QSqlDatabase db, qint64 lineNumber, int boundColumn)
{
    // The check runs inside the transaction, so it and the deletes see the same rows.
    Transaction tx(db);
    if (!BillDeletable(db, lineNumber, boundColumn)) return false;
    for (const qint64 bill : billsOf(db, lineNumber, boundColumn)) BillPosting::RemoveDayLines(db, bill);
    // Bill lines go first, because their subquery finds them through the MBills rows deleted next.
    Db::exec(db,
             QStringLiteral("DELETE FROM MBillLines WHERE BillNumber IN "
                            "(SELECT [Number] FROM MBills WHERE SheetLineNumber = ? AND BoundColumn = ?)"),
             {lineNumber, boundColumn});
    Db::exec(db, QStringLiteral("DELETE FROM MBills WHERE SheetLineNumber = ? AND BoundColumn = ?"), {lineNumber, boundColumn});
    tx.commit();
    return true;
}

QString BilledQuestion()
{
    return QStringLiteral("This patient has already been billed.\r\n\r\nAre you sure you want to delete the appointment?\r\n"
                          "(Deleting this appointment will also delete the associated billing information)");
}

} // namespace AppointmentRules
