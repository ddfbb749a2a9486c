/*
 * Runs the report entries of the main menu by name. Most entries go through runReport or runChart:
 * an options dialog, then open the report or chart by name, then set its named parameters, then
 * show it. A few entries (budget, profit-and-loss with balance sheet, both BAS pages) run the
 * dialog themselves, then open one or more reports with flags 0. CurrentOptions carries the
 * dialog's choices from one command to the next, and CurrentReport keeps the latest document
 * opened. A static entry table maps each menu name to its member function and to the reports and
 * charts it needs: Run dispatches through it under guarded, and Available checks builder
 * registries against it.
 */
#include "menu/ReportCommands.h"

#include "menu/MenuCommands.h"
#include "accounts/PeriodService.h"
#include "invoices/OverdueInvoices.h"
#include "ledger/UnreconciledRows.h"
#include "platform/AppEnvironment.h"
#include "platform/ChartBuilder.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/ReportRun.h"
#include "platform/Services.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"


namespace {

using P = ReportCommands::Parameter;

// An invalid value marks the parameter to be filled from the options of the same name rather than
// given a fixed value.
P opt(const char* name) { return P{QString::fromLatin1(name), QVariant()}; }
P fixed(const char* name, const QVariant& value) { return P{QString::fromLatin1(name), value}; }

// Used for every date passed to a report as text, in day/month/year order with zero-padded digits.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Parameter list for the profit-and-loss chart: the two dates, then the role set and its
// descriptions for income or for expenses, then optionally fractionofsales, with charttype always
// last.
QList<P> chartParameters(bool income, bool fractionOfSales)
{
    QList<P> out{opt("startdate"), opt("enddate")};
    if (income) {
        out << fixed("role", QStringLiteral("'I'")) << fixed("roledesc", QStringLiteral("Income,OtherIncome"))
            << fixed("description", QStringLiteral("Income"));
    } else {
        out << fixed("role", QStringLiteral("'C','E'"))
            << fixed("roledesc", QStringLiteral("Expense,Cost,OtherExpense"))
            << fixed("description", QStringLiteral("Expenses"));
    }
    if (fractionOfSales)
        out << fixed("fractionofsales", true);
    out << opt("charttype");
    return out;
}

} // namespace

// A null engine is kept as null, and engine() then resolves the program's engine on each call.
ReportCommands::ReportCommands(ReportEngine* engine) : m_engine(engine) {}

ReportEngine& ReportCommands::engine() const { return m_engine ? *m_engine : reportEngine(); }

// An invalid m_today (setToday never called) falls back to the services' current day.
QDate ReportCommands::today() const { return m_today.isValid() ? m_today : services().today(); }

QVariant ReportCommands::valueOf(const Parameter& parameter) const
{
    return ReportRun::ValueOf(parameter, CurrentOptions);
}

// The body writes its current step name into step as it goes, so the message names the last step
// reached. Bodies that never set it leave the step part empty.
void ReportCommands::guarded(const QString& entry, const std::function<void(QString& step)>& body)
{
    QString step;
    Guarded::Failure failure;
    // Guarded::Run returning true means the body finished without failure, so nothing is shown.
    if (Guarded::Run([&] { body(step); }, [&](const Guarded::Failure& f) { failure = f; })) return;
    const int number = failure.number;
    const QString& description = failure.description;
    const QString& source = failure.source;
    // For example, "Error 5 in Quorvel::mnuBAccountList_Click::Execute()", then the description
    // and, in brackets, the source.
    QString text = QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" in Quorvel::") + entry
                   + QStringLiteral("_Click::") + step + QStringLiteral("\n\n") + description
                   + QStringLiteral("\n\n(") + source + QStringLiteral(")");
    prompt().msgBox(nullptr, text, int(MsgBox::OKOnly) | int(MsgBox::Critical), QStringLiteral("Quorvel"));
}

void ReportCommands::runReport(long flags, const QString& report, const QList<Parameter>& parameters,
                               const QStringList& presets, const ReportRun::Proceed& proceed)
{
    // CurrentReport is replaced only when Show returns a document. A null result (such as a
    // cancelled dialog) keeps the previous one.
    if (auto shown = ReportRun::Show(engine(), CurrentOptions, flags, report, parameters, presets, proceed))
        CurrentReport = shown;
}

