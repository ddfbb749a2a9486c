/*
 * Tests the ChequeStore functions and ChequeReports models against the fixture's data file, with
 * user prompts answered from queued answers in prompt and every message or question recorded there
 * for checking. The fixture helpers build a valid cheque, read a stored cheque back by number,
 * count rows, and seed batches and cashbook payments straight into the tables. Tests seed data
 * through SQL or through the store itself, then check results by querying the tables or the
 * returned models. They cover saving and overwriting, including a clashing save from a second
 * connection, validation refusals, picking a cheque number from a payment, form fields for a
 * payment, batches, next-number choice, amounts in words and the report models.
 */
#include "AnotherUserSaving.h"
#include "DataFileFixture.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/ChequeReports.h"
#include "cashbook/ChequeStore.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QSqlQuery>

using namespace ChequeStore;

class ChequeStoreTest : public DataFileFixture {
protected:
    // Builds valid fields whose body comes from ShortBody over the same values; the default payee
    // holds an apostrophe and double quotes, so tests can see how quoting and escaping pass
    // through saving.
    Fields cheque(const QString& number = "100", const QString& payee = "O'Brien \"Hardware\"")
    {
        return {number, "14/05/2026", payee, "$1,250.50", ShortBody(number, payee, "14/05/2026", "$1,250.50")};
    }
    // Returns Batch, Date, Payee, Amount and Body in that order, or an empty list when no cheque
    // has that number; callers that index the result assume the cheque exists.
    QVariantList stored(qint64 number)
    {
        QSqlQuery q = Db::exec(db(), "SELECT Batch, Date, Payee, Amount, Body FROM BCheques WHERE Number = ?", {number});
        if (!q.next()) return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    }
    // The table name is joined into the SQL text as is, so callers pass a literal table name.
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    // Inserts a batch row directly rather than through NewNamedBatch, storing Printed as 1 or 0;
    // the date is raw text, so tests can give it with or without a time.
    void batch(qint64 number, const QString& name, const QString& date, bool printed = false)
    {
        Db::exec(db(), "INSERT INTO BChequeBatches (Number, Name, Date, Printed) VALUES (?, ?, ?, ?)",
                 {number, name, date, printed ? 1 : 0});
    }
    // Inserts a payment with a fixed date, account and amount; only the payment type and reference
    // vary, as the next-number test needs.
    void payment(qint64 number, const QString& type, const QString& reference)
    {
        CashbookRecord::Insert(db(), {{"Number", number}, {"Date", QDate(2026, 5, 1)}, {"Payment", true}, {"PaymentType", type},
                                      {"PaymentNumber", reference}, {"Account", "4001"}, {"Amount", 10.0},
                                      {"AmountMultiplier", -1}});
    }
};

TEST_F(ChequeStoreTest, ANewChequeIsStoredAsTypedInItsBatch)
{
    // With batch 0, Batch reads back as 0; the typed date 14/05/2026 is stored as 2026-05-14, the
    // text $1,250.50 as the number 1250.5, and the payee keeps its quotes unescaped.
    ASSERT_EQ(SaveCheque(db(), cheque(), 0), Outcome::Saved);
    const QVariantList row = stored(100);
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[0].toString(), "0");
    EXPECT_EQ(row[1].toString(), "2026-05-14");
    EXPECT_EQ(row[2].toString(), "O'Brien \"Hardware\"");
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 1250.5);
    // The values composed into the body are escaped; the stored body is what the window held.
    EXPECT_TRUE(row[4].toString().contains("Cheque number 100"));
    EXPECT_TRUE(row[4].toString().contains("O'Brien &quot;Hardware&quot;"));
    // A number not yet used raises no overwrite question, so nothing is recorded.
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(ChequeStoreTest, AUsedNumberIsReplacedOnlyAfterYesAndAFailedInsertKeepsTheOldCheque)
{
    ASSERT_EQ(SaveCheque(db(), cheque("100", "First payee"), 0), Outcome::Saved);

    // A No answer returns Declined after exactly one Yes/No question titled Overwrite, and the
    // first cheque stays as it was.
    prompt.answers = {MsgBox::No};
    EXPECT_EQ(SaveCheque(db(), cheque("100", "Second payee"), 7), Outcome::Declined);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(OverwriteText));
    EXPECT_EQ(prompt.messages[0].title, "Overwrite");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question));
    EXPECT_EQ(stored(100)[2].toString(), "First payee");

    // The data file refuses the new row: the old cheque is still there.
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE INSERT ON BCheques WHEN NEW.Payee = 'Refused' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger aborts only inserts whose payee is Refused; after Yes the save throws DbError
    // yet the first payee is still stored, so the old row is only lost when the new row goes in.
    prompt.answers = {MsgBox::Yes};
    EXPECT_THROW(SaveCheque(db(), cheque("100", "Refused"), 7), DbError);
    EXPECT_EQ(stored(100)[2].toString(), "First payee");

    // With Yes and an insert the trigger allows, the cheque is replaced in place: batch 7, the new
    // payee, and still one row.
    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(SaveCheque(db(), cheque("100", "Second payee"), 7), Outcome::Saved);
    EXPECT_EQ(stored(100)[0].toString(), "7");
    EXPECT_EQ(stored(100)[2].toString(), "Second payee");
    EXPECT_EQ(count("BCheques"), 1);
}

