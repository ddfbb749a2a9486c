/*
 * Tests SearchQuery, which turns a search type, field, typed text and today's date into an SQL
 * statement with bound values and column definitions, and frmSearch, the window built on it. The
 * SearchTest fixture inserts transactions, clients, invoices and lines straight into the data
 * file. run() then builds the statement, executes it and collects one column. The window tests
 * register a factory for the owning screen under "frmTransactions" and check that Display passes
 * the chosen row to that screen as a SearchHit through ISearchHitScreen. TearDown deletes
 * registered windows and clears the factory so that no test inherits them.
 */
#include "controls/SearchQuery.h"
#include "controls/screens/frmSearch.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"

#include "DataFileFixture.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <tuple>

namespace {

// An owning screen as the search sees it: found by name, asked to show a hit.
class FakeOwningScreen : public QWidget, public ISearchHitScreen {
    Q_OBJECT
public:
    // Records every hit it is given and returns accept, which is what the search sees from the
    // owning screen.
    bool ShowSearchHit(const SearchHit& hit) override
    {
        hits << hit;
        return accept;
    }
    QList<SearchHit> hits;
    bool accept = true;
};

} // namespace

class SearchTest : public DataFileFixture {
protected:
    // An empty date is stored as NULL, and payment is stored as 1 or 0. A non-zero parent makes a
    // split line; the payee test shows that such lines are not listed.
    void addTransaction(int number, const QString& date, const QString& details, double amount, bool payment,
                        int parent = 0)
    {
        Db::exec(db(),
                 "INSERT INTO BTransactions (Number, ParentNumber, [Date], Details, Amount, Payment) VALUES (?, ?, ?, ?, ?, ?)",
                 {number, parent, date.isEmpty() ? QVariant() : QVariant(date), details, amount, payment ? 1 : 0});
    }
    void addClient(const QString& number, const QString& name, const QString& term)
    {
        Db::exec(db(), "INSERT INTO BClients (Number, Name, Term) VALUES (?, ?, ?)", {number, name, term});
    }
    // Adds one line per stillDue value. Each LineNumber is the highest in the whole table plus 1,
    // so numbers stay unique across invoices. An empty list leaves the invoice with no lines and
    // so a Null balance.
    void addInvoice(int number, const QString& date, const QString& client, const QVariantList& stillDue,
                    const QString& description = QString())
    {
        Db::exec(db(), "INSERT INTO DInvoices (Number, [Date], Client) VALUES (?, ?, ?)", {number, date, client});
        for (const QVariant& due : stillDue)
            Db::exec(db(),
                     "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, Description, StillDue) VALUES "
                     "((SELECT IFNULL(MAX(LineNumber), 0) + 1 FROM DInvoiceLines), ?, ?, ?)",
                     {number, description, due});
    }
    // The values of one column of the rows a statement finds.
    QVariantList run(SearchQuery::Type type, const QString& field, const QString& text, const QString& column,
                     const QDate& today = QDate(2025, 6, 30))
    {
        const SearchQuery::Statement s = SearchQuery::Build(type, field, text, today);
        QVariantList out;
        if (s.sql.isEmpty()) return out;
        QSqlQuery q = Db::exec(db(), s.sql, s.values);
        while (q.next()) out << q.value(column);
        return out;
    }
    // Builds the expected list for comparison with a column of numbers.
    static QVariantList ints(std::initializer_list<int> v)
    {
        QVariantList out;
        for (int i : v) out << i;
        return out;
    }
    // Used where the statement's order is not under test; values are compared as long long.
    static QVariantList sorted(QVariantList v)
    {
        std::sort(v.begin(), v.end(), [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
        return v;
    }
};

TEST_F(SearchTest, PayeeWordsMatchInAnyOrderWithoutRegardToCase)
{
    // Row 4 is a receipt, row 5 is a split line under row 1, and row 6 has a Null payee, so none
    // of them can match a payment payee search.
    addTransaction(1, "2025-03-01", "AB Smith CD", 10, true);
    addTransaction(2, "2025-03-02", "cd and ab", 10, true);
    addTransaction(3, "2025-03-03", "Ab only", 10, true);
    addTransaction(4, "2025-03-04", "ab cd receipt", 10, false);
    addTransaction(5, "2025-03-05", "ab cd split line", 10, true, 1);
    addTransaction(6, "2025-03-06", QString(), 10, true);

    EXPECT_EQ(sorted(run(SearchQuery::Payment, "Payee", "ab cd", "Number")), ints({1, 2}));
    EXPECT_EQ(sorted(run(SearchQuery::Payment, "payee", "CD AB", "Number")), ints({1, 2}));
    EXPECT_EQ(run(SearchQuery::Receipt, "Payee", "ab cd", "Number"), ints({4}));
    // Two blanks give an empty word, which any non-empty payee holds.
    EXPECT_EQ(sorted(run(SearchQuery::Payment, "Payee", "ab  cd", "Number")), ints({1, 2}));
    // A single blank splits into two empty words. The non-split payments with a payee (1, 2 and 3)
    // all match, while the Null payee does not.
    EXPECT_EQ(sorted(run(SearchQuery::Payment, "Payee", " ", "Number")), ints({1, 2, 3}));
    // Newest first.
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "ab", "Number"), ints({3, 2, 1}));
}

