#include "LedgerFixture.h"

#include "ledger/StatementTotals.h"
#include "ledger/TotalsCarry.h"
#include "ledger/TotalsOptions.h"
#include "ledger/TotalsReadAhead.h"
#include "ledger/TotalsWrites.h"

#include <QCoreApplication>
#include <QSet>
#include <sqlite3.h>

// The writes a connection is told of (TotalsWrites) against what the totals read.
class TotalsWritesTest : public LedgerFixture {};

// Every column of the file that a run, a closing or the read-ahead reads, in either model and
// with every kind of option, is one whose change TotalsWrites tells (or the accounting model,
// which the kept figures are kept by): a write of a column no figure reads (a Details text) keeps
// everything, so a column some figure reads must never be taken for one. A table read only for
// whether any row is in (no column) is one whose rows coming and going are told.
TEST_F(TotalsWritesTest, EveryColumnTheFiguresReadIsOneAWriteIsToldBy)
{
    threeYearsOfBooks();
    // Every part of the books the totals read: the drawer's takings and their banking, wages with
    // superannuation and its reversal, an asset bought and sold, a row of an account not in the
    // chart, a freight, a credit, reconciled rows and extra GST.
    account("5003", "0", 0, "A", "NT", "RetainedCash");
    account("6301", "0", 0, "L", "NT", "SuperannuationPayable");
    account("5501", "0", 0, "A", "NT");
    account("8001", "0", 0, "E", "NT", "Depreciation");
    account("1091", "1000", 1, "I", "GST", "DebtorFreight");
    Db::exec(db(), "INSERT INTO MTimesheets ([Number], [Date]) VALUES (1, '2024-08-01')");
    // A patient's invoice paid at the desk in cash: the drawer's through its bill.
    Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, InvoiceNumber, Posted) VALUES (1, 1, 1, 2, 1)");
    const qint64 desk = row("2024-08-05", "5001", 55, 1, {{"ReferenceCode", "DINV"}, {"ReferenceNumber", 2}, {"HasChildren", 1},
                                                          {"PaymentType", "Cash"}});
    Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) VALUES (?, ?, 2, 55)",
        {line("D", "2024-08-05", "1001", 55, 0, 0.1),
         row("2024-08-05", "1001", 55, 1, {{"ParentNumber", desk}, {"ReferenceCode", "DINVLINE"}})});
    const qint64 bank = row("2024-08-02", "5001", 0, 1, {{"ReferenceCode", "BANK"}, {"HasChildren", 1}});
    row("2024-08-01", "1001", 30, 1, {{"ParentNumber", bank}, {"BankedDate", "2024-08-02"}, {"CashDraw", 1}, {"PaymentType", "Cash"}});
    row("2024-08-03", "1001", 40, 1, {{"CashDraw", 1}, {"PaymentType", "Cash"}});
    const qint64 wages = row("2024-09-01", "4001", 500, -1, {{"HasChildren", 1}, {"Payment", 1}});
    const qint64 super = row("2024-09-01", "6301", 50, -1, {{"ParentNumber", wages}, {"ReferenceCode", "SUPER"}});
    row("2024-10-01", "6301", 50, 1, {{"ParentNumber", wages}, {"ReferenceCode", "REV"}, {"ReferenceNumber", super}});
    asset(1, "5501", "2023-09-01", 1000, 1, 20, "2024-11-30", 600);
    row("2024-12-01", "9999", 12, 1);
    row("2025-01-03", "4001", 110, -1, {{"Payment", 1}, {"ExtraTax", 2}, {"Reconciled", 1}, {"ReconciledDate", "2025-01-05"}});
    Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Freight, FreightTax) VALUES (1, '2024-10-10', 20, 2)");
    const qint64 credited = line("D", "2024-10-10", "1001", 110, 110, 0.1);
    Db::exec(db(), "UPDATE DInvoiceLines SET Credit = 1, CreditedLineNumber = ? WHERE LineNumber = ?",
        {credited, line("D", "2024-12-10", "1001", -55, -55, 0.1)});

    // A connection of its own, so that every statement is prepared while the reads are noted.
    env().CloseConnection();
    QSet<QString> read;
    sqlite3_set_authorizer(
        Db::handleOf(db()),
        [](void* context, int action, const char* table, const char* column, const char* database, const char*) -> int {
            if (action == SQLITE_READ && table && column && database && std::strcmp(database, "main") == 0)
                static_cast<QSet<QString>*>(context)->insert(QString::fromUtf8(table) + '.' + QString::fromUtf8(column));
            return SQLITE_OK;
        },
        &read);
    for (const char* m : {"Cash Accounting", "Accruals Accounting"}) {
        model(m);
        for (const int options : {0, StatementTotals::RunOptions(), int(TotalsOptions::ReconciledOnly),
                 TotalsOptions::TaxFormTiming | TotalsOptions::KeepTaxInclusive, int(TotalsOptions::SkipDerivations)}) {
            totals("2024-07-01", "2025-06-30", options);
            totals("2024-10-01", "2024-10-31", options, "2024-07-01");
        }
        CalculateMonthlyAccountTotals(db(), "Tester", QDate(2024, 7, 1), {QDate(2024, 7, 31), QDate(2024, 8, 31)}, 0);
        TotalsCarry::Opening(db(), "Tester", "5001", QDate(2024, 7, 1));
        // The read-ahead of a login, its closings worked out a part at a time.
        Db::exec(db(), "UPDATE UPeriods SET Active = Active WHERE [Number] = 3");
        TotalsReadAhead::Start(db(), "Tester", QDate(2024, 7, 1), QDate(2025, 6, 30));
        for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 1000; ++turns) QCoreApplication::processEvents();
    }
    sqlite3_set_authorizer(Db::handleOf(db()), nullptr, nullptr);

    QStringList untold;
    for (const QString& r : read) {
        const QString table = r.section('.', 0, 0), column = r.section('.', 1);
        if (table.startsWith('Z', Qt::CaseInsensitive) || table.startsWith("sqlite_", Qt::CaseInsensitive)) continue;
        // The books' stamp and the schema's version, which the closings kept in the file are
        // taken by.
        if (table.compare("UBooksStamp", Qt::CaseInsensitive) == 0 || table.startsWith("pragma_", Qt::CaseInsensitive)) continue;
        // A view's columns: its tables' are read with them.
        if (Db::scalar(db(), "SELECT type FROM sqlite_master WHERE name = ?", {table}).toString() == "view") continue;
        // The accounting model, which the figures are kept by.
        if (r.compare("USettings.Name", Qt::CaseInsensitive) == 0 || r.compare("USettings.Value", Qt::CaseInsensitive) == 0)
            continue;
        if (!TotalsWrites::Tells(table, column)) untold << r;
    }
    untold.sort();
    EXPECT_TRUE(untold.isEmpty()) << untold.join(", ").toStdString();
    // Every table the figures read moves the books' stamp at every write, whoever writes it, so
    // that no closing kept in the file outlives a write of another program (a change, where its
    // trigger names columns, of those some figure reads: the test below); a table read only for
    // whether any row is in (no column of it read), as a row comes or goes.
    QStringList unstamped;
    for (const QString& r : read) {
        const QString table = r.section('.', 0, 0);
        if (table.startsWith('Z', Qt::CaseInsensitive) || table.startsWith("sqlite_", Qt::CaseInsensitive)
            || table.startsWith("pragma_", Qt::CaseInsensitive) || table.compare("UBooksStamp", Qt::CaseInsensitive) == 0
            || table.compare("USettings", Qt::CaseInsensitive) == 0
            || Db::scalar(db(), "SELECT type FROM sqlite_master WHERE name = ?", {table}).toString() == "view")
            continue;
        bool existence = true;
        for (const QString& other : read)
            if (other.section('.', 0, 0).compare(table, Qt::CaseInsensitive) == 0 && !other.section('.', 1).isEmpty()) existence = false;
        for (const char* write : {"INSERT", "UPDATE", "DELETE"}) {
            if (existence && std::strcmp(write, "UPDATE") == 0) continue;
            const int triggers = Db::scalar(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
                                                  "AND sql LIKE ? AND sql LIKE '%UBooksStamp SET [Stamp] = [Stamp] + 1%'",
                {table, QStringLiteral("% AFTER %1 %ON %").arg(QLatin1String(write))}).toInt();
            if (triggers == 0) unstamped << table + ' ' + write;
        }
    }
    unstamped.removeDuplicates();
    unstamped.sort();
    EXPECT_TRUE(unstamped.isEmpty()) << unstamped.join(", ").toStdString();
    // The columns a save of a Details text or a description changes are never read.
    for (const char* column : {"BTransactions.Details", "BTransactions.Timestamp", "DInvoiceLines.Description", "DInvoices.Notes"})
        EXPECT_FALSE(read.contains(QString::fromLatin1(column))) << column;
    // The reads were seen (the hook on the authorizer works).
    EXPECT_TRUE(read.contains("BTransactions.Date"));
    EXPECT_TRUE(read.contains("DInvoicePayments.TransactionNumber"));
    EXPECT_TRUE(read.contains("BDepreciation.StartingAmount")); // through the depreciation view
    EXPECT_TRUE(read.contains("MBills.InvoiceNumber"));           // the drawer's takings of a bill's invoice
    TotalsReadAhead::Stop();
}

