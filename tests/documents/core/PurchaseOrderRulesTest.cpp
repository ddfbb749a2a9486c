/*
 * Tests the purchase-order rules: how a line's amounts are recalculated when one column changes,
 * which table and counter names the creditors' ledger uses, how a business address is split into
 * delivery boxes, how a new line is numbered and checked, how an order is deleted with its lines,
 * and how the printed order adds up. The pure tests call PurchaseOrderLineRules,
 * PurchaseOrderStore and BusinessDeliveryAddress directly. The fixture tests write orders and
 * lines into a data file, edit lines through a keyset Recordset and build reports through
 * PurchaseOrderReports. Scripted prompt answers decide the delete confirmations.
 */
#include "DataFileFixture.h"

#include "documents/PurchaseOrderDelivery.h"
#include "documents/PurchaseOrderLineRules.h"
#include "documents/PurchaseOrderStore.h"
#include "documents/PurchaseOrderReports.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceReports.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"

#include <QDate>
#include <cmath>

namespace {

namespace PLR = PurchaseOrderLineRules;

// A data file with a supplier, a user who may delete, and helpers to write orders and lines.
class PurchaseOrderRulesTest : public DataFileFixture {
protected:
    // Every user may delete. The supplier's name holds double quotes so the printed order can be
    // checked to keep them.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, Suburb, State, Postcode) "
                       "VALUES ('MILLS', 'Northside \"Flour\" Mills', '4 Mill Lane', 'Ballarat', 'VIC', '3350')");
    }
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    // Writes a line directly, with the GST per unit as price × rate and TotalDue as qty × price ×
    // (1 + rate): 3 × 10 at 0.1 gives 1 and 33.
    void line(qint64 number, qint64 order, const QString& description, double qty, double price, double rate = 0.1)
    {
        Db::exec(db(),
                 "INSERT INTO CPurchaseOrderLines (LineNumber, PurchaseOrderNumber, [Date], Description, Account, Quantity, "
                 "Price, Tax, TaxAmount, TotalDue) VALUES (?, ?, '2025-03-03', ?, '5-1000', ?, ?, ?, ?, ?)",
                 {number, order, description, qty, price, rate, price * rate, qty * price * (1 + rate)});
    }
    static QString field(const ReportModel& m, const QString& id)
    {
        const Report::Field* f = m.field(id);
        return f ? Report::formatValue(f->value, f->kind) : QStringLiteral("<none>");
    }
    // Formats column c of each row by the section's column kind; a null section gives an empty
    // list.
    static QStringList column(const Report::Section* s, int c)
    {
        QStringList out;
        if (s)
            for (const Report::Row& r : s->rows) out << Report::formatValue(r.cells.value(c), s->columns[c].kind);
        return out;
    }
};

TEST(PurchaseOrderLineRules, AmountsFollowQuantityPriceAndRateAndATypedTotalGivesThePrice)
{
    struct Case {
        int column;
        PLR::Figures in;
        double price, taxAmount, total;
    };
    // Figures run quantity, price, rate, per-unit GST, total. Changing quantity, price or rate
    // reprices from quantity × price, so 3 × 10 at 10 % gives 1 GST a unit and a total of 33. A
    // typed total gives the price as total ÷ (qty × (1 + rate)), so 33 ÷ 3.3 = 10.
    const Case cases[] = {
        {PLR::QtyCol, {3, 10, 0.1, 0, 0}, 10, 1, 33},
        {PLR::PriceCol, {2, 12.5, 0.1, 0, 0}, 12.5, 1.25, 27.5},
        {PLR::RateCol, {4, 5, 0, 0.5, 22}, 5, 0, 20},
        {PLR::TotalCol, {3, 0, 0.1, 0, 33}, 10, 1, 33},   // the price worked back
        {PLR::TotalCol, {2, 0, 0, 0, 0.03}, 0.015, 0, 0.03}, // nothing cut to cents
    };
    for (const Case& c : cases) {
        const std::optional<PLR::Figures> f = PLR::Recalculate(c.column, c.in);
        ASSERT_TRUE(f) << c.column;
        EXPECT_DOUBLE_EQ(f->Price, c.price) << c.column;
        EXPECT_NEAR(f->TaxAmount, c.taxAmount, 1e-12) << c.column;
        EXPECT_NEAR(f->TotalDue, c.total, 1e-12) << c.column;
    }
    // Date, description, account and the GST amount change no amount.
    for (int col : {PLR::DateCol, PLR::DescriptionCol, PLR::AccountCol, PLR::TaxAmountCol})
        EXPECT_FALSE(PLR::Recalculate(col, {3, 10, 0.1, 1, 33}));
    // A total over no quantity or a rate of -100 % cannot give a price: refused, as on invoices.
    EXPECT_FALSE(PLR::Recalculate(PLR::TotalCol, {0, 10, 0.1, 1, 33}));
    // With a rate of −1 the divisor 3 × (1 − 1) is 0, so the price cannot be worked back.
    EXPECT_FALSE(PLR::Recalculate(PLR::TotalCol, {3, 10, -1, 1, 33}));
    EXPECT_FALSE(InvoiceLineRules::TotalAccepted(0, 0.1));

    // A new line has quantity 1 and price 0, keeps the default GST rate text as given, and has
    // both amounts at 0.
    const PLR::NewLine n = PLR::NewLineValues(QDate(2025, 3, 3), "0.1");
    EXPECT_EQ(n.Date.toDate(), QDate(2025, 3, 3));
    EXPECT_EQ(n.Quantity, 1);
    EXPECT_EQ(n.Price, 0);
    EXPECT_EQ(n.Tax, "0.1");
    EXPECT_EQ(n.TaxAmount + n.TotalDue, 0);
}

