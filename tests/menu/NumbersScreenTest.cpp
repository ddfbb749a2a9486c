/*
 * Tests the starting numbers screen over the UNumbers table of a new data file, plus one test of
 * CounterRules on its own. Each fixture test opens frmNumbers and drives its grid with real clicks
 * and keys. It then checks UNumbers with direct queries, and checks what the screen said through
 * the fixture's recorded prompt messages. listed reads the counters in the grid recordset's order,
 * and enterNext finds a counter's row from that list, so open must come before either.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "controls/widgets/DataFlexGrid.h"
#include "menu/CounterRules.h"
#include "menu/screens/frmNumbers.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

// The starting numbers screen over the counters of a new data file.
class NumbersTest : public DataFileFixture {
protected:
    void TearDown() override
    {
        // The screen goes first, before anything the fixture's own teardown releases.
        form.reset();
        DataFileFixture::TearDown();
    }
    void open()
    {
        form = std::make_unique<frmNumbers>();
        form->show();
        form->activateWindow();
        // The window must be active so that the clicks and keys sent later reach its grid.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    }
    QStringList listed()
    {
        QStringList counters;
        Recordset* rs = form->dgLines->Recordset();
        // Walking the grid's recordset from first to end gives the grid's row order; the recordset
        // is left at its end.
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) counters << rs->Value("Counter").toString();
        return counters;
    }
    void clickCell(int row, int col)
    {
        QTableView* t = form->dgLines->innerGrid();
        // Clicks the centre of the cell's rectangle inside the viewport, as a user would.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, col)).center());
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    // Types a next number into the row of the counter and leaves the row.
    void enterNext(const QString& counter, const QString& text)
    {
        // The row comes from the counter's place in listed(); column 1 of the view holds the next
        // number.
        clickCell(int(listed().indexOf(counter)), 1);
        // Select-all then Delete empties the cell, so the typed text replaces the old number; with
        // an empty text the cell is left empty.
        UserInput::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focus(), Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(focus(), text);
        // Return ends the edit, and Commit then writes the row, so the queries that follow see the
        // new value.
        QTest::keyClick(focus(), Qt::Key_Return);
        form->dgLines->Commit();
    }
    QVariant next(const QString& counter)
    {
        // Reads the table directly, not through the screen.
        return Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = ?", {counter});
    }
    int counters() { return Db::scalar(db(), "SELECT COUNT(*) FROM UNumbers").toInt(); }

    std::unique_ptr<frmNumbers> form;
};

TEST(NumbersRulesTest, CountersKnowTheColumnTheyNumber)
{
    struct Case {
        const char* counter;
        const char* table;
        const char* column;
    };
    // "dinvoice" in lower case must still find DInvoices, so the lookup does not depend on case.
    const Case cases[] = {{"Transaction", "BTransactions", "Number"}, {"dinvoice", "DInvoices", "Number"},
                          {"CInvoice", "CInvoices", "Number"},        {"DQuote", "DQuotes", "Number"},
                          {"CPurchaseOrder", "CPurchaseOrders", "Number"}, {"ChequeBatch", "BChequeBatches", "Number"},
                          {"DInvoiceLine", "DInvoiceLines", "LineNumber"}};
    for (const Case& c : cases) {
        QString table, column;
        ASSERT_TRUE(CounterRules::NumberedColumn(c.counter, &table, &column)) << c.counter;
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(column, c.column);
    }
    EXPECT_FALSE(CounterRules::NumberedColumn("NoSuchCounter", nullptr, nullptr));
    // Null, an empty string and 0 all become 1, while 250 is kept as it is.
    EXPECT_EQ(CounterRules::Normalised(QVariant()), 1);
    EXPECT_EQ(CounterRules::Normalised(QString()), 1);
    EXPECT_EQ(CounterRules::Normalised(0), 1);
    EXPECT_EQ(CounterRules::Normalised(250), 250);
}

TEST_F(NumbersTest, ListsOnlyConfigurableCounters)
{
    open();
    // Only these five counters, in this order, out of the 29 rows in UNumbers.
    EXPECT_EQ(listed(), QStringList({"DInvoice", "CInvoice", "CPurchaseOrder", "DQuote", "ChequeBatch"}));
    form.reset();

    Db::exec(db(), "UPDATE UNumbers SET Configurable = 0");
    open();
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(NumbersTest, AnEmptiedNextNumberIsStoredAsOne)
{
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 40 WHERE Counter = 'DQuote'");
    open();
    // Emptying 40 stores 1 with no prompt, and the grid then shows 1 too.
    enterNext("DQuote", "");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(next("DQuote").toInt(), 1);
    EXPECT_EQ(form->dgLines->core().cellText(listed().indexOf("DQuote") + 1, 2), "1");

    enterNext("DQuote", "500");
    EXPECT_EQ(next("DQuote").toInt(), 500);
}

TEST_F(NumbersTest, ANextNumberAlreadyUsedIsRefusedNamingTheHighest)
{
    // 12 is inserted after 57, so the limit must come from the highest number and not from the
    // last row.
    Db::exec(db(), "INSERT INTO DInvoices (Number) VALUES (57)");
    Db::exec(db(), "INSERT INTO DInvoices (Number) VALUES (12)");
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 58 WHERE Counter = 'DInvoice'");
    open();
    struct Case {
        const char* typed;
        bool refused;
    };
    // 57 (equal to the highest) and 3 (below it) are refused; 58 and 1000 are taken.
    const Case cases[] = {{"57", true}, {"3", true}, {"58", false}, {"1000", false}};
    for (const Case& c : cases) {
        prompt.messages.clear();
        // The refusal's message is answered with Cancel, after which the stored number stays 58.
        prompt.answers = {MsgBox::Cancel};
        enterNext("DInvoice", c.typed);
        if (c.refused) {
            ASSERT_EQ(prompt.messages.size(), 1) << c.typed;
            EXPECT_TRUE(prompt.messages[0].text.startsWith(
                "The next number must be greater than 57, the highest number already used."));
            EXPECT_EQ(next("DInvoice").toInt(), 58) << c.typed;
        } else {
            EXPECT_TRUE(prompt.messages.isEmpty()) << c.typed;
            // Compared as text, so an accepted number is stored exactly as typed.
            EXPECT_EQ(next("DInvoice").toString(), c.typed);
        }
    }
}

TEST_F(NumbersTest, NoCounterIsAddedOrDeleted)
{
    open();
    const int rows = form->dgLines->innerGrid()->model()->rowCount();
    // Add New must neither add a grid row nor start a new row.
    QTest::mouseClick(form->cmdAddNew, Qt::LeftButton);
    EXPECT_EQ(form->dgLines->innerGrid()->model()->rowCount(), rows);
    EXPECT_FALSE(form->dgLines->core().isNewRow());

    clickCell(0, 0);
    QTest::mouseClick(form->cmdDelete, Qt::LeftButton);
    // Delete on the first row is refused with the rule's own message, and no counter leaves the
    // table or the list.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, CounterRules::DeleteRefusedMessage());
    EXPECT_EQ(counters(), 29);
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(NumbersTest, Screenshot)
{
    // A changed next number, so the picture shows an edited value.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 1001 WHERE Counter = 'DInvoice'");
    open();
    form->grab().save(testOutputDir() + "/frmNumbers.png");
}