// Another user saves a cheque of the same number while this user's save is on its way: the save
// looks for the number inside its own transaction and asks the overwrite question, never failing
// on the stored key.
TEST_F(ChequeStoreTest, AChequeAnotherUserSavedMeanwhileUnderItsNumberIsAskedAbout)
{
    // Runs once per answer; each round empties BCheques and the recorded messages so the rounds do
    // not affect each other.
    for (const int answer : {int(MsgBox::No), int(MsgBox::Yes)}) {
        SCOPED_TRACE(answer);
        Db::exec(db(), "DELETE FROM BCheques");
        prompt.messages.clear();
        prompt.answers = {answer};
        // The other save runs on the QSqlDatabase handed to the callback rather than on db(), and
        // must itself return Saved for batch 3.
        AnotherUserSaving other(db().databaseName(), [&](QSqlDatabase on) {
            ASSERT_EQ(SaveCheque(on, cheque("100", "Their payee"), 3), Outcome::Saved);
        });
        // The local save gives Saved after Yes and Declined after No, and whichever payee the
        // answer favoured is the one left under 100.
        EXPECT_EQ(SaveCheque(db(), cheque("100", "My payee"), 0), answer == MsgBox::Yes ? Outcome::Saved : Outcome::Declined);
        EXPECT_TRUE(other.join());
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(OverwriteText));
        EXPECT_EQ(stored(100)[2].toString(), answer == MsgBox::Yes ? "My payee" : "Their payee");
        EXPECT_EQ(count("BCheques"), 1);
    }
}

TEST_F(ChequeStoreTest, ChequesThatCannotBeStoredAsTypedAreRefusedWithAMessage)
{
    struct Case {
        const char* what;
        Fields fields;
        const char* message;
    };
    // Each case has one bad field; empty, zero and 12.5 all fail the same whole-number-above-zero
    // rule and share a message, and 31/02/2026 is a day that does not exist.
    const Case cases[] = {
        {"empty number", {"", "14/05/2026", "P", "$1.00", ""}, "The cheque number must be a whole number above 0."},
        {"zero number", {"0", "14/05/2026", "P", "$1.00", ""}, "The cheque number must be a whole number above 0."},
        {"fraction", {"12.5", "14/05/2026", "P", "$1.00", ""}, "The cheque number must be a whole number above 0."},
        {"no date", {"12", "31/02/2026", "P", "$1.00", ""}, "The date you have entered is invalid."},
        {"no amount", {"12", "14/05/2026", "P", "twelve", ""}, "The amount must be a number."},
    };
    for (const Case& c : cases) {
        prompt.messages.clear();
        EXPECT_EQ(SaveCheque(db(), c.fields, 0), Outcome::Refused) << c.what;
        ASSERT_EQ(prompt.messages.size(), 1) << c.what;
        EXPECT_EQ(prompt.messages[0].text, c.message) << c.what;
    }
    // Refused saves write no rows.
    EXPECT_EQ(count("BCheques"), 0);
}

