/*
 * Checks QuoteStore against a data file. The tests cover the table and counter names it gives per
 * ledger, how AddQuote numbers and dates a quotation, and one category row per quotation and
 * category. They also cover a line's cost and its first cost line, a quotation's totals, and
 * deletion with its question, its rights check and its all-or-nothing behaviour. Finally they
 * check the parameters PrintQuote passes and the default opening and closing texts. Most tests
 * store quotations, lines and cost lines through QuoteFixture, as the screen does.
 */
#include "QuoteFixture.h"

#include "documents/QuoteReport.h"
#include "documents/ReplaceTemplateFields.h"
#include "platform/AppEnvironment.h"
#include "platform/UserRights.h"

#include <QSqlQuery>

namespace QS = QuoteStore;

// Quotations are the debtors' alone: every name of the creditors' ledger is refused, never made up.
TEST(QuoteNamesTest, TablesAndCountersOfTheDebtorLedgerAndTheCreditorsRefused)
{
    using InvoiceLedger::Ledger;
    // Each name function is paired with the name it must give for the debtors. The two SQL
    // builders have nullptr because only their refusal is checked, not their text.
    const struct {
        QString (*name)(Ledger);
        const char* debtors;
    } cases[] = {
        {QS::QuoteTable, "DQuotes"},         {QS::LineTable, "DQuoteLines"},   {QS::CostLineTable, "DQuoteCostLines"},
        {QS::CategoryTable, "DQuoteCategories"}, {QS::QuoteCounter, "DQuote"}, {QS::LineCounter, "DQuoteLine"},
        {QS::CostLineCounter, "DQuoteCostLine"}, {QS::ListSql, nullptr},     {QS::CategoryListSql, nullptr},
    };
    for (const auto& c : cases) {
        if (c.debtors) {
            EXPECT_EQ(c.name(Ledger::Debtors), c.debtors);
        }
        // The creditors' ledger throws for every function, including those whose debtors name is
        // not compared.
        EXPECT_THROW(c.name(Ledger::Creditors), AppError) << c.debtors;
    }
}

using QuoteStoreTest = QuoteFixture;

TEST_F(QuoteStoreTest, ANewQuotationIsNumberedDatedTodayAndHasNoClientYet)
{
    // AddQuote takes its number from the DQuote counter and advances it, so 42 here is followed by
    // 43.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 42 WHERE Counter = 'DQuote'");
    const qint64 n = QS::AddQuote(db(), InvoiceLedger::Ledger::Debtors, QDate(2026, 5, 4));
    EXPECT_EQ(n, 42);
    QSqlQuery q = Db::exec(db(), "SELECT [Date], Client FROM DQuotes WHERE [Number] = 42");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "2026-05-04");
    // A new quotation's client is the placeholder text until the screen sets one.
    EXPECT_EQ(q.value(1).toString(), "[NEW]");
    EXPECT_EQ(QS::AddQuote(db(), InvoiceLedger::Ledger::Debtors, QDate(2026, 5, 4)), 43);
}

