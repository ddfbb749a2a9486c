#include "DataFileFixture.h"
#include "TestPaths.h"
#include "../BillTablesSnapshot.h"
#include "StatementsSent.h"

#include "medical/BillPosting.h"
#include "medical/AppointmentReports.h"
#include "medical/AppointmentRules.h"
#include "medical/BillRules.h"
#include "medical/BillStore.h"
#include "invoices/ClientRules.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceReports.h"
#include "medical/MedicalReports.h"
#include "medical/Timesheets.h"
#include "platform/Counters.h"
#include "platform/ReportBuilder.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Recordset.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <functional>
#include <numeric>

using BillRules::Amount;
using BillRules::Line;

// The arithmetic of a bill line: the Total its code charges, and the Fee = Medicare + Gap triangle.
// The code is read as the posting reads it, whatever its case: a bulk-bill code typed in another
// case charges the benefit, never the whole fee.
TEST(BillRulesTest, TheTotalFollowsTheCodeInAnyCase)
{
    struct Case {
        const char* code;
        double total;
    } cases[] = {{"BB - Medicare", 30}, {"BB - Repat", 20},    {"PP - Account", 45}, {"pp - gap", 45},
                 {"bb - medicare", 30}, {"BB - MEDICARE", 30}, {"bb - repat", 20},   {"BB - REPAT", 20},
                 {"PP - GAP", 45},      {"", 45}};
    for (const Case& c : cases) {
        Line l;
        l.Fee = 45, l.Medicare = 30, l.Gap = 15, l.Repat = 20;
        BillRules::SetBillLineTotal(l, c.code);
        EXPECT_DOUBLE_EQ(l.Total, c.total) << c.code;
    }
}

TEST(BillRulesTest, FeeMedicareAndGapKeepEachOtherInStep)
{
    Line l;
    l.BillCode = "PP - Account";
    BillRules::Edit(l, Amount::Fee, 120);
    BillRules::Edit(l, Amount::Medicare, 85.5);
    EXPECT_DOUBLE_EQ(l.Gap, 34.5);
    EXPECT_DOUBLE_EQ(l.Total, 120);
    BillRules::Edit(l, Amount::Gap, 40);
    EXPECT_DOUBLE_EQ(l.Fee, 125.5);
    EXPECT_DOUBLE_EQ(l.Total, 125.5);

    l.BillCode = "BB - Medicare";
    BillRules::Edit(l, Amount::Medicare, 90);
    EXPECT_DOUBLE_EQ(l.Gap, 35.5);
    EXPECT_DOUBLE_EQ(l.Total, 90);

    // A Repat edit sets the Total of a veterans' line too.
    l.BillCode = "BB - Repat";
    BillRules::Edit(l, Amount::Repat, 77);
    EXPECT_DOUBLE_EQ(l.Total, 77);
}

TEST(BillRulesTest, ALineNeedsAnItemAndABillingCode)
{
    EXPECT_TRUE(BillRules::CheckLine("23", "PP - Account").Message.isEmpty());
    const BillRules::Check both = BillRules::CheckLine("", "");
    EXPECT_EQ(both.Message, QStringLiteral("You must specify a valid item code.\nBilling code cannot be empty.\n"));
    EXPECT_EQ(both.FocusColumn, 0);
    const BillRules::Check code = BillRules::CheckLine("23", "");
    EXPECT_EQ(code.Message, QStringLiteral("Billing code cannot be empty.\n"));
    EXPECT_EQ(code.FocusColumn, 2);
}

// The route reads the code whatever its case. A bulk-bill line charges its payer the benefit even
// when it holds the whole fee as its Total (as a line stored by an earlier build under a code in
// another case does); the patient's codes charge the Total.
TEST(BillRulesTest, RoutingIgnoresCase)
{
    Line l;
    l.Fee = 45, l.Medicare = 30, l.Gap = 15, l.Repat = 20, l.Total = 45;
    struct Case {
        const char* code;
        double medicare, repat, patient;
        bool posted;
    } cases[] = {{"BB - MEDICARE", 30, 0, 0, true}, {"bb - repat", 0, 20, 0, true}, {"pp - account", 0, 0, 45, true},
                 {"PP - Cash", 0, 0, 45, true},     {"PP - GAP", 30, 0, 15, true},  {"other", 0, 0, 0, false}};
    for (const Case& c : cases) {
        l.BillCode = c.code;
        const BillRules::Route r = BillRules::RouteOf(l);
        EXPECT_EQ(r.Posted, c.posted) << c.code;
        EXPECT_DOUBLE_EQ(r.MedicareAmount, c.medicare) << c.code;
        EXPECT_DOUBLE_EQ(r.RepatAmount, c.repat) << c.code;
        EXPECT_DOUBLE_EQ(r.PatientAmount, c.patient) << c.code;
    }
}

// Posting bills of one day on a fresh data file with a Medicare and a veterans' client.
class BillPostingTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        for (const auto& [code, name] : {std::pair{"SMITH", "Smith"}, {"MEDI", "Medicare Australia"}, {"DVA", "Veterans"}})
            Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES (?, ?)", {code, name});
        env().SaveSetting("MedicareClient", "MEDI");
        env().SaveSetting("RepatClient", "DVA");
    }
    qint64 newBill(const QString& client = "SMITH")
    {
        const qint64 n = Counters::Next(env().Connection(), "bill");
        Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, 1, 1, 0, ?)",
                 {n, client});
        return n;
    }
    qint64 line(qint64 bill, const QString& code, double fee, double medicare, double gap, double repat = 0,
                const QString& account = "1110")
    {
        Line l;
        l.BillCode = code;
        l.Fee = fee, l.Medicare = medicare, l.Gap = gap, l.Repat = repat;
        BillRules::SetBillLineTotal(l, code);
        const qint64 n = Counters::Next(env().Connection(), "BillLine");
        Db::exec(db(),
                 "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, Description, BillCode, Fee, Medicare, Gap, Repat, "
                 "Total, Account) VALUES (?, ?, '23', 'Consultation', ?, ?, ?, ?, ?, ?, ?)",
                 {bill, n, code, fee, medicare, gap, repat, l.Total, account});
        return n;
    }
    // A line as an earlier build left it, with the Total it stored.
    qint64 earlierLine(qint64 bill, const QString& code, double fee, double medicare, double gap, double repat, double total)
    {
        return StoredBillLine(db(), bill,
                              {.ItemCode = "23",
                               .Description = "Consultation",
                               .BillCode = code,
                               .Fee = fee,
                               .Medicare = medicare,
                               .Gap = gap,
                               .Repat = repat,
                               .Total = total,
                               .Account = "1110"});
    }
    QStringList rows(qint64 invoice)
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(),
                               "SELECT Description, Price, TotalDue, StillDue, ReferenceNumber, Account FROM DInvoiceLines "
                               "WHERE InvoiceNumber = ? ORDER BY LineNumber",
                               {invoice});
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(q.value(0).toString())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toString(), q.value(5).toString());
        return out;
    }
    QString snapshot() { return BillTablesSnapshot(db()); }
    const QDate day{2026, 3, 2};
};

