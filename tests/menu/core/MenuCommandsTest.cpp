/*
 * Checks the menu-level helpers. RunLoadSteps must run every registered load command even when one
 * throws, show one titled message per failure, and skip keys that are not registered. The
 * remaining tests pin down pure rules: when the startup timesheet is due, when the tax-form entry
 * shows, and how import output lines become one summary.
 */
#include "DataFileFixture.h"

#include "menu/MenuCommands.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

namespace {

// Takes its database, services and prompt recorder from DataFileFixture, so each test starts from
// a fresh data file.
class MenuCommandsTest : public DataFileFixture {};

// A failing load step is reported and the steps after it still run.
TEST_F(MenuCommandsTest, LoadStepsGoOnAfterAFailure)
{
    // The test expects RunLoadSteps itself to remove this row; with both commands replaced by
    // stubs, the count of zero below comes from the load steps and not from the stubs.
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [ParentNumber]) VALUES (7, 70)");
    QStringList ran;
    services.commands.add(CommandKeys::RequeryAccountRules, [&] {
        ran << "rules";
        // The DbError message becomes the second paragraph of the prompt, after the step's own
        // sentence and a blank line.
        throw DbError(5, "The rules table is locked.");
    });
    services.commands.add(CommandKeys::ProcessDueScheduledPayments, [&] { ran << "payments"; });
    MenuCommands::RunLoadSteps();
    EXPECT_EQ(ran, (QStringList{"rules", "payments"}));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 0);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "The trial balance rules could not be refreshed.\r\n\r\nThe rules table is locked.");
    EXPECT_EQ(prompt.messages[0].title, "Quorvel Menu");

    // Unset procedures are skipped.
    services.commands.remove(CommandKeys::RequeryAccountRules);
    // With both keys removed, RunLoadSteps must neither throw nor prompt, which shows a missing
    // command counts as a skip and not as a failure.
    services.commands.remove(CommandKeys::ProcessDueScheduledPayments);
    prompt.messages.clear();
    MenuCommands::RunLoadSteps();
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(MenuCommandsTest, AppointmentBookOpensAtStartOnlyInTheMedicalEditionWhenAsked)
{
    const QList<std::tuple<QString, bool, bool>> cases{
        {"1", true, true}, {"1", false, false}, {"0", true, false}, {"", true, false},
        {"0.4", true, false}, {"0.6", true, true}, {"yes", true, false}};
    // A pending result needs a medical edition and a numeric setting that counts as set: "0.6"
    // counts and "0.4" does not, as if rounded. Non-numbers such as "yes" and the empty string
    // count as zero.
    for (const auto& [setting, medical, pending] : cases) {
        env().SaveLocalSetting("StartupTimesheet", setting);
        EXPECT_EQ(MenuCommands::StartupTimesheetPending(medical), pending) << setting.toStdString() << medical;
    }
}

TEST(MenuCommandsRules, TaxFormEntryShowsUnlessTheSettingIsExactlyNone)
{
    EXPECT_FALSE(MenuCommands::ShowsTaxFormEntry("none"));
    // The match is exact and case-sensitive: "None" and "none " with a trailing space still show
    // the entry.
    for (const char* value : {"None", "", "quarterly", "none "}) EXPECT_TRUE(MenuCommands::ShowsTaxFormEntry(value));
}

} // namespace

// The import's lines make one message: the result first, twenty warnings, then how many more.
TEST(MenuCommandsRules, ImportSummaryPutsTheResultFirstAndShowsTwentyWarnings)
{
    QStringList lines;
    // The thirty warnings come before the result line, so the summary has to move the result to
    // the top.
    for (int i = 1; i <= 30; ++i) lines << QStringLiteral("Warning 0x3E9: line %1: the patient code is empty.").arg(i);
    lines << QStringLiteral("Successfully imported 0/30 patient records");
    // Expected layout: 1 result line + 20 warnings + 1 line for the other 10 warnings = 22 lines.
    // shown[20] is the twentieth warning, because shown[0] is the result.
    const QStringList shown = MenuCommands::ImportSummary(lines).split('\n');
    ASSERT_EQ(shown.size(), 22);
    EXPECT_EQ(shown.first(), "Successfully imported 0/30 patient records");
    EXPECT_TRUE(shown[20].contains("line 20:"));
    EXPECT_EQ(shown.last(), "and 10 more warnings.");
    // With no warnings there is no count line and no trailing newline, only the result line as
    // given.
    EXPECT_EQ(MenuCommands::ImportSummary({"Successfully imported 2/2 patient records"}),
              "Successfully imported 2/2 patient records");
}