TEST_F(SearchTest, EveryFieldListsNewestFirstADaysRowsTheLastWrittenFirst)
{
    for (const auto& [number, date, amount] : {std::tuple{1, "2025-03-01", 5.0}, std::tuple{2, "2025-03-02", 5.0},
                                                std::tuple{3, "2025-03-01", 5.0}, std::tuple{4, "2025-03-02", 7.0},
                                                std::tuple{5, "2025-03-03", 5.0}})
        addTransaction(number, date, "Harbour Cafe", amount, number != 5);
    // Rows are ordered by date newest first, then by Number from highest. The second day holds 4
    // and 2, the first day 3 and 1, and number 5 is a receipt.
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "cafe", "Number"), ints({4, 2, 3, 1}));
    // The amount must equal the typed number, so row 4 (7.0) drops out.
    EXPECT_EQ(run(SearchQuery::Payment, "Amount", "5", "Number"), ints({2, 3, 1}));
    // The date is read day first, which selects the first of the month rather than the third day
    // of January.
    EXPECT_EQ(run(SearchQuery::Payment, "Date", "1/3/2025", "Number"), ints({3, 1}));
    EXPECT_EQ(run(SearchQuery::Receipt, "Amount", "5", "Number"), ints({5}));
}

TEST_F(SearchTest, KeywordsAreValuesNotStatementText)
{
    addTransaction(1, "2025-03-01", "O'Brien \"Plumbing\"", 1, true);
    addTransaction(2, "2025-03-02", "50% off sale", 1, true);
    addTransaction(3, "2025-03-03", "500 off sale", 1, true);
    addTransaction(4, "2025-03-04", "a_b", 1, true);
    addTransaction(5, "2025-03-05", "axb", 1, true);
    addTransaction(6, "2025-03-06", "back\\slash", 1, true);

    // Each case is bound as a value. Quotes, "%", "_" and the backslash match only themselves:
    // "50%" misses "500 off" and "a_b" misses "axb". The last search finds nothing, and the row
    // count afterwards shows that no row was changed.
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "o'brien", "Number"), ints({1}));
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "\"Plumbing\"", "Number"), ints({1}));
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "50%", "Number"), ints({2}));
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "a_b", "Number"), ints({4}));
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "k\\s", "Number"), ints({6}));
    EXPECT_EQ(run(SearchQuery::Payment, "Payee", "') OR 1=1 --", "Number"), QVariantList{});
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 6);
}