TEST_F(BillPostingTest, SmithsBillGoesToTheDaysMedicareInvoiceAndHisOwn)
{
    const qint64 bill = newBill();
    const qint64 bb = line(bill, "BB - Medicare", 30, 30, 0);
    const qint64 gap = line(bill, "pp - gap", 45, 30, 15);
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Posted, BillPosting::Outcome::Patient);

    const qint64 medicare = BillPosting::GetMedicareInvoice(db(), day);
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {medicare}).toString(), "MEDI");
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM DInvoices WHERE [Number] = ?", {medicare}).toString(), "2026-03-02");
    EXPECT_EQ(rows(medicare), QStringList({QStringLiteral("Item 23 (Smith)|30|30|30|%1|1110").arg(bb),
                                           QStringLiteral("Item 23 (Smith)|30|30|30|%1|1110").arg(gap)}));
    EXPECT_EQ(rows(r.InvoiceNumber), QStringList({QStringLiteral("Item 23|15|15|15|%1|1110").arg(gap)}));
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {r.InvoiceNumber}).toString(), "SMITH");
    EXPECT_EQ(Db::scalar(db(), "SELECT InvoiceNumber || '/' || Posted FROM MBills WHERE [Number] = ?", {bill}).toString(),
              QStringLiteral("%1/1").arg(r.InvoiceNumber));
    // No line went to the veterans': no veterans' invoice. A second bill joins the same Medicare invoice.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoices WHERE Client = 'DVA'").toInt(), 0);
    const qint64 second = newBill("NOBODY");
    line(second, "BB - Medicare", 30, 30, 0);
    ASSERT_TRUE(BillPosting::Post(db(), second, 0, day).Ok);
    EXPECT_EQ(rows(medicare).size(), 3);
    EXPECT_TRUE(rows(medicare).last().startsWith("Item 23 (unknown patient)|"));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoices WHERE Client IN ('MEDI', 'DVA')").toInt(), 1);
}

// A bill makes only the invoices its lines go to, and never keeps the number of an invoice that
// does not exist: without a patient part it stands posted with no number, and "Show invoice"
// finds the day's invoice that holds its lines.
TEST_F(BillPostingTest, OnlyTheInvoicesTheLinesGoToAreMade)
{
    struct Case {
        const char* name;
        QStringList codes;
        BillPosting::Outcome outcome;
        QStringList clients; // the invoices that exist afterwards, by client
        const char* shown;   // the client of the invoice "Show invoice" opens ("" for none)
    } cases[] = {
        {"cash", {"PP - Cash"}, BillPosting::Outcome::Patient, {"SMITH"}, "SMITH"},
        {"account", {"PP - Account"}, BillPosting::Outcome::Patient, {"SMITH"}, "SMITH"},
        {"Medicare", {"BB - Medicare"}, BillPosting::Outcome::Medicare, {"MEDI"}, "MEDI"},
        {"veterans'", {"BB - Repat"}, BillPosting::Outcome::Repat, {"DVA"}, "DVA"},
        {"gap", {"pp - gap"}, BillPosting::Outcome::Patient, {"MEDI", "SMITH"}, "SMITH"},
        {"both payers", {"BB - Repat", "BB - Medicare"}, BillPosting::Outcome::Repat, {"DVA", "MEDI"}, "DVA"},
        {"no posted code", {"Free"}, BillPosting::Outcome::None, {}, ""},
    };
    for (const Case& c : cases) {
        Db::exec(db(), "DELETE FROM DInvoiceLines");
        Db::exec(db(), "DELETE FROM DInvoices");
        const qint64 bill = newBill();
        for (const QString& code : c.codes) line(bill, code, 50, 30, 20, 40);
        const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
        ASSERT_TRUE(r.Ok) << c.name << ": " << r.Error.toStdString();
        EXPECT_EQ(r.Posted, c.outcome) << c.name;
        QStringList clients;
        QSqlQuery q = Db::exec(db(), "SELECT Client FROM DInvoices ORDER BY Client");
        while (q.next()) clients << q.value(0).toString();
        EXPECT_EQ(clients, c.clients) << c.name;
        // What the bill keeps names an invoice that exists, or nothing.
        const qint64 kept = BillPosting::StoredInvoice(db(), bill);
        EXPECT_EQ(kept, r.InvoiceNumber) << c.name;
        if (kept != 0) {
            EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {kept}).toString(), "SMITH") << c.name;
        }
        EXPECT_TRUE(BillPosting::IsPosted(db(), bill)) << c.name;
        const qint64 shown = BillPosting::InvoiceToShow(db(), bill, kept);
        EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM DInvoices WHERE [Number] = ?", {shown}).toString(), c.shown) << c.name;
    }
}

// Item 23 (fee 45.00: a 30.00 rebate and a 15.00 gap, 40.00 for veterans) under a bulk-bill code
// as listed, in lower case and in upper case: the line charges the benefit and the payer's day
// invoice gets it, the patient nothing; the gap code splits the fee as before. A line an earlier
// build stored under a bulk-bill code in another case holds the whole fee as its Total (written
// here by the recordset the bill panel writes its lines with, and left as it is): it too charges
// its payer the benefit, in whole cents (a rebate of 30.456 as 30.46).
TEST_F(BillPostingTest, ABulkBillCodeInAnyCaseChargesThePayerTheBenefit)
{
    struct Case {
        const char* code;
        double medicare;
        double earlier;       // the Total an earlier build stored (0: the line as this one stores it)
        double total;         // the Total the line holds
        const char* invoices; // the invoice lines of the bill line: client and amount, in order
        BillPosting::Outcome outcome;
    } cases[] = {
        {"BB - Medicare", 30, 0, 30, "MEDI 30", BillPosting::Outcome::Medicare},
        {"bb - medicare", 30, 0, 30, "MEDI 30", BillPosting::Outcome::Medicare},
        {"BB - MEDICARE", 30, 0, 30, "MEDI 30", BillPosting::Outcome::Medicare},
        {"BB - Repat", 30, 0, 40, "DVA 40", BillPosting::Outcome::Repat},
        {"bb - repat", 30, 0, 40, "DVA 40", BillPosting::Outcome::Repat},
        {"BB - REPAT", 30, 0, 40, "DVA 40", BillPosting::Outcome::Repat},
        {"pp - gap", 30, 0, 45, "MEDI 30, SMITH 15", BillPosting::Outcome::Patient},
        {"PP - GAP", 30, 0, 45, "MEDI 30, SMITH 15", BillPosting::Outcome::Patient},
        {"bb - medicare", 30, 45, 45, "MEDI 30", BillPosting::Outcome::Medicare},
        {"BB - MEDICARE", 30.456, 45, 45, "MEDI 30.46", BillPosting::Outcome::Medicare},
        {"bb - repat", 30, 45, 45, "DVA 40", BillPosting::Outcome::Repat},
        {"BB - REPAT", 30, 45, 45, "DVA 40", BillPosting::Outcome::Repat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.earlier ? ", stored by an earlier build" : ""));
        const qint64 bill = newBill();
        const qint64 l = c.earlier ? earlierLine(bill, c.code, 45, c.medicare, 45 - c.medicare, 40, c.earlier)
                                   : line(bill, c.code, 45, c.medicare, 45 - c.medicare, 40);
        const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Posted, c.outcome);
        EXPECT_EQ(InvoiceLinesOfBillLine(db(), l), QString(c.invoices));
        if (c.outcome != BillPosting::Outcome::Patient) {
            EXPECT_EQ(r.InvoiceNumber, 0) << "the patient has no invoice";
        }
        EXPECT_EQ(Db::scalar(db(), "SELECT BillCode FROM MBillLines WHERE LineNumber = ?", {l}).toString(), c.code);
        EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Total FROM MBillLines WHERE LineNumber = ?", {l}).toDouble(), c.total);
    }
}

