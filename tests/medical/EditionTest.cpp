/*
 * Each test runs twice, once with services.medicalEdition off and once on, named Standard and
 * Medical by the instantiation, and compares what the screens show with that flag. SetUp points
 * the environment at the fixture's directory and the data file "Test" before setting the flag.
 * Tests open screens through shown(), which owns them, so each screen can be destroyed before the
 * next one opens. TearDown deletes every window the registry still holds.
 */
#include "Patience.h"
#include "DataFileFixture.h"

#include "invoices/screens/frmClients.h"
#include "invoices/screens/frmInvoices.h"
#include "menu/MenuCommands.h"
#include "menu/screens/frmMenu.h"
#include "menu/screens/frmOptions.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/modMain.h"
#include "startup/screens/frmLogin.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

// What the medical practitioners' edition changes in the screens every program has, read from
// services().medicalEdition: quorvel runs with it off, quorvel-medical with it on.
class EditionTest : public DataFileFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().setDataPath(dir.path());
        env().setDataFile("Test");
        services.medicalEdition = GetParam();
    }
    void TearDown() override
    {
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        // Runs deleteLater requests queued while the windows were deleted, before
        // DataFileFixture's own teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }
    template <class T> std::unique_ptr<T> shown(T* w)
    {
        w->show();
        // EXPECT rather than ASSERT: a window that is not exposed in time is recorded as a
        // failure, but the widget is still returned and owned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kPatienceMs));
        return std::unique_ptr<T>(w);
    }
    // Read from the same parameter SetUp gives services.medicalEdition, so the expectations and
    // the edition always agree.
    const bool medical = GetParam();
};

TEST_P(EditionTest, TheMenuShowsTheMedicalEntriesOnlyInTheMedicalEdition)
{
    EXPECT_EQ(modMain::IsMedicalEdition(), medical);
    EXPECT_EQ(frmLogin::VersionText().endsWith(" [med]"), medical);
    EXPECT_EQ(MenuCommands::VersionText().endsWith(" Medical Practitioners Edition"), medical);

    frmMenu* menu = WindowRegistry::instance().single<frmMenu>("frmMenu", [] { return new frmMenu; });
    menu->show();
    for (const char* name : {"mnuBTimesheet", "mnuBPrices", "mnuBMedicalIncomeReport", "mnuBMedicalScheduleReport"})
        EXPECT_EQ(menu->entry(name)->isVisible(), medical) << name;
    // isHidden reads the widget's own hidden flag, so the button and label are judged apart from
    // their parents' visibility.
    EXPECT_EQ(!menu->findChild<QPushButton*>("optButton_8")->isHidden(), medical);
    EXPECT_EQ(!menu->findChild<QLabel*>("lblDescription_8")->isHidden(), medical);
    // This entry is hidden in both editions.
    EXPECT_FALSE(menu->entry("mnuUSynchMD")->isVisible());

    // The appointment book opens at start only in the medical edition.
    env().SaveLocalSetting("StartupTimesheet", "1");
    // The saved setting alone is not enough: the pending answer also needs the edition flag passed
    // in to be true.
    EXPECT_EQ(MenuCommands::StartupTimesheetPending(modMain::IsMedicalEdition()), medical);
}

TEST_P(EditionTest, OptionsClientsAndInvoicesFollowTheEdition)
{
    auto options = shown(new frmOptions);
    EXPECT_EQ(options->chkStartupTimesheet->isVisible(), medical);
    options.reset();

    auto clients = shown(new frmClients);
    clients->setTable("D");
    EXPECT_EQ(clients->cmdDetails->isVisible(), medical);
    clients.reset();

    auto invoices = shown(new frmInvoices);
    invoices->setProperty("Table", "D");
    EXPECT_EQ(invoices->findChild<QAction*>("mnuPrintMedicalInvoice")->isVisible(), medical);
    // In table "D" the Freight field is hidden only in the medical edition; table "C" shows it in
    // either.
    EXPECT_EQ(!invoices->Freight->isHidden(), !medical);
    invoices->setProperty("Table", "C");
    EXPECT_FALSE(invoices->Freight->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Medical" : "Standard"; });
