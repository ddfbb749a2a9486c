#pragma once

#include "platform/ReportDocument.h"
#include "platform/ReportOptions.h"
#include "platform/ReportRun.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ReportEngine;
class ReportBuilderRegistry;
class ChartBuilderRegistry;

// The report entries of the main menu: each asks for its choices in the report options dialog
// (most of them), opens its report or chart by name, passes the choices as named parameters and
// shows it. The menu window keeps one object of this class for its whole life.
class ReportCommands {
public:
    // engine: the engine to use; nullptr uses the program's (reportEngine()).
    explicit ReportCommands(ReportEngine* engine = nullptr);

    // The document of the latest report command (a cancelled dialog leaves it as it was).
    std::shared_ptr<ReportDocument> CurrentReport;
    // The options handed to every dialog; empty until the first dialog fills it.
    std::shared_ptr<ReportOptions> CurrentOptions;

    // Runs the entry of that name ("mnuBCashbookReport"); false when no report entry has it.
    bool Run(const QString& entry);
    // Every report entry that Run knows, in menu order.
    static QStringList Entries();
    // The reports an entry opens, in order (none for the charts, which are drawn from figures).
    static QStringList ReportsOf(const QString& entry);
    // True when every report the entry opens has a builder: an entry without one stays disabled.
    static bool Available(const QString& entry, const ReportBuilderRegistry& builders);
    // As above, and every chart it draws has a builder.
    static bool Available(const QString& entry, const ReportBuilderRegistry& builders, const ChartBuilderRegistry& charts);

    void mnuBAccountList();
    void mnuBAudit();
    void mnuBBalanceSheet();
    void mnuBBankStatement();
    void mnuBChequeSummary();
    void mnuBCreditCardSummary();
    void mnuBBpaySummary();
    void mnuBBudgetReport();
    void mnuBCashbookReport();
    void mnuBChartIncome();
    void mnuBChartExpenses();
    void mnuBChartExpensesFraction();
    void mnuBDepreciation();
    void mnuBGeneralLedgerReport();
    void mnuBMedicalIncomeReport();
    void mnuBMedicalScheduleReport();
    void mnuBProfitLoss();
    void mnuBProfitLossBalanceSheet();
    void mnuBTrailBalanceReport();
    void mnuBTrialBalanceSummary();
    void mnuBWagesReport();
    void mnuBWithholdingReport();
    void mnuCAgedReport();
    void mnuDAgedReport();
    void mnuCStatement();
    void mnuDStatement();
    void mnuCTaxReport();
    void mnuDTaxReport();
    void mnuDDueInvoices();
    void mnuTBASReport();
    void mnuTIASReport();
    void mnuTCalculations();

    // The BAS front page alone, its back page alone, or both in turn (no menu entry uses them).
    void PrintBAS();
    void PrintBASBack();
    void PrintBASBoth();

    // The flags of the BAS or IAS dialog for a reporting setting: 3 plus 8192 for "monthly",
    // 64 for "quarterly", 16384 for "yearly" (compared exactly), nothing for any other text.
    static long TaxFormFlags(const QString& reporting);

    // The day the commands take as today (tests fix it).
    void setToday(const QDate& today) { m_today = today; }

    // A fixed value, or left invalid: the options property of the same name, read when it is set.
    using Parameter = ReportRun::Parameter;

private:
    ReportEngine& engine() const;
    QDate today() const;
    // The common sequence: options dialog (flags 0 skips it), open, parameters, show.
    void runReport(long flags, const QString& report, const QList<Parameter>& parameters,
                   const QStringList& presets = {}, const ReportRun::Proceed& proceed = {});
    void runChart(long flags, const QString& chart, const QList<Parameter>& parameters);
    void runTaxForm(const QString& report, const QString& reportingSetting);
    QVariant valueOf(const Parameter& parameter) const;
    // Runs a command, reporting a failure in a message box instead of letting it escape.
    void guarded(const QString& entry, const std::function<void(QString& step)>& body);

    ReportEngine* m_engine;
    QDate m_today;
};