// Re-posting moves a bill between having a patient invoice and not: the patient part gone, its
// invoice goes and the bill keeps no number; back again, a new invoice is made.
TEST_F(BillPostingTest, RepostingWithoutThePatientPartLeavesNoInvoiceBehind)
{
    const qint64 bill = newBill();
    const qint64 l = line(bill, "PP - Account", 45, 30, 15);
    const BillPosting::Result first = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(first.Ok);
    ASSERT_NE(first.InvoiceNumber, 0);

    Db::exec(db(), "UPDATE MBillLines SET BillCode = 'BB - Medicare', Total = Medicare WHERE LineNumber = ?", {l});
    const BillPosting::Result bulk = BillPosting::Post(db(), bill, first.InvoiceNumber, day);
    ASSERT_TRUE(bulk.Ok) << bulk.Error.toStdString();
    EXPECT_EQ(bulk.InvoiceNumber, 0);
    EXPECT_EQ(BillPosting::StoredInvoice(db(), bill), 0);
    EXPECT_FALSE(Db::scalar(db(), "SELECT 1 FROM DInvoices WHERE [Number] = ?", {first.InvoiceNumber}).isValid());
    const qint64 medicare = BillPosting::InvoiceToShow(db(), bill, 0);
    EXPECT_EQ(rows(medicare).size(), 1);

    // Posted again with the number it keeps (none): the day line is replaced, not doubled.
    ASSERT_TRUE(BillPosting::Post(db(), bill, 0, day).Ok);
    EXPECT_EQ(rows(medicare).size(), 1);

    Db::exec(db(), "UPDATE MBillLines SET BillCode = 'PP - Cash', Total = Fee WHERE LineNumber = ?", {l});
    const BillPosting::Result cash = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(cash.Ok);
    EXPECT_NE(cash.InvoiceNumber, 0);
    EXPECT_EQ(rows(cash.InvoiceNumber).size(), 1);
    EXPECT_TRUE(rows(medicare).isEmpty());
    EXPECT_EQ(BillPosting::StoredInvoice(db(), bill), cash.InvoiceNumber);
}

TEST_F(BillPostingTest, AFailedPostingWritesNothing)
{
    const qint64 empty = newBill();
    const qint64 smith = newBill();
    line(smith, "BB - Medicare", 30, 30, 0);
    line(smith, "pp - gap", 45, 30, 15);
    struct Case {
        const char* name;
        qint64 bill;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"no lines", empty, [] {}, "[This bill has no lines.]"},
        {"second line fails", smith,
         [this] {
             Db::exec(db(), "CREATE TEMP TRIGGER failSecond BEFORE INSERT ON DInvoiceLines "
                            "WHEN (SELECT COUNT(*) FROM DInvoiceLines) >= 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
         },
         "disk full"},
        {"no Medicare client", smith,
         [this] {
             Db::exec(db(), "DROP TRIGGER failSecond");
             env().SaveSetting("MedicareClient", "");
         },
         "[No client is set for Medicare bulk-bill invoices. Type the code of the client Medicare is billed as in "
                                       "\"Medicare client\" under Settings > Application > Business details.]"},
    };
    for (const Case& c : cases) {
        c.arrange();
        const QString before = snapshot();
        const BillPosting::Result r = BillPosting::Post(db(), c.bill, 0, day);
        EXPECT_FALSE(r.Ok) << c.name;
        EXPECT_TRUE(r.Error.startsWith("There was an error posting this bill to an invoice.\n\n[")) << c.name;
        EXPECT_TRUE(r.Error.contains(c.reason)) << c.name << ": " << r.Error.toStdString();
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

TEST_F(BillPostingTest, RepostingReplacesThePatientInvoiceAndTheBillsDayLines)
{
    const qint64 bill = newBill();
    const qint64 first = line(bill, "BB - Medicare", 30, 30, 0);
    const qint64 second = line(bill, "PP - Account", 45, 30, 15);
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok);
    const qint64 medicare = BillPosting::GetMedicareInvoice(db(), day);
    ASSERT_EQ(rows(medicare).size(), 1);

    // The Medicare line becomes a patient line: the day invoice loses it, the patient invoice
    // keeps its number and gets both lines.
    Db::exec(db(), "UPDATE MBillLines SET BillCode = 'PP - Account', Total = Fee WHERE LineNumber = ?", {first});
    const BillPosting::Result again = BillPosting::Post(db(), bill, r.InvoiceNumber, day);
    ASSERT_TRUE(again.Ok) << again.Error.toStdString();
    EXPECT_EQ(again.InvoiceNumber, r.InvoiceNumber);
    EXPECT_TRUE(rows(medicare).isEmpty());
    EXPECT_EQ(rows(r.InvoiceNumber).size(), 2);

    // Deleting a posted line removes its day-invoice line with it.
    Db::exec(db(), "UPDATE MBillLines SET BillCode = 'BB - Medicare', Total = Medicare WHERE LineNumber = ?", {second});
    ASSERT_TRUE(BillPosting::Post(db(), bill, r.InvoiceNumber, day).Ok);
    ASSERT_EQ(rows(medicare).size(), 1);
    EXPECT_TRUE(BillPosting::DeleteBillLine(db(), second));
    EXPECT_TRUE(rows(medicare).isEmpty());
    EXPECT_FALSE(Db::scalar(db(), "SELECT 1 FROM MBillLines WHERE LineNumber = ?", {second}).isValid());
}

// The lines a bill line posted to the day's invoices are reached by their reference through its
// index, on the file as the program makes it (no statistics gathered): the posting, the refusal
// the panel asks before a re-post, the re-post, the invoice shown for a bill without one of its
// own and a bill line's deletion each run statements that look for them, and every one of those
// reads the index, never every line of the payers' invoices.
TEST_F(BillPostingTest, ABillLinesDayLinesAreFoundThroughTheReferenceIndex)
{
    const qint64 bill = newBill();
    const qint64 bb = line(bill, "BB - Medicare", 30, 30, 0);
    line(bill, "BB - Repat", 45, 30, 15, 40);
    qint64 invoice = -1;
    const struct {
        const char* what;
        std::function<void()> work;
    } steps[] = {
        {"post",
         [&] {
             const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
             EXPECT_TRUE(r.Ok) << r.Error.toStdString();
             invoice = r.InvoiceNumber;
         }},
        {"the refusal asked before a re-post", [&] { EXPECT_EQ(BillPosting::RepostRefusal(db(), bill, invoice, day), QString()); }},
        {"re-post", [&] { EXPECT_TRUE(BillPosting::Post(db(), bill, invoice, day).Ok); }},
        {"the invoice shown", [&] { EXPECT_EQ(BillPosting::InvoiceToShow(db(), bill, invoice), BillPosting::GetMedicareInvoice(db(), day)); }},
        {"a bill line deleted", [&] { EXPECT_TRUE(BillPosting::DeleteBillLine(db(), bb)); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        int planned = 0;
        for (const QString& sql : StatementsSent(db(), step.work, true)) {
            if (!sql.contains("DInvoiceLines") || !sql.contains("ReferenceNumber =")) continue;
            QStringList lines;
            QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql);
            while (q.next()) lines << q.value(3).toString();
            const QString plan = lines.join('\n');
            EXPECT_TRUE(plan.contains("INDEX DInvoiceLines_ReferenceNumber (ReferenceNumber=?)")) << plan.toStdString() << "\n"
                                                                                                  << sql.toStdString();
            EXPECT_FALSE(plan.contains("SCAN DInvoiceLines")) << plan.toStdString();
            ++planned;
        }
        EXPECT_GT(planned, 0);
    }
    EXPECT_EQ(invoice, 0);
}

// An invoice line posted from a bill is traced back to its bill line by the bill line's key when
// the invoice screen asks before deleting it (on the patient's invoice and on the day's Medicare
// invoice alike), never by reading every bill line of the file.
TEST_F(BillPostingTest, AnInvoiceLineIsTracedToItsBillLineByKey)
{
    Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1 WHERE Username = 'Tester'");
    const qint64 bill = newBill();
    const qint64 gap = line(bill, "pp - gap", 45, 30, 15);
    const BillPosting::Result posted = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(posted.Ok) << posted.Error.toStdString();
    const std::pair<const char*, qint64> invoices[] = {{"the patient's line", posted.InvoiceNumber},
                                                       {"the Medicare line", BillPosting::GetMedicareInvoice(db(), day)}};
    for (const auto& [what, invoice] : invoices) {
        SCOPED_TRACE(what);
        Recordset row;
        row.Open(db(), "SELECT * FROM DInvoiceLines WHERE InvoiceNumber = ?", {invoice});
        ASSERT_FALSE(row.isEOF());
        ASSERT_EQ(row.Value("ReferenceNumber").toString(), QString::number(gap));
        InvoiceLineRules::LineSave save;
        prompt.messages.clear();
        prompt.answers = {MsgBox::No};
        const QStringList sent = StatementsSent(db(), [&] {
            EXPECT_TRUE(save.BeforeDelete(db(), InvoiceLedger::Ledger::Debtors, row, false, "Invoices"));
        }, true);
        row.Close();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].text.startsWith(QStringLiteral("This line was posted from bill %1 of Smith").arg(bill)))
            << prompt.messages[0].text.toStdString();
        int planned = 0;
        for (const QString& sql : sent) {
            if (!sql.contains("MBillLines AS bl")) continue;
            QStringList steps;
            QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql);
            while (q.next()) steps << q.value(3).toString();
            const QString plan = steps.join('\n');
            EXPECT_FALSE(plan.contains("SCAN bl")) << plan.toStdString();
            EXPECT_TRUE(plan.contains("SEARCH bl USING INDEX sqlite_autoindex_MBillLines_1 (LineNumber=?)")) << plan.toStdString();
            ++planned;
        }
        EXPECT_EQ(planned, 1);
    }
}

