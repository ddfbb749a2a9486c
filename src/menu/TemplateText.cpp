/*
 * Converts template text between the form kept in the UTemplates table, where line breaks are
 * "<br>", and the plain form edited on screen, and reads or writes one row by its Type. Load turns
 * the stored text into the shown form with Shown. Save cleans the shown text and turns it back
 * with Stored, so saving an untouched loaded text writes its cleaned form. Wrapped and Tags supply
 * the style markup and placeholder names that the editor inserts.
 */
#include "menu/TemplateText.h"

#include "platform/Db.h"

#include <QSqlQuery>

namespace TemplateText {

// Replacement is case-sensitive, so only the exact text "<br>" becomes a break; "<BR>" or "<br/>"
// stay as typed.
QString Shown(const QString& stored) { return QString(stored).replace(QStringLiteral("<br>"), QStringLiteral("\n")); }

QString Cleaned(const QString& text)
{
    QString t = text;
    // Windows line ends become single breaks first, so a trailing "\r" cannot stop the trimming
    // below.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Each pass strips all outer spaces but only one outer break, so it repeats: "  \n  abc \n\n"
    // becomes "  abc \n", then "abc ", then "abc", and the fourth pass changes nothing and
    // returns. Tabs are not trimmed.
    for (;;) {
        const QString before = t;
        while (t.startsWith(QLatin1Char(' '))) t.remove(0, 1);
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        if (t.startsWith(QLatin1Char('\n'))) t.remove(0, 1);
        if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
        if (t == before) return t;
    }
}

QString Stored(const QString& shown) { return Cleaned(shown).replace(QStringLiteral("\n"), QStringLiteral("<br>")); }

QString Wrapped(const QString& tag, const QString& selection)
{
    return QStringLiteral("<") + tag + QStringLiteral(">") + selection + QStringLiteral("</") + tag + QStringLiteral(">");
}

const QList<Tag>& Tags()
{
    static const QList<Tag> tags{
        {QStringLiteral("Date"), QStringLiteral("DATE")},
        {QStringLiteral("Client name"), QStringLiteral("CLIENT_NAME")},
        {QStringLiteral("Client address"), QStringLiteral("CLIENT_ADDRESS")},
        {QStringLiteral("Client phone number"), QStringLiteral("CLIENT_PHONE")},
        {QStringLiteral("Client fax number"), QStringLiteral("CLIENT_FAX")},
        {QStringLiteral("Client email address"), QStringLiteral("CLIENT_EMAIL")},
        {QStringLiteral("Contact name"), QStringLiteral("CONTACT_NAME")},
        {QStringLiteral("Business name"), QStringLiteral("BUSINESS_NAME")},
        {QStringLiteral("Operator name"), QStringLiteral("OPERATOR_NAME")},
    };
    return tags;
}

Row Load(QSqlDatabase db, const QString& key)
{
    Row row;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT Name, Template FROM UTemplates WHERE [Type] = ?"), {key});
    // Only the first matching row is read; with no match, found stays false and name and text stay
    // empty.
    if (q.next()) {
        row.found = true;
        row.name = q.value(0).toString();
        row.text = Shown(q.value(1).toString());
    }
    return row;
}

bool Save(QSqlDatabase db, const QString& key, const QString& shown)
{
    QSqlQuery q = Db::exec(db, QStringLiteral("UPDATE UTemplates SET Template = ? WHERE [Type] = ?"), {Stored(shown), key});
    // A count of 0 means no row had that Type, which the editor reports as a template no longer in
    // the data file.
    return q.numRowsAffected() > 0;
}

} // namespace TemplateText