// Only a Cancelled result stops the chart. Parameters are read after the dialog, so options-based
// values reflect its choices. The chart is not stored in CurrentReport.
void ReportCommands::runChart(long flags, const QString& chart, const QList<Parameter>& parameters)
{
    if (engine().ShowOptions(flags, CurrentOptions) == ReportEngine::Cancelled)
        return;
    std::shared_ptr<ReportChart> c = engine().OpenChart(chart);
    for (const Parameter& p : parameters)
        c->SetParameter(p.name, valueOf(p));
    c->ShowDocument();
}

long ReportCommands::TaxFormFlags(const QString& reporting) { return ReportRun::TaxFormFlags(reporting); }

void ReportCommands::runTaxForm(const QString& report, const QString& reportingSetting)
{
    // The tax form account lists are refreshed first, by the command of the part of the program
    // that keeps them (nothing while it is absent).
    services().commands.run(CommandKeys::UpdateTaxformAccountLists);
    // Without a reporting setting (the calculations sheet) the flags are 67. Otherwise they come
    // from the stored reporting text through TaxFormFlags.
    const long flags = reportingSetting.isEmpty() ? 67 : TaxFormFlags(env().GetSetting(reportingSetting));
    // The result of UnreconciledRows::BeforeTaxForm is handed to runReport as its proceed
    // argument.
    runReport(flags, report, {opt("StartDate"), opt("EndDate")}, {}, UnreconciledRows::BeforeTaxForm(env().Connection()));
}

// ---- entries ---------------------------------------------------------------------------------

void ReportCommands::mnuBAccountList()
{
    // The chart of accounts takes no choices; its failures are reported with the step that failed.
    QString entry = QStringLiteral("mnuBAccountList");
    // Each step name is set before the call it names, so a failure in OpenReport or in
    // ShowDocument reports that step.
    guarded(entry, [this](QString& step) {
        step = QStringLiteral("OpenReport()");
        CurrentReport = engine().OpenReport(QStringLiteral("AccountList"));
        step = QStringLiteral("Execute()");
        CurrentReport->ShowDocument();
    });
}

void ReportCommands::mnuBAudit()
{
    runReport(27, QStringLiteral("Audit"), {opt("StartDate"), opt("EndDate"), opt("Account"), opt("User")});
}

void ReportCommands::mnuBBalanceSheet()
{
    runReport(7, QStringLiteral("BalanceSheet"), {opt("StartDate"), opt("EndDate"), opt("Detail")});
}

void ReportCommands::mnuBBankStatement()
{
    runReport(3, QStringLiteral("BankStatement"), {opt("StartDate"), opt("EndDate")});
}

void ReportCommands::mnuBChequeSummary()
{
    // Flags 0 skips the dialog. The cheque, credit card and B-Pay summaries share one report and
    // differ only in the fixed Type.
    runReport(0, QStringLiteral("PaymentSummary"), {fixed("Type", QStringLiteral("Cheque"))});
}

void ReportCommands::mnuBCreditCardSummary()
{
    runReport(0, QStringLiteral("PaymentSummary"), {fixed("Type", QStringLiteral("Credit Card"))});
}

void ReportCommands::mnuBBpaySummary()
{
    runReport(0, QStringLiteral("PaymentSummary"), {fixed("Type", QStringLiteral("B-Pay"))});
}

