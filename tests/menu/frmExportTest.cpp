/*
 * Drives the export settings dialog through its defaults for a given day, the checks it makes on
 * the typed dates when the print button is clicked, and the start, end, style and split it hands
 * on once accepted. Status is 1 after an accepted print click and 0 otherwise, including after
 * Cancel.
 */
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "menu/screens/frmExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class frmExportTest : public DataFileFixture {};

TEST_F(frmExportTest, StartsWithThisMonthSortedAndUnsplit)
{
    frmExport dialog(nullptr, QDate(2003, 7, 15));
    EXPECT_EQ(dialog.windowTitle(), "Export Settings");
    // The first date is the first of the given day's month and the last date is that day, so 15
    // July 2003 gives 01/07/2003 to 15/07/2003.
    EXPECT_EQ(dialog.txtDate[0]->text(), "01/07/2003");
    EXPECT_EQ(dialog.txtDate[1]->text(), "15/07/2003");
    EXPECT_EQ(dialog.Style->currentText(), "Sorted by date");
    EXPECT_EQ(dialog.Style->count(), 2);
    EXPECT_FALSE(dialog.Split->isChecked());
    EXPECT_EQ(dialog.Status, 0);

    dialog.show();
    dialog.grab().save(testOutputDir() + "/menu_frmExport.png");
}

TEST_F(frmExportTest, ExportRefusesDatesThatAreNotDatesOrOutOfOrder)
{
    struct Case {
        QString first, last;
        bool accepted;
        QString message;
    };
    // Short forms such as 1/7/03 are accepted. An impossible day such as 31 February, text that is
    // no date, and a first date after the last are each refused with a message, and the dialog
    // stays open.
    const QList<Case> cases{
        {"1/7/03", "31/12/2003", true, ""},
        {"15/07/2003", "15/07/2003", true, ""},
        {"31/02/2003", "31/03/2003", false, "\"31/02/2003\" is not a date. Please type the date as dd/mm/yyyy."},
        {"01/07/2003", "soon", false, "\"soon\" is not a date. Please type the date as dd/mm/yyyy."},
        {"01/08/2003", "31/07/2003", false, "The first date lies after the last date."},
    };
    for (const Case& c : cases) {
        prompt.messages.clear();
        frmExport dialog(nullptr, QDate(2003, 7, 15));
        dialog.show();
        dialog.txtDate[0]->setText(c.first);
        dialog.txtDate[1]->setText(c.last);
        dialog.cmdPrint->click();
        EXPECT_EQ(dialog.Status, c.accepted ? 1 : 0) << c.first.toStdString();
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.first.toStdString();
        EXPECT_EQ(prompt.messages.isEmpty() ? QString() : prompt.messages[0].text, c.message);
    }
}

TEST_F(frmExportTest, HandsOverItsChoices)
{
    frmExport dialog(nullptr, QDate(2003, 7, 15));
    dialog.txtDate[0]->setText("15/6/03");
    dialog.txtDate[1]->setText("10 Aug 2003");
    dialog.Style->setCurrentIndex(1);
    dialog.Split->setChecked(true);
    dialog.cmdPrint->click();
    EXPECT_EQ(dialog.Status, 1);
    // The dates come back as dd/mm/yyyy whatever form was typed, here 15/6/03 and 10 Aug 2003.
    EXPECT_EQ(dialog.StartDate(), "15/06/2003");
    EXPECT_EQ(dialog.EndDate(), "10/08/2003");
    const WorkbookExportSettings s = dialog.Settings();
    EXPECT_EQ(s.StartDate, QDate(2003, 6, 15));
    EXPECT_EQ(s.EndDate, QDate(2003, 8, 10));
    EXPECT_EQ(s.Style, CashbookSheetStyle::GroupedByAccount);
    EXPECT_TRUE(s.Split);

    // Status is set to 1 first, so the check shows that Cancel resets it rather than leaving the
    // default.
    dialog.Status = 1;
    dialog.cmdCancel->click();
    EXPECT_EQ(dialog.Status, 0);
}

} // namespace
