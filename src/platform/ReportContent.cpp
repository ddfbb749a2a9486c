#include "platform/ReportContent.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

const QString DisplayDate = QStringLiteral("dd/MM/yyyy");
const QString Money = QStringLiteral("#,##0.00");

// Positions of HTML comments, so that ids inside them are skipped.
bool insideComment(const QString& html, qsizetype pos)
{
    const qsizetype open = html.lastIndexOf(QStringLiteral("<!--"), pos);
    if (open < 0)
        return false;
    const qsizetype close = html.indexOf(QStringLiteral("-->"), open);
    return close < 0 || close > pos;
}

struct Element {
    qsizetype start = -1;      // '<' of the opening tag
    qsizetype innerStart = -1; // after its '>'
    qsizetype innerEnd = -1;   // '<' of the closing tag
    QString tag;
};

Element findElement(const QString& html, const QString& id, qsizetype from = 0)
{
    const QRegularExpression idAttr(QStringLiteral("\\bid\\s*=\\s*[\"']?") + QRegularExpression::escape(id)
                                    + QStringLiteral("(?=[\"'\\s>/])"),
                                    QRegularExpression::CaseInsensitiveOption);
    auto it = idAttr.globalMatch(html, from);
    while (it.hasNext()) {
        const auto m = it.next();
        if (insideComment(html, m.capturedStart()))
            continue;
        Element e;
        e.start = html.lastIndexOf(QLatin1Char('<'), m.capturedStart());
        if (e.start < 0)
            continue;
        static const QRegularExpression tagName(QStringLiteral("^<([A-Za-z][A-Za-z0-9]*)"));
        const auto t = tagName.match(QStringView(html).mid(e.start));
        if (!t.hasMatch())
            continue;
        e.tag = t.captured(1).toLower();
        const qsizetype gt = html.indexOf(QLatin1Char('>'), m.capturedEnd());
        if (gt < 0)
            return Element();
        e.innerStart = gt + 1;
        // The matching closing tag, counting nested elements of the same name.
        const QRegularExpression tags(QStringLiteral("<(/?)") + e.tag + QStringLiteral("\\b[^>]*>"),
                                      QRegularExpression::CaseInsensitiveOption);
        int depth = 1;
        auto ti = tags.globalMatch(html, e.innerStart);
        while (ti.hasNext()) {
            const auto tm = ti.next();
            if (insideComment(html, tm.capturedStart()))
                continue;
            if (tm.captured(1).isEmpty()) {
                if (!tm.captured(0).endsWith(QStringLiteral("/>")))
                    ++depth;
            } else if (--depth == 0) {
                e.innerEnd = tm.capturedStart();
                return e;
            }
        }
        return Element();
    }
    return Element();
}

QString cell(const QString& text, const QString& attributes = QString())
{
    return QStringLiteral("<td") + (attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes)
           + QLatin1Char('>') + text + QStringLiteral("</td>");
}

// Figures and dates keep to one line.
QString money(double value) { return vb::FormatNumber(value, Money); }
const QString Figure = QStringLiteral("align=\"right\" style=\"white-space: nowrap\"");

} // namespace

bool ReportContent::FillById(QString& html, const QString& id, const QString& innerHtml)
{
    const Element e = findElement(html, id);
    if (e.innerEnd < 0)
        return false;
    html.replace(e.innerStart, e.innerEnd - e.innerStart, innerHtml);
    return true;
}

bool ReportContent::AppendDetailRows(QString& html, const QString& rows)
{
    const Element e = findElement(html, QStringLiteral("Detail"));
    if (e.innerEnd < 0)
        return false;
    if (e.tag == u"tbody") {
        html.insert(e.innerEnd, rows);
        return true;
    }
    const qsizetype close = html.lastIndexOf(QStringLiteral("</tbody>"), e.innerEnd, Qt::CaseInsensitive);
    if (close < e.innerStart)
        return false;
    html.insert(close, rows);
    return true;
}

QString ReportContent::ReplaceTokens(const QString& html, const QHash<QString, QString>& tokens)
{
    QString out = html;
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it)
        out.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toHtmlEscaped());
    return out;
}

QString ReportContent::FallbackTemplate(const QString& title)
{
    const QString t = title.toHtmlEscaped();
    return QStringLiteral("<html><head><title>") + t
           + QStringLiteral("</title></head><body><div id=\"MessageBody\"></div><div id=\"ReportBody\">"
                            "<div id=\"Header\" class=\"Default\"><span id=\"Heading\" class=\"ReportHeading\">")
           + t
           + QStringLiteral("</span><br><span id=\"DateRange\" class=\"DateRange\">for the period from "
                            "{StartDate} to {EndDate}</span><br><span id=\"HeaderBusinessMini\" "
                            "class=\"BusinessInfo\">{BusinessName}</span><hr></div>"
                            "<table id=\"DetailTable\" class=\"Detail\" width=\"100%\"><tbody id=\"Detail\" "
                            "class=\"Detail\"></tbody></table></div></body></html>");
}