void ReportCommands::mnuBBudgetReport()
{
    QSqlDatabase db = env().Connection();
    // The highest budget number picks the newest sheet. With no rows the result is null and the
    // user is told that no budget exists.
    const QVariant newest = Db::scalar(db, QStringLiteral("SELECT MAX([Number]) FROM BBudget"));
    if (vb::IsNull(newest)) {
        prompt().msgBox(nullptr, QStringLiteral("You have not created a budget sheet."),
                        int(MsgBox::OKOnly) | int(MsgBox::Information), QStringLiteral("Budget"));
        return;
    }
    QSqlQuery budget = Db::exec(db, QStringLiteral("SELECT [Number], [Date] FROM BBudget WHERE [Number] = ?"),
                                {newest});
    // A number that matches no row ends the command without a message.
    if (!budget.next())
        return;
    const qint64 number = budget.value(0).toLongLong();
    const QDate start = vb::DateFromSql(budget.value(1));

    long flags = ReportEngine::DetailFlag;
    // Any result other than Confirmed stops here. runChart and the two-report entries stop only on
    // Cancelled.
    if (engine().ShowOptions(flags, CurrentOptions) != ReportEngine::Confirmed)
        return;
    CurrentReport = engine().OpenReport(QStringLiteral("budget"));
    // An invalid or missing sheet date gives empty date parameters.
    CurrentReport->SetParameter(QStringLiteral("startdate"), start.isValid() ? start.toString(DateFormat) : QString());
    CurrentReport->SetParameter(QStringLiteral("enddate"),
                                start.isValid() ? start.addYears(1).addDays(-1).toString(DateFormat) : QString());
    CurrentReport->SetParameter(QStringLiteral("number"), number);
    // Read after the dialog, so it reflects the Detail choice just made.
    CurrentReport->SetParameter(QStringLiteral("detail"), valueOf(opt("Detail")));
    CurrentReport->ShowDocument();
}

void ReportCommands::mnuBCashbookReport()
{
    runReport(15, QStringLiteral("Cashbook"), {opt("StartDate"), opt("EndDate"), opt("Account"), opt("Detail")});
}

void ReportCommands::mnuBChartIncome()
{
    // The three chart entries share one chart and differ only in the parameters that
    // chartParameters builds.
    runChart(515, QStringLiteral("ChartProfitLoss"), chartParameters(true, false));
}

void ReportCommands::mnuBChartExpenses()
{
    runChart(515, QStringLiteral("ChartProfitLoss"), chartParameters(false, false));
}

void ReportCommands::mnuBChartExpensesFraction()
{
    runChart(515, QStringLiteral("ChartProfitLoss"), chartParameters(false, true));
}

void ReportCommands::mnuBDepreciation()
{
    runReport(3079, QStringLiteral("DepreciationSheet"),
              {opt("StartDate"), opt("EndDate"), opt("Account"), opt("Period"), opt("Detail")});
}

void ReportCommands::mnuBGeneralLedgerReport()
{
    runReport(11, QStringLiteral("GeneralLedger"), {opt("startdate"), opt("enddate"), opt("account")});
}

void ReportCommands::mnuBMedicalIncomeReport()
{
    runReport(7, QStringLiteral("MedicalBilling"), {opt("StartDate"), opt("EndDate"), opt("Detail")});
}

void ReportCommands::mnuBMedicalScheduleReport()
{
    runReport(3, QStringLiteral("MedicalSchedule"), {opt("StartDate"), opt("EndDate")});
}

void ReportCommands::mnuBProfitLoss()
{
    runReport(391, QStringLiteral("ProfitLoss"),
              {opt("StartDate"), opt("EndDate"), opt("ShowYTD"), opt("ShowPercentage"), opt("Detail")});
}

void ReportCommands::mnuBProfitLossBalanceSheet()
{
    // The dialog starts at the active period; whatever happens, the next dialog starts afresh.
    struct Reset {
        std::shared_ptr<ReportOptions>& options;
        ~Reset() { options.reset(); }
    } reset{CurrentOptions};

    QStringList presets;
    const std::optional<PeriodService::Period> period = PeriodService::ReportActivePeriod(env().Connection());
    // The active-period preset is added only when a period exists and has a valid start.
    if (period && period->PeriodStart.isValid())
        presets << QStringLiteral("1:") + period->PeriodStart.toString(DateFormat);
    const QDate d = today();
    // The last day of the current month: the first of this month, plus one month, minus one day.
    // For example, a day in a leap-year February gives the 29th.
    presets << QStringLiteral("2:") + QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1).toString(DateFormat);

    long flags = 391;
    // One dialog serves both reports, which then run with flags 0 on the same CurrentOptions.
    if (engine().ShowOptions(flags, CurrentOptions, presets) == ReportEngine::Cancelled)
        return;
    runReport(0, QStringLiteral("ProfitLoss"),
              {opt("StartDate"), opt("EndDate"), opt("ShowYTD"), opt("ShowPercentage"), opt("Detail")});
    // Precalculated is set only on the second report, which runs after the profit and loss.
    runReport(0, QStringLiteral("BalanceSheet"),
              {opt("StartDate"), opt("EndDate"), opt("Detail"), fixed("Precalculated", true)});
}