TEST_F(BillPostingTest, APaidInvoiceIsNotRecreated)
{
    const qint64 bill = newBill();
    const qint64 bb = line(bill, "BB - Medicare", 30, 30, 0);
    line(bill, "PP - Account", 45, 30, 15);
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok);
    const qint64 patientLine =
        Db::scalar(db(), "SELECT LineNumber FROM DInvoiceLines WHERE InvoiceNumber = ?", {r.InvoiceNumber}).toLongLong();
    const qint64 dayLine =
        Db::scalar(db(), "SELECT LineNumber FROM DInvoiceLines WHERE ReferenceNumber = ?", {QString::number(bb)}).toLongLong();
    for (const qint64 paid : {patientLine, dayLine}) {
        Db::exec(db(), "DELETE FROM DInvoicePayments");
        Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                       "SELECT LineNumber, 1, InvoiceNumber, 5 FROM DInvoiceLines WHERE LineNumber = ?",
                 {paid});
        const QString before = snapshot();
        const BillPosting::Result again = BillPosting::Post(db(), bill, r.InvoiceNumber, day);
        EXPECT_FALSE(again.Ok);
        EXPECT_EQ(again.Error, QString::fromLatin1(BillPosting::PaidRefusal));
        EXPECT_EQ(snapshot(), before);
    }
    // The paid day line also keeps its bill line.
    EXPECT_FALSE(BillPosting::DeleteBillLine(db(), bb));
    EXPECT_TRUE(Db::scalar(db(), "SELECT 1 FROM MBillLines WHERE LineNumber = ?", {bb}).isValid());
}

