#include "medical/MedicalReports.h"

#include "medical/BillRules.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/TabularReport.h"

#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace MedicalReports {

namespace {

using B = TabularReport::Bind;
using K = Report::Kind;

// bill_line_posted(BillCode, Fee, Medicare, Gap, Repat, Total): what a bill line posted in all,
// as the posting routes it (BillRules::RouteOf); Null for a line billed to no one.
constexpr char LinePostedFunction[] = "bill_line_posted";

void linePosted(sqlite3_context* context, int, sqlite3_value** v)
{
    // The lines of a report hold few codes, mostly one after another alike: a code is read
    // (BillRules::ReadCode) only when its text differs from the line before's.
    thread_local QByteArray lastText;
    thread_local BillRules::CodeRead lastRead = BillRules::ReadCode(QString());
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    const int size = text ? sqlite3_value_bytes(v[0]) : 0; // a Null code reads as an empty one
    if (size != lastText.size() || (size > 0 && std::memcmp(text, lastText.constData(), size_t(size)) != 0)) {
        lastText = QByteArray(text, size);
        lastRead = BillRules::ReadCode(QString::fromUtf8(lastText));
    }
    BillRules::Line l;
    double* const amounts[] = {&l.Fee, &l.Medicare, &l.Gap, &l.Repat, &l.Total};
    for (int i = 0; i < 5; ++i) *amounts[i] = sqlite3_value_double(v[i + 1]); // a Null amount is 0
    const BillRules::Route route = BillRules::RouteOf(l, lastRead);
    if (route.Posted) sqlite3_result_double(context, Money::Cents(route.Amount()));
    else sqlite3_result_null(context);
}

// The function on the connection the report reads. Registered again on every run: the same
// function replaces itself (or stays, while a statement of the connection is running).
void registerLinePosted(QSqlDatabase db)
{
    if (sqlite3* h = Db::handleOf(db))
        sqlite3_create_function_v2(h, LinePostedFunction, 6, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, linePosted,
                                   nullptr, nullptr, nullptr);
}

// The posted lines of the period, each with its practitioner and the amount it posted. The
// period's sheets are read first, by their date, then their bills and the bills' lines by their
// keys (CROSS JOIN keeps that order): left to itself the planner read every bill line of the file.
const char PostedLines[] =
    "SELECT COALESCE(o.Name, l.Account) AS Practitioner, t.[Date] AS Day, COALESCE(c.Name, b.Client) AS Patient, "
    "'Item ' || COALESCE(l.ItemCode, '') || COALESCE(' ' || l.Description, '') AS Description, "
    "bill_line_posted(l.BillCode, l.Fee, l.Medicare, l.Gap, l.Repat, l.Total) AS Amount, "
    "b.[Number] AS Bill, l.LineNumber AS Line "
    "FROM MTimesheets AS t CROSS JOIN MBills AS b ON b.SheetNumber = t.[Number] "
    "CROSS JOIN MBillLines AS l ON l.BillNumber = b.[Number] "
    "LEFT JOIN BClients AS c ON c.[Number] = b.Client "
    "LEFT JOIN BAccounts AS a ON a.Account = l.Account "
    "LEFT JOIN MOperators AS o ON a.SpecialRole = 'Operator_' || o.[Number] "
    "WHERE b.Posted <> 0 AND t.[Date] >= :StartDate AND t.[Date] < :EndDate "
    "AND bill_line_posted(l.BillCode, l.Fee, l.Medicare, l.Gap, l.Repat, l.Total) IS NOT NULL";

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
        registerLinePosted(db);
        return titled((lines ? byLine : byPractitioner)->Build(p, db));
    });
}

} // namespace MedicalReports