void ReportCommands::mnuBTrailBalanceReport()
{
    runReport(3, QStringLiteral("TrialBalance"), {opt("StartDate"), opt("EndDate")});
}

void ReportCommands::mnuBTrialBalanceSummary()
{
    runReport(3, QStringLiteral("TrialBalanceSummary"), {opt("StartDate"), opt("EndDate")});
}

void ReportCommands::mnuBWagesReport()
{
    // The preset carries the Wages system account followed by ";".
    runReport(15, QStringLiteral("Wages"), {opt("StartDate"), opt("EndDate"), opt("Account"), opt("Detail")},
              {QStringLiteral("8:") + env().GetSystemAccount(SystemRole::Wages) + QStringLiteral(";")});
}

void ReportCommands::mnuBWithholdingReport()
{
    // Same report as mnuBWagesReport, with Withholding set and the withholding system account as
    // the preset.
    runReport(15, QStringLiteral("Wages"),
              {opt("StartDate"), opt("EndDate"), opt("Account"), opt("Detail"), fixed("Withholding", true)},
              {QStringLiteral("8:") + env().GetSystemAccount(SystemRole::WagesWithholding) + QStringLiteral(";")});
}

void ReportCommands::mnuCAgedReport()
{
    // The C and D aged entries share one report and differ only in Spec. The statements below do
    // the same.
    runReport(0, QStringLiteral("AgedSummary"), {fixed("Spec", QStringLiteral("C"))});
}

void ReportCommands::mnuDAgedReport()
{
    runReport(0, QStringLiteral("AgedSummary"), {fixed("Spec", QStringLiteral("D"))});
}

void ReportCommands::mnuCStatement()
{
    runReport(39, QStringLiteral("Statement"),
              {opt("StartDate"), opt("EndDate"), opt("Number"), opt("Detail"), fixed("Spec", QStringLiteral("C"))});
}

void ReportCommands::mnuDStatement()
{
    runReport(39, QStringLiteral("Statement"),
              {opt("StartDate"), opt("EndDate"), opt("Number"), opt("Detail"), fixed("Spec", QStringLiteral("D"))});
}

void ReportCommands::mnuCTaxReport()
{
    runReport(3, QStringLiteral("TaxReport"), {opt("StartDate"), opt("EndDate")});
}

// Both tax report entries run the same report.
void ReportCommands::mnuDTaxReport() { mnuCTaxReport(); }

void ReportCommands::mnuDDueInvoices()
{
    // The overdue summary leaves this user's overdue invoices in ZAged; the invoice list follows.
    OverdueInvoices::Show(engine(), env().Connection(), env().UserName());
}

void ReportCommands::mnuTBASReport() { runTaxForm(QStringLiteral("BAS"), QStringLiteral("BASReporting")); }

void ReportCommands::mnuTIASReport() { runTaxForm(QStringLiteral("IAS"), QStringLiteral("IASReporting")); }

// An empty setting name makes runTaxForm use flags 67.
void ReportCommands::mnuTCalculations() { runTaxForm(QStringLiteral("BASCalculations"), QString()); }

// Unlike runTaxForm, this does not refresh the tax form account lists first and uses flags 3.
void ReportCommands::PrintBAS()
{
    runReport(3, QStringLiteral("BAS"), {opt("StartDate"), opt("EndDate")}, {},
              UnreconciledRows::BeforeTaxForm(env().Connection()));
}