TEST_F(ChequeStoreTest, OnlyChequePaymentsWithAWholeNumberGiveACheque)
{
    struct Case {
        bool payments;
        const char* type;
        QVariant number;
        qint64 expected; // 0: refused
    };
    // Only the last two cases give a number: the type matches whatever its case, and the reference
    // may be text or an integer; no payments, another type, empty, zero and a fraction each give
    // no value.
    const Case cases[] = {
        {false, "Cheque", "100", 0}, {true, "EFT", "100", 0},     {true, "Cheque", "", 0},
        {true, "Cheque", "0", 0},    {true, "Cheque", "10.5", 0}, {true, "CHEQUE", "100", 100},
        {true, "cheque", 42, 42},
    };
    for (const Case& c : cases) {
        prompt.messages.clear();
        const auto number = PaymentChequeNumber(c.payments, c.type, c.number);
        // value_or(0) lets 0 stand for no value, matching the expected column.
        EXPECT_EQ(number.value_or(0), c.expected) << c.type << " " << c.number.toString().toStdString();
        ASSERT_EQ(prompt.messages.size(), c.expected ? 0 : 1);
        if (!c.expected) {
            EXPECT_EQ(prompt.messages[0].text, QString::fromLatin1(UnavailableText));
            EXPECT_EQ(prompt.messages[0].title, "Function unavailable");
            EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::Information));
        }
    }
}

TEST_F(ChequeStoreTest, AStoredChequeWinsOverThePaymentsFields)
{
    const QString body = ShortBody("100", "Smith & Sons", "14/05/2026", "$80.00");
    // With nothing stored under 100, the fields come from the arguments, the date shown as
    // dd/MM/yyyy and the ampersand escaped in the body.
    const Fields fresh = ForPayment(db(), 100, "Smith & Sons", "$80.00", body, QDate(2026, 5, 14));
    EXPECT_EQ(fresh.Number, "100");
    EXPECT_EQ(fresh.Date, "14/05/2026");
    EXPECT_EQ(fresh.Payee, "Smith & Sons");
    EXPECT_TRUE(fresh.Body.contains("Smith &amp; Sons"));

    // Once cheque 100 is stored, its own date, payee, amount and body replace the payment's; the
    // stored 75 comes back formatted as currency.
    ASSERT_EQ(SaveCheque(db(), {"100", "01/04/2026", "Changed payee", "$75", "<b>kept</b>"}, 0), Outcome::Saved);
    const Fields again = ForPayment(db(), 100, "Smith & Sons", "$80.00", body, QDate(2026, 5, 14));
    EXPECT_EQ(again.Payee, "Changed payee");
    EXPECT_EQ(again.Date, "01/04/2026");
    EXPECT_EQ(again.Amount, vb::FormatNumber(75, "Currency"));
    EXPECT_EQ(again.Body, "<b>kept</b>");
}

TEST_F(ChequeStoreTest, TheClientFormOfTheBodyEscapesTheClientsDetails)
{
    Db::exec(db(), "INSERT INTO BClients (Number, Name, Address, Suburb, State, Postcode, Phone, Fax, Email) "
                   "VALUES ('OBR', 'O''Brien <Pty>', '1 Main St', 'Hobart', 'TAS', '7000', '03 1', '03 2', 'a@b.au')");
    // The stored number is OBR and the lookup gives obr, so the match here does not depend on
    // case.
    const auto client = FindClient(db(), "obr");
    ASSERT_TRUE(client);
    const QString body = ClientBody("7", *client, "01/05/2026", "$5.00");
    // The name and address lines are joined with <br>, suburb, state and postcode share one line
    // separated by spaces, and the name's angle brackets are escaped.
    EXPECT_TRUE(body.contains("O'Brien &lt;Pty&gt;<br>1 Main St<br>Hobart TAS 7000</td></tr>"));
    EXPECT_TRUE(body.contains("<tr><td><b>Email  </b></td><td>a@b.au</td></tr>"));
    EXPECT_TRUE(body.endsWith("<tr><td><b>Payment amount </b></td><td>$5.00</td></tr></table>"));
}

