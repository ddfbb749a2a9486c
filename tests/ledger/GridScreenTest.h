/*
 * Fixture for record-screen tests that drive a DataFlexGrid with real mouse and key events and
 * then read the database. SetUp gives the user 'Tester' the right to delete; TearDown ends the
 * dialog polls before the data file fixture tears down. open<Screen>() shows a screen and waits
 * until it is active, so typed keys reach it; type() clicks a cell, clears it, types and presses
 * Return; rowOf() finds a row by one field's value.
 */
#pragma once

#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "controls/widgets/DataFlexGrid.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <memory>

// Typing into a record screen's grid as a user does; the dialogs a test answers are polled by
// polls, which end with the test.
class GridScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // INSERT OR REPLACE works whether or not the data file already holds a Tester row.
        Db::exec(db(), "INSERT OR REPLACE INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    }
    void TearDown() override
    {
        polls.endWithTest();
        DataFileFixture::TearDown();
    }
    template <class Screen>
    std::unique_ptr<Screen> open()
    {
        auto form = std::make_unique<Screen>();
        form->show();
        form->activateWindow();
        // EXPECT rather than ASSERT: a window that never becomes active fails the test, but the
        // form is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        return form;
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void clickCell(DataFlexGrid* grid, int row, int col)
    {
        QTableView* t = grid->innerGrid();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, col)).center());
    }
    static void type(DataFlexGrid* grid, int row, int col, const QString& text)
    {
        clickCell(grid, row, col);
        // Ctrl+A then Delete clear whatever the cell's editor holds, so the typed text replaces
        // it; empty text leaves the cell empty, and Return commits the edit.
        UserInput::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus(), Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(focus(), text);
        QTest::keyClick(focus(), Qt::Key_Return);
    }
    static int rows(DataFlexGrid* grid) { return grid->innerGrid()->model()->rowCount(); }
    static int rowOf(DataFlexGrid* grid, const QString& field, const QString& value)
    {
        std::unique_ptr<Recordset> rs = grid->RecordsetClone();
        int i = 0;
        // Position in the clone's order, counted from 0; the first match wins, and -1 means no
        // record matches.
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext(), ++i)
            if (rs->Value(field).toString() == value) return i;
        return -1;
    }
    static void screenshot(QWidget* form, const QString& name)
    {
        // Pending events, repaints among them, are handled first so the grab shows the current
        // state.
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QDir(testOutputDir()).filePath(name + ".png")));
    }
    QVariant taxCode(const QString& code, const char* column)
    {
        // The column name is spliced into the SQL and the code is bound; with no such code the
        // result is an invalid QVariant, which the tests check with isValid().
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM UTaxCodes WHERE Code = ?").arg(QLatin1String(column)), {code});
    }

    WindowPolls polls;
};