// A change of a column moves the books' stamp, whoever writes it, whenever TotalsWrites tells it
// (every column some figure reads): a closing kept in the file is never taken past another
// program's change of what it reads. Where a table's trigger names the columns it watches (the
// cashbook, the invoice lines, the invoices, the bills), a change of any other column (a row's details, a
// line's description) moves nothing, so a bulk change of a text fires no trigger.
TEST_F(TotalsWritesTest, AChangeOfAColumnMovesTheStampWhoeverWritesItWhenItIsTold)
{
    threeYearsOfBooks();
    asset(1, "5101", "2023-09-01", 1000, 1, 20);
    Db::exec(db(), "INSERT INTO DInvoices ([Number], [Date], Freight, FreightTax) VALUES (1, '2024-10-10', 20, 2)");
    Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date]) VALUES (1, '2024-02-05')");
    Db::exec(db(), "INSERT INTO CInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) VALUES (2, 1, 1, 5)");
    Db::exec(db(), "INSERT INTO MTimesheets ([Number], [Date]) VALUES (1, '2024-08-01')");
    Db::exec(db(), "INSERT INTO MBills ([Number], InvoiceNumber) VALUES (1, 1)");
    const QString path = env().ConnectionString();
    env().CloseConnection();

    // A connection of SQLite's own, which knows nothing of the program.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    const auto integer = [&](const QString& sql) {
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &q, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        const qint64 v = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
        sqlite3_finalize(q);
        return v;
    };
    const auto texts = [&](const QString& sql) {
        QStringList list;
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &q, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        while (sqlite3_step(q) == SQLITE_ROW) list << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        return list;
    };
    QStringList wrong;
    int told = 0;
    for (const QString& table : texts("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%UBooksStamp%'")) {
        ASSERT_GT(integer(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table.toStdString();
        const bool named = integer(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1' "
                                                  "AND sql LIKE '%UBooksStamp%' AND sql LIKE '% AFTER UPDATE OF %'").arg(table)) > 0;
        for (const QString& column : texts(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
            const qint64 before = integer("SELECT [Stamp] FROM UBooksStamp");
            EXPECT_EQ(sqlite3_exec(h, QStringLiteral("UPDATE %1 SET [%2] = [%2] WHERE rowid = (SELECT MIN(rowid) FROM %1)")
                                         .arg(table, column).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(h);
            const bool moved = integer("SELECT [Stamp] FROM UBooksStamp") != before;
            const bool tells = TotalsWrites::Tells(table, column);
            told += tells ? 1 : 0;
            if ((tells && !moved) || (named && moved && !tells)) wrong << table + '.' + column + (moved ? " moved" : " did not move");
        }
    }
    sqlite3_close(h);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
    EXPECT_GT(told, 50); // the tables were read
}
