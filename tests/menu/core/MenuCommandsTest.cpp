#include "DataFileFixture.h"

#include "menu/MenuCommands.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

namespace {

class MenuCommandsTest : public DataFileFixture {};

// A failing load step is reported and the steps after it still run.
TEST_F(MenuCommandsTest, LoadStepsGoOnAfterAFailure)
{
    Db::exec(db(), "INSERT INTO BTransactions ([Number], [ParentNumber]) VALUES (7, 70)");
    QStringList ran;
    services.commands.add(MenuCommands::RequeryAccountRules, [&] {
        ran << "rules";
        throw DbError(5, "The rules table is locked.");
    });
    services.commands.add(MenuCommands::ProcessDueScheduledPayments, [&] { ran << "payments"; });
    MenuCommands::RunLoadSteps();
    EXPECT_EQ(ran, (QStringList{"rules", "payments"}));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 0);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "The trial balance rules could not be refreshed.\r\n\r\nThe rules table is locked.");
    EXPECT_EQ(prompt.messages[0].title, "Quorvel Menu");

    // Unset procedures are skipped.
    services.commands.remove(MenuCommands::RequeryAccountRules);
    services.commands.remove(MenuCommands::ProcessDueScheduledPayments);
    prompt.messages.clear();
    MenuCommands::RunLoadSteps();
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(MenuCommandsTest, AppointmentBookOpensAtStartOnlyInTheMedicalEditionWhenAsked)
{
    const QList<std::tuple<QString, bool, bool>> cases{
        {"1", true, true}, {"1", false, false}, {"0", true, false}, {"", true, false},
        {"0.4", true, false}, {"0.6", true, true}, {"yes", true, false}};
    for (const auto& [setting, medical, pending] : cases) {
        env().SaveLocalSetting("StartupTimesheet", setting);
        EXPECT_EQ(MenuCommands::StartupTimesheetPending(medical), pending) << setting.toStdString() << medical;
    }
}

TEST(MenuCommandsRules, TaxFormEntryShowsUnlessTheSettingIsExactlyNone)
{
    EXPECT_FALSE(MenuCommands::ShowsTaxFormEntry("none"));
    for (const char* value : {"None", "", "quarterly", "none "}) EXPECT_TRUE(MenuCommands::ShowsTaxFormEntry(value));
}

} // namespace
