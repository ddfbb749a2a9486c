/*
 * Shared test scaffolding for the grid tests. GridDbFixture builds a throwaway data file in a
 * temporary directory for each test, with one items table. It offers helpers to fill the table,
 * open a recordset over it, lay six grid columns over its fields and read stored values back.
 * TearDown releases the recordset and the connection in a set order. EventLog hooks every grid
 * event it knows and appends one text line per event, so tests can compare the order and arguments
 * of raised events.
 */
#pragma once

#include "controls/DataFlexGridCore.h"
#include "controls/GridHelper.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "TestServices.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A small data file with one table of items, a keyset recordset over it and a scripted prompt.
//   Number LONG key, Description TEXT(20) NOT NULL, Amount CURRENCY, Rate DOUBLE, Due DATETIME,
//   Paid YESNO, Note TEXT(50)
class GridDbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The counter gives each test its own connection name ("grid-test-1", "grid-test-2", ...),
        // so QSqlDatabase never sees a name clash within one test process.
        static int serial = 0;
        connection = QStringLiteral("grid-test-%1").arg(++serial);
        db = Db::open(connection, dir.filePath("grid.qvdata"));
        Db::exec(db, "CREATE TABLE GridItems (Number LONG NOT NULL PRIMARY KEY, Description TEXT(20) NOT NULL, "
                     "Amount CURRENCY, Rate DOUBLE, Due DATETIME, Paid YESNO DEFAULT 0, Note TEXT(50))");
    }
    void TearDown() override
    {
        // The recordset goes first because it was opened on this connection. The handle is then
        // cleared before removeDatabase, since Qt warns if a QSqlDatabase copy is still alive.
        rs.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    void addItems(int count)
    {
        // Row i gets Description "Item i", Amount i*10.5, Rate i/100 and Paid i%2, with Note left
        // empty. For example, i=3 gives 31.5, 0.03 and 1. Due's day is i, zero-padded to two
        // digits.
        for (int i = 1; i <= count; ++i)
            Db::exec(db, "INSERT INTO GridItems (Number, Description, Amount, Rate, Due, Paid) VALUES (?, ?, ?, ?, ?, ?)",
                     {i, QStringLiteral("Item %1").arg(i), i * 10.5, i / 100.0, QStringLiteral("2024-03-%1").arg(i, 2, 10, QChar('0')),
                      i % 2});
    }

    void open(const QString& sql = "SELECT Number, Description, Amount, Rate, Due, Paid, Note FROM GridItems ORDER BY Number")
    {
        // Any earlier recordset is replaced; the default query returns all seven columns in Number
        // order.
        rs = std::make_unique<Recordset>();
        rs->Open(db, sql);
    }

    // Columns: Number, Description, Amount ($), Rate (0%), Due (dd/mm/yyyy), Paid (check box).
    void defineColumns(DataFlexGridCore& grid)
    {
        // Every column is unlocked and updateable and takes focus. Due's style 3 is DropDown, as
        // GridHelperTest shows.
        grid.setCols(6);
        grid.setColumns(0, GridHelper::NewColumnDef("Number", "Number", "", 0.1, 0, false, 7, false, true, 0));
        grid.setColumns(1, GridHelper::NewColumnDef("Description", "Description", "", 0.3, 0, false, 1, false, true, 0));
        grid.setColumns(2, GridHelper::NewColumnDef("Amount", "Amount", "$#,##0.00", 0.15, 5, false, 7, false, true, 0));
        grid.setColumns(3, GridHelper::NewColumnDef("Rate", "Rate", "0%", 0.1, 1, false, 7, false, true, 0));
        grid.setColumns(4, GridHelper::NewColumnDef("Due", "Due", "dd/mm/yyyy", 0.15, 3, false, 1, false, true, 0));
        grid.setColumns(5, GridHelper::NewColumnDef("Paid", "Paid", "", 0.1, 4, false, 4, false, true, 0));
    }

    QVariant stored(int number, const QString& field)
    {
        // The field name is spliced into the SQL text, while the number is bound.
        return Db::scalar(db, QStringLiteral("SELECT %1 FROM GridItems WHERE Number = ?").arg(field), {number});
    }
    int count() { return Db::scalar(db, "SELECT COUNT(*) FROM GridItems").toInt(); }

    QTemporaryDir dir;
    QString connection;
    QSqlDatabase db;
    std::unique_ptr<Recordset> rs;
    TestServices services;
    // The reference is declared after services so it binds to an already built member.
    ScriptedPrompt& prompt = services.scripted;
};

// Records the events a grid raises, one line each, with the arguments worth comparing.
struct EventLog {
    QStringList lines;

    // Each handler is replaced and captures this, so the log must outlive the events object.
    // Handlers only record; by-reference arguments such as cancel flags are left as given.
    void attach(DataFlexGridEvents& e)
    {
        e.BeforeInsert = [this](int&) { lines << "BeforeInsert"; };
        e.AfterInsert = [this] { lines << "AfterInsert"; };
        e.BeforeDelete = [this](bool&) { lines << "BeforeDelete"; };
        e.AfterDelete = [this] { lines << "AfterDelete"; };
        e.BeforeColUpdate = [this](int& c, QVariant& o, QVariant& n, int&) {
            // A column 2 change from 10.5 to 12 logs "BeforeColUpdate 2 10.5 -> 12".
            lines << QStringLiteral("BeforeColUpdate %1 %2 -> %3").arg(c).arg(o.toString(), n.toString());
        };
        e.AfterColUpdate = [this](int& c, QVariant&, QVariant& n) {
            lines << QStringLiteral("AfterColUpdate %1 %2").arg(c).arg(n.toString());
        };
        e.BeforeUpdate = [this](Recordset&, int&) { lines << "BeforeUpdate"; };
        e.AfterUpdate = [this](Recordset&) { lines << "AfterUpdate"; };
        e.BeforeColEdit = [this](int& c, int&) { lines << QStringLiteral("BeforeColEdit %1").arg(c); };
        e.RowChange = [this] { lines << "RowChange"; };
        e.RowClick = [this](Recordset& rs) { lines << QStringLiteral("RowClick %1").arg(rs.AbsolutePosition()); };
        e.DropDown = [this](Recordset&, int& c) { lines << QStringLiteral("DropDown %1").arg(c); };
        e.MouseDown = [this](int&, int&, float&, float&) { lines << "MouseDown"; };
        e.MouseUp = [this](int&, int&, float&, float&) { lines << "MouseUp"; };
        e.Click = [this] { lines << "Click"; };
        e.DblClick = [this] { lines << "DblClick"; };
        e.KeyDown = [this](int& k, int&) { lines << QStringLiteral("KeyDown %1").arg(k); };
    }
    // Counts whole-line matches only, so "KeyDown 13" and "KeyDown 9" are different lines.
    int count(const QString& line) const { return int(lines.count(line)); }
    void clear() { lines.clear(); }
};
