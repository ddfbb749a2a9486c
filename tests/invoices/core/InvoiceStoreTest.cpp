/*
 * Tests the invoice store: how a ledger letter becomes table, counter and audit names, which rows
 * the invoice list shows and how its queries are planned, and how invoices are added and deleted
 * with their counters, prompts and audit rows. It also covers the client lookups, delivery
 * address, statement presets and print calls that the invoice screens use. The name tests need no
 * database. InvoiceStoreTest works on a data file from DataFileFixture, whose prompt replies with
 * queued answers and records its messages, and whose report service records each call. Rows are
 * written directly through the helpers so each test sets the exact state the store call then
 * reads.
 */
#include "DataFileFixture.h"

#include "cashbook/ClientStore.h"
#include "invoices/InvoiceStore.h"
#include "platform/CounterNames.h"
#include "platform/InvoiceLedger.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "StatementsSent.h"

#include <QSqlQuery>
#include <functional>

namespace IS = InvoiceStore;

TEST(InvoiceNamesTest, TablesAndCountersFollowTheLedgerLetter)
{
    // Each case gives the text to parse and every name expected to follow from the resulting
    // ledger.
    const struct {
        const char* given;
        const char* invoices;
        const char* lines;
        const char* payments;
        const char* counter;
        const char* lineCounter;
        const char* area;
    } cases[] = {
        {"D", "DInvoices", "DInvoiceLines", "DInvoicePayments", "DInvoice", "DInvoiceLine", "debtor invoices"},
        {"c", "CInvoices", "CInvoiceLines", "CInvoicePayments", "CInvoice", "CInvoiceLine", "creditor invoices"},
    };
    // The lower-case "c" case shows the names come out upper-case whatever the letter's case.
    for (const auto& c : cases) {
        EXPECT_EQ(IS::InvoiceTable(InvoiceLedger::Parse(c.given)), c.invoices);
        EXPECT_EQ(IS::LineTable(InvoiceLedger::Parse(c.given)), c.lines);
        EXPECT_EQ(IS::PaymentTable(InvoiceLedger::Parse(c.given)), c.payments);
        EXPECT_EQ(IS::InvoiceCounter(InvoiceLedger::Parse(c.given)), c.counter);
        EXPECT_EQ(IS::LineCounter(InvoiceLedger::Parse(c.given)), c.lineCounter);
        EXPECT_EQ(IS::AuditArea(InvoiceLedger::Parse(c.given)), c.area);
    }
    // A letter of no ledger never reaches the SQL text.
    for (const char* bad : {"", "B", "X; DROP TABLE BClients"}) EXPECT_THROW(InvoiceLedger::Parse(bad), AppError) << bad;
}

