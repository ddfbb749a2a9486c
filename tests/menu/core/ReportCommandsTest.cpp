/*
 * Drives every report menu entry through ReportCommands against a recording engine. Each dialog
 * outcome is queued in engine.answers, and the options the dialog would set come from
 * engine.choose. The tests compare the recorded call sequence, the parameter names, order, values
 * and types, and the preset strings. They also check what ReportCommands keeps between runs:
 * CurrentReport for reports but not charts, and CurrentOptions, which is reused by the next dialog
 * and cleared by the profit-and-loss-with-balance-sheet entry.
 */
#include "DataFileFixture.h"

#include "menu/MenuCommands.h"
#include "menu/ReportCommands.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "RecordingReportEngine.h"

#include <QDate>

namespace {

class ReportCommandsTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Stands in for the user's choices in every options dialog, so that parameters taken from
        // the options have known values to compare against.
        engine.choose = [](ReportOptions& o) {
            o.StartDate = "01/07/2024";
            o.EndDate = "30/09/2024";
            o.Detail = 2;
            o.Account = "6001;";
            o.User = "Tester";
            o.Number = "C12";
            o.ShowYTD = true;
            o.ShowPercentage = false;
            o.ChartType = 1;
            o.Period = 2;
        };
        // Fixing today makes date presets repeatable; the profit-and-loss test expects an end date
        // of 28/02/2025 for this day.
        commands.setToday(QDate(2025, 2, 14));
    }

    void exec(const QString& sql, const QVariantList& values = {}) { Db::exec(db(), sql, values); }

    // names() keeps the declared spelling and case, which the exact-order checks below depend on.
    QStringList parameterNames(const std::shared_ptr<ReportDocument>& d) const { return d->parameters().names(); }

    RecordingReportEngine engine;
    ReportCommands commands{&engine};
};

// Every report entry: the flags of its dialog, the report it opens and its parameters in order,
// those without a value taking the chosen option of the same name.
struct Case {
    // Name of the menu entry, passed to Run.
    const char* entry;
    // A nonzero value is compared with the value recorded on the first engine call, ShowOptions.
    long flags; // 0: no dialog
    const char* report;
    QStringList parameters;
    // Parameters whose value is fixed by the entry itself; all other parameters are expected to
    // equal the chosen option of the same name.
    QList<QPair<QString, QVariant>> fixedValues;
};