// A second user's panel still holds the number it read when the bill opened. The posting reads
// the bill's number again in its own transaction: a bill posted since is left as it is and the
// caller gets the stored invoice, never a second one.
TEST_F(BillPostingTest, ABillPostedByAnotherUserMeanwhileIsNotPostedAgain)
{
    const qint64 bill = newBill();
    line(bill, "PP - Account", 45, 30, 15);
    const BillPosting::Result first = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(first.Ok);
    const QString before = snapshot();
    for (const qint64 seen : {qint64(0), first.InvoiceNumber + 100}) {
        const BillPosting::Result again = BillPosting::Post(db(), bill, seen, day);
        EXPECT_FALSE(again.Ok) << seen;
        EXPECT_TRUE(again.PostedMeanwhile) << seen;
        EXPECT_EQ(again.InvoiceNumber, first.InvoiceNumber) << seen;
        EXPECT_EQ(again.Error, QStringLiteral("Another user has posted this bill to invoice %1 in the meantime.").arg(first.InvoiceNumber));
        EXPECT_EQ(snapshot(), before) << seen;
    }
    EXPECT_EQ(BillPosting::StoredInvoice(db(), bill), first.InvoiceNumber);

    // A bill another user removed is not posted at all.
    const BillPosting::Result gone = BillPosting::Post(db(), bill + 1000, 0, day);
    EXPECT_FALSE(gone.Ok);
    EXPECT_FALSE(gone.PostedMeanwhile);
    EXPECT_TRUE(gone.Error.endsWith(QStringLiteral("[") + BillPosting::BillGone + "]")) << gone.Error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The practitioner income report adds up what the bills posted: Smith's 30.00 Medicare line and
// his 45.00 gap line (30.00 rebate + 15.00 gap). Then a bill of each line below (item 23: fee
// 45.00, Medicare 30.00, veterans' 40.00, written as the bill panel writes its lines): a bulk-bill
// line spelt as the Billing cell stores its code posts the Subtotal typed on it, one stored by an
// earlier build under another spelling the benefit; the day invoice, the Daybook and the report
// all say the same.
TEST_F(BillPostingTest, TheIncomeReportTotalsThePostedLines)
{
    const qint64 sheet = Timesheets::CreateTimesheet(db(), day);
    const qint64 bill = newBill();
    Db::exec(db(), "UPDATE MBills SET SheetNumber = ? WHERE [Number] = ?", {sheet, bill});
    line(bill, "BB - Medicare", 30, 30, 0);
    line(bill, "pp - gap", 45, 30, 15);
    line(bill, "Free", 99, 0, 0);
    const qint64 unposted = newBill();
    Db::exec(db(), "UPDATE MBills SET SheetNumber = ? WHERE [Number] = ?", {sheet, unposted});
    line(unposted, "PP - Account", 70, 0, 0);
    ASSERT_TRUE(BillPosting::Post(db(), bill, 0, day).Ok);

    struct Case {
        const char* name;
        const char* code;
        double medicare, repat, total; // total: the Subtotal the line holds (typed, or an earlier build's)
        const char* posted;            // the invoice line of the bill line: client and amount
        const char* daybook;           // the bill's Daybook line: Billing|Account|Medicare|Vet Affairs
    } cases[] = {
        {"Medicare, typed 35.00", "BB - Medicare", 30, 40, 35, "MEDI 35", "35|0|35|0"},
        {"veterans', typed 38.00", "BB - Repat", 30, 40, 38, "DVA 38", "38|0|0|38"},
        {"Medicare 0.00, typed 45.00", "BB - Medicare", 0, 40, 45, "MEDI 45", "45|0|45|0"},
        {"an earlier build's lower case", "bb - medicare", 30, 40, 45, "MEDI 30", "30|0|30|0"},
        {"an earlier build's blank after", "BB - Medicare ", 30, 40, 45, "MEDI 30", "30|0|30|0"},
        {"the patient's, typed 40.00", "PP - Account", 30, 40, 40, "SMITH 40", "40|40|0|0"},
        {"cash, typed 42.00", "PP - Cash", 30, 40, 42, "SMITH 42", "42|42|0|0"},
        {"an earlier build's veterans' in lower case", "bb - repat", 30, 40, 45, "DVA 40", "40|0|0|40"},
        // The gap code bills the Medicare amount and the gap, whatever the Subtotal holds.
        {"the gap, typed 50.00", "pp - gap", 30, 40, 50, "MEDI 30, SMITH 15", "45|15|30|0"},
    };
    QList<double> reported{30, 45};
    QStringList daybook{"75|15|60|0"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 b = newBill();
        Db::exec(db(), "UPDATE MBills SET SheetNumber = ? WHERE [Number] = ?", {sheet, b});
        const qint64 l = earlierLine(b, c.code, 45, c.medicare, 45 - c.medicare, c.repat, c.total);
        const BillPosting::Result r = BillPosting::Post(db(), b, 0, day);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(InvoiceLinesOfBillLine(db(), l), QString(c.posted));
        // The report gives a line what it posted in all, to every invoice.
        double posted = 0;
        for (const QString& part : QString(c.posted).split(QStringLiteral(", "))) posted += part.section(' ', 1).toDouble();
        reported << posted;
        daybook << c.daybook;
    }

    ReportBuilderRegistry registry;
    MedicalReports::Register(registry);
    AppointmentReports::Register(registry);
    ReportParameters p;
    p.set("StartDate", "02/03/2026");
    p.set("EndDate", "02/03/2026");
    QStringList booked;
    const ReportModel daybookModel = registry.find("Daybook")->Build(p, db());
    ASSERT_FALSE(daybookModel.sections.isEmpty());
    for (const Report::Row& r : daybookModel.sections.first().rows)
        if (r.style == Report::Style::Detail)
            booked << QStringLiteral("%1|%2|%3|%4").arg(r.cells[1].toDouble()).arg(r.cells[5].toDouble())
                          .arg(r.cells[6].toDouble()).arg(r.cells[7].toDouble());
    EXPECT_EQ(booked, daybook);

    const double sum = std::accumulate(reported.begin(), reported.end(), 0.0);
    for (const char* detail : {"1", "0"}) {
        p.set("Detail", detail);
        const ReportModel m = registry.find("MedicalBilling")->Build(p, db());
        ASSERT_FALSE(m.sections.isEmpty());
        // The page's own four columns, in both forms.
        QStringList captions;
        for (const Report::Column& c : m.sections.first().columns) captions << c.caption;
        EXPECT_EQ(captions, (QStringList{"Practitioner", "Patient", "Description", "Amount"})) << detail;
        QList<double> details;
        double grand = -1;
        for (const Report::Row& r : m.sections.first().rows) {
            if (r.style == Report::Style::Detail) details << r.cells.last().toDouble();
            if (r.style == Report::Style::GrandTotal) grand = r.cells.last().toDouble();
        }
        if (QByteArray(detail) == "1")
            EXPECT_EQ(details, reported) << detail;
        else
            EXPECT_EQ(details, QList<double>({sum})) << detail;
        EXPECT_DOUBLE_EQ(grand, sum) << detail;
    }
}

// The income report reads the period's sheets first, by their date, and then their bills and the
// bills' lines by their keys, in both forms: never every bill line of the file.
TEST_F(BillPostingTest, TheIncomeReportReadsThePeriodsSheetsFirst)
{
    const qint64 sheet = Timesheets::CreateTimesheet(db(), day);
    const qint64 bill = newBill();
    Db::exec(db(), "UPDATE MBills SET SheetNumber = ? WHERE [Number] = ?", {sheet, bill});
    line(bill, "PP - Account", 45, 30, 15);
    ASSERT_TRUE(BillPosting::Post(db(), bill, 0, day).Ok);
    ReportBuilderRegistry registry;
    MedicalReports::Register(registry);
    ReportParameters p;
    p.set("StartDate", "01/03/2026");
    p.set("EndDate", "31/03/2026");
    for (const char* detail : {"1", "0"}) {
        SCOPED_TRACE(detail);
        p.set("Detail", detail);
        int planned = 0;
        const auto build = [&] { EXPECT_FALSE(registry.find("MedicalBilling")->Build(p, db()).sections.isEmpty()); };
        for (const QString& sql : StatementsSent(db(), build, true)) {
            if (!sql.contains("MBillLines")) continue;
            // The steps that read the sheets, the bills and the lines, in the order they run.
            static const QRegularExpression joined(QStringLiteral("^(SEARCH|SCAN) [tbl]\\b"));
            QStringList steps;
            QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql);
            while (q.next())
                if (joined.match(q.value(3).toString()).hasMatch()) steps << q.value(3).toString();
            EXPECT_EQ(steps, (QStringList{"SEARCH t USING INDEX MTimesheets_Date (Date>? AND Date<?)",
                                          "SEARCH b USING INDEX MBills_Slot (SheetNumber=?)",
                                          "SEARCH l USING INDEX MBillLines_BillNumber (BillNumber=?)"}))
                << sql.toStdString();
            ++planned;
        }
        EXPECT_GT(planned, 0);
    }
}