void ReportCommands::PrintBASBack()
{
    runReport(3, QStringLiteral("BAS_Back"), {opt("StartDate"), opt("EndDate")}, {},
              UnreconciledRows::BeforeTaxForm(env().Connection()));
}

void ReportCommands::PrintBASBoth()
{
    long flags = 3;
    if (engine().ShowOptions(flags, CurrentOptions) == ReportEngine::Cancelled)
        return;
    // Without options from the dialog, a default-constructed ReportOptions is checked instead. A
    // false answer ends the command before either page opens.
    if (!UnreconciledRows::AskToGoOn(env().Connection(), CurrentOptions ? *CurrentOptions : ReportOptions()))
        return;
    runReport(0, QStringLiteral("BAS"), {opt("StartDate"), opt("EndDate")});
    // Both pages run with flags 0 on the options just chosen. Only the back page gets
    // Precalculated.
    runReport(0, QStringLiteral("BAS_Back"), {opt("StartDate"), opt("EndDate"), fixed("Precalculated", true)});
}

// ---- dispatch ----------------------------------------------------------------------------------

namespace {
using Method = void (ReportCommands::*)();
// Each member's name is on its own line.
struct Entry {
    QString first;   // the entry's name
    Method second;
    QStringList reports; // the reports it opens (none for a chart)
    // Defaults to empty, so report rows of the table leave it out.
    QStringList charts = {}; // the charts it draws
};
// Built once. The order of the rows is the order Entries returns.
const QList<Entry>& entryTable()
{
    static const QList<Entry> table{
        {QStringLiteral("mnuBAccountList"), &ReportCommands::mnuBAccountList, {QStringLiteral("AccountList")}},
        {QStringLiteral("mnuBAudit"), &ReportCommands::mnuBAudit, {QStringLiteral("Audit")}},
        {QStringLiteral("mnuBBalanceSheet"), &ReportCommands::mnuBBalanceSheet, {QStringLiteral("BalanceSheet")}},
        {QStringLiteral("mnuBBankStatement"), &ReportCommands::mnuBBankStatement, {QStringLiteral("BankStatement")}},
        {QStringLiteral("mnuBChequeSummary"), &ReportCommands::mnuBChequeSummary, {QStringLiteral("PaymentSummary")}},
        {QStringLiteral("mnuBCreditCardSummary"), &ReportCommands::mnuBCreditCardSummary, {QStringLiteral("PaymentSummary")}},
        {QStringLiteral("mnuBBpaySummary"), &ReportCommands::mnuBBpaySummary, {QStringLiteral("PaymentSummary")}},
        {QStringLiteral("mnuBBudgetReport"), &ReportCommands::mnuBBudgetReport, {QStringLiteral("budget")}},
        {QStringLiteral("mnuBCashbookReport"), &ReportCommands::mnuBCashbookReport, {QStringLiteral("Cashbook")}},
        {QStringLiteral("mnuBChartIncome"), &ReportCommands::mnuBChartIncome, {}, {QStringLiteral("ChartProfitLoss")}},
        {QStringLiteral("mnuBChartExpenses"), &ReportCommands::mnuBChartExpenses, {}, {QStringLiteral("ChartProfitLoss")}},
        {QStringLiteral("mnuBChartExpensesFraction"), &ReportCommands::mnuBChartExpensesFraction, {}, {QStringLiteral("ChartProfitLoss")}},
        {QStringLiteral("mnuBDepreciation"), &ReportCommands::mnuBDepreciation, {QStringLiteral("DepreciationSheet")}},
        {QStringLiteral("mnuBGeneralLedgerReport"), &ReportCommands::mnuBGeneralLedgerReport, {QStringLiteral("GeneralLedger")}},
        {QStringLiteral("mnuBMedicalIncomeReport"), &ReportCommands::mnuBMedicalIncomeReport, {QStringLiteral("MedicalBilling")}},
        {QStringLiteral("mnuBMedicalScheduleReport"), &ReportCommands::mnuBMedicalScheduleReport, {QStringLiteral("MedicalSchedule")}},
        {QStringLiteral("mnuBProfitLoss"), &ReportCommands::mnuBProfitLoss, {QStringLiteral("ProfitLoss")}},
        {QStringLiteral("mnuBProfitLossBalanceSheet"), &ReportCommands::mnuBProfitLossBalanceSheet, {QStringLiteral("ProfitLoss"), QStringLiteral("BalanceSheet")}},
        {QStringLiteral("mnuBTrailBalanceReport"), &ReportCommands::mnuBTrailBalanceReport, {QStringLiteral("TrialBalance")}},
        {QStringLiteral("mnuBTrialBalanceSummary"), &ReportCommands::mnuBTrialBalanceSummary, {QStringLiteral("TrialBalanceSummary")}},
        {QStringLiteral("mnuBWagesReport"), &ReportCommands::mnuBWagesReport, {QStringLiteral("Wages")}},
        {QStringLiteral("mnuBWithholdingReport"), &ReportCommands::mnuBWithholdingReport, {QStringLiteral("Wages")}},
        {QStringLiteral("mnuCAgedReport"), &ReportCommands::mnuCAgedReport, {QStringLiteral("AgedSummary")}},
        {QStringLiteral("mnuDAgedReport"), &ReportCommands::mnuDAgedReport, {QStringLiteral("AgedSummary")}},
        {QStringLiteral("mnuCStatement"), &ReportCommands::mnuCStatement, {QStringLiteral("Statement")}},
        {QStringLiteral("mnuDStatement"), &ReportCommands::mnuDStatement, {QStringLiteral("Statement")}},
        {QStringLiteral("mnuCTaxReport"), &ReportCommands::mnuCTaxReport, {QStringLiteral("TaxReport")}},
        {QStringLiteral("mnuDTaxReport"), &ReportCommands::mnuDTaxReport, {QStringLiteral("TaxReport")}},
        {QStringLiteral("mnuDDueInvoices"), &ReportCommands::mnuDDueInvoices, {QStringLiteral("OverdueSummary"), QStringLiteral("MedicalInvoiceList")}},
        {QStringLiteral("mnuTBASReport"), &ReportCommands::mnuTBASReport, {QStringLiteral("BAS")}},
        {QStringLiteral("mnuTIASReport"), &ReportCommands::mnuTIASReport, {QStringLiteral("IAS")}},
        {QStringLiteral("mnuTCalculations"), &ReportCommands::mnuTCalculations, {QStringLiteral("BASCalculations")}},
    };
    return table;
}
} // namespace