TEST_F(ReportCommandsTest, EveryReportEntryOpensItsReportWithItsParametersInOrder)
{
    const QList<Case> cases{
        {"mnuBAudit", 27, "Audit", {"StartDate", "EndDate", "Account", "User"}, {}},
        {"mnuBBalanceSheet", 7, "BalanceSheet", {"StartDate", "EndDate", "Detail"}, {}},
        {"mnuBBankStatement", 3, "BankStatement", {"StartDate", "EndDate"}, {}},
        {"mnuBChequeSummary", 0, "PaymentSummary", {"Type"}, {{"Type", "Cheque"}}},
        {"mnuBCreditCardSummary", 0, "PaymentSummary", {"Type"}, {{"Type", "Credit Card"}}},
        {"mnuBBpaySummary", 0, "PaymentSummary", {"Type"}, {{"Type", "B-Pay"}}},
        {"mnuBCashbookReport", 15, "Cashbook", {"StartDate", "EndDate", "Account", "Detail"}, {}},
        {"mnuBDepreciation", 3079, "DepreciationSheet", {"StartDate", "EndDate", "Account", "Period", "Detail"}, {}},
        {"mnuBGeneralLedgerReport", 11, "GeneralLedger", {"startdate", "enddate", "account"}, {}},
        {"mnuBMedicalIncomeReport", 7, "MedicalBilling", {"StartDate", "EndDate", "Detail"}, {}},
        {"mnuBMedicalScheduleReport", 3, "MedicalSchedule", {"StartDate", "EndDate"}, {}},
        {"mnuBProfitLoss", 391, "ProfitLoss", {"StartDate", "EndDate", "ShowYTD", "ShowPercentage", "Detail"}, {}},
        {"mnuBTrailBalanceReport", 3, "TrialBalance", {"StartDate", "EndDate"}, {}},
        {"mnuBTrialBalanceSummary", 3, "TrialBalanceSummary", {"StartDate", "EndDate"}, {}},
        {"mnuBWagesReport", 15, "Wages", {"StartDate", "EndDate", "Account", "Detail"}, {}},
        {"mnuBWithholdingReport", 15, "Wages", {"StartDate", "EndDate", "Account", "Detail", "Withholding"},
         {{"Withholding", true}}},
        {"mnuCAgedReport", 0, "AgedSummary", {"Spec"}, {{"Spec", "C"}}},
        {"mnuDAgedReport", 0, "AgedSummary", {"Spec"}, {{"Spec", "D"}}},
        {"mnuCStatement", 39, "Statement", {"StartDate", "EndDate", "Number", "Detail", "Spec"}, {{"Spec", "C"}}},
        {"mnuDStatement", 39, "Statement", {"StartDate", "EndDate", "Number", "Detail", "Spec"}, {{"Spec", "D"}}},
        {"mnuCTaxReport", 3, "TaxReport", {"StartDate", "EndDate"}, {}},
        {"mnuDTaxReport", 3, "TaxReport", {"StartDate", "EndDate"}, {}},
        {"mnuTCalculations", 67, "BASCalculations", {"StartDate", "EndDate"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        engine.calls.clear();
        engine.reports.clear();
        // An answer of 1 is the dialog's OK; the budget test shows that 0 and 2 both stop the
        // entry.
        engine.answers = {1};
        ASSERT_TRUE(commands.Run(c.entry));
        QStringList expectedCalls;
        if (c.flags)
            expectedCalls << "ShowOptions";
        expectedCalls << QStringLiteral("OpenReport %1").arg(c.report) << QStringLiteral("ShowDocument %1").arg(c.report);
        EXPECT_EQ(engine.callNames(), expectedCalls);
        if (c.flags) {
            // The first recorded call carries the dialog flags as its value.
            EXPECT_EQ(engine.calls[0].value.toLongLong(), c.flags);
        }
        ASSERT_EQ(engine.reports.size(), 1);
        const auto& doc = engine.reports[0];
        // Names are compared with their case, so the general ledger's lowercase "startdate" must
        // stay lowercase.
        EXPECT_EQ(parameterNames(doc), c.parameters); // exact names, case included
        // Each report opened from a single entry becomes the current report.
        EXPECT_EQ(commands.CurrentReport, doc);
        for (const QString& name : c.parameters) {
            QVariant expected;
            for (const auto& f : c.fixedValues) {
                if (f.first == name)
                    expected = f.second;
            }
            if (!expected.isValid())
                expected = commands.CurrentOptions->property(name);
            EXPECT_EQ(doc->parameter(name), expected) << name.toStdString();
            // The type is checked as well as the value, so Detail must reach the report as an Int
            // and ShowYTD as a bool, not as strings.
            EXPECT_EQ(doc->parameter(name).typeId(), expected.typeId()) << name.toStdString();
        }
    }
}

TEST_F(ReportCommandsTest, CashbookReportPassesTheChosenOptions)
{
    engine.answers = {1};
    commands.mnuBCashbookReport();
    ASSERT_EQ(engine.reports.size(), 1);
    const auto& d = engine.reports[0];
    EXPECT_EQ(d->name(), "Cashbook");
    EXPECT_EQ(d->parameters().names(), QStringList({"StartDate", "EndDate", "Account", "Detail"}));
    // Lookup by name ignores case: "startdate" and "ENDDATE" find parameters declared as StartDate
    // and EndDate.
    EXPECT_EQ(d->parameter("startdate"), QVariant("01/07/2024"));
    EXPECT_EQ(d->parameter("ENDDATE"), QVariant("30/09/2024"));
    EXPECT_EQ(d->parameter("Account"), QVariant("6001;"));
    EXPECT_EQ(d->parameter("Detail").toInt(), 2);
    EXPECT_EQ(d->parameter("Detail").typeId(), QMetaType::Int);
    // The options object is kept and handed to the next dialog.
    ASSERT_TRUE(commands.CurrentOptions);
    engine.answers = {1};
    commands.mnuBBankStatement();
    // The next dialog receives the same options object by pointer, so earlier choices carry over.
    EXPECT_EQ(engine.lastOptions, commands.CurrentOptions);
}

TEST_F(ReportCommandsTest, CancelledDialogOpensNothingAndKeepsTheCurrentReport)
{
    engine.answers = {1};
    // Runs one report first so that there is a current report for the cancelled runs to leave
    // alone.
    commands.mnuBAudit();
    const auto previous = commands.CurrentReport;
    ASSERT_TRUE(previous);
    for (const char* entry : {"mnuBCashbookReport", "mnuBChartExpenses", "mnuTBASReport", "mnuBBudgetReport",
                              "mnuBProfitLossBalanceSheet", "mnuBWagesReport"}) {
        SCOPED_TRACE(entry);
        // A budget row must exist, or the budget entry would show its "no budget" message instead
        // of a dialog. OR IGNORE keeps the repeated insert from failing on the same Number.
        exec("INSERT OR IGNORE INTO BBudget ([Number], [Date]) VALUES (1, '2024-07-01')");
        engine.calls.clear();
        engine.answers = {0};
        commands.Run(entry);
        // A cancelled dialog must be the only engine call: nothing is opened or shown.
        EXPECT_EQ(engine.callNames(), QStringList{"ShowOptions"});
        EXPECT_EQ(commands.CurrentReport, previous);
    }
}

TEST_F(ReportCommandsTest, ChartsOpenTheProfitAndLossChartWithTheirParameters)
{
    struct ChartCase {
        const char* entry;
        QList<QPair<QString, QVariant>> parameters;
    };
    const QList<ChartCase> cases{
        {"mnuBChartIncome",
         {{"startdate", "01/07/2024"}, {"enddate", "30/09/2024"}, {"role", "'I'"}, {"roledesc", "Income,OtherIncome"},
          {"description", "Income"}, {"charttype", 1}}},
        {"mnuBChartExpenses",
         {{"startdate", "01/07/2024"}, {"enddate", "30/09/2024"}, {"role", "'C','E'"},
          {"roledesc", "Expense,Cost,OtherExpense"}, {"description", "Expenses"}, {"charttype", 1}}},
        {"mnuBChartExpensesFraction",
         {{"startdate", "01/07/2024"}, {"enddate", "30/09/2024"}, {"role", "'C','E'"},
          {"roledesc", "Expense,Cost,OtherExpense"}, {"description", "Expenses"}, {"fractionofsales", true},
          {"charttype", 1}}},
    };
    const auto before = commands.CurrentReport;
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.entry);
        engine.calls.clear();
        engine.charts.clear();
        engine.answers = {1};
        commands.Run(c.entry);
        // All three chart entries use the same chart and the same dialog flags; they differ only
        // in their parameters.
        EXPECT_EQ(engine.callNames(),
                  QStringList({"ShowOptions", "OpenChart ChartProfitLoss", "ShowDocument ChartProfitLoss"}));
        EXPECT_EQ(engine.calls[0].value.toLongLong(), 515);
        ASSERT_EQ(engine.charts.size(), 1);
        const auto items = engine.charts[0]->parameters().items();
        // Items are compared in order and by count, so an extra, missing or reordered parameter
        // fails the test.
        ASSERT_EQ(items.size(), c.parameters.size());
        for (int i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].first, c.parameters[i].first);
            EXPECT_EQ(items[i].second, c.parameters[i].second) << items[i].first.toStdString();
        }
        // charttype is always the last item and must be an Int copied from the chosen ChartType.
        EXPECT_EQ(items.last().second.typeId(), QMetaType::Int); // chart type is a whole number
    }
    // Charts never replace CurrentReport.
    EXPECT_EQ(commands.CurrentReport, before); // charts are not kept
}