TEST_F(QuoteStoreTest, OneCategoryRowPerQuotationAndCategoryWhateverItsCase)
{
    const qint64 a = quote(), b = quote();
    line(a, "Labour", "Fitting", 1, 10);
    // Only the case differs from the row above, so no second category row is made.
    line(a, "labour", "More fitting", 1, 10);
    // An empty category makes no row, so quotation a ends with two rows.
    line(a, "", "Sundries", 1, 10);
    // Quotation marks in the category are stored as typed, as the second count shows.
    line(a, "Tom's \"best\" parts", "Taps", 1, 10);
    line(b, "Labour", "Fitting", 1, 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ?", {a}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ? AND Category = ?", {a, "Tom's \"best\" parts"}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ?", {b}), 1);
    // The flags start as no.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteCategories WHERE Bold <> 0 OR Underline <> 0 OR Subtotal <> 0"), 0);
    // The drop-down lists every quotation's categories once, in order.
    QSqlQuery q = Db::exec(db(), QS::CategoryListSql(InvoiceLedger::Ledger::Debtors));
    QStringList listed;
    while (q.next()) listed << q.value(0).toString();
    // Labour appears once although both quotations use it, and its lowercase variant is not listed
    // separately.
    EXPECT_EQ(listed, QStringList({"Labour", "Tom's \"best\" parts"}));
}

TEST_F(QuoteStoreTest, TheCostOfALineAndTheFirstCostLineOfItsSheet)
{
    const qint64 q = quote();
    const qint64 l = line(q, "", "Labour", 2, 100);
    // No cost lines yet: LineCost is 0 and the margin is the whole 2 × 100 × 1.1 = 220.
    EXPECT_DOUBLE_EQ(QuoteLineRules::Margin(2, 100, 0.1, QS::LineCost(db(), InvoiceLedger::Ledger::Debtors, l)), 220);

    // Setting the cost-line counter lets the test check the number that the first cost line takes.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 7 WHERE Counter = 'DQuoteCostLine'");
    const QS::Line sheetLine{l, q, "Labour", 2, 0.1};
    // True means a cost line was made.
    EXPECT_TRUE(QS::EnsureFirstCostLine(db(), InvoiceLedger::Ledger::Debtors, sheetLine));
    EXPECT_FALSE(QS::EnsureFirstCostLine(db(), InvoiceLedger::Ledger::Debtors, sheetLine)); // reopening makes none
    QSqlQuery c = Db::exec(db(), "SELECT CostLineNumber, QuoteNumber, Description, Quantity, Price, Tax, Supplier "
                                 "FROM DQuoteCostLines WHERE QuoteLineNumber = ?",
                           {l});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toLongLong(), 7);
    EXPECT_EQ(c.value(1).toLongLong(), q);
    // The first cost line copies the line's description, quantity and tax, with price 0 and no
    // supplier.
    EXPECT_EQ(c.value(2).toString(), "Labour");
    EXPECT_EQ(c.value(3).toDouble(), 2);
    EXPECT_EQ(c.value(4).toDouble(), 0);
    EXPECT_DOUBLE_EQ(c.value(5).toDouble(), 0.1);
    EXPECT_TRUE(c.value(6).isNull());
    // The sheet shows it although it has no supplier.
    Recordset sheet;
    sheet.Open(db(), QS::CostLinesSql(InvoiceLedger::Ledger::Debtors), {l});
    EXPECT_EQ(sheet.RecordCount(), 1);
    EXPECT_TRUE(sheet.IsUpdatable());

    costLine(q, l, 150);
    // The cost line of 150 makes LineCost 150, so the margin drops to 220 − 150 = 70.
    EXPECT_DOUBLE_EQ(QuoteLineRules::Margin(2, 100, 0.1, QS::LineCost(db(), InvoiceLedger::Ledger::Debtors, l)), 70);
}

TEST_F(QuoteStoreTest, TotalsOfTheStoredRows)
{
    const qint64 q = quote(), other = quote();
    const qint64 l1 = line(q, "", "Labour", 10, 50, 0.1);  // 550
    const qint64 l2 = line(q, "", "Parts", 5, 100, 0.1);   // 550
    costLine(q, l1, 370);
    costLine(q, l2, 400);
    line(other, "", "Elsewhere", 1, 1000);
    // Each line is 550 with GST and the costs are 370 + 400 = 770. So the price is 1,100, the
    // margin is 330, and 330 / 1,100 gives 30%. The other quotation's line is left out.
    const QS::Totals t = QS::QuoteTotals(db(), InvoiceLedger::Ledger::Debtors, q);
    EXPECT_EQ(t.PriceText(), "$1,100.00");
    EXPECT_EQ(t.MarginText(), "$330.00");
    EXPECT_EQ(t.PcMarginText(), "30.00%");

    const qint64 zero = quote();
    line(zero, "", "Free", 1, 0);
    // A quotation priced at 0 shows 0.00% for its percentage margin.
    EXPECT_EQ(QS::QuoteTotals(db(), InvoiceLedger::Ledger::Debtors, zero).PcMarginText(), "0.00%");
}

TEST_F(QuoteStoreTest, RemovingAQuotationTakesEverythingThatHangsOnIt)
{
    const qint64 q = quote(), keep = quote();
    const qint64 l = line(q, "Labour", "Fitting", 1, 100);
    costLine(q, l, 50);
    const qint64 k = line(keep, "Labour", "Fitting", 1, 100);
    costLine(keep, k, 50);
    const auto rows = [this](qint64 n) {
        return count("SELECT (SELECT COUNT(*) FROM DQuotes WHERE [Number] = ?) + (SELECT COUNT(*) FROM DQuoteLines WHERE "
                     "QuoteNumber = ?) + (SELECT COUNT(*) FROM DQuoteCostLines WHERE QuoteNumber = ?) + (SELECT COUNT(*) "
                     "FROM DQuoteCategories WHERE QuoteNumber = ?)",
                     {n, n, n, n});
    };
    // The four rows are one quotation row, one line, one cost line and one category row.
    ASSERT_EQ(rows(q), 4);

    // No: nothing changes. The question is asked with No as the default.
    prompt.answers = {MsgBox::No};
    EXPECT_EQ(QS::DeleteQuote(db(), InvoiceLedger::Ledger::Debtors, q, "Debtor Quotations"), QS::DeleteOutcome::NotConfirmed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QS::DeleteQuestion);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    // The flags are Yes/No buttons, the question icon, and the second button (No) as the default.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(rows(q), 4);

    // Without the delete right nothing is asked or deleted.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    EXPECT_EQ(QS::DeleteQuote(db(), InvoiceLedger::Ledger::Debtors, q, "Debtor Quotations"), QS::DeleteOutcome::NotAllowed);
    EXPECT_EQ(prompt.messages.last().text, UserRights::DeleteRefusedText);
    EXPECT_EQ(rows(q), 4);

    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(QS::DeleteQuote(db(), InvoiceLedger::Ledger::Debtors, q, "Debtor Quotations"), QS::DeleteOutcome::Deleted);
    EXPECT_EQ(rows(q), 0);
    // The other quotation keeps all four of its rows.
    EXPECT_EQ(rows(keep), 4);
}

