/*
 * Works out the figures for the profit and loss chart and the cash flow budget chart, registered
 * under two names. ProfitLoss builds its title from the raw parameter text and takes its bars from
 * ProfitLossValues. ProfitLossValues runs the statement totals, keeps the accounts of the
 * requested report roles and signs them as the statement does. It then drops zeros, can turn each
 * figure into a percentage of income, and sorts the bars largest first. BudgetChart reads the
 * budget's name and header and gives one forecast and one actual value per month up to the end
 * date.
 */
#include "ledger/LedgerCharts.h"

#include "ledger/Budget.h"
#include "ledger/FinancialStatements.h"
#include "ledger/StatementTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ReportModel.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace LedgerCharts {

QList<QPair<QString, double>> ProfitLossValues(const ReportParameters& parameters, QSqlDatabase db)
{
    QList<QPair<QString, double>> out;
    const QDate start = parameters.date(QStringLiteral("startdate"));
    const QDate end = parameters.date(QStringLiteral("enddate"));
    // With either date invalid the chart gets no categories.
    if (!start.isValid() || !end.isValid())
        return out;
    // The roles as the menu passes them: quoted letters separated by commas.
    QStringList roles;
    static const QRegularExpression letter(QStringLiteral("'([A-Za-z])'"));
    // Only quoted single letters count: "'E', 'c'" gives E and C.
    for (auto it = letter.globalMatch(parameters.text(QStringLiteral("role"))); it.hasNext();)
        roles << it.next().captured(1).toUpper();
    if (roles.isEmpty())
        return out;

    // The profit and loss statement's own run: each account's line as the statement prints it
    // (without GST, expenses and costs shown positive, to the cent).
    const StatementTotals::Totals totals = StatementTotals::Calculate(db, env().UserName(), start, end, false);
    for (const StatementTotals::Account& a : totals.accounts) {
        if (!roles.contains(a.reportRole))
            continue;
        // Income is kept as stored and other roles are negated, so an expense stored as -250.456
        // shows as 250.46.
        const double sign = a.reportRole == QLatin1String("I") ? 1.0 : -1.0;
        const double amount = Money::Cents(sign * a.amount);
        // An account that rounds to nothing gets no bar.
        if (amount == 0)
            continue;
        // An account with no description is named by its code.
        out.append({a.description.isEmpty() ? a.code : a.description, amount});
    }
    if (parameters.value(QStringLiteral("fractionofsales")).toBool()) {
        // This is the statement's income total, which leaves out interest accounts, whichever
        // roles were chosen.
        const double sales = ProfitLossReport::Compute(totals, false).income;
        for (auto& v : out)
            v.second = sales > 0 ? v.second / sales * 100.0 : 0;
    }
    // Largest first; std::sort is not stable, so equal values may come in any order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

QString RolesLabel(const QString& roleDescriptions)
{
    // Each description is a role's name written as one word ("OtherIncome"): its words apart,
    // only the label's first letter in capitals.
    static const QRegularExpression wordStart(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
    QStringList names;
    for (const QString& part : roleDescriptions.split(u',')) {
        // The split falls between a lower-case and an upper-case letter, so "OtherIncome" becomes
        // "other income".
        const QString name = part.trimmed().split(wordStart).join(u' ').toLower();
        if (!name.isEmpty())
            names << name;
    }
    if (names.isEmpty())
        return QString();
    // "income", "other income" and "expenses" join as "income, other income and expenses".
    QString label = names.size() == 1
        ? names.first()
        : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
    // names is not empty here, so the label has a first letter to capitalise.
    label[0] = label[0].toUpper();
    return label;
}

ChartModel ProfitLoss(const ReportParameters& parameters, QSqlDatabase db)
{
    ChartModel model;
    const bool fraction = parameters.value(QStringLiteral("fractionofsales")).toBool();
    model.title = parameters.text(QStringLiteral("description"));
    if (fraction)
        model.title += QStringLiteral(" as a fraction of sales");
    model.title += QStringLiteral(" from ") + parameters.text(QStringLiteral("startdate")) + QStringLiteral(" to ")
                   + parameters.text(QStringLiteral("enddate"));
    model.percent = fraction;
    // One series, labelled by the chosen roles.
    ChartModel::Series series{RolesLabel(parameters.text(QStringLiteral("roledesc"))), {}};
    for (const auto& [name, amount] : ProfitLossValues(parameters, db)) {
        model.categories << name;
        series.values << amount;
    }
    model.series << series;
    return model;
}

ChartModel BudgetChart(const ReportParameters& parameters, QSqlDatabase db)
{
    ChartModel model;
    model.periods = true;
    const qint64 number = parameters.value(QStringLiteral("number")).toLongLong();
    const QDate start = parameters.date(QStringLiteral("startdate"));
    QDate end = parameters.date(QStringLiteral("enddate"));
    // A missing end date is worked out from the start.
    if (start.isValid() && !end.isValid())
        end = Budget::EndDate(start);
    const QString f = QStringLiteral("dd/mm/yyyy");
    QSqlQuery q = Db::exec(db, "SELECT BudgetName FROM BBudget WHERE [Number] = ?", {number});
    const bool found = q.next();
    model.title = QStringLiteral("Cash flow budget");
    if (found)
        model.title += QStringLiteral(" '") + q.value(0).toString() + QLatin1Char('\'');
    // Releases the name query's results before the header is read.
    q.finish();
    // With no such budget, an invalid start or an end before the start, the chart has only its
    // title.
    if (!found || !start.isValid() || end < start)
        return model;
    model.title += QStringLiteral(" from ") + vb::FormatDate(start, f) + QStringLiteral(" to ") + vb::FormatDate(end, f);

    const Budget::Header header = Budget::ReadHeader(db, number);
    ChartModel::Series forecast{QStringLiteral("Forecast"), {}};
    ChartModel::Series actual{QStringLiteral("Actual"), {}};
    // At most Budget::Months columns, stopping at the first month that starts after the end date;
    // month k takes the header's k-th forecast and actual.
    for (int k = 0; k < Budget::Months && Budget::MonthPeriod(start, k).from <= end; ++k) {
        model.categories << Budget::MonthName(start, k, true);
        forecast.values << Money::Cents(header.forecast[k]);
        actual.values << Money::Cents(header.actual[k]);
    }
    model.series << forecast << actual;
    return model;
}

void Register(ChartBuilderRegistry& registry)
{
    registry.add(QStringLiteral("ChartProfitLoss"), ProfitLoss);
    registry.add(QStringLiteral("ChartBudget"), BudgetChart);
}

} // namespace LedgerCharts