QStringList ReportCommands::Entries()
{
    QStringList out;
    for (const auto& e : entryTable())
        out << e.first;
    return out;
}

// Returns the first row with that exact name. An unknown name gives an empty list.
QStringList ReportCommands::ReportsOf(const QString& entry)
{
    for (const auto& e : entryTable())
        if (e.first == entry)
            return e.reports;
    return {};
}

// Chart entries list no reports, so this overload is true for them. An unknown entry is also true.
bool ReportCommands::Available(const QString& entry, const ReportBuilderRegistry& builders)
{
    for (const QString& report : ReportsOf(entry))
        if (!builders.has(report))
            return false;
    return true;
}

bool ReportCommands::Available(const QString& entry, const ReportBuilderRegistry& builders, const ChartBuilderRegistry& charts)
{
    // Reports are checked first, then the charts of the first matching row.
    if (!Available(entry, builders)) return false;
    for (const auto& e : entryTable())
        if (e.first == entry)
            for (const QString& chart : e.charts)
                if (!charts.has(chart))
                    return false;
    return true;
}

bool ReportCommands::Run(const QString& entry)
{
    for (const auto& e : entryTable()) {
        if (e.first == entry) {
            // mnuBAccountList runs its own guarded call with step names, so it is not wrapped a
            // second time.
            if (e.first == u"mnuBAccountList") {
                (this->*e.second)();
            } else {
                // The step argument is ignored here, so failures of these entries show an empty
                // step.
                guarded(entry, [this, &e](QString&) { (this->*e.second)(); });
            }
            // True means the entry was found, even when its command failed or was cancelled.
            return true;
        }
    }
    return false;
}
