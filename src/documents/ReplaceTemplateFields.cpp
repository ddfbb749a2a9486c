/*
 * Reads the client row and the business settings a quotation's default texts draw on, and fills
 * the texts' tokens from them. ReadTemplateClient and ReadTemplateContext are called first, and
 * their results are handed to ReplaceTemplateFields. That function works on a copy of the text
 * with one replace per token, so a value holding a later token is replaced again. Every value is
 * HTML-escaped before it goes in, and a prefixed phone, fax, mobile or contact value disappears
 * together with its label when it is empty.
 */
#include "documents/ReplaceTemplateFields.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

namespace {

// Escapes <, >, & and double quotes, so a client's details go into the HTML fragment as text and
// never as markup.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

// An empty value gives an empty text, so no label such as "Phone: " is left standing alone. The
// prefix itself is not escaped; the value is.
QString withPrefix(const QString& prefix, const QString& value)
{
    return value.isEmpty() ? QString() : prefix + esc(value);
}

// Null, an invalid date or date-time, or a text that neither vb::ParseDate nor the ISO form (as
// "2024-03-05") reads gives today. Surrounding blanks of a text are dropped before it is read.
QDate dateOf(const QVariant& value, const QDate& today)
{
    if (vb::IsNull(value)) return today;
    if (value.typeId() == QMetaType::QDate) return value.toDate().isValid() ? value.toDate() : today;
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().isValid() ? value.toDateTime().date() : today;
    const QString t = value.toString().trimmed();
    QDate d = vb::ParseDate(t);
    if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
    return d.isValid() ? d : today;
}

} // namespace

std::optional<TemplateClient> ReadTemplateClient(QSqlDatabase db, const QString& code)
{
    // The code is the only bound parameter, and only the first row read is used. Each of the three
    // contact parts is made empty when Null before they are joined.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Name], Address, Suburb, Postcode, State, Phone, Fax, Mobile, Email, "
                                          "COALESCE(ContactSalutation, '') || ' ' || COALESCE(ContactFirst, '') || ' ' || "
                                          "COALESCE(ContactLast, '') FROM BClients WHERE [Number] = ?"),
                           {code});
    // No row means no client: every client token is then emptied rather than filled.
    if (!q.next()) return std::nullopt;
    TemplateClient c;
    c.Name = vb::Text(q.value(0));
    c.Address = vb::Text(q.value(1));
    c.Suburb = vb::Text(q.value(2));
    c.Postcode = vb::Text(q.value(3));
    c.State = vb::Text(q.value(4));
    c.Phone = vb::Text(q.value(5));
    c.Fax = vb::Text(q.value(6));
    c.Mobile = vb::Text(q.value(7));
    c.Email = vb::Text(q.value(8));
    c.Contact = vb::Text(q.value(9));
    return c;
}

TemplateContext ReadTemplateContext(QSqlDatabase db, const QString& userName, const QDate& today)
{
    TemplateContext c;
    // A blank is put between the three settings even when one is empty. An empty trading name, for
    // example, leaves two blanks in a row.
    c.BusinessName = AppEnvironment::GetSetting(db, QStringLiteral("BusinessName")) + QLatin1Char(' ')
                     + AppEnvironment::GetSetting(db, QStringLiteral("BusinessTrading")) + QLatin1Char(' ')
                     + AppEnvironment::GetSetting(db, QStringLiteral("BusinessDetails"));
    c.OperatorName = userName;
    c.Today = today;
    return c;
}

QString ReplaceTemplateFields(const QString& text, const std::optional<TemplateClient>& client, const QVariant& dateValue,
                              const TemplateContext& context)
{
    QString r = text;
    // The date goes in first, as in "5 March 2024" for 5 March 2024.
    r.replace(QStringLiteral("{DATE}"), vb::FormatDate(dateOf(dateValue, context.Today), QStringLiteral("d mmmm yyyy")));
    const char* tokens[] = {"{CLIENT_NAME}", "{CLIENT_ADDRESS}", "{CLIENT_PHONE}", "{CLIENT_FAX}",
                            "{CLIENT_MOBILE}", "{CLIENT_EMAIL}", "{CONTACT_NAME}"};
    // These stay empty without a client, so each client token is then removed from the text rather
    // than left in it.
    QString values[7];
    if (client) {
        const TemplateClient& c = *client;
        values[0] = esc(c.Name);
        // The address takes two lines: the street, then suburb, postcode and state with a blank
        // between each. The parts are escaped one by one, so the "<br>" itself stays markup.
        values[1] = esc(c.Address) + QStringLiteral("<br>") + esc(c.Suburb) + QLatin1Char(' ') + esc(c.Postcode)
                    + QLatin1Char(' ') + esc(c.State);
        values[2] = withPrefix(QStringLiteral("Phone: "), c.Phone);
        values[3] = withPrefix(QStringLiteral("Fax: "), c.Fax);
        values[4] = withPrefix(QStringLiteral("Mobile: "), c.Mobile);
        values[5] = esc(c.Email);
        // The contact's names are joined by blanks: blanks alone are no contact.
        values[6] = c.Contact.trimmed().isEmpty() ? QString() : withPrefix(QStringLiteral("Att: "), c.Contact);
    }
    // The tokens and values arrays pair up by index. Reordering one needs the same reorder in the
    // other.
    for (int i = 0; i < 7; ++i) r.replace(QString::fromLatin1(tokens[i]), values[i]);
    r.replace(QStringLiteral("{BUSINESS_NAME}"), esc(context.BusinessName));
    r.replace(QStringLiteral("{OPERATOR_NAME}"), esc(context.OperatorName));
    // This runs last, so a CR LF inside any inserted value becomes "<br>" too. A lone LF is left
    // as it is.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return r;
}