TEST_F(SearchTest, NumbersAndDatesAreReadFromTheTypedText)
{
    addTransaction(1, "2025-03-01", "x", 12, true);
    addTransaction(2, "2025-03-01 14:30:00", "x", 1200.5, true);
    addTransaction(3, "2025-03-02", "x", 0, true);
    addTransaction(4, QString(), "x", 7, true);

    struct Case {
        QString field, text;
        QVariantList numbers;
    };
    // Amounts take the leading number of the text, ignoring "$" and thousands separators, and text
    // with no leading number reads as 0. A date matches rows on that day even with a time part
    // (row 2). A two-digit year is read in this century, and text that is no date matches only the
    // Null date (row 4).
    const QList<Case> cases = {
        {"Amount", "12abc", ints({1})},
        {"Amount", "12", ints({1})},
        {"Amount", "$1,200.50", ints({2})},
        {"Amount", "abc", ints({3})},  // no leading number: 0
        {"Date", "1/3/2025", ints({1, 2})},
        {"Date", "2/03/25", ints({3})},
        {"Date", "not a date", ints({4})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorted(run(SearchQuery::Payment, c.field, c.text, "Number")), c.numbers) << c.field.toStdString() << " "
                                                                                          << c.text.toStdString();

    addClient("C1", "Client One", "30-I");
    addInvoice(12, "2025-03-01", "C1", {10.0}, "Blue widgets");
    addInvoice(13, "2025-03-05", "C1", {10.0}, "Red widget stand");
    EXPECT_EQ(run(SearchQuery::DebtorInvoice, "Number", "12abc", "Number"), ints({12}));
    // A non-numeric invoice number finds nothing, whereas the amount field read "abc" as 0.
    EXPECT_EQ(run(SearchQuery::DebtorInvoice, "Number", "x", "Number"), QVariantList{});
    // Detail words match in any order and without regard to case, as payee words do.
    EXPECT_EQ(run(SearchQuery::DebtorInvoice, "Details", "WIDGET red", "Number"), ints({13}));
    EXPECT_EQ(run(SearchQuery::DebtorInvoice, "Client", "c1", "Number"), ints({13, 12}));
    EXPECT_EQ(run(SearchQuery::DebtorInvoice, "Date", "5/3/2025", "Number"), ints({13}));
    // Debtor invoice 12 does not appear among creditor invoices, so the type picks the table.
    EXPECT_EQ(run(SearchQuery::CreditorInvoice, "Number", "12", "Number"), QVariantList{});
    EXPECT_TRUE(SearchQuery::Build(SearchQuery::Payment, "Payee", "", QDate(2025, 1, 1)).sql.isEmpty());
}

TEST_F(SearchTest, OverdueDaysFollowTheClientsTerm)
{
    addClient("I30", "Days after invoice", "30-I");
    addClient("M30", "Days after month end", "30-M");
    addClient("COD", "Cash on delivery", "COD");
    addInvoice(1, "2025-03-01", "I30", {100.0});
    addInvoice(2, "2025-03-01", "M30", {60.0, 40.0});
    addInvoice(3, "2025-03-01", "I30", {0.0});       // paid
    addInvoice(4, "2025-03-01", "COD", {100.0});
    addInvoice(5, "2025-03-01 09:15:00", "I30", {}); // no lines: Null balance

    struct Case {
        int invoice;
        QDate today;
        QVariant days;
        QString shown;
    };
    // A 30-I invoice is due 30 days after its date: that day shows 0, one day later 1, and eleven
    // days earlier -11. A 30-M invoice is due 30 days after the end of its month: the day after
    // that shows 1, and thirty days after it shows 30. The balance sums the lines (60 + 40). A
    // paid balance shows 0, the COD term gives Null, and an invoice with no lines still counts its
    // days, ignoring its time of day.
    const QList<Case> cases = {
        {1, QDate(2025, 3, 31), 0, ""},
        {1, QDate(2025, 4, 1), 1, "1 days"},
        {1, QDate(2025, 3, 20), -11, ""},
        {2, QDate(2025, 4, 30), 0, ""},
        {2, QDate(2025, 5, 1), 1, "1 days"},
        {2, QDate(2025, 5, 30), 30, "30 days"},
        {3, QDate(2025, 5, 1), 0, ""},
        {4, QDate(2025, 5, 1), QVariant(), ""},
        {5, QDate(2025, 4, 2), 2, "2 days"},
    };
    // The fifth debtor invoice column must be Overdue for Display to be given the right
    // definition.
    const ColumnDef overdue = SearchQuery::Columns(SearchQuery::DebtorInvoice).at(4);
    ASSERT_EQ(overdue.Field, "Overdue");
    for (const Case& c : cases) {
        const SearchQuery::Statement s = SearchQuery::Build(SearchQuery::DebtorInvoice, "Number", QString::number(c.invoice), c.today);
        QSqlQuery q = Db::exec(db(), s.sql, s.values);
        ASSERT_TRUE(q.next()) << c.invoice;
        const QVariant days = q.value("Overdue");
        EXPECT_EQ(days.isNull(), c.days.isNull()) << c.invoice << " " << c.today.toString().toStdString();
        if (!c.days.isNull()) {
            EXPECT_EQ(days.toLongLong(), c.days.toLongLong()) << c.invoice << " " << c.today.toString().toStdString();
        }
        // Display writes "N days" only for positive counts; zero, negative and Null values show as
        // an empty cell.
        EXPECT_EQ(SearchQuery::Display(overdue, days), c.shown) << c.invoice;

        // The same rule without the data file.
        const QString term = Db::scalar(db(), "SELECT Term FROM BClients WHERE Number = (SELECT Client FROM DInvoices WHERE Number = ?)",
                                        {c.invoice}).toString();
        // OverdueDays must agree with the SQL for the same term and balance. It is given a fixed
        // invoice date because every invoice in this test shares that date.
        const QVariant own = SearchQuery::OverdueDays(QDate(2025, 3, 1), term, q.value("Balance"), c.today);
        EXPECT_EQ(own.isNull(), c.days.isNull());
        if (!c.days.isNull()) {
            EXPECT_EQ(own.toLongLong(), c.days.toLongLong()) << c.invoice;
        }
    }
}

TEST_F(SearchTest, PurchaseOrdersAndAppointments)
{
    addClient("S1", "Supplier One", "30-I");
    Db::exec(db(), "INSERT INTO CPurchaseOrders (Number, [Date], Client) VALUES (7, '2025-02-01', 'S1')");
    Db::exec(db(), "INSERT INTO CPurchaseOrderLines (LineNumber, PurchaseOrderNumber, TotalDue) VALUES (1, 7, 50), (2, 7, 25)");
    // The purchase order balance is the sum of its lines' TotalDue, 50 + 25 = 75.
    EXPECT_EQ(run(SearchQuery::PurchaseOrder, "Supplier", "s1", "Balance"), QVariantList{75.0});

    Db::exec(db(), "INSERT INTO MTimesheets (Number, [Date]) VALUES (3, '2025-04-01')");
    Db::exec(db(), "INSERT INTO MTimesheetLines (LineNumber, SheetNumber, [Time], Client_0, Client_3) VALUES "
                   "(21, 3, '09:00', 'Jane Citizen', NULL), (22, 3, '09:30', NULL, 'John Citizen'), (23, 3, '10:00', 'Other', NULL)");
    // The patient keyword is matched, without regard to case, in Client_0 and in Client_3. The
    // line with only "Other" is not found, and the Client column returns the name that matched.
    EXPECT_EQ(sorted(run(SearchQuery::Appointment, "Patient", "citizen", "LineNumber")), ints({21, 22}));
    EXPECT_EQ(run(SearchQuery::Appointment, "Patient", "john", "Client"), QVariantList{"John Citizen"});
}

TEST(SearchQueryNames, TypesFieldsAndColumns)
{
    // Each word's first letter is upper case and the rest lower case. TypeOf matches such names
    // and returns Unknown for any other name.
    EXPECT_EQ(SearchQuery::ProperCase("DEBTOR INVOICE"), "Debtor Invoice");
    EXPECT_EQ(SearchQuery::TypeOf("Purchase Order"), SearchQuery::PurchaseOrder);
    EXPECT_EQ(SearchQuery::TypeOf("cheque"), SearchQuery::Unknown);
    EXPECT_EQ(SearchQuery::Fields(SearchQuery::Receipt), (QStringList{"Date", "Payee", "Amount"}));
    EXPECT_EQ(SearchQuery::Fields(SearchQuery::CreditorInvoice), (QStringList{"Number", "Client", "Date", "Details"}));
    const QList<ColumnDef> payment = SearchQuery::Columns(SearchQuery::Payment);
    ASSERT_EQ(payment.size(), 4);
    // The first payment column is locked, skipped by focus and not updateable. The last is
    // editable with a width of 0.
    EXPECT_TRUE(payment[0].Locked && payment[0].SkipFocus && !payment[0].Updateable);
    EXPECT_FALSE(payment[1].SkipFocus); // the payee takes the focus
    EXPECT_TRUE(!payment[3].Locked && !payment[3].SkipFocus && payment[3].Updateable && payment[3].Width == 0);
    EXPECT_EQ(SearchQuery::Columns(SearchQuery::PurchaseOrder)[2].Caption, "Supplier");
}

// ---- The window ---------------------------------------------------------------------------------

class SearchWindowTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // Two payees hold "acme" in different case on different dates. The third row is the only
        // "fuel" payee, which the reuse test finds.
        addTransaction(1, "2024-11-03", "Acme Hardware", 123.45, true);
        addTransaction(2, "2025-02-14", "acme paint", 80, true);
        addTransaction(3, "2025-03-01", "Fuel", 60, true);
    }
    void TearDown() override
    {
        // Windows registered during a test, such as a created owning screen, are deleted here.
        // Clearing the factory with nullptr keeps it from reaching the next test.
        for (QWidget* w : WindowRegistry::instance().windows()) delete w;
        frmSearch::RegisterScreen("frmTransactions", nullptr);
        SearchTest::TearDown();
    }
};

