/*
 * Builds the depreciation schedule and the cash flow budget sheet as report models and registers
 * both with the report registry. The schedule reads each asset bought by the end date, keeps those
 * of the chosen accounts that were not sold before the start, and asks CalculateAssetDepreciation
 * for the depreciation before and during the dates. It prints each figure rounded to the cent and
 * totals the rounded figures. The budget sheet reads one budget's detail rows and then its header,
 * laying out forecast, actual and variance lines per account across the budget's months. Both
 * return a model with a title and no section when the dates are unusable or no rows are found.
 */
#include "ledger/LedgerSheets.h"

#include "ledger/Budget.h"
#include "ledger/Depreciation.h"
#include "platform/Db.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace LedgerSheets {

namespace {

using K = Report::Kind;



} // namespace

ReportModel DepreciationSheet::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Depreciation Schedule");
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    // Missing or reversed dates give an empty schedule that holds only its title.
    if (!from.isValid() || !to.isValid() || from > to)
        return model;
    // Account codes to keep, trimmed and lowercased so the match ignores case: "1500; ;1510" gives
    // {1500, 1510}. An empty set keeps every account.
    QSet<QString> only;
    for (const QString& code : parameters.text(QStringLiteral("Account")).split(QLatin1Char(';')))
        if (!code.trimmed().isEmpty())
            only.insert(code.trimmed().toLower());

    // One asset as read. The group is the account code and its description, which heads the
    // asset's caption row. The label is the details of the asset's first depreciation payment,
    // else "Asset <number>". The purchase date stays the raw SQL value because
    // CalculateAssetDepreciation takes it as it is.
    struct Asset {
        qint64 number;
        QString account, group, label;
        QVariant purchased;
        QDate sold;
        double cost;
        int method;
        double rate;
    };
    QList<Asset> assets;
    {
        // Assets bought on or before the end date, ordered by account so each account's assets
        // fall together under one caption. The subquery takes the lowest-numbered transaction of
        // the asset with nonzero Depreciation and Payment. The LEFT JOIN keeps an asset whose
        // account has no chart row, with an empty description.
        QSqlQuery q = Db::exec(db, "SELECT q.[Number], q.Account, COALESCE(a.Description, ''), q.[Date], q.SellDate, "
                                   "q.StartingAmount, q.Method, q.Rate, (SELECT t.Details FROM BTransactions AS t "
                                   "WHERE t.DepreciationNumber = q.[Number] AND t.Depreciation <> 0 AND t.Payment <> 0 "
                                   "ORDER BY t.[Number] LIMIT 1) FROM QDepreciation AS q LEFT JOIN BAccounts AS a "
                                   "ON a.Account = q.Account WHERE q.[Date] <= ? ORDER BY q.Account, q.[Date], q.[Number]",
                               {vb::SqlDate(to)});
        while (q.next()) {
            const QString account = q.value(1).toString();
            if (!only.isEmpty() && !only.contains(account.toLower()))
                continue;
            const QDate sold = vb::DateFromSql(q.value(4));
            // An asset sold on the start date itself is still listed.
            if (sold.isValid() && sold < from)
                continue; // gone before the dates
            const QString details = q.value(8).toString();
            assets << Asset{q.value(0).toLongLong(), account,
                            (account + QLatin1Char(' ') + q.value(2).toString()).trimmed(),
                            details.isEmpty() ? QStringLiteral("Asset %1").arg(q.value(0).toLongLong()) : details,
                            q.value(3), sold, q.value(5).toDouble(), q.value(6).toInt(), q.value(7).toDouble()};
        }
    }
    if (assets.isEmpty())
        return model;
    Report::Section& s = model.addSection(QStringLiteral("Detail"),
                                          {{QStringLiteral("Asset"), K::Text}, {QStringLiteral("Purchased"), K::Date},
                                           {QStringLiteral("Method"), K::Text}, {QStringLiteral("Rate"), K::Text},
                                           {QStringLiteral("Cost"), K::Money}, {QStringLiteral("Opening"), K::Money},
                                           {QStringLiteral("Depreciation"), K::Money},
                                           {QStringLiteral("Closing"), K::Money}});
    s.heading = true; // the template has no heading row
    double cost = 0, opening = 0, charged = 0, closing = 0;
    QString group;
    for (const Asset& a : assets) {
        // Rows come ordered by account, so a caption row is written each time the group changes.
        if (a.group != group) {
            group = a.group;
            s.rows << Report::Row{{group}, Report::Style::Caption, 0};
        }
        const QDate purchase = vb::DateFromSql(a.purchased);
        // The schedule's ranges end before their last date: the day after the one to count. A sold
        // asset depreciates up to its sale date, as the statements and the sale's postings count it.
        const QDate end = a.sold.isValid() && a.sold <= to ? a.sold : to.addDays(1);
        // Depreciation from purchase up to the start date. It is zero for an asset bought on or
        // after the start, so that asset opens at nothing.
        const double before = from > purchase
            ? CalculateAssetDepreciation(db, a.number, a.account, a.purchased, a.cost, a.method, a.rate, purchase, from)
            : 0.0;
        const double during
            = CalculateAssetDepreciation(db, a.number, a.account, a.purchased, a.cost, a.method, a.rate, from, end);
        // Each figure to the cent as the statements hold it: the charge of the dates is what the
        // rounded depreciation to their end exceeds the rounded depreciation to their start by, and
        // the totals are of the figures printed.
        const double charge = Money::Cents(before + during) - Money::Cents(before);
        // An asset bought within the dates has no opening value; any other opens at its rounded
        // cost less its rounded depreciation before the start.
        const double open = purchase >= from ? 0.0 : Money::Cents(a.cost) - Money::Cents(before);
        // An asset sold by the end date closes at zero. One sold after the end date still carries
        // its cost less all depreciation to the end.
        const double close = a.sold.isValid() && a.sold <= to ? 0.0 : Money::Cents(a.cost) - Money::Cents(before + during);
        // Method 2 prints as "Diminishing" and any other method as "Prime cost". The rate prints
        // with at most two decimals, so 12.5 shows as "12.5%".
        s.rows << Report::Row{{a.label, purchase, a.method == 2 ? QStringLiteral("Diminishing") : QStringLiteral("Prime cost"),
                               vb::FormatNumber(a.rate, QStringLiteral("0.##")) + QLatin1Char('%'), Money::Cents(a.cost),
                               Money::Cents(open), Money::Cents(charge), Money::Cents(close)},
                              Report::Style::Detail, 0};
        // The totals add the rounded figures, so each total equals the sum of its printed column.
        cost += Money::Cents(a.cost);
        opening += Money::Cents(open);
        charged += Money::Cents(charge);
        closing += Money::Cents(close);
    }
    s.rows << Report::Row{{QStringLiteral("Total"), QVariant(), QVariant(), QVariant(), Money::Cents(cost), Money::Cents(opening),
                           Money::Cents(charged), Money::Cents(closing)},
                          Report::Style::Total, 0};
    return model;
}