// A screen's ledger letter becomes the typed ledger once; every name below follows the type, and a
// text that names no ledger is refused rather than taken for either.
TEST(InvoiceNamesTest, ALedgerIsReadFromItsLetterOnceAndAnyOtherTextIsRefused)
{
    using InvoiceLedger::Ledger;
    // Lower case, surrounding spaces and the whole word all parse to the same ledger.
    const struct {
        const char* given;
        Ledger ledger;
        const char* prefix;
        const QString& templateCounter;
    } cases[] = {
        {"D", Ledger::Debtors, "D", CounterName::DebtorTemplate},
        {"d", Ledger::Debtors, "D", CounterName::DebtorTemplate},
        {" c ", Ledger::Creditors, "C", CounterName::CreditorTemplate},
        {"Creditors", Ledger::Creditors, "C", CounterName::CreditorTemplate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(InvoiceLedger::Parse(c.given), c.ledger);
        EXPECT_EQ(InvoiceLedger::Prefix(c.ledger), c.prefix);
        EXPECT_EQ(IS::TemplateCounter(c.ledger), c.templateCounter);
    }
    // Blank text, an unknown letter, a digit and SQL text are all refused with AppError rather
    // than taken for either ledger.
    for (const char* bad : {"", " ", "B", "1", "X; DROP TABLE BClients"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(InvoiceLedger::Parse(bad), AppError);
    }
}

class InvoiceStoreTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Every user is allowed deletes, so DeleteInvoice passes its rights check until a test
        // clears the flag.
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    }
    // Without a template number the column keeps its default, which the list test reads as 0; a
    // positive number marks the row as a template's header.
    void invoice(const QString& letter, qint64 number, const QString& client, qint64 templateNumber = -1)
    {
        if (templateNumber < 0)
            Db::exec(db(), QString("INSERT INTO %1Invoices ([Number], [Date], Client) VALUES (?, '2026-05-01', ?)").arg(letter),
                     {number, client});
        else
            Db::exec(db(),
                     QString("INSERT INTO %1Invoices ([Number], [Date], Client, TemplateNumber) VALUES (?, '2026-05-01', ?, ?)")
                         .arg(letter),
                     {number, client, templateNumber});
    }
    // Each line owes and still owes 110, enough for the delete and payment checks, which count
    // rows rather than amounts.
    void line(const QString& letter, qint64 lineNumber, qint64 invoice)
    {
        Db::exec(db(), QString("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, Description, Account, TotalDue, StillDue) "
                               "VALUES (?, ?, 'Work', '4-1000', 110, 110)")
                           .arg(letter),
                 {lineNumber, invoice});
    }
    // Runs the store's own list statement, so the order returned is the order the screen shows.
    QList<qint64> listed(const QString& letter)
    {
        QList<qint64> out;
        QSqlQuery q = Db::exec(db(), IS::ListSql(InvoiceLedger::Parse(letter)));
        while (q.next()) out << q.value("Number").toLongLong();
        return out;
    }
    // Reads the first audit row with this action as its 11 columns by position; with no such row
    // the list is empty and the size check fails.
    QVariantList auditRow(const QString& action)
    {
        QSqlQuery q = Db::exec(db(), "SELECT * FROM UAudit WHERE AuditAction = ?", {action});
        QVariantList out;
        if (q.next())
            for (int i = 0; i < 11; ++i) out << q.value(i);
        return out;
    }
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    // A counter with no row reads as 0, since a null value converts to 0.
    qint64 counter(const QString& name)
    {
        return Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = ?", {name}).toLongLong();
    }
    // A fixed clock, so the audit row's time can be compared as the text "2026-05-15 10:20:30".
    const QDateTime now{QDate(2026, 5, 15), QTime(10, 20, 30)};
};

TEST_F(InvoiceStoreTest, OrdinaryInvoicesAreListedInTheOrderAddedAndTemplateHeadersNever)
{
    invoice("D", 30, "ACME");
    invoice("D", 10, "ACME", 4); // the lines of template 4 for ACME hang on this row
    invoice("D", 20, "ZED");
    invoice("C", 30, "SUPP"); // the same number in the other ledger
    EXPECT_EQ(Db::scalar(db(), "SELECT TemplateNumber FROM DInvoices WHERE [Number] = 30").toInt(), 0);
    // Listed in the order added (30 before 20), and invoice 10 is left out because it is a
    // template's header.
    EXPECT_EQ(listed("D"), QList<qint64>({30, 20}));
    EXPECT_EQ(listed("C"), QList<qint64>({30}));

    // Allocations are written by position: line, cashbook row, invoice, amount.
    Db::exec(db(), "INSERT INTO DInvoicePayments VALUES (?, ?, ?, ?)", {7, 99, 30, 55.5});
    EXPECT_EQ(Db::scalar(db(), "SELECT Amount FROM DInvoicePayments WHERE InvoiceLineNumber = 7 AND TransactionNumber = 99 "
                               "AND InvoiceNumber = 30")
                  .toDouble(),
              55.5);
}

