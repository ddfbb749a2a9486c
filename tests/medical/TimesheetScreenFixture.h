#pragma once

#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowPolls.h"

#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/screens/RegisterInvoices.h"
#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "medical/screens/RegisterMedical.h"
#include "medical/screens/frmTimesheet.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {
const QDateTime kNow(QDate(2026, 3, 20), QTime(8, 30));
}

// The appointment book on a fresh data file of the medical practitioners' edition, driven through
// its controls; the practitioners and bills it meets are written by the book's own rules.
class TimesheetScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.clock = [] { return kNow; };
        services.windows = &windows;
        services.medicalEdition = true;
        RegisterInvoices();
        RegisterMedical();
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    }
    void TearDown() override
    {
        polls.endWithTest();
        form.reset();
        windows.unloadAllExcept({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }
    void open()
    {
        form.reset(qobject_cast<frmTimesheet*>(windows.create("frmTimesheet")));
        ASSERT_TRUE(form);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    }
    qint64 practitioner(const QString& name)
    {
        const Practitioners::Added a = Practitioners::Add(db());
        EXPECT_EQ(a.Outcome, Practitioners::AddOutcome::Added);
        Practitioners::Rename(db(), a.Practitioner.Number, name);
        return a.Practitioner.Number;
    }
    void client(const QString& code, const QString& name)
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES (?, ?)", {code, name});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values).toInt(); }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values); }
    qint64 slot(const QString& time)
    {
        return value("SELECT LineNumber FROM MTimesheetLines WHERE SheetNumber = ? AND [Time] = ?", {form->CurrentSheet(), time})
            .toLongLong();
    }
    DataFlexGrid* grid() { return form->dgLines; }
    // The cell of a day of the month the calendar shows, where the user sees it (the days of the
    // months before and after, shown around it, left aside).
    QModelIndex calendarDay(int day)
    {
        QAbstractItemView* days = form->calDate->findChild<QAbstractItemView*>();
        if (!days) return {};
        bool inMonth = false;
        for (int r = 0; r < days->model()->rowCount(); ++r)
            for (int c = 0; c < days->model()->columnCount(); ++c) {
                const QModelIndex index = days->model()->index(r, c);
                if (index.data().toString() == "1") inMonth = true;
                if (inMonth && index.data().toString() == QString::number(day)) return index;
            }
        return {};
    }
    // Clicks a day of the month the calendar shows.
    void clickDay(int day)
    {
        const QModelIndex index = calendarDay(day);
        ASSERT_TRUE(index.isValid()) << "no day " << day << " in the calendar";
        ASSERT_TRUE(UserInput::clickCell(form->calDate->findChild<QAbstractItemView*>(), index.row(), index.column()));
    }
    QString caption(int col) { return grid()->Columns(col).Caption; }
    // Clicks the appointment cell (row, col) where the sheet draws it, as a user reaches it.
    void go(int row, int col) { ASSERT_TRUE(UserInput::clickCell(grid()->innerGrid(), row, col)); }
    // Clicks the cell at (row, col) and types into it in place of its text (left open: the caller
    // leaves it with a key of its choice).
    void type(int row, int col, const QString& text, bool clear = true)
    {
        go(row, col);
        typeHere(text, clear);
    }
    // Types into the current cell, in place of its text or before it.
    void typeHere(const QString& text, bool clear = true)
    {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && grid()->isAncestorOf(editor));
        if (clear) {
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
            ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
        } else {
            ASSERT_TRUE(UserInput::key(Qt::Key_Home));
        }
        if (!text.isEmpty()) {
            ASSERT_TRUE(UserInput::type(text));
        }
    }
    void bill(qint64 number, qint64 line, int boundColumn)
    {
        Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, ?, ?, 'X')",
                 {number, form->CurrentSheet(), line, boundColumn});
        Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode) VALUES (?, ?, '23')", {number, number * 10});
    }

    // The dialogs a test answers once they are up; the polls end with the test.
    WindowPolls polls;
    WindowRegistry windows;
    std::unique_ptr<frmTimesheet> form;
};