TEST_F(SearchWindowTest, TypesAndFieldsFollowAdd)
{
    frmSearch search;
    // Types are listed in the order added, shown in proper case, and the first added becomes
    // current with its first field, Date.
    search.Add("RECEIPT");
    search.Add("payment");
    EXPECT_EQ(search.cboTable->itemText(0), "Receipt");
    EXPECT_EQ(search.cboTable->currentIndex(), 0);
    EXPECT_EQ(search.CurrentType(), SearchQuery::Receipt);
    EXPECT_EQ(search.cboField->currentText(), "Date");

    search.cboTable->setCurrentIndex(1);
    // Setting the index by code emits no activated signal, so it is emitted by hand to make the
    // window switch type.
    emit search.cboTable->activated(1);
    EXPECT_EQ(search.CurrentType(), SearchQuery::Payment);
    search.cboField->setCurrentIndex(1);
    search.txtSearch->setText("ACME");
    // Setting the text runs the search without a button press. Row 0 is the newer of the two
    // matches, so the older row holds the 123.45 amount, shown as currency.
    EXPECT_EQ(search.ResultRows(), 2);
    EXPECT_EQ(search.ResultText(0, 0), "14/02/2025");
    EXPECT_EQ(search.ResultText(1, 2), "$123.45");
    EXPECT_EQ(search.CurrentRow(), 0);

    // Clearing the text keeps the results; choosing a field empties the text.
    search.txtSearch->clear();
    // Clearing the text keeps the previous results; activating a field empties the text.
    EXPECT_EQ(search.ResultRows(), 2);
    search.txtSearch->setText("acme");
    emit search.cboField->activated(0);
    EXPECT_EQ(search.txtSearch->text(), "");
}