// A line stored under a code that is none of the list, even without regard to case or blanks,
// is billed to no one: the posting goes on and names it (item and code) for the message that ends
// it, also when it is the bill's only line. A code of the list the program gives no meaning to,
// in any case, is skipped without being named; once a listed code is chosen the line is billed.
TEST_F(BillPostingTest, ALineWhoseCodeIsInNoListIsNamed)
{
    Db::exec(db(), "INSERT INTO MBillCodes (BillCode) VALUES ('Free visit')");
    struct Case {
        QStringList codes;
        BillPosting::Outcome outcome;
        QStringList unbilled; // the codes named, in the bill's order
    } cases[] = {
        {{"BB-Medicare", "PP - Account"}, BillPosting::Outcome::Patient, {"BB-Medicare"}},
        {{"BB-Medicare", "xyz"}, BillPosting::Outcome::None, {"BB-Medicare", "xyz"}},
        {{"Free visit", " FREE VISIT", "PP - Account"}, BillPosting::Outcome::Patient, {}},
        {{"Free visit"}, BillPosting::Outcome::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.join(", ").toStdString());
        const qint64 bill = newBill();
        QList<qint64> lines;
        for (const QString& code : c.codes) lines << earlierLine(bill, code, 45, 30, 15, 40, 45);
        const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_EQ(r.Posted, c.outcome);
        EXPECT_TRUE(BillPosting::IsPosted(db(), bill));
        QStringList named;
        for (const Line& l : r.Unbilled) named << l.BillCode;
        EXPECT_EQ(named, c.unbilled);
        for (const qint64 l : lines) {
            if (!c.unbilled.contains(Db::scalar(db(), "SELECT BillCode FROM MBillLines WHERE LineNumber = ?", {l}).toString()))
                continue;
            EXPECT_EQ(InvoiceLinesOfBillLine(db(), l), "");
        }
    }
    EXPECT_EQ(BillPosting::UnbilledText({}), "");
    Line l;
    l.ItemCode = "23";
    l.BillCode = "BB-Medicare";
    EXPECT_EQ(BillPosting::UnbilledText({l}),
              "These lines were billed to no one, because their billing code is not in the list:\n"
              "Item 23, billing code \"BB-Medicare\"\n"
              "Choose a billing code from the list for each of them and post the bill again.");

    // The first bill's line given a code of the list: posted again, it is billed, and nothing is named.
    const qint64 first = Db::scalar(db(), "SELECT MIN(BillNumber) FROM MBillLines").toLongLong();
    const qint64 stray = Db::scalar(db(), "SELECT LineNumber FROM MBillLines WHERE BillNumber = ? AND BillCode = 'BB-Medicare'",
                                    {first}).toLongLong();
    Recordset rs;
    rs.Open(db(), QString::fromLatin1(BillStore::LinesQuery), {first});
    for (; !rs.isEOF(); rs.MoveNext())
        if (rs.Value("LineNumber").toLongLong() == stray) {
            rs.setValue("BillCode", "BB - Medicare");
            rs.setValue("Total", 30);
            rs.Update();
        }
    const BillPosting::Result again = BillPosting::Post(db(), first, BillPosting::StoredInvoice(db(), first), day);
    ASSERT_TRUE(again.Ok) << again.Error.toStdString();
    EXPECT_TRUE(again.Unbilled.isEmpty());
    EXPECT_EQ(InvoiceLinesOfBillLine(db(), stray), "MEDI 30");
}

// Clearing the appointment of a posted bill takes its bulk-bill lines with it; the patient's
// invoice stays. A paid bulk-bill line keeps the whole bill.
TEST_F(BillPostingTest, ClearingAPostedAppointmentRemovesItsDayInvoiceLines)
{
    const qint64 paid = newBill();
    Db::exec(db(), "UPDATE MBills SET SheetLineNumber = 2 WHERE [Number] = ?", {paid});
    const qint64 paidLine = line(paid, "BB - Medicare", 30, 30, 0);
    const qint64 bill = newBill();
    line(bill, "pp - gap", 45, 30, 15);
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok);
    ASSERT_TRUE(BillPosting::Post(db(), paid, 0, day).Ok);
    const qint64 medicare = BillPosting::GetMedicareInvoice(db(), day);
    ASSERT_EQ(rows(medicare).size(), 2);

    EXPECT_TRUE(AppointmentRules::DeleteBill(db(), 1, 0));
    EXPECT_EQ(rows(medicare).size(), 1);
    EXPECT_EQ(rows(r.InvoiceNumber).size(), 1);
    EXPECT_FALSE(Db::scalar(db(), "SELECT 1 FROM MBills WHERE [Number] = ?", {bill}).isValid());

    Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                   "SELECT LineNumber, 1, InvoiceNumber, 5 FROM DInvoiceLines WHERE ReferenceNumber = ?",
             {QString::number(paidLine)});
    EXPECT_FALSE(AppointmentRules::BillDeletable(db(), 2, 0));
    EXPECT_FALSE(AppointmentRules::DeleteBill(db(), 2, 0));
    EXPECT_EQ(rows(medicare).size(), 1);
    EXPECT_TRUE(Db::scalar(db(), "SELECT 1 FROM MBills WHERE [Number] = ?", {paid}).isValid());
}

// The bill of an appointment is found by its sheet, slot and the column's practitioner, made once,
// and takes the client of the patient's name at every opening.
TEST_F(BillPostingTest, AnAppointmentsBillIsMadeOnceAndTakesItsPatient)
{
    const qint64 sheet = Timesheets::CreateTimesheet(db(), day);
    const qint64 slot = Db::scalar(db(), "SELECT MIN(LineNumber) FROM MTimesheetLines WHERE SheetNumber = ?", {sheet}).toLongLong();
    const PractitionerColumns::Column baker{7, 3, "Dr Baker"};
    const PractitionerColumns::Column chen{8, 4, "Dr Chen"};

    // No practitioner (the time column), no slot or no name: nothing is made.
    EXPECT_FALSE(BillStore::Open(db(), sheet, slot, nullptr, "Zed Nobody"));
    EXPECT_FALSE(BillStore::Open(db(), sheet, 0, &baker, "Zed Nobody"));
    EXPECT_FALSE(BillStore::Open(db(), sheet, slot, &baker, QString()));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM MBills").toInt(), 0);

    const qint64 next = Db::scalar(db(), "SELECT COALESCE(MAX([Number]), 0) FROM MBills").toLongLong();
    const std::optional<BillStore::Bill> first = BillStore::Open(db(), sheet, slot, &baker, "Zed Nobody");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->ClientKnown);
    EXPECT_EQ(first->Client, "UNKNOWN");
    EXPECT_EQ(first->InvoiceNumber, 0);
    EXPECT_EQ(first->PractitionerNumber, 7);
    EXPECT_GT(first->Number, next);
    EXPECT_EQ(Db::scalar(db(), "SELECT SheetNumber || '/' || SheetLineNumber || '/' || BoundColumn || '/' || Client FROM MBills").toString(),
              QStringLiteral("%1/%2/3/UNKNOWN").arg(sheet).arg(slot));

    // Opened again once the patient is a client (any case of the name): the same bill, his code.
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('ZED''S', 'Zed Nobody')");
    Db::exec(db(), "UPDATE MBills SET InvoiceNumber = 77");
    const std::optional<BillStore::Bill> again = BillStore::Open(db(), sheet, slot, &baker, "ZED NOBODY");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Number, first->Number);
    EXPECT_TRUE(again->ClientKnown);
    EXPECT_EQ(again->InvoiceNumber, 77);
    EXPECT_EQ(Db::scalar(db(), "SELECT Client FROM MBills").toString(), "ZED'S");

    // The same slot of another practitioner has its own bill.
    const std::optional<BillStore::Bill> other = BillStore::Open(db(), sheet, slot, &chen, "Zed Nobody");
    ASSERT_TRUE(other);
    EXPECT_NE(other->Number, first->Number);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM MBills").toInt(), 2);

    // The schedule's item as a line: coded "PP - Account", Subtotal the fee; a quote in a code is a code.
    Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee, Medicare, Gap, Repat) VALUES ('2\"3', 'Long visit', 45, 30, 15, 40)");
    const std::optional<BillRules::Line> item = BillStore::FeeItem(db(), "2\"3");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Description, "Long visit");
    EXPECT_EQ(item->BillCode, "PP - Account");
    EXPECT_DOUBLE_EQ(item->Total, 45);
    EXPECT_FALSE(BillStore::FeeItem(db(), "%"));
}

