/*
 * Builds the two cheque reports from stored cheque rows. Cheque reads one BCheques row by number
 * and fills four fields, two of them as markup. ChequeBatch reads a batch's two dates into tokens
 * and lists the batch's cheques in one detail section. The amount in words splits the rounded
 * cents into dollars and cents and spells each in groups of three digits from the word tables.
 * Register files both builders under their report names.
 */
#include "cashbook/ChequeReports.h"

#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace ChequeReports {

namespace {

const char* const Ones[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                            "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
                            "nineteen"};
const char* const Tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// 1 to 999 in words ("two hundred and thirty-four").
QString belowThousand(int n)
{
    // Example 234: "two hundred", then 34 gives "thirty" and "four" joined by a hyphen, with "and
    // " before it, so "two hundred and thirty-four". 0 gives an empty string, so only 1 to 999
    // should be passed.
    QStringList parts;
    if (n >= 100) parts << QString::fromLatin1(Ones[n / 100]) + QStringLiteral(" hundred");
    const int rest = n % 100;
    if (rest) {
        QString r = rest < 20 ? QString::fromLatin1(Ones[rest])
                              : QString::fromLatin1(Tens[rest / 10]) + (rest % 10 ? '-' + QString::fromLatin1(Ones[rest % 10]) : QString());
        if (n >= 100) r = QStringLiteral("and ") + r;
        parts << r;
    }
    return parts.join(' ');
}

QString wholeInWords(qint64 n)
{
    if (n == 0) return QStringLiteral("zero");
    static const char* const scales[] = {"", " thousand", " million", " billion"};
    QStringList groups;
    // Groups of three digits are taken from the lowest and each is prepended, so the highest comes
    // first. An empty group, such as the middle one of 1,000,005, is skipped, so no "zero
    // thousand" appears.
    for (int scale = 0; n > 0 && scale < 4; ++scale, n /= 1000) {
        const int g = int(n % 1000);
        if (g) groups.prepend(belowThousand(g) + QString::fromLatin1(scales[scale]));
    }
    // "one thousand and five": a last group below a hundred after a higher one takes "and".
    if (groups.size() > 1 && !groups.last().contains(QLatin1String("hundred")) && !groups.last().contains(' ')
        && !groups.last().startsWith(QLatin1String("and")))
        groups.last().prepend(QStringLiteral("and "));
    return groups.join(' ');
}

// A long amount is drawn smaller, so up to $999,999.99 fits the cheque's amount box.
QString fittedAmount(double amount)
{
    const QString text = vb::FormatNumber(amount, QStringLiteral("$#,##0.00"));
    if (text.size() <= 9) return text.toHtmlEscaped();
    // The font shrinks with the text's length and is rounded down to a half point. "$123,456.78"
    // has 11 characters: 14 × 8.5 / 11 × 2 = 21.6, floored to 21, giving 10.5pt.
    const double size = std::floor(14.0 * 8.5 / text.size() * 2) / 2;
    return QStringLiteral("<span style=\"font-size: %1pt\">").arg(size) + text.toHtmlEscaped() + QStringLiteral("</span>");
}

} // namespace

QString AmountInWords(double amount)
{
    // Rounding the absolute value to whole cents keeps part between 0 and 99: -12.5 gives 1250
    // cents, which is 12 dollars and 50 cents.
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100));
    const qint64 dollars = cents / 100, part = cents % 100;
    QString out = wholeInWords(dollars) + (dollars == 1 ? QStringLiteral(" dollar") : QStringLiteral(" dollars"));
    if (part) out += QStringLiteral(" and ") + wholeInWords(part) + (part == 1 ? QStringLiteral(" cent") : QStringLiteral(" cents"));
    if (amount < 0) out.prepend(QStringLiteral("minus "));
    // The first letter is capitalised after the sign is added, so -12.5 reads "Minus twelve
    // dollars and fifty cents".
    out[0] = out[0].toUpper();
    return out;
}

ReportModel Cheque(const ReportParameters& parameters, QSqlDatabase db)
{
    ReportModel m;
    m.title = QStringLiteral("Cheque");
    QSqlQuery q = Db::exec(db, "SELECT Payee, Amount, Body FROM BCheques WHERE Number = ?",
                           {parameters.value(QStringLiteral("Number")).toLongLong()});
    // An unknown number gives a report with only its title and no fields.
    if (!q.next()) return m;
    const double amount = q.value(1).toDouble();
    // The body is the cheque's own HTML: the values composed into it were escaped when it was made.
    m.setField(QStringLiteral("Details"), q.value(2).toString(), Report::Kind::Markup);
    m.setField(QStringLiteral("Payee"), q.value(0).toString());
    // The amount goes in as markup because fittedAmount escapes the text itself and may wrap it in
    // a size span.
    m.setField(QStringLiteral("Amount"), fittedAmount(amount), Report::Kind::Markup);
    m.setField(QStringLiteral("AmountWords"), AmountInWords(amount));
    return m;
}

ReportModel ChequeBatch(const ReportParameters& parameters, QSqlDatabase db)
{
    ReportModel m;
    m.title = QStringLiteral("Cheque Batch");
    const qint64 number = parameters.value(QStringLiteral("Number")).toLongLong();
    QSqlQuery b = Db::exec(db, "SELECT Date, DatePrinted FROM BChequeBatches WHERE Number = ?", {number});
    // When the batch row is missing, the two date tokens are not set, and the section still lists
    // any cheques filed under that number.
    if (b.next()) {
        const QString day = QStringLiteral("dd/mm/yyyy");
        m.tokens.insert(QStringLiteral("CreateDate"), vb::FormatDate(vb::DateFromSql(b.value(0)), day));
        m.tokens.insert(QStringLiteral("PrintDate"), vb::FormatDate(vb::DateFromSql(b.value(1)), day));
    }
    Report::Section& s = m.addSection(QStringLiteral("Detail"), {{QStringLiteral("Date"), Report::Kind::Date},
                                                                 {QStringLiteral("Cheque No.")},
                                                                 {QStringLiteral("Payee")},
                                                                 {QStringLiteral("Amount"), Report::Kind::Money}});
    // The batch is bound as text, the form in which SaveCheque writes a cheque's Batch. Rows come
    // by date, then by cheque number.
    QSqlQuery q = Db::exec(db, "SELECT Date, Number, Payee, Amount FROM BCheques WHERE Batch = ? ORDER BY [Date], Number",
                           {QString::number(number)});
    while (q.next())
        s.rows.append({{vb::DateFromSql(q.value(0)), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()}});
    return m;
}

void Register(ReportBuilderRegistry& registry)
{
    registry.add(QStringLiteral("Cheque"), ReportBuilderRegistry::Function(&Cheque));
    registry.add(QStringLiteral("ChequeBatch"), ReportBuilderRegistry::Function(&ChequeBatch));
}

} // namespace ChequeReports