// Purchase orders are the creditors' alone: neither their tables nor their counters have a debtors'
// twin to fall back to, and a name of the debtors' ledger is refused, never made up.
TEST(PurchaseOrderNamesTest, TheNamesAreTheCreditorsAndTheDebtorsLedgerIsRefused)
{
    using InvoiceLedger::Ledger;
    namespace POS = PurchaseOrderStore;
    // ListSql and LinesSql have no fixed creditors' text to compare, so for them only the refusal
    // of the debtors' ledger is checked.
    const struct {
        QString (*name)(Ledger);
        const char* creditors;
    } cases[] = {
        {POS::OrderTable, "CPurchaseOrders"}, {POS::LineTable, "CPurchaseOrderLines"}, {POS::OrderCounter, "CPurchaseOrder"},
        {POS::LineCounter, "CPurchaseOrderLine"}, {POS::ListSql, nullptr},            {POS::LinesSql, nullptr},
    };
    for (const auto& c : cases) {
        if (c.creditors) {
            EXPECT_EQ(c.name(Ledger::Creditors), c.creditors);
        }
        EXPECT_THROW(c.name(Ledger::Debtors), AppError) << c.creditors;
    }
}

TEST(BusinessDeliveryAddressTest, SplitsTheBusinessAddressIntoTheDeliveryBoxes)
{
    struct Case {
        QString address;
        QStringList expected; // street, suburb, state, postcode, name
    };
    // Text before the first <br> is the street. After the last break, state and postcode are taken
    // from the last words in either order and the rest is the suburb. With no <br> everything is
    // the street, and the name is always appended last.
    const Case cases[] = {
        {"1 Main St<br>Springfield NSW 2000", {"1 Main St", "Springfield", "NSW", "2000", "Biz"}},
        {"1 Main St<br>Springfield 2000 NSW", {"1 Main St", "Springfield", "NSW", "2000", "Biz"}},
        {"1 Main St Springfield", {"1 Main St Springfield", "", "", "", "Biz"}},
        // A two-word suburb and a state without a postcode: the suburb's second word is taken.
        {"1 Main St<br>Port Adelaide SA", {"1 Main St", "Port", "SA", "Adelaide", "Biz"}},
        {"1 Main St<br>Level 2<br>Hobart TAS 7000", {"1 Main St", "Level 2<br>Hobart", "TAS", "7000", "Biz"}},
        {"1 Main St<br>Hobart", {"1 Main St", "Hobart", "", "", "Biz"}},
        {"", {"", "", "", "", "Biz"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BusinessDeliveryAddress(c.address, "Biz"), c.expected) << c.address.toStdString();
}

TEST_F(PurchaseOrderRulesTest, ANewLineIsNumberedBeforeItsChecksAndRefusedWithTheMessagesInFieldOrder)
{
    // A new order is numbered 1 and stored with the client placeholder [NEW] and the given date.
    const qint64 order = PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 3, 3));
    EXPECT_EQ(order, 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT Client || ' ' || [Date] FROM CPurchaseOrders").toString(), "[NEW] 2025-03-03");

    Recordset rs;
    // A keyset cursor over order 1's lines, so a row added and saved can be edited and saved
    // again.
    rs.Open(db(), PurchaseOrderStore::LinesSql(InvoiceLedger::Ledger::Creditors), {order}, CursorType::Keyset);
    rs.AddNew();
    rs.setValue("Date", QDate(2025, 3, 3));
    QString failing;
    // With only a date set, BeforeUpdate returns one CRLF-ended message per failing field in field
    // order and reports the first failing field.
    EXPECT_EQ(PLR::BeforeUpdate(InvoiceLedger::Ledger::Creditors, rs, order, &failing), "Description cannot be empty.\r\nAccount cannot be empty.\r\n");
    EXPECT_EQ(failing, "Description");
    rs.CancelUpdate();

    // The refused line used a number; the next one draws a new one.
    rs.AddNew();
    // Once description and account are filled, a null date gets the date message alone.
    rs.setValue("Date", QVariant()); // a date the grid could not read
    rs.setValue("Description", "Flour");
    rs.setValue("Account", "5-1000");
    EXPECT_EQ(PLR::BeforeUpdate(InvoiceLedger::Ledger::Creditors, rs, order, &failing), "The date you have entered is invalid.\r\n");
    rs.setValue("Date", QDate(2025, 3, 3));
    // Accepted: the line takes number 2, because 1 was drawn by the refused line, and it belongs
    // to order 1.
    EXPECT_EQ(PLR::BeforeUpdate(InvoiceLedger::Ledger::Creditors, rs, order), "");
    rs.Update();
    EXPECT_EQ(Db::scalar(db(), "SELECT LineNumber || '/' || PurchaseOrderNumber FROM CPurchaseOrderLines").toString(), "2/1");

    // A saved line keeps its number and order.
    rs.setValue("Description", "Rye flour");
    // Passing order 99 for a saved line changes neither its number nor its order.
    EXPECT_EQ(PLR::BeforeUpdate(InvoiceLedger::Ledger::Creditors, rs, 99), "");
    rs.Update();
    EXPECT_EQ(Db::scalar(db(), "SELECT LineNumber || '/' || PurchaseOrderNumber FROM CPurchaseOrderLines").toString(), "2/1");
    // The next number drawn is 3, so editing the saved line drew no number.
    EXPECT_EQ(Counters::Next(env().Connection(), "CPurchaseOrderLine"), 3);
}

TEST_F(PurchaseOrderRulesTest, RemovingAnOrderTakesItsLinesWithItInOneTransaction)
{
    // keep has one line and order has two; only order's lines should go.
    const qint64 keep = PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 3, 3));
    const qint64 order = PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 3, 4));
    line(1, keep, "Kept", 1, 10);
    line(2, order, "Flour", 3, 10);
    line(3, order, "Salt", 1, 2);

    // No is the default answer: nothing goes.
    EXPECT_EQ(PurchaseOrderStore::DeletePurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, order, "Creditor Purchase Orders"),
              PurchaseOrderStore::DeleteOutcome::NotConfirmed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, PurchaseOrderStore::DeleteQuestion);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    // The question offers Yes/No with No as the default button.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("CPurchaseOrderLines"), 3);

    // The second statement fails: the lines stay with their order, and the failure is shown.
    Db::exec(db(), "CREATE TRIGGER KeepOrders BEFORE DELETE ON CPurchaseOrders BEGIN SELECT RAISE(ABORT, 'locked'); END");
    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(PurchaseOrderStore::DeletePurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, order, "Creditor Purchase Orders"),
              PurchaseOrderStore::DeleteOutcome::Failed);
    EXPECT_EQ(prompt.messages.last().title, "Creditor Purchase Orders");
    // The failure is shown with the critical icon under the caller's title.
    EXPECT_EQ(prompt.messages.last().flags & int(MsgBox::Critical), int(MsgBox::Critical));
    EXPECT_EQ(count("CPurchaseOrderLines"), 3);
    EXPECT_EQ(count("CPurchaseOrders"), 2);
    Db::exec(db(), "DROP TRIGGER KeepOrders");

    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(PurchaseOrderStore::DeletePurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, order, "Creditor Purchase Orders"),
              PurchaseOrderStore::DeleteOutcome::Deleted);
    // Only keep's line and keep itself remain.
    EXPECT_EQ(count("CPurchaseOrderLines"), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT [Number] FROM CPurchaseOrders").toLongLong(), keep);
    EXPECT_TRUE(db().isOpen()); // the shared connection stays open

    // Without the delete right the user is told, and nothing is asked or removed.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    const int asked = prompt.messages.size();
    EXPECT_EQ(PurchaseOrderStore::DeletePurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, keep, "Creditor Purchase Orders"),
              PurchaseOrderStore::DeleteOutcome::NotAllowed);
    ASSERT_EQ(prompt.messages.size(), asked + 1);
    // The one new message is the access-denied notice.
    EXPECT_EQ(prompt.messages.last().title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(count("CPurchaseOrders"), 1);
}