// The memorandum of fees of Smith's invoice after his bill was posted: the gap line he owes; the
// receipt shows what he paid.
TEST_F(BillPostingTest, TheMemorandumOfFeesShowsWhatThePatientOwes)
{
    Db::exec(db(), "UPDATE BClients SET Address = '1 High St', Suburb = 'Hobart', State = 'TAS', Postcode = '7000' "
                   "WHERE [Number] = 'SMITH'");
    const qint64 bill = newBill();
    line(bill, "BB - Medicare", 30, 30, 0);
    line(bill, "pp - gap", 45, 30, 15);
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok);

    ReportBuilderRegistry registry;
    registry.add("MedicalInvoice", std::make_shared<InvoiceReports::MedicalInvoice>());
    auto build = [&](bool receipt) {
        ReportParameters p;
        p.set("Spec", "D");
        p.set("Table", "Invoice");
        p.set("Number", r.InvoiceNumber);
        p.set("Balance", receipt);
        return registry.find("MedicalInvoice")->Build(p, db());
    };
    auto field = [](const ReportModel& m, const char* id) {
        const Report::Field* f = m.field(id);
        return f ? Report::formatValue(f->value, f->kind) : QStringLiteral("<none>");
    };
    const ReportModel memo = build(false);
    EXPECT_EQ(memo.title, "Memorandum of fees");
    EXPECT_EQ(field(memo, "InvoiceNumber"), QString::number(r.InvoiceNumber));
    EXPECT_EQ(field(memo, "InvoiceDate"), "02/03/2026");
    EXPECT_EQ(field(memo, "ClientInformation"), "Smith<br>1 High St<br>Hobart TAS 7000");
    const Report::Section* lines = memo.section("Detail");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->rows.size(), 1);
    EXPECT_EQ(lines->rows[0].cells[1].toString(), "Item 23");
    EXPECT_EQ(field(memo, "Total"), "$15.00");
    EXPECT_EQ(field(memo, "BalanceColumnLabel"), "Balance Owing");
    EXPECT_EQ(field(memo, "BalanceTotal"), "$15.00");

    // 10.00 of it paid: the receipt shows the payment, the memorandum what is still owed.
    InvoicePayment::Request pay;
    pay.ledger = InvoiceLedger::Ledger::Debtors;
    pay.invoiceNumber = r.InvoiceNumber;
    pay.invoiceText = QString::number(r.InvoiceNumber);
    pay.amountText = "$10.00";
    pay.dateText = "03/03/2026";
    pay.type = "Cash";
    pay.details = "Smith";
    pay.account = InvoicePayment::ChangeOption(db(), InvoiceLedger::Ledger::Debtors, 1, InvoicePayment::ReadLines(db(), InvoiceLedger::Ledger::Debtors, r.InvoiceNumber), day, 0).account;
    const InvoicePayment::Result paid = InvoicePayment::Post(db(), pay, 0, env().UserName(), QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    ASSERT_EQ(paid.outcome, InvoicePayment::Outcome::Posted) << paid.text.toStdString();
    const ReportModel receipt = build(true);
    EXPECT_EQ(receipt.title, "Receipt");
    EXPECT_EQ(field(receipt, "Heading"), "Receipt");
    EXPECT_EQ(field(receipt, "BalanceColumnLabel"), "Paid");
    EXPECT_EQ(field(receipt, "BalanceTotal"), "$10.00");
    EXPECT_EQ(field(build(false), "BalanceTotal"), "$5.00");

    // A patient who is no client, a name with markup: the envelope shows the code, escaped.
    Db::exec(db(), "UPDATE BClients SET Name = '<b>Smith</b>', Address = NULL, Suburb = NULL, State = NULL, Postcode = NULL "
                   "WHERE [Number] = 'SMITH'");
    EXPECT_EQ(field(build(false), "ClientInformation"), "&lt;b&gt;Smith&lt;/b&gt;");
    ReportParameters none;
    none.set("Spec", "D");
    none.set("Number", 987654);
    EXPECT_TRUE(registry.find("MedicalInvoice")->Build(none, db()).isEmpty());
}

// A bill of Monday posted on Tuesday morning: every invoice line it writes, its own and the day
// invoices', is dated (and sorted by) Monday, the day it is posted for, whatever the clock says;
// amounts are whole cents.
TEST_F(BillPostingTest, TheInvoiceLinesTakeTheBillsDayNotTheClock)
{
    services.clock = [] { return QDateTime(QDate(2026, 3, 3), QTime(8, 30)); };
    const qint64 bill = newBill();
    line(bill, "BB - Medicare", 30, 30, 0);
    line(bill, "pp - gap", 45.005, 30.0025, 15.0025);
    line(bill, "BB - Repat", 20, 0, 0, 20);
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    const struct {
        const char* invoice;
        qint64 number;
        int lines;
    } invoices[] = {{"the patient's", r.InvoiceNumber, 1},
                    {"Medicare's", BillPosting::GetMedicareInvoice(db(), day), 2},
                    {"the veterans'", BillPosting::GetRepatInvoice(db(), day), 1}};
    for (const auto& i : invoices) {
        QSqlQuery q = Db::exec(db(), "SELECT [Date], SortDate, TotalDue FROM DInvoiceLines WHERE InvoiceNumber = ?", {i.number});
        int n = 0;
        while (q.next()) {
            ++n;
            EXPECT_EQ(q.value(0).toString(), "2026-03-02") << i.invoice;
            EXPECT_EQ(q.value(1).toString(), "2026-03-02") << i.invoice;
            EXPECT_EQ(q.value(2).toDouble(), Money::Cents(q.value(2).toDouble())) << i.invoice;
        }
        EXPECT_EQ(n, i.lines) << i.invoice;
    }
}