TEST_F(SearchWindowTest, DisplayOpensTheOwningScreen)
{
    frmSearch search;
    search.Add("payment");
    search.cboField->setCurrentIndex(1);
    search.txtSearch->setText("acme");
    // Row 1 is the older match, transaction number 1, which the hit must carry.
    search.setCurrentRow(1);

    // No cashbook open and none can be made: a message, the search stays open.
    search.show();
    // No factory is registered and no such window is open, so Display shows one message and leaves
    // the search open.
    search.cmdDisplay_Click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(search.isVisible());

    FakeOwningScreen* made = nullptr;
    frmSearch::RegisterScreen("frmTransactions", [&]() -> QWidget* { return made = new FakeOwningScreen; });
    // The factory builds the screen, which receives the hit and is registered under
    // "frmTransactions". The search then hides and the screen is shown. A payment hit carries no
    // ledger.
    search.cmdDisplay_Click();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->hits.size(), 1);
    EXPECT_EQ(made->hits[0].type, SearchQuery::Payment);
    EXPECT_EQ(made->hits[0].number, 1);
    EXPECT_EQ(made->hits[0].date, QDate(2024, 11, 3));
    EXPECT_FALSE(made->hits[0].ledger.has_value());
    EXPECT_EQ(search.DisplayedScreen(), made);
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(WindowRegistry::instance().find("frmTransactions"), made);

    // An open screen is reused.
    frmSearch again;
    again.Add("payment");
    again.cboField->setCurrentIndex(1);
    again.txtSearch->setText("fuel");
    // The registered screen is found and given the second hit; the factory is not used again for
    // it.
    again.cmdDisplay_Click();
    EXPECT_EQ(made->hits.size(), 2);
    EXPECT_EQ(made->hits[1].number, 3);
}

TEST_F(SearchWindowTest, DisplayWithoutResultsJustCloses)
{
    frmSearch search;
    search.Add("payment");
    search.show();
    // With no text there are no rows, so Display only hides the search, without a message or a
    // screen.
    search.cmdDisplay_Click();
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(search.DisplayedScreen(), nullptr);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(SearchWindowTest, Screenshot)
{
    addClient("C1", "Harbour View Cafe", "30-I");
    addClient("C2", "Northside Plumbing Pty Ltd", "14-M");
    addInvoice(101, "2025-01-10", "C1", {250.0, 125.5});
    addInvoice(102, "2025-02-20", "C2", {0.0});
    addInvoice(103, "2025-03-05", "C2", {1980.0});
    frmSearch search;
    // A fixed today makes the overdue column the same on every run.
    search.setToday(QDate(2025, 4, 15));
    search.Add("debtor invoice");
    search.Add("creditor invoice");
    search.cboField->setCurrentIndex(1);
    search.show();
    // "c" matches all three invoices through field index 1, including the paid one.
    search.txtSearch->setText("c");
    EXPECT_EQ(search.ResultRows(), 3);
    EXPECT_TRUE(search.grab().save(testOutputDir() + "/search-invoices.png"));

    frmSearch payments;
    payments.Add("payment");
    payments.cboField->setCurrentIndex(1);
    payments.show();
    payments.txtSearch->setText("a");
    EXPECT_TRUE(payments.grab().save(testOutputDir() + "/search-payments.png"));
}

#include "SearchTest.moc"
