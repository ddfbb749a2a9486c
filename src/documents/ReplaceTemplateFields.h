#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The field tokens of a quotation's default texts ("{DATE}", "{CLIENT_NAME}" ...) replaced by the
// quotation's date, its client's details, the business's name and the operator's name. The texts
// are HTML fragments: every value put in is HTML-escaped, and line breaks become "<br>".

// The client row the tokens read; a Null column is an empty text. Contact is the salutation,
// first and last name joined by single blanks (two blanks when all three are empty).
struct TemplateClient {
    QString Name;
    QString Address;
    QString Suburb;
    QString Postcode;
    QString State;
    QString Phone;
    QString Fax;
    QString Mobile;
    QString Email;
    QString Contact;
};

// The client of that code, or nothing when no client has it.
std::optional<TemplateClient> ReadTemplateClient(QSqlDatabase db, const QString& code);

// What the tokens other than the client's read.
struct TemplateContext {
    QString BusinessName; // "BusinessName", "BusinessTrading" and "BusinessDetails" joined by blanks
    QString OperatorName; // the logged-in user
    QDate Today;          // the date of a DateValue that is no date
};
TemplateContext ReadTemplateContext(QSqlDatabase db, const QString& userName, const QDate& today);

// Replaces, in this order and each on the result before, exactly (case matters): "{DATE}"
// ("d mmmm yyyy", English month names), the seven client tokens (an empty text each without a
// client), "{BUSINESS_NAME}", "{OPERATOR_NAME}"; then every CR LF becomes "<br>". A value holding
// a later token is replaced again by the later step. DateValue is a date, or a text read as a
// date ("05/03/2024" is 5 March 2024); anything else gives the context's today.
QString ReplaceTemplateFields(const QString& text, const std::optional<TemplateClient>& client,
                              const QVariant& dateValue, const TemplateContext& context);