QString ReportContent::Fill(const QString& templateHtml) const
{
    QString html = ReplaceTokens(templateHtml, tokens);
    if (!detailRows.isEmpty())
        AppendDetailRows(html, detailRows);
    for (const auto& fill : fills)
        FillById(html, fill.first, fill.second);
    if (!message.isEmpty())
        FillById(html, QStringLiteral("MessageBody"),
                 QStringLiteral("<p class=\"Information\">") + message.toHtmlEscaped() + QStringLiteral("</p>"));
    return html;
}

ReportContent ReportContent::Build(const QString& reportName, const ReportParameters& parameters, QSqlDatabase db)
{
    ReportContent c;
    c.reportName = reportName;
    const QString today = QDate::currentDate().toString(DisplayDate);
    auto setting = [&db](const char* name) {
        return Db::scalar(db, QStringLiteral("SELECT [Value] FROM USettings WHERE [Name] = ?"),
                          {QString::fromLatin1(name)})
            .toString();
    };
    auto dateParameter = [&parameters](const char* name) {
        const QVariant v = parameters.value(QString::fromLatin1(name));
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : vb::ParseDate(v.toString());
        return d.isValid() ? d.toString(DisplayDate) : v.toString();
    };
    c.tokens.insert(QStringLiteral("BusinessName"), setting("BusinessName"));
    const QString abn = setting("ABN");
    c.tokens.insert(QStringLiteral("BusinessInfo"), abn.isEmpty() ? QString() : QStringLiteral("ABN ") + abn);
    c.tokens.insert(QStringLiteral("BusinessAddress"),
                    setting("BusinessAddress").replace(QStringLiteral("<br>"), QStringLiteral(", ")));
    c.tokens.insert(QStringLiteral("StartDate"), dateParameter("StartDate"));
    c.tokens.insert(QStringLiteral("EndDate"), dateParameter("EndDate"));
    c.tokens.insert(QStringLiteral("ReportDate"), today);
    c.tokens.insert(QStringLiteral("CreateDate"), today);
    c.tokens.insert(QStringLiteral("PrintDate"), today);
    c.tokens.insert(QStringLiteral("ClientName"), parameters.text(QStringLiteral("ClientName")));

    if (reportName.compare(QStringLiteral("Cashbook"), Qt::CaseInsensitive) == 0)
        c.buildCashbook(parameters, db);
    return c;
}