TEST_F(PurchaseOrderRulesTest, ThePrintedOrderAddsUpAndAnInvoiceStillPrintsAsAnInvoice)
{
    const qint64 order = PurchaseOrderStore::AddPurchaseOrder(db(), InvoiceLedger::Ledger::Creditors, QDate(2025, 3, 3));
    // Freight of 100 with 10 GST, and a delivery address for the right-hand block.
    Db::exec(db(), "UPDATE CPurchaseOrders SET Client = 'MILLS', Freight = 100, FreightTax = 10, Notes = 'Back door', "
                   "ShipName = 'Bakery', ShipAddress = '1 Main St', ShipSuburb = 'Springfield', ShipState = 'NSW', "
                   "ShipPostcode = '2000'");
    line(1, order, "Flour", 3, 10); // GST 1 a unit, 33.00
    line(2, order, "Salt", 2, 1.25, 0); // no GST, 2.50

    ReportParameters p;
    // The number is passed as a double, and Table "PurchaseOrder" selects the purchase-order
    // layout.
    p.set("Number", double(order));
    p.set("Table", "PurchaseOrder");
    p.set("Spec", "C");
    p.set("Connection", db().connectionName());
    const ReportModel m = PurchaseOrderReports::InvoiceOrPurchaseOrder().Build(p, db());
    EXPECT_EQ(m.title, "Purchase Order");
    EXPECT_EQ(field(m, "Heading"), "Purchase Order");
    EXPECT_EQ(field(m, "InvoiceNumber"), "1");
    EXPECT_EQ(field(m, "InvoiceDate"), "03/03/2025");
    // The supplier block puts suburb, state and postcode on one line, and the quotes in the name
    // survive.
    EXPECT_EQ(column(m.section("ClientLeft"), 1),
              (QStringList{"Northside \"Flour\" Mills", "4 Mill Lane", "Ballarat VIC 3350"}));
    EXPECT_EQ(column(m.section("ClientRight"), 1), (QStringList{"Bakery", "1 Main St", "Springfield NSW 2000"}));
    EXPECT_EQ(field(m, "Notes"), "Back door");
    EXPECT_TRUE(field(m, "ConditionsText").startsWith("Please quote our purchase order number"));
    // The invoice's terms field is removed from a printed order.
    EXPECT_TRUE(m.removed.contains("InvoiceTerm"));

    const Report::Section* d = m.section("Detail");
    EXPECT_EQ(column(d, 1), (QStringList{"Flour", "Salt"}));
    EXPECT_EQ(column(d, 4), (QStringList{"$3.00", "$0.00"})); // the GST of the whole quantity
    EXPECT_EQ(column(d, 5), (QStringList{"$33.00", "$2.50"}));
    // Before tax is 35.50 − 3.00 = 32.50, and the total is 35.50 + 100 + 10 = 145.50.
    EXPECT_EQ(field(m, "TotalBeforeTax"), "$32.50");
    EXPECT_EQ(field(m, "TotalTax"), "$3.00");
    EXPECT_EQ(field(m, "Freight"), "$100.00");
    EXPECT_EQ(field(m, "FreightTax"), "$10.00");
    EXPECT_EQ(field(m, "Total"), "$145.50");
    // The totals add up: the lines as printed, the freight and all the GST.
    double lines = 0;
    for (const Report::Row& r : d->rows) lines += r.cells[5].toDouble();
    EXPECT_DOUBLE_EQ(m.field("TotalBeforeTax")->value.toDouble() + m.field("TotalTax")->value.toDouble(), lines);
    EXPECT_DOUBLE_EQ(lines + 100 + 10, m.field("Total")->value.toDouble());

    // An order of no such number: the no-data page.
    p.set("Number", 77.0);
    EXPECT_TRUE(PurchaseOrderReports::InvoiceOrPurchaseOrder().Build(p, db()).isEmpty());

    // Any other Table is an invoice, as the invoices' own builder makes it.
    Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Client) VALUES (5, '2025-03-01', 'MILLS')");
    ReportParameters inv;
    inv.set("Spec", "D");
    inv.set("Table", "Invoice");
    inv.set("Credit", false);
    inv.set("Balance", false);
    inv.set("Number", 5.0);
    const ReportModel viaDispatch = PurchaseOrderReports::InvoiceOrPurchaseOrder().Build(inv, db());
    // The same parameters go straight to the invoice builder; the dispatched model must match it
    // in heading, total and field count.
    const ReportModel direct = InvoiceReports::Invoice().Build(inv, db());
    EXPECT_EQ(viaDispatch.title, "Tax Invoice");
    EXPECT_EQ(field(viaDispatch, "Heading"), field(direct, "Heading"));
    EXPECT_EQ(field(viaDispatch, "Total"), field(direct, "Total"));
    EXPECT_EQ(viaDispatch.fields.size(), direct.fields.size());
}

} // namespace
