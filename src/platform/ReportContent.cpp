/*
 * Sums cashbook amounts per account for the requested report roles over an inclusive date range.
 * Each sum can then be rescaled to a percentage of income over the same dates, and the list is
 * sorted largest first for the chart.
 */
#include "platform/ReportContent.h"

#include "platform/Db.h"
#include "platform/Vb.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

QList<QPair<QString, double>> ReportContent::ChartValues(const ReportParameters& parameters, QSqlDatabase db)
{
    QList<QPair<QString, double>> out;
    const QDate start = vb::ParseDate(parameters.text(QStringLiteral("startdate")));
    const QDate end = vb::ParseDate(parameters.text(QStringLiteral("enddate")));
    // An unreadable start or end date gives an empty list, and so does a role text with no quoted
    // letter.
    if (!start.isValid() || !end.isValid())
        return out;
    // The roles as the menu passes them: quoted letters separated by commas.
    QStringList roles;
    static const QRegularExpression letter(QStringLiteral("'([A-Za-z])'"));
    // Only single quoted letters are taken, upper-cased: "'c','E'" gives C and E, and any other
    // text around them is ignored.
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
    // The end bound is the day after the end date, compared with <, so the whole end day is
    // included.
    const QVariantList range{vb::SqlDate(start), vb::SqlDate(end.addDays(1))};
    QVariantList values = range;
    for (const QString& r : roles)
        values << r;
    // One ? per role goes into the IN list, and the roles are bound after the two dates in the
    // order of values.
    QSqlQuery q = Db::exec(db, amounts.arg(QStringList(roles.size(), QStringLiteral("?")).join(u',')), values);
    while (q.next()) {
        // Signs are dropped, so accounts with a negative sum chart as positive; sums under half a
        // cent are left out.
        const double amount = qAbs(q.value(2).toDouble());
        if (amount < 0.005)
            continue;
        // An account without a description is labelled by its account code.
        const QString name = q.value(1).toString().isEmpty() ? q.value(0).toString() : q.value(1).toString();
        out.append({name, amount});
    }
    if (parameters.value(QStringLiteral("fractionofsales")).toBool()) {
        QVariantList incomeValues = range;
        incomeValues << QStringLiteral("I");
        // Income is the same query with the single role I. Its rows are summed with their signs
        // before the absolute value is taken, so opposing rows cancel. With no income, every value
        // becomes 0.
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