TEST_F(ReportCommandsTest, TaxFormFlagsFollowTheReportingSetting)
{
    const QList<QPair<QString, long>> cases{
        {"quarterly", 67}, {"monthly", 8195}, {"yearly", 16387}, {"Monthly", 3}, {"none", 3}, {"", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        env().SaveSetting("BASReporting", c.first);
        env().SaveSetting("IASReporting", c.first);
        for (const char* entry : {"mnuTBASReport", "mnuTIASReport"}) {
            int refreshed = 0;
            // Registered again for each entry. The check inside fails if the account lists are
            // refreshed after the dialog has already been shown.
            services.commands.add(CommandKeys::UpdateTaxformAccountLists, [&] {
                ++refreshed;
                EXPECT_TRUE(engine.calls.isEmpty()); // before the dialog
            });
            engine.calls.clear();
            engine.answers = {1};
            commands.Run(entry);
            EXPECT_EQ(refreshed, 1);
            ASSERT_FALSE(engine.calls.isEmpty());
            EXPECT_EQ(engine.calls[0].value.toLongLong(), c.second) << entry;
            // The second recorded call is the OpenReport for the tax form, named after the entry.
            EXPECT_EQ(engine.calls[1].name, QString(entry) == "mnuTBASReport" ? "BAS" : "IAS");
        }
    }
    // Each setting for its own report.
    services.commands.remove(CommandKeys::UpdateTaxformAccountLists);
    env().SaveSetting("BASReporting", "monthly");
    env().SaveSetting("IASReporting", "quarterly");
    engine.calls.clear();
    // Two OK answers for two runs. Each run records ShowOptions, OpenReport and ShowDocument, so
    // calls[3] is the second run's dialog.
    engine.answers = {1, 1};
    commands.mnuTBASReport();
    commands.mnuTIASReport();
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 8195);
    // BAS follows BASReporting and IAS follows IASReporting, with no crossover.
    EXPECT_EQ(engine.calls[3].value.toLongLong(), 67);
}