// A fee is what the patient owes, GST included: each invoice line posted from a bill carries the
// GST its account's tax code gives (the rate, the GST in the fee, the fee without it as the price),
// on the patient's invoice and the day invoices alike. The upgrade gives the lines earlier
// versions posted without it the same figures, and leaves other lines alone.
TEST_F(BillPostingTest, ALineCarriesItsFeeAccountsGstAndTheUpgradeGivesItToEarlierLines)
{
    const qint64 bill = newBill();
    line(bill, "pp - account", 110, 0, 0, 0, "1004");
    line(bill, "pp - account", 45, 0, 0, 0, "1002");
    line(bill, "BB - Medicare", 33, 33, 0, 0, "1004");
    const BillPosting::Result r = BillPosting::Post(db(), bill, 0, day);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    const QString figures = "SELECT group_concat(Account || ' ' || printf('%.2f|%g|%.2f|%.2f', Price, Tax, TaxAmount, TotalDue), "
                            "', ') FROM (SELECT * FROM DInvoiceLines ORDER BY LineNumber)";
    const QString posted = Db::scalar(db(), figures).toString();
    EXPECT_EQ(posted, "1004 100.00|0.1|10.00|110.00, 1002 45.00|0|0.00|45.00, 1004 30.00|0.1|3.00|33.00");

    // The lines as earlier versions posted them, beside a line typed on the patient's invoice.
    Db::exec(db(), "UPDATE DInvoiceLines SET Tax = 0, TaxAmount = 0, Price = TotalDue");
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, Description, Account, Price, TotalDue, StillDue) "
                   "VALUES (?, ?, 'Item 23', '1004', 20, 20, 20)",
             {Counters::Next(env().Connection(), "DInvoiceLine"), r.InvoiceNumber});
    const QString shipped = QDir(binaryDir()).filePath("bin/history.qvhist");
    ASSERT_TRUE(QFileInfo::exists(shipped)) << "build the history_store target";
    QStringList scripts;
    {
        QSqlDatabase history = Db::open("bill-gst-history", shipped);
        QSqlQuery q = Db::exec(history, "SELECT Script FROM History WHERE VersionRevision = 170 ORDER BY Sequence");
        while (q.next())
            scripts << q.value(0).toString();
        q.finish();
        history.close();
    }
    QSqlDatabase::removeDatabase("bill-gst-history");
    ASSERT_FALSE(scripts.isEmpty());
    for (const QString& script : scripts)
        Db::exec(db(), script);
    EXPECT_EQ(Db::scalar(db(), figures).toString(), posted + ", 1004 20.00|0|0.00|20.00");
}

// The Medicare and the veterans' affairs clients are named by code in the business settings, which
// the posting reads trimmed and matches without regard to case. A payer client's code changed as
// the client form saves it is carried to its setting: the bill posted again stays on the day's one
// invoice under the new code, a second bill joins it, the invoice screen still asks before a
// posted line is deleted, deleting the bill's line takes its part off that invoice, and the client
// cannot be deleted while the setting names it. The other setting is left as it was.
TEST_F(BillPostingTest, APayerClientsNewCodeIsCarriedToItsSetting)
{
    Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1 WHERE Username = 'Tester'");
    const struct {
        const char* name;
        const char* setting;
        const char* other;
        const char* stored; // the setting as stored
        const char* from;   // the payer client's code
        const char* to;
        const char* billCode;
    } cases[] = {
        {"Medicare", "MedicareClient", "RepatClient", "MEDI", "MEDI", "MEDICARE", "pp - gap"},
        {"veterans'", "RepatClient", "MedicareClient", "DVA", "DVA", "VETERANS", "BB - Repat"},
        {"Medicare, spelt otherwise", "MedicareClient", "RepatClient", "hic ", "HIC", "HIC2", "pp - gap"},
        {"veterans', spelt otherwise", "RepatClient", "MedicareClient", " Dva2", "DVA2", "DVA3", "BB - Repat"},
    };
    const QDateTime now(QDate(2026, 3, 2), QTime(17, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "INSERT OR IGNORE INTO BClients ([Number], Name) VALUES (?, ?)", {c.from, c.name});
        env().SaveSetting(c.setting, c.stored);
        const QString other = env().GetSetting(c.other);
        // The payer's invoices (and any of a code no client has) with what they hold, "CODE:0.00".
        const auto payerInvoices = [&] {
            QStringList out;
            QSqlQuery q = Db::exec(db(),
                                   "SELECT printf('%s:%.2f', i.Client, COALESCE(SUM(l.TotalDue), 0)) FROM DInvoices AS i "
                                   "LEFT JOIN DInvoiceLines AS l ON l.InvoiceNumber = i.[Number] "
                                   "WHERE i.Client IN (?, ?) OR i.Client NOT IN (SELECT [Number] FROM BClients) "
                                   "GROUP BY i.[Number] ORDER BY i.[Number]",
                                   {c.from, c.to});
            while (q.next()) out << q.value(0).toString();
            return out;
        };
        // Smith's item 23: 45.00 = 30.00 to the payer (+ 15.00 Smith's gap).
        const qint64 bill = newBill();
        line(bill, c.billCode, 45, 30, 15, 30);
        const BillPosting::Result first = BillPosting::Post(db(), bill, 0, day);
        ASSERT_TRUE(first.Ok) << first.Error.toStdString();
        ASSERT_EQ(payerInvoices().size(), 1);

        Recordset clients;
        clients.Open(db(), "SELECT * FROM BClients");
        ASSERT_TRUE(clients.Find(QStringLiteral("Number = '%1'").arg(c.from)));
        ClientRules::Save(clients, {{"Number", c.to}}, now);
        clients.Close();
        EXPECT_EQ(env().GetSetting(c.setting), c.to);
        EXPECT_EQ(env().GetSetting(c.other), other);
        EXPECT_EQ(payerInvoices(), QStringList{QStringLiteral("%1:30.00").arg(c.to)});

        const BillPosting::Result again = BillPosting::Post(db(), bill, first.InvoiceNumber, day);
        ASSERT_TRUE(again.Ok) << again.Error.toStdString();
        EXPECT_EQ(payerInvoices(), QStringList{QStringLiteral("%1:30.00").arg(c.to)}) << "posted again";
        const qint64 second = newBill();
        const qint64 secondLine = line(second, c.billCode, 45, 30, 15, 30);
        ASSERT_TRUE(BillPosting::Post(db(), second, 0, day).Ok);
        EXPECT_EQ(payerInvoices(), QStringList{QStringLiteral("%1:60.00").arg(c.to)}) << "a second bill";

        // The invoice screen's delete of the second bill's line on the payer's invoice asks first.
        Recordset payerLine;
        payerLine.Open(db(),
                       "SELECT l.* FROM DInvoiceLines AS l INNER JOIN DInvoices AS i ON i.[Number] = l.InvoiceNumber "
                       "WHERE l.ReferenceNumber = ? AND i.Client = ?",
                       {QString::number(secondLine), c.to});
        ASSERT_FALSE(payerLine.isEOF());
        InvoiceLineRules::LineSave lines;
        prompt.messages.clear();
        prompt.answers = {MsgBox::No};
        EXPECT_TRUE(lines.BeforeDelete(db(), InvoiceLedger::Ledger::Debtors, payerLine, false, "Invoices"));
        payerLine.Close();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].text.startsWith(QStringLiteral("This line was posted from bill %1 of Smith").arg(second)))
            << prompt.messages[0].text.toStdString();

        EXPECT_TRUE(BillPosting::DeleteBillLine(db(), secondLine));
        EXPECT_EQ(payerInvoices(), QStringList{QStringLiteral("%1:30.00").arg(c.to)}) << "the line deleted";

        prompt.messages.clear();
        EXPECT_EQ(ClientRules::Delete(db(), c.to, true, "Client"), ClientRules::DeleteOutcome::InUse);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text,
                  QStringLiteral("This client cannot be deleted because invoices refer to it and the business settings name it "
                                 "as the %1 client. Please delete those records and change the business settings first.")
                      .arg(QLatin1String(c.setting) == "MedicareClient" ? "Medicare" : "veterans' affairs"));
    }
}
