#pragma once

#include "DataFileFixture.h"
#include "TestPaths.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "controls/DataFlexGridCore.h"
#include "controls/widgets/DataFlexGrid.h"
#include "invoices/screens/RegisterInvoices.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>

// A data file with a user who may delete, the invoices subsystem registered, and helpers to show
// a window as the user would, to let another window take the activation, and to act on a modal
// window once it is shown.
class InvoicesScreenFixture : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        RegisterInvoices();
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        services.clock = [] { return QDateTime(QDate(2025, 3, 4), QTime(9, 30, 0)); };
    }
    void TearDown() override
    {
        polls.endWithTest();
        for (const QPointer<QWidget>& w : std::as_const(owned)) delete w.data();
        delete other;
        DataFileFixture::TearDown();
    }
    template <class T> T* make(const QString& name)
    {
        auto* w = qobject_cast<T*>(WindowRegistry::instance().create(name));
        EXPECT_NE(w, nullptr) << name.toStdString();
        owned << w;
        return w;
    }
    void show(QWidget* w) { showActive(w); }
    // Another window of the program takes the activation (what that sets going the test waits for).
    void clickElsewhere() { activateOther(other); }
    // Runs act on the first visible top-level window of that name once it appears (a modal
    // window shown by the code under test; once it takes the keys, for an act WithKeys); the poll
    // ends with the test.
    void whenShown(const QString& name, std::function<void(QWidget*)> act, WindowPolls::Acts acts = WindowPolls::Acts::ByClicks)
    {
        polls.whenShown(name, std::move(act), acts);
    }
    // Types into a box and leaves it for the next one, as the user does.
    void type(QWidget* box, const QString& text, QWidget* next)
    {
        box->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(box)) combo->setEditText(text);
        next->setFocus();
        QApplication::processEvents();
    }
    void client(const QString& code, const QString& name, const QVariant& term = QVariant())
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Term) VALUES (?, ?, ?)", {code, name, term});
    }
    QVariant clientField(const QString& code, const QString& field)
    {
        return Db::scalar(db(), QString("SELECT %1 FROM BClients WHERE [Number] = ?").arg(field), {code});
    }
    // Types into a cell of the grid's current row and leaves the cell, as the user does.
    void typeGridCell(DataFlexGrid* grid, int col, const QString& text)
    {
        DataFlexGridCore& c = grid->core();
        c.setCol(col);
        ASSERT_TRUE(c.BeginCellEdit()) << col;
        c.setText(text);
        c.CommitCell();
    }
    // Presses the drop-down button of a cell of the grid's current row.
    void pressDropDown(DataFlexGrid* grid, int col)
    {
        DataFlexGridCore& c = grid->core();
        c.setCol(col);
        c.BeginCellEdit();
        c.dropDownButtonPressed();
    }
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    void shot(QWidget* w, const QString& file) { ASSERT_TRUE(w->grab().save(testOutputDir() + "/" + file)); }

    WindowPolls polls;
    QList<QPointer<QWidget>> owned;
    QWidget* other = nullptr;
};
