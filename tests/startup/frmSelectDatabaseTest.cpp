/*
 * Drives frmSelectDatabase, built from three names, with real mouse clicks on a fresh dialog for
 * each case. It checks that Selected holds the chosen name only after OK or a double click, and
 * that the dialog is hidden whichever way it ends. The dialog's captions are checked last.
 */
#include "Patience.h"
#include "TestPaths.h"

#include "startup/screens/frmSelectDatabase.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(frmSelectDatabaseTest, OkTakesTheSelectedNameCancelAndNoSelectionGiveNothing)
{
    const QStringList names{"Shop", "Branch", "Old books"};
    struct Case {
        const char* name;
        int row;          // -1: nothing selected
        const char* button; // "cmdOK", "cmdCancel" or "" for a double click
        QString expected;
    };
    const QList<Case> cases = {{"ok", 1, "cmdOK", "Branch"},
                               {"ok without a selection", -1, "cmdOK", ""},
                               {"cancel", 2, "cmdCancel", ""},
                               {"double click", 2, "", "Old books"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmSelectDatabase dlg(names, nullptr);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, kPatienceMs));
        auto* list = dlg.findChild<QListWidget*>("FileList");
        ASSERT_EQ(list->count(), 3);
        // A new dialog starts with no row selected, so the OK case with row -1 must leave Selected
        // empty.
        EXPECT_TRUE(list->selectedItems().isEmpty());
        if (c.row >= 0) list->setCurrentRow(c.row);
        if (QString(c.button).isEmpty()) {
            // Both clicks land on the centre of the item's rectangle, which is row 2 (Old books)
            // in the double-click case.
            const QRect r = list->visualItemRect(list->item(c.row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            if (QString(c.name) == "cancel") dlg.grab().save(testOutputDir() + "/frmSelectDatabase.png");
            QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
        }
        EXPECT_EQ(dlg.Selected, c.expected);
        EXPECT_FALSE(dlg.isVisible());
    }
    // The captions are read from a dialog that is never shown.
    frmSelectDatabase dlg(names, nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Load database");
    EXPECT_EQ(dlg.findChild<QLabel*>("lblSelect")->text(), "Please select a database to load :");
    EXPECT_EQ(dlg.findChild<QPushButton*>("cmdOK")->text(), "&OK");
    EXPECT_EQ(dlg.findChild<QPushButton*>("cmdCancel")->text(), "&Cancel");
}