TEST_F(ChequeStoreTest, TheOpenBatchesNewestFirstWithOnlyTheFirstMarkedLatest)
{
    EXPECT_TRUE(OpenBatches(db()).isEmpty());
    batch(5, "Batch 5", "2003-12-01 10:00:00");
    batch(6, "Batch 6", "2003-12-20 09:00:00");
    batch(7, "Batch 7", "2003-12-25 08:00:00");
    // Batch 8 is printed and so left out; the rest come newest first, only the top one says
    // Latest, and each stored date-time shows as dd/MM/yyyy in its caption.
    batch(8, "Batch 8", "2003-12-30", true);
    const QList<OpenBatch> open = OpenBatches(db());
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open[0].Caption, "Batch 7 (25/12/2003, Latest)");
    EXPECT_EQ(open[0].Number, 7);
    EXPECT_EQ(open[1].Caption, "Batch 6 (20/12/2003)");
    EXPECT_EQ(open[2].Caption, "Batch 5 (01/12/2003)");
}

TEST_F(ChequeStoreTest, ANamedBatchProposesItsNumberAndACancelLeavesAGap)
{
    const QDateTime now(QDate(2026, 5, 14), QTime(15, 4, 5));
    // A null text answer stands for cancelling the name question: NewNamedBatch returns 0 and
    // stores no batch.
    prompt.texts = {QVariant()};
    EXPECT_EQ(NewNamedBatch(db(), now), 0);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].text, "Enter a descriptive name for this batch :");
    EXPECT_EQ(prompt.questions[0].title, "Cheque Batch");
    // The proposed name is Batch followed by the number the batch would take.
    EXPECT_EQ(prompt.questions[0].extra, "Batch 1");
    EXPECT_EQ(count("BChequeBatches"), 0);

    prompt.texts = {QStringLiteral("Rent \"May\"")};
    // After the cancel the proposal is Batch 2 and the batch is stored as number 2, so the
    // cancelled number is not used again.
    EXPECT_EQ(NewNamedBatch(db(), now), 2);
    EXPECT_EQ(prompt.questions[1].extra, "Batch 2");
    QSqlQuery q = Db::exec(db(), "SELECT Name, Date, Printed FROM BChequeBatches WHERE Number = 2");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Rent \"May\"");
    // The creation time is stored as yyyy-MM-dd HH:mm:ss, and the new batch starts unprinted.
    EXPECT_EQ(q.value(1).toString(), "2026-05-14 15:04:05");
    EXPECT_EQ(q.value(2).toInt(), 0);
}