// Under cash accounting the tax forms count reconciled rows only: with an unreconciled row in the
// chosen period the user is asked first, and No makes nothing.
TEST_F(ReportCommandsTest, TaxFormsAskAboutUnreconciledRowsUnderCashAccounting)
{
    // One unreconciled row of 55 dated 2024-08-01, inside the chosen period 01/07/2024 to
    // 30/09/2024.
    exec("INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Account, Amount, "
         "AmountMultiplier, Payment, HasChildren, Reconciled) VALUES (1, 0, '2024-08-01', '2024-08-01', 'Sale', "
         "'1001', 55, 1, 0, 0, 0)");
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        env().SaveSetting("AccountingModel", model);
        const bool cash = QString(model) == "Cash Accounting";
        for (const char* entry : {"mnuTBASReport", "mnuTIASReport", "mnuTCalculations"}) {
            SCOPED_TRACE(std::string(model) + " " + entry);
            // Under accruals no question is asked, so the loop breaks after the first answer.
            for (int answer : {int(MsgBox::No), int(MsgBox::Yes)}) {
                engine.calls.clear();
                engine.answers = {1};
                prompt.messages.clear();
                prompt.answers = {answer};
                commands.Run(entry);
                ASSERT_EQ(prompt.messages.size(), cash ? 1 : 0);
                const bool made = !cash || answer == int(MsgBox::Yes);
                // More than one engine call means a report was opened after the dialog.
                EXPECT_EQ(engine.callNames().size() > 1, made);
                if (cash) {
                    EXPECT_TRUE(prompt.messages[0].text.startsWith("1 cashbook row of this period, $55.00 in all, is "
                                                                   "not reconciled."));
                }
                if (!cash)
                    break;
            }
        }
    }
}

TEST_F(ReportCommandsTest, BudgetSheetReportsTheNewestBudget)
{
    commands.Run("mnuBBudgetReport");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "You have not created a budget sheet.");
    EXPECT_EQ(prompt.messages[0].title, "Budget");
    EXPECT_EQ(prompt.messages[0].flags, 64);
    EXPECT_TRUE(engine.calls.isEmpty());

    // The budget with the highest Number, 3, is chosen even though number 2 has a later date. Its
    // date 2024-07-01 gives a start of 01/07/2024 and an end of 30/06/2025, one year less a day.
    exec("INSERT INTO BBudget ([Number], [Date]) VALUES (1, '2023-07-01'), (3, '2024-07-01'), (2, '2025-01-01')");
    engine.answers = {1};
    commands.Run("mnuBBudgetReport");
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 4);
    ASSERT_EQ(engine.reports.size(), 1);
    const auto items = engine.reports[0]->parameters().items();
    // The report name and all four parameter names are lowercase, unlike the other entries.
    EXPECT_EQ(engine.reports[0]->name(), "budget");
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QString("startdate"), QVariant("01/07/2024")));
    EXPECT_EQ(items[1], qMakePair(QString("enddate"), QVariant("30/06/2025")));
    EXPECT_EQ(items[2].first, "number");
    EXPECT_EQ(items[2].second.toInt(), 3);
    EXPECT_EQ(items[3].first, "detail");
    // detail is the Detail chosen in the dialog.
    EXPECT_EQ(items[3].second.toInt(), 2);

    // Only OK goes on; an added button's result does not.
    engine.calls.clear();
    engine.answers = {2};
    commands.Run("mnuBBudgetReport");
    // An answer of 2 stops after the dialog just as 0 does.
    EXPECT_EQ(engine.callNames(), QStringList{"ShowOptions"});
}