ReportModel BudgetSheet::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Cash Flow Budget Sheet");
    const qint64 number = parameters.value(QStringLiteral("number")).toLongLong();
    const QDate start = parameters.date(QStringLiteral("startdate"));
    // Without a start date the months cannot be named, so only the title is returned.
    if (!start.isValid())
        return model;
    // Accounts deeper than this level are left out. A missing or negative detail gives 0, which
    // keeps only level-0 accounts and accounts with no chart row, whose level reads as 0.
    const int depth = qMax(0, parameters.value(QStringLiteral("detail")).toInt());

    QList<Report::Column> columns{{QStringLiteral("Account"), K::Text}};
    for (int k = 0; k < Budget::Months; ++k) {
        columns << Report::Column{Budget::MonthName(start, k, true), K::Money};
        // Each month's name is also set as the field Month_k, alongside the column heading.
        model.setField(QStringLiteral("Month_%1").arg(k), Budget::MonthName(start, k, true));
    }
    Report::Section& s = model.addSection(QStringLiteral("Detail"), columns);

    // Forecast_0 to Forecast_n come first, then Actual, then Variance, because the row loop reads
    // column 3 + kind × Months + k. With 12 months, the actual of month k = 2 is column 3 + 12 + 2
    // = 17.
    QStringList selects;
    for (const char* kind : {"Forecast", "Actual", "Variance"})
        for (int k = 0; k < Budget::Months; ++k)
            selects << QStringLiteral("d.%1_%2").arg(QLatin1String(kind)).arg(k);
    QSqlQuery q = Db::exec(db,
                           "SELECT d.Account, COALESCE(a.Description, ''), COALESCE(a.[Level], 0), "
                               + selects.join(QStringLiteral(", "))
                               + " FROM BBudgetDetails AS d LEFT JOIN BAccounts AS a ON a.Account = d.Account "
                                 "WHERE d.[Number] = ? AND COALESCE(a.[Level], 0) <= ? ORDER BY a.StartRange, d.Account",
                           {number, depth});
    while (q.next()) {
        const int level = q.value(2).toInt();
        // Level 2 indents by eight no-break spaces, and the lines under the caption go four
        // further.
        const QString indent(level * 4, QChar(0x00A0));
        s.rows << Report::Row{{indent + q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()},
                              Report::Style::Caption, 0};
        const char* names[] = {"Forecast", "Actual", "Variance"};
        for (int kind = 0; kind < 3; ++kind) {
            QVariantList cells{indent + QString(4, QChar(0x00A0)) + QString::fromLatin1(names[kind])};
            for (int k = 0; k < Budget::Months; ++k)
                cells << Money::Cents(q.value(3 + kind * Budget::Months + k).toDouble());
            s.rows << Report::Row{cells, Report::Style::Detail, 0};
        }
    }
    // The detail query is finished before the header is read on the same connection.
    q.finish();
    // A budget with no detail rows, including an unknown number, returns no sections and drops the
    // month fields too.
    if (s.rows.isEmpty()) {
        model.sections.clear();
        model.fields.clear();
        return model;
    }
    // The total lines come from the budget's stored header, not from the rows shown, so they do
    // not change with the depth.
    const Budget::Header header = Budget::ReadHeader(db, number);
    const char* names[] = {"Total forecast", "Total actual", "Total variance"};
    for (int kind = 0; kind < 3; ++kind) {
        QVariantList cells{QString::fromLatin1(names[kind])};
        for (int k = 0; k < Budget::Months; ++k)
            cells << Money::Cents(kind == 0 ? header.forecast[k] : kind == 1 ? header.actual[k] : header.variance[k]);
        // Only the forecast total is styled as a subtotal; the actual and variance totals are
        // detail rows.
        s.rows << Report::Row{cells, kind == 0 ? Report::Style::Subtotal : Report::Style::Detail, 0};
    }
    return model;
}

void Register(ReportBuilderRegistry& registry)
{
    // One shared instance serves every build; Build is const and the builder has no members.
    registry.add(QStringLiteral("DepreciationSheet"), std::make_shared<DepreciationSheet>());
    registry.add(QStringLiteral("budget"), std::make_shared<BudgetSheet>());
}

} // namespace LedgerSheets
