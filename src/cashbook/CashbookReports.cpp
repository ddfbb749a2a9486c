#include "cashbook/CashbookReports.h"

#include "cashbook/CashbookRecord.h"
#include "ledger/DrawerRows.h"
#include "ledger/TotalsCarry.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/SystemRoles.h"
#include "platform/TabularReport.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <cmath>
#include <functional>

namespace CashbookReports {

namespace {

using K = Report::Kind;
using B = TabularReport::Bind;



// A row's account as the lists show it: its code and description, "(account missing)" without one.
const QString AccountLabel = CashbookRecord::AccountLabel();

// The rows of an ";"-separated list of account codes; every row when the list is empty.
const char* const AccountFilter
    = "(COALESCE(:Account, '') = '' OR instr(';' || :Account || ';', ';' || t.Account || ';') > 0)";

// The report's title; its grand total in the total's size.
ReportModel titled(ReportModel model, const char* title)
{
    model.title = QString::fromLatin1(title);
    TotalsInTotalSize(model);
    return model;
}

// What the bank opens the latest period starting on or before the day with (typed, or carried in
// from the period before, as the statements take it), and that start.
QPair<double, QString> bankOpening(QSqlDatabase db, const QDate& day)
{
    const QVariant start = Db::scalar(db, "SELECT PeriodStart FROM UPeriods WHERE PeriodStart < ? "
                                          "ORDER BY PeriodStart DESC, [Number] DESC LIMIT 1",
                                      {vb::SqlDate(day.addDays(1))});
    if (start.isNull())
        return {0.0, QString()};
    // The scratch rows of the runs that work out a closing are kept under no user's name.
    const double opening = TotalsCarry::Opening(db, QString(), AppEnvironment::GetSystemAccount(db, SystemRole::CashAtBank), day);
    return {opening, vb::SqlDate(vb::DateFromSql(start))};
}

const char* const Movement = "CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END";

// A list of the cashbook or its audit trail: a table whose grand total stands in the total's size,
// held whole (Build) or kept on its statement for the pages (Stream), with the report's title and
// what else the report sets on its model. Before the table reads them the parameters may be
// completed (a default account).
class CashbookList : public ReportBuilder {
public:
    using Prepare = std::function<ReportParameters(const ReportParameters&, QSqlDatabase)>;
    using Finish = std::function<void(ReportModel&, const ReportParameters&)>;

    CashbookList(TabularReport::Spec spec, const char* title, Finish finish = {}, Prepare prepare = {})
        : m_table(withTotalSize(std::move(spec))), m_title(title), m_finish(std::move(finish)),
          m_prepare(std::move(prepare))
    {
    }
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override
    {
        return finished(m_table.Build(prepared(parameters, db), db), parameters);
    }
    ReportModel Stream(const ReportParameters& parameters, QSqlDatabase db) const override
    {
        return finished(m_table.Stream(prepared(parameters, db), db), parameters);
    }

private:
    static TabularReport::Spec withTotalSize(TabularReport::Spec spec)
    {
        spec.totalStyle = Report::Style::Total; // a streamed list's rows are not held to be restyled
        return spec;
    }
    ReportParameters prepared(const ReportParameters& parameters, QSqlDatabase db) const
    {
        return m_prepare ? m_prepare(parameters, db) : parameters;
    }
    ReportModel finished(ReportModel model, const ReportParameters& parameters) const
    {
        model = titled(std::move(model), m_title);
        if (m_finish)
            m_finish(model, parameters);
        return model;
    }

