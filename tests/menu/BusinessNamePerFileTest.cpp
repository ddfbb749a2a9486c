#include "Patience.h"
#include "DataFileFixture.h"

#include "menu/screens/frmSettings.h"

#include <QPushButton>
#include <QTest>
#include <memory>

// Two businesses kept on one computer: each data file's settings screen shows and saves the
// names of that business, whatever the other one was called when it was last edited here.
class BusinessNamePerFileTest : public DataFileFixture {
protected:
    void TearDown() override
    {
        form.reset();
        DataFileFixture::TearDown();
    }
    // Opens the settings of the named file, changes nothing and saves.
    void openAndSave(const QString& file, const QStringList& expected)
    {
        env().setDataFile(file);
        form = std::make_unique<frmSettings>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
        EXPECT_EQ(form->fieldText(0), expected[0]);
        EXPECT_EQ(form->fieldText(4), expected[1]);
        QTest::mouseClick(form->cmdSave, Qt::LeftButton);
        form.reset();
    }

    std::unique_ptr<frmSettings> form;
};

TEST_F(BusinessNamePerFileTest, EachFileShowsAndSavesItsOwnNames)
{
    env().CreateDatabase(dir.path(), "Alpha", false);
    env().SaveSetting("CompanyName", "Alpha Pty Ltd");
    env().SaveSetting("BusinessName", "Alpha Plumbing");
    env().CreateDatabase(dir.path(), "Bravo", false);
    env().SaveSetting("CompanyName", "Bravo Pty Ltd");
    env().SaveSetting("BusinessName", "Bravo Bakery");

    openAndSave("Alpha", {"Alpha Pty Ltd", "Alpha Plumbing"});
    openAndSave("Bravo", {"Bravo Pty Ltd", "Bravo Bakery"});
    EXPECT_EQ(env().GetSetting("BusinessName"), "Bravo Bakery");
    EXPECT_EQ(env().GetSetting("CompanyName"), "Bravo Pty Ltd");
    env().setDataFile("Alpha");
    EXPECT_EQ(env().GetSetting("BusinessName"), "Alpha Plumbing");

    // A file without names of its own shows the names last edited on this computer.
    env().CreateDatabase(dir.path(), "Charlie", false);
    openAndSave("Charlie", {"Bravo Pty Ltd", "Bravo Bakery"});
}