// The statements the screen's recordset makes of the list, as a data file without statistics (as
// the program leaves it) plans them: the list read in rowid order, a first page as much as the
// whole, never sorted first; narrowed to one client, on the (TemplateNumber, Client) index; a find
// by number on the number's own index.
TEST_F(InvoiceStoreTest, TheListIsReadInRowidOrderAndItsFiltersKeepTheirIndexes)
{
    // Run once per ledger, since each has its own table and indexes.
    for (const QString letter : {"D", "C"}) {
        SCOPED_TRACE(letter.toStdString());
        const InvoiceLedger::Ledger ledger = InvoiceLedger::Parse(letter);
        const QString table = IS::InvoiceTable(ledger);
        // More invoices than the first page holds, a third of them ACME's, and a template's header.
        {
            // All 151 rows are committed together before the recordset opens.
            Transaction tx(db());
            // Numbers divisible by 3 go to ACME: 3, 6, ..., 150, so 50 invoices.
            for (qint64 n = 1; n <= 150; ++n) invoice(letter, n, n % 3 == 0 ? "ACME" : "ZED");
            // ACME's template header must not be counted, so the filtered count stays 50, not 51.
            invoice(letter, 151, "ACME", 4);
            tx.commit();
        }
        Recordset rs;
        const struct {
            const char* what;
            std::function<void()> work;
            QString plan; // the whole plan, or the part that names the index
            bool whole;
        } steps[] = {
            {"open on the first page", [&] { rs.Open(db(), IS::ListSql(ledger)); }, "SCAN " + table, true},
            {"to the last invoice", [&] { rs.MoveLast(); }, "SCAN " + table, true},
            {"read again", [&] { rs.Requery(); }, "SCAN " + table, true},
            {"found by number", [&] { EXPECT_TRUE(rs.FirstMatch("Number = 2").isValid()); },
             "USING INDEX sqlite_autoindex_" + table + "_1 (Number=?)", false},
            {"filtered by a client",
             [&] {
                 rs.setFilter(IS::ClientFilter("ACME"));
                 EXPECT_EQ(rs.RecordCount(), 50);
             },
             "USING COVERING INDEX " + table + "_TemplateNumber (TemplateNumber=? AND Client=?)", false},
            {"found by number among the client's", [&] { EXPECT_TRUE(rs.FirstMatch("Number = 99").isValid()); },
             "USING INDEX sqlite_autoindex_" + table + "_1 (Number=?)", false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            int planned = 0;
            // Each statement sent while the step runs is planned again here.
            for (const QString& sql : StatementsSent(db(), step.work, true)) {
                if (!sql.contains("TemplateNumber")) continue; // the values of rows read by rowid
                QStringList lines;
                // Column 3 of EXPLAIN QUERY PLAN is the detail text, such as "SCAN DInvoices".
                QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + sql);
                while (q.next()) lines << q.value(3).toString();
                const QString plan = lines.join('\n');
                // A temporary B-tree would mean a sort before the first row could be returned.
                EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString() << "\n" << sql.toStdString();
                EXPECT_TRUE(step.whole ? plan == step.plan : plan.contains(step.plan)) << plan.toStdString() << "\n"
                                                                                         << sql.toStdString();
                ++planned;
            }
            // Each step must have sent at least one list statement, so a step that sends none
            // cannot pass unchecked.
            EXPECT_GT(planned, 0);
        }
    }
}

TEST_F(InvoiceStoreTest, ANewInvoiceTakesTheLedgersNumberWithItsAuditRow)
{
    for (const QString letter : {"D", "C"}) {
        // If no counter row exists the update matches nothing and the counter reads 0, so the row
        // is inserted at 41 instead.
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 41 WHERE Counter = ?", {letter + "Invoice"});
        if (counter(letter + "Invoice") != 41)
            Db::exec(db(), "INSERT INTO UNumbers (Counter, NextNumber) VALUES (?, 41)", {letter + "Invoice"});
        Db::exec(db(), "DELETE FROM UAudit");
        // The quote in the client code reaches the row unchanged, since it is passed as a value.
        const qint64 number = IS::AddInvoice(db(), InvoiceLedger::Parse(letter), "O'BRIE", now.date(), env().UserName(), now);
        EXPECT_EQ(number, 41);
        // Taking number 41 leaves the counter at 42.
        EXPECT_EQ(counter(letter + "Invoice"), 42);
        QSqlQuery q = Db::exec(db(), QString("SELECT [Date], Client, TemplateNumber FROM %1Invoices WHERE [Number] = 41").arg(letter));
        ASSERT_TRUE(q.next());
        // The invoice date is the date passed in, stored in ISO form.
        EXPECT_EQ(q.value(0).toString(), "2026-05-15");
        EXPECT_EQ(q.value(1).toString(), "O'BRIE");
        EXPECT_EQ(q.value(2).toInt(), 0);
        const QVariantList audit = auditRow("added");
        ASSERT_EQ(audit.size(), 11);
        // The audit time comes from the clock value passed in, not from the invoice date.
        EXPECT_EQ(audit[1].toString(), "2026-05-15 10:20:30");
        EXPECT_EQ(audit[2].toString(), "Tester");
        EXPECT_TRUE(audit[4].isNull()); // no account
        EXPECT_EQ(audit[5].toDouble(), 0);
        EXPECT_EQ(audit[6].toString(), letter == "D" ? "debtor invoices" : "creditor invoices");
        EXPECT_EQ(audit[7].toLongLong(), 41);
        EXPECT_EQ(audit[8].toDouble(), 0);
        EXPECT_EQ(audit[9].toDouble(), 0);
        EXPECT_EQ(audit[10].toInt(), 1);
    }
}