TEST_F(ReportCommandsTest, ProfitLossWithBalanceSheetPresetsTheActivePeriodAndForgetsTheOptions)
{
    exec("INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES "
         "(1, '2023-07-01', '2024-06-30', 0), (2, '2024-07-01', '2025-06-30', 1)");
    engine.answers = {1};
    commands.Run("mnuBProfitLossBalanceSheet");
    ASSERT_GE(engine.calls.size(), 1);
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 391);
    // The presets carry the active period's start and an end date derived from today, 14/02/2025.
    EXPECT_EQ(engine.calls[0].presets, QStringList({"1:01/07/2024", "2:28/02/2025"}));
    EXPECT_EQ(engine.callNames(), QStringList({"ShowOptions", "OpenReport ProfitLoss", "ShowDocument ProfitLoss",
                                               "OpenReport BalanceSheet", "ShowDocument BalanceSheet"}));
    ASSERT_EQ(engine.reports.size(), 2);
    EXPECT_EQ(engine.reports[0]->parameters().names(),
              QStringList({"StartDate", "EndDate", "ShowYTD", "ShowPercentage", "Detail"}));
    EXPECT_EQ(engine.reports[0]->parameter("ShowYTD"), QVariant(true));
    // The balance sheet gets the profit and loss dates plus Precalculated set to true, and has no
    // ShowYTD or ShowPercentage.
    EXPECT_EQ(engine.reports[1]->parameters().names(), QStringList({"StartDate", "EndDate", "Detail", "Precalculated"}));
    EXPECT_EQ(engine.reports[1]->parameter("Precalculated"), QVariant(true));
    EXPECT_EQ(engine.reports[1]->parameter("StartDate"), QVariant("01/07/2024"));
    // After this entry the kept options are dropped, so the next dialog starts without them.
    EXPECT_FALSE(commands.CurrentOptions);

    // Cancelled: the options are emptied all the same. Without an active period only the end
    // date is preset.
    exec("UPDATE UPeriods SET Active = 0");
    commands.setToday(QDate(2024, 12, 31));
    engine.answers = {1};
    // Gives CurrentOptions a value, so that clearing it on cancel can be observed.
    commands.mnuBAudit();
    ASSERT_TRUE(commands.CurrentOptions);
    engine.calls.clear();
    engine.answers = {0};
    commands.Run("mnuBProfitLossBalanceSheet");
    // With no active period only the end-date preset remains, here today's date.
    EXPECT_EQ(engine.calls[0].presets, QStringList({"2:31/12/2024"}));
    EXPECT_FALSE(commands.CurrentOptions);
}

TEST_F(ReportCommandsTest, WagesReportsPresetTheirSystemAccounts)
{
    const QString wages = env().GetSystemAccount("Wages");
    const QString withholding = env().GetSystemAccount("WagesWithholding");
    ASSERT_FALSE(wages.isEmpty());
    engine.answers = {1, 1};
    commands.Run("mnuBWagesReport");
    commands.Run("mnuBWithholdingReport");
    // The account preset ends with a semicolon, the same form as the chosen Account "6001;".
    EXPECT_EQ(engine.calls[0].presets, QStringList{"8:" + wages + ";"});
    EXPECT_EQ(engine.calls[3].presets, QStringList{"8:" + withholding + ";"});
}