TEST_F(QuoteStoreTest, TheFourTablesGoTogetherOrNotAtAll)
{
    const qint64 q = quote();
    const qint64 l = line(q, "Labour", "Fitting", 1, 100);
    costLine(q, l, 50);
    // The quotation row cannot be deleted: the lines, cost lines and categories stay too.
    Db::exec(db(), "CREATE TRIGGER NoQuoteDelete BEFORE DELETE ON DQuotes BEGIN SELECT RAISE(ABORT, 'locked'); END");
    prompt.answers = {MsgBox::Yes};
    // The trigger aborts only the deletion of the quotation row. Lines, cost lines and categories
    // all survive, so the four deletions fail together.
    EXPECT_EQ(QS::DeleteQuote(db(), InvoiceLedger::Ledger::Debtors, q, "Debtor Quotations"), QS::DeleteOutcome::Failed);
    // A failure is reported with an OK-only critical message.
    EXPECT_EQ(prompt.messages.last().flags, int(MsgBox::OKOnly) | int(MsgBox::Critical));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteLines WHERE QuoteNumber = ?", {q}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteCostLines WHERE QuoteNumber = ?", {q}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DQuoteCategories WHERE QuoteNumber = ?", {q}), 1);
}

TEST_F(QuoteStoreTest, PrintHandsTheReportItsParametersInOrder)
{
    // The number arrives as text, and the opening text has a CRLF line break.
    QS::PrintQuote(db(), InvoiceLedger::Ledger::Debtors, "42", "Dear client,\r\nthanks", "");
    ASSERT_EQ(services.reports.reports.size(), 1);
    const auto& r = services.reports.reports[0];
    EXPECT_EQ(r->name(), "Quote");
    EXPECT_EQ(r->parameters().names(), QStringList({"Number", "Table", "Spec", "Connection", "PreMessage", "PostMessage"}));
    EXPECT_EQ(r->parameter("Number").typeId(), QMetaType::Double);
    EXPECT_EQ(r->parameter("Number").toDouble(), 42);
    EXPECT_EQ(r->parameter("Table").toString(), "Quote");
    EXPECT_EQ(r->parameter("Spec").toString(), "D");
    EXPECT_EQ(r->parameter("Connection").toString(), db().connectionName());
    // The CRLF in the opening text becomes <br>.
    EXPECT_EQ(r->parameter("PreMessage").toString(), "Dear client,<br>thanks");
    EXPECT_EQ(r->parameter("PostMessage").toString(), "");
    EXPECT_EQ(services.reports.callNames().last(), "ShowDocument Quote");
}

TEST_F(QuoteStoreTest, DefaultTextsOfTheQuotationsClient)
{
    client("ACME1", "A & B <Co>");
    Db::exec(db(), "UPDATE UTemplates SET [Template] = 'To {CLIENT_NAME}\r\nDated {DATE}' WHERE [Type] = 'PreQuote'");
    // The quotation's date text is read day first, and the client name is escaped before it goes
    // into the text.
    QS::Texts t = QS::DefaultTexts(db(), "ACME1", "05/03/2024", "Tester", QDate(2026, 5, 4));
    EXPECT_EQ(t.Pre, "To A &amp; B &lt;Co&gt;\r\nDated 5 March 2024");
    EXPECT_TRUE(t.Post.startsWith("This quotation is valid for 30 days."));
    // No template row: an empty text. No client: the client's tokens go.
    Db::exec(db(), "DELETE FROM UTemplates WHERE [Type] = 'PostQuote'");
    // The placeholder client finds no client row, so its tokens go. The empty date text falls back
    // to the date passed last.
    t = QS::DefaultTexts(db(), "[NEW]", "", "Tester", QDate(2026, 5, 4));
    EXPECT_EQ(t.Pre, "To \r\nDated 4 May 2026");
    EXPECT_EQ(t.Post, "");
}