TEST_F(InvoiceStoreTest, ANewInvoiceThatCannotBeWrittenLeavesNoNumberUsedAndNoAuditRow)
{
    // A counter reading of 0 is taken as 1, the number the next add would use; the row written
    // here already holds it.
    const qint64 next = counter("DInvoice") ? counter("DInvoice") : 1;
    invoice("D", next, "TAKEN"); // a row already holds the counter's next number
    const int audits = count("UAudit");
    // The duplicate number makes the insert fail with DbError.
    EXPECT_THROW(IS::AddInvoice(db(), InvoiceLedger::Ledger::Debtors, "ACME", now.date(), env().UserName(), now), DbError);
    // The counter is where it was, so the failed add used up no number.
    EXPECT_EQ(counter("DInvoice") ? counter("DInvoice") : 1, next);
    EXPECT_EQ(count("UAudit"), audits);
    // Only the pre-inserted row remains.
    EXPECT_EQ(count("DInvoices"), 1);
}

TEST_F(InvoiceStoreTest, DeletingAnInvoiceRemovesItsLinesAndHeaderInOneStepWithAnAuditRow)
{
    invoice("D", 1, "ACME");
    invoice("D", 2, "ACME");
    line("D", 11, 1);
    line("D", 12, 1);
    line("D", 21, 2);

    // The prompt replies No to the confirmation.
    prompt.answers = {MsgBox::No};
    EXPECT_EQ(IS::DeleteInvoice(db(), InvoiceLedger::Ledger::Debtors, 1, "Debtor Invoices", env().UserName(), now), IS::DeleteOutcome::NotConfirmed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, IS::DeleteQuestion);
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    // The second button, No, is the default.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    // Declining deletes no line of either invoice.
    EXPECT_EQ(count("DInvoiceLines"), 3);

    prompt.answers = {MsgBox::Yes};
    EXPECT_EQ(IS::DeleteInvoice(db(), InvoiceLedger::Ledger::Debtors, 1, "Debtor Invoices", env().UserName(), now), IS::DeleteOutcome::Deleted);
    EXPECT_EQ(count("DInvoices"), 1);
    // The other invoice's line is untouched.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoiceLines WHERE InvoiceNumber = 2").toInt(), 1);
    EXPECT_EQ(count("DInvoiceLines"), 1);
    const QVariantList audit = auditRow("deleted");
    ASSERT_EQ(audit.size(), 11);
    EXPECT_TRUE(audit[4].isNull());
    EXPECT_EQ(audit[6].toString(), "debtor invoices");
    EXPECT_EQ(audit[7].toLongLong(), 1);
    EXPECT_EQ(audit[10].toInt(), 1);
}