    TabularReport m_table;
    const char* m_title;
    Finish m_finish;
    Prepare m_prepare;
};

} // namespace

QString InBankSql(const QString& alias)
{
    // A banked drawer row is sought through the index of the banking days (date(BankedDate)).
    const QString drawer = QStringLiteral("COALESCE(%1, 0)").arg(DrawerRows::TopLevel(alias));
    return QStringLiteral("%1.ParentNumber = 0 AND ((%1.[Date] >= ? AND %1.[Date] < ? AND NOT %2) "
                          "OR (%1.BankedDate IS NOT NULL AND date(%1.BankedDate) >= ? AND date(%1.BankedDate) < ? "
                          "AND %1.BankedCashDraw <> 0 AND %2))")
        .arg(alias, drawer);
}

namespace {

// Before every day a row can bear.
const QString kBeginning = QStringLiteral("0000-01-01");

// What the rows in the bank before a day (their movement: receipts in, payments out) that the bank
// had not presented by the day `at` (one not presented at all included) moved it by.
double outstandingBefore(QSqlDatabase db, const QString& day, const QString& at)
{
    return Db::scalar(db,
                      QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM BTransactions AS t WHERE ").arg(QLatin1String(Movement))
                          + InBankSql(QStringLiteral("t"))
                          + QStringLiteral(" AND (t.Reconciled = 0 OR t.ReconciledDate IS NULL OR t.ReconciledDate >= ?)"),
                      {kBeginning, day, kBeginning, day, at})
        .toDouble();
}

// The bank's own balance at the start of the period: the bank's opening as the statements take it
// (the cashbook's balance) less what the rows of earlier periods moved it by that the bank had not
// presented by then.
double presentedOpening(QSqlDatabase db, double opening, const QString& start)
{
    return opening - outstandingBefore(db, start, start);
}

} // namespace

Reconciliation Reconcile(QSqlDatabase db, const QDate& from, const QDate& to)
{
    Reconciliation r;
    const auto [opening, periodStart] = bankOpening(db, from);
    const QString start = periodStart.isEmpty() ? vb::SqlDate(from) : periodStart;
    const QString dayAfter = vb::SqlDate(to.addDays(1));
    // Each top row's movement of the bank: payments out, receipts in. The cash drawer's rows move it
    // on their banking's day (DrawerRows), not on their own: until then their money is in the drawer.
    r.presentedClosing = presentedOpening(db, opening, start)
        + Db::scalar(db,
                     "SELECT COALESCE(SUM(CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END), 0) "
                     "FROM BTransactions AS t WHERE t.ParentNumber = 0 "
                     "AND t.Reconciled <> 0 AND t.ReconciledDate >= ? AND t.ReconciledDate < ?",
                     {start, dayAfter}).toDouble();
    const QString inBank = InBankSql(QStringLiteral("t"));
    const QVariantList range{start, dayAfter, start, dayAfter};
    r.cashbook = opening
        + Db::scalar(db,
                     QStringLiteral("SELECT COALESCE(SUM(CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END), 0) "
                                    "FROM BTransactions AS t WHERE ")
                         + inBank,
                     range).toDouble();
    // What the bank has not presented by the end date, of the period's rows and of earlier ones.
    const QString unpresented = QStringLiteral("SELECT COALESCE(SUM(t.Amount), 0) FROM BTransactions AS t WHERE ") + inBank
                                + QStringLiteral(" AND (t.Payment <> 0) = ? "
                                                 "AND (t.Reconciled = 0 OR t.ReconciledDate IS NULL OR t.ReconciledDate >= ?)");
    const QVariantList untilTheEnd{kBeginning, dayAfter, kBeginning, dayAfter};
    r.unpresentedPayments = Db::scalar(db, unpresented, untilTheEnd + QVariantList{1, dayAfter}).toDouble();
    r.unpresentedReceipts = Db::scalar(db, unpresented, untilTheEnd + QVariantList{0, dayAfter}).toDouble();
    return r;
}

ReportModel BankReconciliation(const ReportParameters& parameters, QSqlDatabase db)
{
    static const TabularReport statement = [] {
        TabularReport::Spec s;
        s.sql = QStringLiteral("SELECT t.ReconciledDate AS Presented, %1 AS Account, t.Details AS Details, "
                               "CASE WHEN t.Payment <> 0 THEN t.Amount END AS Payments, "
                               "CASE WHEN COALESCE(t.Payment, 0) = 0 THEN t.Amount END AS Receipts, %2 AS Movement "
                               "FROM BTransactions AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account "
                               "WHERE t.ParentNumber = 0 AND t.Reconciled <> 0 AND t.ReconciledDate >= :StartDate "
                               "AND t.ReconciledDate < :EndDate ORDER BY t.ReconciledDate, t.[Number]")
                    .arg(AccountLabel, QLatin1String(Movement));
        s.binds = {{QStringLiteral("StartDate"), B::Date}, {QStringLiteral("EndDate"), B::DayAfter},
                   {QStringLiteral("Opening"), B::Number}};
        s.columns = {{QStringLiteral("Date Presented"), K::Date, QStringLiteral("Presented")},
                     {QStringLiteral("Account"), K::Text, QStringLiteral("Account")},
                     {QStringLiteral("Details"), K::Text, QStringLiteral("Details")},
                     {QStringLiteral("Payments"), K::Money, QStringLiteral("Payments"), true},
                     {QStringLiteral("Receipts"), K::Money, QStringLiteral("Receipts"), true},
                     {QStringLiteral("Balance"), K::Money, QString()}};
        s.labelColumn = 2;
        s.balanceColumn = 5;
        s.movementField = QStringLiteral("Movement");
        // The presented balance at the start: the bank's opening amount and what the bank presented
        // from the period's start to the day before.
        s.openingSql = QStringLiteral("SELECT :Opening + COALESCE((SELECT SUM(%1) FROM BTransactions AS t "
                                      "WHERE t.ParentNumber = 0 AND t.Reconciled <> 0 AND t.ReconciledDate >= "
                                      ":PeriodStart AND t.ReconciledDate < :StartDate), 0)")
                           .arg(QLatin1String(Movement));
        s.openingLabel = QStringLiteral("Brought forward");
        s.totalLabel = QStringLiteral("Presented balance");
        return TabularReport(s);
    }();
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    ReportParameters p = parameters;
    const auto [opening, periodStart] = bankOpening(db, from);
    const QString start = periodStart.isEmpty() ? vb::SqlDate(from) : periodStart;
    p.set(QStringLiteral("Opening"), presentedOpening(db, opening, start));
    p.set(QStringLiteral("PeriodStart"), start);
    ReportModel model = statement.Build(p, db);
    if (!model.isEmpty() && from.isValid() && to.isValid()) {
        const Reconciliation r = Reconcile(db, from, to);
        Report::Section& section = model.sections.first();
        section.rows.last().style = Report::Style::Subtotal; // the presented balance
        auto line = [&](const QString& label, double amount, Report::Style style) {
            section.rows << Report::Row{{to, QVariant(), label, QVariant(), QVariant(), Money::Cents(amount)}, style, 0};
        };
        line(QStringLiteral("Cashbook balance"), r.cashbook, Report::Style::Caption);
        line(QStringLiteral("Add unpresented payments"), r.unpresentedPayments, Report::Style::Detail);
        line(QStringLiteral("Less unpresented receipts"), r.unpresentedReceipts, Report::Style::Detail);
        line(QStringLiteral("Bank statement balance"), r.cashbook + r.unpresentedPayments - r.unpresentedReceipts,
             Report::Style::Subtotal);
    }
    // No worksheet: its column headings would stand alone under the statement.
    model.removed << QString::fromLatin1(WorksheetPart);
    return titled(model, "Bank Reconciliation Statement");
}

namespace {

const QHash<QString, B> Dates{{QStringLiteral("StartDate"), B::Date}, {QStringLiteral("EndDate"), B::DayAfter}};

// The audit trail.
const TabularReport::Spec& auditSpec()
{
    static const TabularReport::Spec spec = [] {
        TabularReport::Spec s;
        s.sql = QStringLiteral(
                    "SELECT strftime('%d/%m/%Y %H:%M', u.AuditTime) AS Stamp, u.AuditAction || "
                    "COALESCE(' by ' || u.AuditUser, '') AS Action, u.Account || COALESCE(' ' || a.Description, '') "
                    "AS Account, CASE WHEN u.AuditArea LIKE '%payments%' THEN u.AuditAmount END AS Debit, "
                    "CASE WHEN u.AuditArea NOT LIKE '%payments%' OR u.AuditArea IS NULL THEN u.AuditAmount END AS "
                    "Credit, u.AuditAmount AS Amount, u.PreviousTotal AS PreviousTotal, u.NewTotal AS NewTotal "
                    "FROM UAudit AS u LEFT JOIN BAccounts AS a ON a.Account = u.Account "
                    "WHERE u.AuditTime >= :StartDate AND u.AuditTime < :EndDate "
                    "AND (COALESCE(:Account, '') = '' OR instr(';' || :Account || ';', ';' || u.Account || ';') > 0) "
                    "AND (COALESCE(:User, '') = '' OR u.AuditUser = :User) ORDER BY u.AuditTime, u.AuditNumber");
        s.binds = Dates;
        s.columns = {{QStringLiteral("Timestamp"), K::Text, QStringLiteral("Stamp")},
                     {QStringLiteral("Action"), K::Text, QStringLiteral("Action")},
                     {QStringLiteral("Account"), K::Text, QStringLiteral("Account")},
                     {QStringLiteral("Debit"), K::Money, QStringLiteral("Debit"), true},
                     {QStringLiteral("Credit"), K::Money, QStringLiteral("Credit"), true},
                     {QStringLiteral("Amount"), K::Money, QStringLiteral("Amount"), true},
                     {QStringLiteral("Previous Total"), K::Money, QStringLiteral("PreviousTotal")},
                     {QStringLiteral("New Total"), K::Money, QStringLiteral("NewTotal")}};
        s.labelColumn = 1;
        return s;
    }();
    return spec;
}

// The payments of one type.
const TabularReport::Spec& paymentSummarySpec()
{
    static const TabularReport::Spec spec = [] {
        TabularReport::Spec s;
        s.sql = QStringLiteral("SELECT t.PaymentNumber AS Reference, t.[Date] AS [Date], %1 AS Account, "
                               "COALESCE(NULLIF(t.ChequeName, ''), t.Details) AS Payee, t.Amount AS Amount, "
                               "CASE WHEN t.Reconciled <> 0 THEN t.ReconciledDate END AS Presented "
                               "FROM BTransactions AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account "
                               "WHERE t.ParentNumber = 0 AND t.Payment <> 0 AND t.PaymentType = :Type "
                               "ORDER BY t.[Date], t.[Number]")
                    .arg(AccountLabel);
        s.columns = {{QStringLiteral("Ref.number"), K::Text, QStringLiteral("Reference")},
                     {QStringLiteral("Date"), K::Date, QStringLiteral("Date")},
                     {QStringLiteral("Account"), K::Text, QStringLiteral("Account")},
                     {QStringLiteral("Payee"), K::Text, QStringLiteral("Payee")},
                     {QStringLiteral("Amount"), K::Money, QStringLiteral("Amount"), true},
                     {QStringLiteral("Presented on"), K::Date, QStringLiteral("Presented")}};
        s.labelColumn = 3;
        return s;
    }();
    return spec;
}

// The wages rows of a period (of the accounts of ":Account" when given).
QString wagesRows()
{
    return QStringLiteral("t.HasChildren = 0 AND t.Payment <> 0 AND t.[Date] >= :StartDate AND t.[Date] < :EndDate "
                          "AND COALESCE(t.ReferenceCode, '') NOT IN (")
        + ReferenceCode::Sql({CashbookRecord::Withholding, CashbookRecord::Superannuation}) + QStringLiteral(") AND ")
        + QLatin1String(AccountFilter);
}

// Wages: each wages row with what was withheld from it. The reversal of a wage takes back what
// was withheld from the wage it reverses, so a reversed group nets out.
const TabularReport::Spec& wagesSpec()
{
    static const TabularReport::Spec spec = [] {
        TabularReport::Spec s;
        s.sql = (QStringLiteral(
                    "SELECT %1 AS Account, strftime('%d/%m/%Y', t.[Date]) || ' ' || COALESCE(t.Details, '') AS "
                    "Details, t.Amount + t.Withheld AS Gross, t.Withheld AS Withheld, t.Amount AS Net, "
                    "t.Account AS GroupKey FROM (SELECT t.*, CASE WHEN t.ReferenceCode = %2 THEN -1 ELSE 1 END "
                    "* (SELECT TOTAL(p.Amount) FROM BTransactions AS p WHERE p.ReferenceNumber = CASE WHEN "
                    "t.ReferenceCode = %2 THEN t.ReferenceNumber ELSE t.[Number] END AND p.ReferenceCode = %3) "
                    "AS Withheld FROM BTransactions AS t "
                    "WHERE t.Account IS :Partition AND ")
                 + wagesRows()
                 + QStringLiteral(") AS t LEFT JOIN BAccounts AS a ON a.Account = t.Account "
                                  "ORDER BY t.[Date], t.[Number]"))
                    .arg(AccountLabel, ReferenceCode::Sql({CashbookRecord::Reversal}),
                         ReferenceCode::Sql({CashbookRecord::Withholding}));
        // The accounts in chart order, each account's rows read and sorted apart: a year of wages
        // is never sorted whole in memory.
        s.partitionSql = QStringLiteral("SELECT t.Account FROM BTransactions AS t LEFT JOIN BAccounts AS a ON "
                                        "a.Account = t.Account WHERE ")
            + wagesRows() + QStringLiteral(" GROUP BY t.Account ORDER BY a.StartRange, t.Account");
        s.binds = Dates;
        s.columns = {{QStringLiteral("Account"), K::Text, QStringLiteral("Account")},
                     {QStringLiteral("Details"), K::Text, QStringLiteral("Details")},
                     {QStringLiteral("Gross wage"), K::Money, QStringLiteral("Gross"), true},
                     {QStringLiteral("PAYG withheld"), K::Money, QStringLiteral("Withheld"), true},
                     {QStringLiteral("Net wage"), K::Money, QStringLiteral("Net"), true}};
        s.groupField = QStringLiteral("GroupKey");
        s.labelColumn = 1;
        return s;
    }();
    return spec;
}

} // namespace

void Register(ReportBuilderRegistry& registry)
{
    registry.add(QStringLiteral("Audit"), std::make_shared<CashbookList>(auditSpec(), "Audit Trail"));
    registry.add(QStringLiteral("BankStatement"), &BankReconciliation);

    // Each summary names its payment type; it lists every payment, so it has no period line.
    auto named = [](ReportModel& model, const ReportParameters& p) {
        const QString type = p.value(QStringLiteral("Type")).toString();
        if (!type.isEmpty())
            model.title = type + QStringLiteral(" Payment Summary");
        if (!model.isEmpty())
            model.setField(QStringLiteral("Heading"), model.title);
        model.removed << QStringLiteral("DateRange");
    };
    registry.add(QStringLiteral("PaymentSummary"), std::make_shared<CashbookList>(paymentSummarySpec(), "Payment Summary", named));

    auto roleAccount = [](const ReportParameters& parameters, QSqlDatabase db) {
        ReportParameters p = parameters;
        if (p.text(QStringLiteral("Account")).trimmed().isEmpty())
            p.set(QStringLiteral("Account"),
                  AppEnvironment::GetSystemAccount(db, p.value(QStringLiteral("Withholding")).toBool()
                                                           ? SystemRole::WagesWithholding
                                                           : SystemRole::Wages));
        return p;
    };
    registry.add(QStringLiteral("Wages"), std::make_shared<CashbookList>(wagesSpec(), "Wages Report", nullptr, roleAccount));
}

QPair<QString, QVariantList> ListStatement(const QString& report, const ReportParameters& parameters)
{
    const TabularReport::Spec* spec = nullptr;
    if (report.compare(QStringLiteral("Audit"), Qt::CaseInsensitive) == 0)
        spec = &auditSpec();
    else if (report.compare(QStringLiteral("PaymentSummary"), Qt::CaseInsensitive) == 0)
        spec = &paymentSummarySpec();
    else if (report.compare(QStringLiteral("Wages"), Qt::CaseInsensitive) == 0)
        spec = &wagesSpec();
    if (!spec)
        return {};
    return TabularReport::BindNamed(spec->sql, parameters, spec->binds);
}

void TotalsInTotalSize(ReportModel& model)
{
    for (Report::Section& section : model.sections)
        for (Report::Row& row : section.rows)
            if (row.style == Report::Style::GrandTotal)
                row.style = Report::Style::Total;
}

} // namespace CashbookReports