TEST_F(ChequeStoreTest, RemovingABatchTakesItsChequesAndPrintingClosesIt)
{
    batch(1, "One", "2026-05-01");
    batch(2, "Two", "2026-05-02");
    ASSERT_EQ(SaveCheque(db(), cheque("10"), 1), Outcome::Saved);
    ASSERT_EQ(SaveCheque(db(), cheque("11"), 1), Outcome::Saved);
    ASSERT_EQ(SaveCheque(db(), cheque("12"), 2), Outcome::Saved);
    // Removing batch 1 deletes its batch row and both its cheques, 10 and 11, leaving batch 2 and
    // cheque 12.
    RemoveBatch(db(), 1);
    EXPECT_EQ(count("BChequeBatches"), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT GROUP_CONCAT(Number) FROM BCheques").toString(), "12");

    // Marking batch 2 printed stores DatePrinted in the same text form and drops the batch from
    // the open list.
    MarkPrinted(db(), 2, QDateTime(QDate(2026, 5, 20), QTime(11, 0)));
    EXPECT_TRUE(OpenBatches(db()).isEmpty());
    EXPECT_EQ(Db::scalar(db(), "SELECT DatePrinted FROM BChequeBatches WHERE Number = 2").toString(), "2026-05-20 11:00:00");
}

TEST_F(ChequeStoreTest, TheNextChequeNumberIsAboveEveryStoredChequeAndChequePayment)
{
    EXPECT_EQ(env().NextChequeNumber(), 1);
    payment(1, "Cheque", "120");
    payment(2, "Cheque", "130A"); // no whole number: not counted
    payment(3, "EFT", "900");
    payment(4, "Cheque", "125.5");
    // Only Cheque payments with whole-number references count: 130A and 125.5 are not whole and
    // 900 is EFT, so 120 is the highest and the next number is 121.
    EXPECT_EQ(env().NextChequeNumber(), 121);
    // Two new cheques in a row each take a number of their own.
    Fields first = cheque(QString::number(env().NextChequeNumber()));
    ASSERT_EQ(SaveCheque(db(), first, 1), Outcome::Saved);
    // The saved cheque 121 now counts as well, raising the next number to 122, so two new cheques
    // in a row do not share a number.
    EXPECT_EQ(env().NextChequeNumber(), 122);
    ASSERT_EQ(SaveCheque(db(), cheque(QString::number(env().NextChequeNumber())), 1), Outcome::Saved);
    EXPECT_EQ(count("BCheques"), 2);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(ChequeStoreTest, AmountsInWords)
{
    // The cases cover the singular dollar, cents alone still naming zero dollars, and after
    // hundreds and before a lone units part, hyphenated tens, and a round million.
    const QPair<double, const char*> cases[] = {
        {0, "Zero dollars"},
        {1, "One dollar"},
        {0.01, "Zero dollars and one cent"},
        {15, "Fifteen dollars"},
        {1005, "One thousand and five dollars"},
        {1234.56, "One thousand two hundred and thirty-four dollars and fifty-six cents"},
        {999999.99, "Nine hundred and ninety-nine thousand nine hundred and ninety-nine dollars and ninety-nine cents"},
        {2000000, "Two million dollars"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChequeReports::AmountInWords(c.first), c.second) << c.first;
}

TEST_F(ChequeStoreTest, TheChequeReportsModels)
{
    batch(3, "Three", "2026-05-01 09:00:00");
    MarkPrinted(db(), 3, QDateTime(QDate(2026, 5, 20), QTime(11, 0)));
    // Three cheques go into printed batch 3 and one into batch 0, showing that the batch report
    // leaves out cheques of other batches.
    ASSERT_EQ(SaveCheque(db(), {"21", "05/05/2026", "B & Co", "$20", "<p>x</p>"}, 3), Outcome::Saved);
    ASSERT_EQ(SaveCheque(db(), {"20", "05/05/2026", "A", "$10", ""}, 3), Outcome::Saved);
    ASSERT_EQ(SaveCheque(db(), {"9", "06/05/2026", "C", "$30", ""}, 3), Outcome::Saved);
    ASSERT_EQ(SaveCheque(db(), {"30", "01/05/2026", "Elsewhere", "$99", ""}, 0), Outcome::Saved);

    ReportParameters p;
    p.set("Number", "21");
    // The cheque report keeps the body as markup and the payee as plain text, formats $20 as
    // $20.00 and adds the amount in words.
    const ReportModel cheque = ChequeReports::Cheque(p, db());
    EXPECT_EQ(cheque.field("Details")->value.toString(), "<p>x</p>");
    EXPECT_EQ(cheque.field("Details")->kind, Report::Kind::Markup);
    EXPECT_EQ(cheque.field("Payee")->value.toString(), "B & Co");
    EXPECT_EQ(cheque.field("Payee")->kind, Report::Kind::Text);
    EXPECT_EQ(cheque.field("Amount")->value.toString(), "$20.00");
    EXPECT_EQ(cheque.field("AmountWords")->value.toString(), "Twenty dollars");

    p.set("Number", "3");
    const ReportModel list = ChequeReports::ChequeBatch(p, db());
    // The batch's creation and printed date-times become dd/MM/yyyy tokens.
    EXPECT_EQ(list.tokens.value("CreateDate"), "01/05/2026");
    EXPECT_EQ(list.tokens.value("PrintDate"), "20/05/2026");
    const Report::Section* s = list.section("Detail");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rows.size(), 3);
    // Rows come out as 20, 21, 9 for these cheques; cell 1 holds the number and cell 3 the amount,
    // which sum to 10 + 20 + 30 = 60.
    EXPECT_EQ(s->rows[0].cells[1].toString(), "20");
    EXPECT_EQ(s->rows[1].cells[1].toString(), "21");
    EXPECT_EQ(s->rows[2].cells[1].toString(), "9");
    double total = 0;
    for (const auto& r : s->rows) total += r.cells[3].toDouble();
    EXPECT_DOUBLE_EQ(total, 60);
}