TEST_F(InvoiceStoreTest, AnInvoiceWithPaymentsOrWithoutTheRightStaysWhole)
{
    invoice("C", 5, "SUPP");
    line("C", 51, 5);
    line("C", 52, 5);
    // A payment allocated to the second line only (an allocation naming another invoice number
    // would still point at this invoice's line).
    Db::exec(db(), "INSERT INTO CInvoicePayments VALUES (52, 900, 0, 10)");
    prompt.answers = {MsgBox::Yes};
    // Only one message was shown, the payments text, so the refusal comes before the confirmation
    // question despite the Yes queued.
    EXPECT_EQ(IS::DeleteInvoice(db(), InvoiceLedger::Ledger::Creditors, 5, "Creditor Invoices", env().UserName(), now), IS::DeleteOutcome::HasPayments);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, IS::HasPaymentsText);
    EXPECT_EQ(count("CInvoices"), 1);
    EXPECT_EQ(count("CInvoiceLines"), 2);

    Db::exec(db(), "DELETE FROM CInvoicePayments");
    // Removing the delete right from every user, now that the payments are gone, leaves the rights
    // check as the only refusal.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    prompt.messages.clear();
    EXPECT_EQ(IS::DeleteInvoice(db(), InvoiceLedger::Ledger::Creditors, 5, "Creditor Invoices", env().UserName(), now), IS::DeleteOutcome::NotAllowed);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, UserRights::DeleteRefusedText);
    EXPECT_EQ(prompt.messages[0].title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(count("CInvoiceLines"), 2);
    // Neither refused attempt wrote an audit row.
    EXPECT_EQ(count("UAudit"), 0);
}

TEST_F(InvoiceStoreTest, ClientsAreFoundByNameAndQuotesAreOrdinaryCharacters)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('SECOND', 'Twin'), ('FIRST', 'Twin'), "
                   "('O''BRIE', 'O\"Brien'), ('ACME', 'Acme')");
    // Two clients share the name; the first inserted is the one returned.
    EXPECT_EQ(ClientStore::FirstNamed(db(), "Twin"), "SECOND"); // the first one found
    // The search ignores case, and the double quote in the name is matched as an ordinary
    // character.
    EXPECT_EQ(ClientStore::FirstNamed(db(), "o\"brien"), "O'BRIE");
    EXPECT_EQ(ClientStore::FirstNamed(db(), "Nobody"), "");
    // Names come back sorted, with duplicates kept.
    EXPECT_EQ(ClientStore::Names(db()), QStringList({"Acme", "O\"Brien", "Twin", "Twin"}));
    // The lenders' list: every client while none is a lender, then the lenders alone.
    EXPECT_EQ(ClientStore::Names(db(), ClientStore::Listed::Lenders), ClientStore::Names(db()));
    Db::exec(db(), "UPDATE BClients SET Lender = 1 WHERE [Number] = 'ACME'");
    EXPECT_EQ(ClientStore::Names(db(), ClientStore::Listed::Lenders), QStringList({"Acme"}));
}

TEST_F(InvoiceStoreTest, TheDefaultDeliveryAddressFallsBackToThePostalAddress)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, Suburb, State, Postcode) "
                   "VALUES ('POST', 'Post Only', '1 Main St', 'Hobart', 'TAS', '7000')");
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, ShipAddress, ShipSuburb, ShipName) "
                   "VALUES ('SHIP', 'Ship Co', '9 Other Rd', '2 Dock Rd', 'Fremantle', 'Ship Co Stores')");
    // With no ship address the postal address and the client's name are offered, in the order
    // address, suburb, state, postcode, name.
    EXPECT_EQ(IS::DefaultDelivery(db(), "POST"), QStringList({"1 Main St", "Hobart", "TAS", "7000", "Post Only"}));
    // With a ship address the shipping fields are used, and the missing state and postcode come
    // back empty.
    EXPECT_EQ(IS::DefaultDelivery(db(), "SHIP"), QStringList({"2 Dock Rd", "Fremantle", "", "", "Ship Co Stores"}));
    EXPECT_FALSE(IS::DefaultDelivery(db(), "NOBODY").has_value());

    EXPECT_TRUE(IS::MakeDefaultDelivery(db(), "POST", {"5 New St", "Sandy Bay", "TAS", "7005", ""}));
    EXPECT_EQ(IS::DefaultDelivery(db(), "POST"), QStringList({"5 New St", "Sandy Bay", "TAS", "7005", ""}));
    // The empty name is stored as NULL.
    EXPECT_TRUE(Db::scalar(db(), "SELECT ShipName IS NULL FROM BClients WHERE [Number] = 'POST'").toBool());

    // A code of no client writes nothing.
    EXPECT_FALSE(IS::MakeDefaultDelivery(db(), "NOBODY", {"x", "y", "z", "1", "n"}));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients WHERE ShipAddress = 'x'").toInt(), 0);
}

