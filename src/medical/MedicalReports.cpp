#include "medical/MedicalReports.h"

#include "platform/TabularReport.h"

#include <memory>

namespace MedicalReports {

namespace {

using B = TabularReport::Bind;
using K = Report::Kind;

// The posted lines of the period, each with its practitioner and the amount it posted.
const char PostedLines[] =
    "SELECT COALESCE(o.Name, l.Account) AS Practitioner, t.[Date] AS Day, COALESCE(c.Name, b.Client) AS Patient, "
    "'Item ' || COALESCE(l.ItemCode, '') || COALESCE(' ' || l.Description, '') AS Description, "
    "CASE WHEN lower(l.BillCode) = 'pp - gap' THEN COALESCE(l.Medicare, 0) + COALESCE(l.Gap, 0) "
    "ELSE COALESCE(l.Total, 0) END AS Amount, b.[Number] AS Bill, l.LineNumber AS Line "
    "FROM MBillLines AS l INNER JOIN MBills AS b ON l.BillNumber = b.[Number] "
    "INNER JOIN MTimesheets AS t ON b.SheetNumber = t.[Number] "
    "LEFT JOIN BClients AS c ON c.[Number] = b.Client "
    "LEFT JOIN BAccounts AS a ON a.Account = l.Account "
    "LEFT JOIN MOperators AS o ON a.SpecialRole = 'Operator_' || o.[Number] "
    "WHERE b.Posted <> 0 AND t.[Date] >= :StartDate AND t.[Date] < :EndDate "
    "AND lower(l.BillCode) IN ('bb - medicare', 'bb - repat', 'pp - account', 'pp - cash', 'pp - gap')";

ReportModel titled(ReportModel model)
{
    model.title = QStringLiteral("Practitioner Income");
    return model;
}

} // namespace

void Register(ReportBuilderRegistry& registry)
{
    const QHash<QString, B> dates{{QStringLiteral("StartDate"), B::Date}, {QStringLiteral("EndDate"), B::DayAfter}};

    TabularReport::Spec detail;
    detail.sql = QLatin1String(PostedLines) + QStringLiteral(" ORDER BY Practitioner, t.[Date], b.[Number], l.LineNumber");
    detail.binds = dates;
    // The page's four columns: practitioner, patient, description, amount.
    detail.columns = {{QStringLiteral("Practitioner"), K::Text, QStringLiteral("Practitioner")},
                      {QStringLiteral("Patient"), K::Text, QStringLiteral("Patient")},
                      {QStringLiteral("Description"), K::Text, QStringLiteral("Description")},
                      {QStringLiteral("Amount"), K::Money, QStringLiteral("Amount"), true}};
    detail.groupField = QStringLiteral("Practitioner");

    TabularReport::Spec summary;
    summary.sql = QStringLiteral("SELECT Practitioner, '' AS Patient, '' AS Description, SUM(Amount) AS Amount FROM (") +
                  QLatin1String(PostedLines) + QStringLiteral(") GROUP BY Practitioner ORDER BY Practitioner");
    summary.binds = dates;
    summary.columns = {{QStringLiteral("Practitioner"), K::Text, QStringLiteral("Practitioner")},
                       {QStringLiteral("Patient"), K::Text, QStringLiteral("Patient")},
                       {QStringLiteral("Description"), K::Text, QStringLiteral("Description")},
                       {QStringLiteral("Amount"), K::Money, QStringLiteral("Amount"), true}};

    auto byLine = std::make_shared<TabularReport>(detail);
    auto byPractitioner = std::make_shared<TabularReport>(summary);
    registry.add(QStringLiteral("MedicalBilling"), [byLine, byPractitioner](const ReportParameters& p, QSqlDatabase db) {
        const QVariant d = p.value(QStringLiteral("Detail"));
        const bool lines = !d.isValid() || d.toString().isEmpty() || d.toString().toInt() != 0 ||
                           d.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        return titled((lines ? byLine : byPractitioner)->Build(p, db));
    });
}

} // namespace MedicalReports