TEST_F(ReportCommandsTest, OverdueInvoicesListThisUsersOverdueInvoices)
{
    // The overdue summary leaves its list in ZAged while it is shown; another user's rows stay out.
    engine.onShowReport = [this](const ReportDocument& d) {
        if (d.name() != "OverdueSummary")
            return;
        // Clears this user's earlier rows so that each show starts from the same rows.
        exec("DELETE FROM ZAged WHERE Username = ?", {env().UserName()});
        exec("INSERT INTO ZAged (Username, [Number], DaysOverdue) VALUES "
             "('Tester', 5, 10), ('Tester', 3, 0), ('Tester', 9, 2), ('Other', 7, 30), ('Other', 1, 4)");
    };
    const auto before = commands.CurrentReport;
    commands.Run("mnuDDueInvoices");
    EXPECT_EQ(engine.callNames(), QStringList({"OpenReport OverdueSummary", "ShowDocument OverdueSummary",
                                               "OpenReport MedicalInvoiceList", "ShowDocument MedicalInvoiceList"}));
    ASSERT_EQ(engine.reports.size(), 2);
    EXPECT_EQ(engine.reports[0]->parameters().items(), (QList<QPair<QString, QVariant>>{{"spec", "D"}}));
    EXPECT_EQ(engine.reports[1]->parameters().items(),
              (QList<QPair<QString, QVariant>>{{"spec", "D"}, {"list", ",5,9"}, {"balance", false}}));
    // Neither overdue report becomes the current report.
    EXPECT_EQ(commands.CurrentReport, before);

    // Nothing overdue for this user: the list is empty and still shown.
    engine.reports.clear();
    engine.onShowReport = [this](const ReportDocument&) {
        exec("DELETE FROM ZAged WHERE Username = ?", {env().UserName()});
        exec("INSERT INTO ZAged (Username, [Number], DaysOverdue) VALUES ('Tester', 4, 0), ('Other', 8, 12)");
    };
    commands.Run("mnuDDueInvoices");
    ASSERT_EQ(engine.reports.size(), 2);
    // An empty list is still passed, as an empty string, and the list report is still shown.
    EXPECT_EQ(engine.reports[1]->parameter("list"), QVariant(QString("")));
}

// Fails at a chosen step, so the error message can be checked per step: OpenReport when failOpen
// is set, otherwise while the returned document runs.
class FailingEngine : public RecordingReportEngine {
public:
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override
    {
        if (failOpen)
            throw ReportError(429, "The report could not be opened.", "ReportEngine");
        calls.append({"OpenReport", name, {}, {}});
        // The document's run callback always throws, so any report opened from here fails at the
        // run step.
        return std::make_shared<ReportDocument>(
            name, [](ReportDocument&) { throw ReportError(5, "Nothing to show.", "ReportDocument"); });
    }
    bool failOpen = true;
};

TEST_F(ReportCommandsTest, AccountListReportsAFailureWithTheFailingStep)
{
    FailingEngine failing;
    ReportCommands c{&failing};
    c.Run("mnuBAccountList");
    failing.failOpen = false;
    c.Run("mnuBAccountList");
    ASSERT_EQ(prompt.messages.size(), 2);
    // The message names the error number, the entry with a _Click suffix and the failing step,
    // then the message and its source in parentheses, each separated by a blank line.
    EXPECT_EQ(prompt.messages[0].text, "Error 429 in Quorvel::mnuBAccountList_Click::OpenReport()\n\n"
                                       "The report could not be opened.\n\n(ReportEngine)");
    EXPECT_EQ(prompt.messages[1].text,
              "Error 5 in Quorvel::mnuBAccountList_Click::Execute()\n\nNothing to show.\n\n(ReportDocument)");
    EXPECT_EQ(prompt.messages[1].title, "Quorvel");
    EXPECT_EQ(prompt.messages[1].flags, 16);

    // Other entries report failures too instead of letting them escape the menu.
    failing.failOpen = true;
    // The cashbook dialog is accepted so the run reaches OpenReport, which throws.
    failing.answers = {1};
    c.Run("mnuBCashbookReport");
    ASSERT_EQ(prompt.messages.size(), 3);
    EXPECT_TRUE(prompt.messages[2].text.startsWith("Error 429 in Quorvel::mnuBCashbookReport_Click"));
    // Run returns false for a name that is not a known entry.
    EXPECT_FALSE(c.Run("mnuNoSuchReport"));
}

TEST_F(ReportCommandsTest, EveryEntryIsKnownToRun)
{
    // Pins the number of entries, so adding or removing one requires updating this test.
    EXPECT_EQ(ReportCommands::Entries().size(), 32);
    for (const QString& entry : ReportCommands::Entries()) {
        // Cancelling every dialog keeps each run short; Run must still return true for each listed
        // entry.
        engine.answers = {0};
        EXPECT_TRUE(commands.Run(entry)) << entry.toStdString();
    }
}

} // namespace