void ReportContent::buildCashbook(const ReportParameters& parameters, QSqlDatabase db)
{
    const QDate start = vb::ParseDate(parameters.text(QStringLiteral("StartDate")));
    const QDate end = vb::ParseDate(parameters.text(QStringLiteral("EndDate")));
    if (!start.isValid() || !end.isValid()) {
        message = QStringLiteral("The report needs a start date and an end date.");
        return;
    }
    // Account codes as the options dialog gives them: separated (and ended) by ";".
    QStringList accounts;
    for (const QString& code : parameters.text(QStringLiteral("Account")).split(QLatin1Char(';')))
        if (!code.trimmed().isEmpty())
            accounts << code.trimmed();
    const bool detail = parameters.value(QStringLiteral("Detail")).toInt() > 0;

    QString sql = QStringLiteral(
        "SELECT t.[Number], t.[Date], t.Account, a.Description, t.Details, t.Amount, t.Payment, t.HasChildren "
        "FROM BTransactions AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account "
        "WHERE t.ParentNumber = 0 AND t.[Date] >= ? AND t.[Date] < ?");
    QVariantList values{vb::SqlDate(start), vb::SqlDate(end.addDays(1))};
    if (!accounts.isEmpty()) {
        sql += QStringLiteral(" AND t.Account IN (") + QStringList(accounts.size(), QStringLiteral("?")).join(u',')
               + QLatin1Char(')');
        for (const QString& a : accounts)
            values << a;
    }
    sql += QStringLiteral(" ORDER BY t.[Date], t.[Number]");

    QString rows;
    double payments = 0, receipts = 0;
    int count = 0;
    QSqlQuery q = Db::exec(db, sql, values);
    while (q.next()) {
        ++count;
        const double amount = q.value(5).toDouble();
        const bool payment = q.value(6).toInt() != 0;
        (payment ? payments : receipts) += amount;
        const QString account = q.value(2).toString().toHtmlEscaped();
        const QString accountName = q.value(3).toString().toHtmlEscaped();
        rows += QStringLiteral("<tr class=\"Detail_0\">")
                + cell(vb::DateFromSql(q.value(1)).toString(DisplayDate), QStringLiteral("style=\"white-space: nowrap\""))
                + cell(accountName.isEmpty() ? account : account + QStringLiteral(" ") + accountName)
                + cell(q.value(4).toString().toHtmlEscaped())
                + cell(payment ? money(amount) : QString(), Figure)
                + cell(payment ? QString() : money(amount), Figure)
                + cell(money(receipts - payments), Figure) + QStringLiteral("</tr>");
        if (detail && q.value(7).toInt() != 0) {
            QSqlQuery lines = Db::exec(db,
                                       QStringLiteral("SELECT t.Account, a.Description, t.Details, t.Amount "
                                                      "FROM BTransactions AS t LEFT JOIN BAccounts AS a "
                                                      "ON a.Account = t.Account WHERE t.ParentNumber = ? "
                                                      "ORDER BY t.[Number]"),
                                       {q.value(0)});
            while (lines.next()) {
                const double lineAmount = lines.value(3).toDouble();
                rows += QStringLiteral("<tr class=\"Detail_3\">") + cell(QString())
                        + cell(lines.value(0).toString().toHtmlEscaped() + QLatin1Char(' ')
                               + lines.value(1).toString().toHtmlEscaped())
                        + cell(lines.value(2).toString().toHtmlEscaped())
                        + cell(payment ? money(lineAmount) : QString(), Figure)
                        + cell(payment ? QString() : money(lineAmount), Figure)
                        + cell(QString()) + QStringLiteral("</tr>");
            }
        }
    }
    if (count == 0) {
        message = QStringLiteral("There are no cashbook entries in this period.");
        return;
    }
    rows += QStringLiteral("<tr class=\"Subtotal\">") + cell(QString()) + cell(QString())
            + cell(QStringLiteral("<b>Total</b>")) + cell(QStringLiteral("<b>") + money(payments) + QStringLiteral("</b>"), Figure)
            + cell(QStringLiteral("<b>") + money(receipts) + QStringLiteral("</b>"), Figure)
            + cell(QStringLiteral("<b>") + money(receipts - payments) + QStringLiteral("</b>"), Figure)
            + QStringLiteral("</tr>");
    detailRows = rows;
}

QList<QPair<QString, double>> ReportContent::ChartValues(const ReportParameters& parameters, QSqlDatabase db)
{
    QList<QPair<QString, double>> out;
    const QDate start = vb::ParseDate(parameters.text(QStringLiteral("startdate")));
    const QDate end = vb::ParseDate(parameters.text(QStringLiteral("enddate")));
    if (!start.isValid() || !end.isValid())
        return out;
    // The roles as the menu passes them: quoted letters separated by commas.
    QStringList roles;
    static const QRegularExpression letter(QStringLiteral("'([A-Za-z])'"));
    for (auto it = letter.globalMatch(parameters.text(QStringLiteral("role"))); it.hasNext();)
        roles << it.next().captured(1).toUpper();
    if (roles.isEmpty())
        return out;

    // Rows split into lines count through their lines only.
    const QString amounts = QStringLiteral(
        "SELECT a.Account, a.Description, SUM(t.Amount * t.AmountMultiplier) FROM BTransactions AS t "
        "INNER JOIN BAccounts AS a ON a.Account = t.Account "
        "WHERE t.HasChildren = 0 AND t.[Date] >= ? AND t.[Date] < ? AND a.ReportRole IN (%1) "
        "GROUP BY a.Account, a.Description");
    const QVariantList range{vb::SqlDate(start), vb::SqlDate(end.addDays(1))};
    QVariantList values = range;
    for (const QString& r : roles)
        values << r;
    QSqlQuery q = Db::exec(db, amounts.arg(QStringList(roles.size(), QStringLiteral("?")).join(u',')), values);
    while (q.next()) {
        const double amount = qAbs(q.value(2).toDouble());
        if (amount < 0.005)
            continue;
        const QString name = q.value(1).toString().isEmpty() ? q.value(0).toString() : q.value(1).toString();
        out.append({name, amount});
    }
    if (parameters.value(QStringLiteral("fractionofsales")).toBool()) {
        QVariantList incomeValues = range;
        incomeValues << QStringLiteral("I");
        QSqlQuery income = Db::exec(db, amounts.arg(QStringLiteral("?")), incomeValues);
        double sales = 0;
        while (income.next())
            sales += income.value(2).toDouble();
        sales = qAbs(sales);
        for (auto& v : out)
            v.second = sales > 0 ? v.second / sales * 100.0 : 0;
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}