TEST_F(InvoiceStoreTest, TheStatementOffersTheActivePeriodToTheEndOfThisMonth)
{
    Db::exec(db(), "DELETE FROM UPeriods");
    // With no periods the start is empty and the end is the last day of the given month; the
    // client's code follows its own prefix.
    EXPECT_EQ(IS::StatementPresets(db(), "O'BRIE", QDate(2026, 5, 15)),
              QStringList({"1:", "2:31/05/2026", "32:O'BRIE", "4:1"}));
    Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES "
                   "(1, '2024-07-01', '2025-06-30', 0), (2, '2025-07-01', '2026-06-30', 1)");
    EXPECT_EQ(IS::StatementPresets(db(), "ACME", QDate(2026, 5, 15)),
              QStringList({"1:01/07/2025", "2:31/05/2026", "32:ACME", "4:1"}));
    // February 2024 ends on the 29th, a leap year.
    EXPECT_EQ(IS::StatementPresets(db(), "ACME", QDate(2024, 2, 3))[1], "2:29/02/2024");
    EXPECT_EQ(IS::StatementPresets(db(), "ACME", QDate(2025, 12, 31))[1], "2:31/12/2025");
}

TEST_F(InvoiceStoreTest, ThePrintsNameTheirReportsAndParametersInOrder)
{
    RecordingReportEngine& reports = services.reports;
    // For the creditors' invoice 17, credit is true and balance false.
    IS::PrintInvoice(db(), InvoiceLedger::Ledger::Creditors, 17, true, false);
    IS::PrintMedicalInvoice(db(), InvoiceLedger::Ledger::Debtors, 18, true);
    ASSERT_EQ(reports.reports.size(), 2);
    EXPECT_EQ(reports.reports[0]->name(), "Invoice");
    EXPECT_EQ(reports.reports[0]->parameters().names(),
              QStringList({"Spec", "Table", "Credit", "Balance", "Number", "Connection"}));
    EXPECT_EQ(reports.reports[0]->parameter("Spec").toString(), "C");
    EXPECT_EQ(reports.reports[0]->parameter("Table").toString(), "Invoice");
    EXPECT_EQ(reports.reports[0]->parameter("Credit").toBool(), true);
    EXPECT_EQ(reports.reports[0]->parameter("Balance").toBool(), false);
    // The number parameter is read as a double.
    EXPECT_EQ(reports.reports[0]->parameter("Number").toDouble(), 17);
    EXPECT_EQ(reports.reports[0]->parameter("Connection").toString(), db().connectionName());
    EXPECT_EQ(reports.reports[1]->name(), "MedicalInvoice");
    // The medical invoice takes no Credit parameter.
    EXPECT_EQ(reports.reports[1]->parameters().names(), QStringList({"Spec", "Table", "Balance", "Number", "Connection"}));
    // Each print opens its report and then shows it.
    EXPECT_EQ(reports.callNames(), QStringList({"OpenReport Invoice", "ShowDocument Invoice", "OpenReport MedicalInvoice",
                                                "ShowDocument MedicalInvoice"}));

    // A cancelled options dialog opens nothing.
    reports.calls.clear();
    // PrintStatement returns false when the options dialog is cancelled.
    EXPECT_FALSE(IS::PrintStatement(db(), InvoiceLedger::Ledger::Debtors, "ACME", QDate(2026, 5, 15)));
    EXPECT_EQ(reports.callNames(), QStringList({"ShowOptions"}));
    EXPECT_EQ(reports.calls[0].value.toLongLong(), 39);
}
