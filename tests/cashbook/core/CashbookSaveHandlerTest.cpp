/*
 * Drives the cashbook save handler through a grid core over a month recordset, wired as the
 * cashbook window wires it, and checks what reaches the transactions and audit tables. open reads
 * the May 2026 payments or receipts, sets the grid's columns from CashbookRowRules and hooks the
 * grid's events. A started row gets its defaults and is marked new; BeforeUpdate runs the row
 * check and reports a cancelled row as discarded; AfterUpdate hands the saved row to the handler;
 * deletion goes through BeforeDelete and AfterDelete. Tests edit cells, commit, or remove through
 * RemoveRow, then read the tables back. Some tests open second connections to act as another user
 * saving or deleting at the same moment.
 */
#include "AnotherUserSaving.h"
#include "DataFileFixture.h"

#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/CashbookSaveHandler.h"
#include "cashbook/PopupCells.h"
#include "controls/DataFlexGridCore.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QSqlRecord>

// A month grid of payments or receipts over the test file, wired to the save handler as the
// cashbook window wires it.
class CashbookSaveHandlerTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Adds a user with the delete right; tests clear AllowDeletes for every user to take it
        // away.
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
        // New rows are numbered from 1000; the reconciliation test looks its new row up by that
        // number.
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 1000 WHERE Counter = 'Transaction'");
    }
    void TearDown() override
    {
        // The grid holds a raw pointer to the recordset, so it is detached before the recordset is
        // destroyed.
        grid.setRecordset(nullptr);
        rs.reset();
        DataFileFixture::TearDown();
    }
    void add(qint64 number, bool payment, const QString& account, double amount, const QVariantMap& more = {})
    {
        // Defaults are 3 May 2026 and an EFT to Ace, signed by kind. more overrides any of them,
        // ParentNumber included.
        QVariantMap f = {{"Number", number}, {"Date", QDate(2026, 5, 3)}, {"Payment", payment}, {"PaymentType", "EFT"},
                         {"Details", "Ace"}, {"Account", account}, {"Amount", amount}, {"AmountMultiplier", payment ? -1 : 1}};
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
    }
    void open(bool payment)
    {
        m_payment = payment;
        // Detaching first keeps the grid off the old recordset, which the assignment below
        // destroys.
        grid.setRecordset(nullptr);
        rs = std::make_unique<Recordset>();
        const auto q = CashbookRecord::MonthQuery(payment, QDate(2026, 5, 1));
        rs->Open(db(), q.sql, q.values);
        grid.setRecordset(rs.get());
        const QList<ColumnDef> columns = CashbookRowRules::Columns(payment);
        grid.setCols(columns.size());
        for (int i = 0; i < columns.size(); ++i) grid.setColumns(i, columns[i]);
        // ctx is captured by value in each event, so it is fixed once open has wired them.
        CashbookRowRules::Context ctx;
        ctx.db = db();
        ctx.payment = payment;
        ctx.year = 2026;
        ctx.month = 5;
        ctx.now = QDateTime(QDate(2026, 5, 14), QTime(9, 0));
        // The defaults go into the new row before RowStarted, which sets IsNewRow, as the first
        // test shows.
        grid.events().AfterInsert = [this, ctx] {
            const auto cells = CashbookRowRules::NewRowDefaults(ctx);
            for (auto it = cells.begin(); it != cells.end(); ++it) grid.setColumnValue(it.key(), it.value());
            handler.RowStarted();
        };
        grid.events().BeforeUpdate = [this, ctx](Recordset& row, int& response) {
            const auto check = CashbookRowRules::CheckRow(ctx, row);
            response = check.response;
            // Response 2 is the cancelled check. The started row is then dropped, and the handler
            // must stop treating it as new.
            if (response == 2) handler.RowDiscarded();
        };
        grid.events().AfterUpdate = [this](Recordset& row) {
            // The setting is read on every save, so changing it between commits takes effect at
            // once.
            const bool autoShow = env().GetLocalSetting("AutoShowDebitsCredits", true).trimmed() == "1";
            handler.AfterUpdate(db(), m_payment, grid, row, env().UserName(), autoShow);
        };
        grid.events().RowChange = [this] { handler.RowChange(grid); };
        grid.events().BeforeDelete = [this](bool& cancel) { cancel = handler.BeforeDelete(db(), m_payment, grid); };
        grid.events().AfterDelete = [this] { handler.AfterDelete(db(), m_payment, env().UserName(), &grid); };
        grid.Populate();
    }
    // ASSERT inside a helper returns only from the helper, so after a failed Find the test goes
    // on, already marked failed.
    void goTo(qint64 number) { ASSERT_TRUE(grid.Find(QStringLiteral("Number = %1").arg(number))); }
    // RemoveRow decides whether the row may go and calls the lambda for the grid's own Delete,
    // whose events reach the handler. Its result says whether the row was removed.
    bool remove() { return handler.RemoveRow(db(), [this] { grid.Delete(); }); }
    QList<QVariantMap> audits()
    {
        QList<QVariantMap> out;
        QSqlQuery q = Db::exec(db(), "SELECT * FROM UAudit ORDER BY AuditNumber");
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i) m.insert(q.record().fieldName(i), q.value(i));
            out << m;
        }
        return out;
    }
    QVariant stored(qint64 number, const QString& field)
    {
        // The field name is put into the SQL text; the tests pass only fixed column names.
        return Db::scalar(db(), QStringLiteral("SELECT %1 FROM BTransactions WHERE [Number] = ?").arg(field), {number});
    }
    int rows() { return Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(); }

    DataFlexGridCore grid;
    std::unique_ptr<Recordset> rs;
    CashbookSaveHandler handler;
    bool m_payment = true;
};

TEST_F(CashbookSaveHandlerTest, SavesAreAuditedOnlyWhenTheAmountChanged)
{
    add(1, true, "4001", 100);
    add(2, true, "4002", 30);
    open(true);
    goTo(1);
    // In payments, column 3 is the payee, 4 the account and 5 the amount.
    grid.setColumnValue(3, "Ace Pty Ltd"); // the payee alone
    ASSERT_TRUE(grid.Commit());
    // Changing only the payee writes no audit row.
    EXPECT_TRUE(audits().isEmpty());

    grid.setColumnValue(5, 120.0);
    ASSERT_TRUE(grid.Commit());
    ASSERT_EQ(audits().size(), 1);
    EXPECT_EQ(audits()[0]["AuditAction"].toString(), "modified");
    // The audit amount is the change, 120 - 100 = 20. RememberedAmount becomes the new 120, ready
    // for the next comparison.
    EXPECT_DOUBLE_EQ(audits()[0]["AuditAmount"].toDouble(), 20);
    EXPECT_EQ(audits()[0]["AuditArea"].toString(), "transactions (payments)");
    EXPECT_EQ(audits()[0]["AuditRecord"].toLongLong(), 1);
    EXPECT_DOUBLE_EQ(handler.RememberedAmount, 120);

    // A new row of 0 is not audited; one of 50 is "added".
    for (double amount : {0.0, 50.0}) {
        grid.AddNew();
        EXPECT_TRUE(handler.IsNewRow);
        grid.setColumnValue(3, "Bob");
        grid.setColumnValue(4, "4001");
        grid.setColumnValue(5, amount);
        ASSERT_TRUE(grid.Commit());
        EXPECT_FALSE(handler.IsNewRow);
    }
    // The 0 row adds no audit row, so the 50 row's is the second, after the modification; four
    // rows are stored in all.
    ASSERT_EQ(audits().size(), 2);
    EXPECT_EQ(audits()[1]["AuditAction"].toString(), "added");
    EXPECT_DOUBLE_EQ(audits()[1]["AuditAmount"].toDouble(), 50);
    EXPECT_EQ(rows(), 4);
}

TEST_F(CashbookSaveHandlerTest, RemovalsAreAuditedAndAPaymentWithoutAccountIsUnknown)
{
    add(1, true, "4001", 80);
    add(2, true, "", 15);
    // Row 3 has an amount of 0, so removing it writes no audit row, which leaves two.
    add(3, true, "4001", 0);
    open(true);
    goTo(1);
    ASSERT_TRUE(remove());
    goTo(2);
    ASSERT_TRUE(remove());
    goTo(3);
    ASSERT_TRUE(remove());
    EXPECT_EQ(rows(), 0);
    const auto a = audits();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0]["AuditAction"].toString(), "deleted");
    // A deletion is audited as minus the stored amount.
    EXPECT_DOUBLE_EQ(a[0]["AuditAmount"].toDouble(), -80);
    EXPECT_EQ(a[0]["Account"].toString(), "4001");
    // An empty account is written as (unknown).
    EXPECT_EQ(a[1]["Account"].toString(), "(unknown)");
    EXPECT_DOUBLE_EQ(a[1]["AuditAmount"].toDouble(), -15);
    EXPECT_DOUBLE_EQ(handler.RememberedAmount, 0); // nothing left on view
}

TEST_F(CashbookSaveHandlerTest, ADiscardedStartedRowLeavesTheNextSaveAModification)
{
    add(1, true, "4001", 100);
    open(true);
    grid.AddNew();
    ASSERT_TRUE(handler.IsNewRow);
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0"); // a started row may always go
    ASSERT_TRUE(remove());
    EXPECT_FALSE(handler.IsNewRow);
    // No access-denied message is shown for the started row.
    EXPECT_TRUE(prompt.messages.isEmpty());
    goTo(1);
    grid.setColumnValue(5, 90.0);
    ASSERT_TRUE(grid.Commit());
    ASSERT_EQ(audits().size(), 1);
    EXPECT_EQ(audits()[0]["AuditAction"].toString(), "modified");
    // With the started mark cleared, 100 to 90 is audited as a modification of -10, not an
    // addition.
    EXPECT_DOUBLE_EQ(audits()[0]["AuditAmount"].toDouble(), -10);

    // A started row whose check is cancelled is dropped and the mark goes with it.
    grid.AddNew();
    // Cancel to the validation message drops the row, and Commit still reports success.
    prompt.answers = {MsgBox::Cancel};
    EXPECT_TRUE(grid.Commit());
    EXPECT_FALSE(handler.IsNewRow);
}

TEST_F(CashbookSaveHandlerTest, WithoutTheDeleteRightNothingIsRemoved)
{
    add(1, true, "4001", 80);
    add(2, true, "4001", 5, {{"ParentNumber", 1}});
    Db::exec(db(), "UPDATE BTransactions SET HasChildren = 1 WHERE [Number] = 1");
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    open(true);
    goTo(1);
    // The result is not checked here: what matters is that the row, its line and the grid stay as
    // they were, and that only the access-denied message appears.
    remove();
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(audits().isEmpty());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, UserRights::AccessDeniedTitle);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(CashbookSaveHandlerTest, ARemovalThatFailsInItsLinesLeavesEverythingInPlace)
{
    add(1, true, "4001", 80, {{"HasChildren", true}});
    add(2, true, "4001", 50, {{"ParentNumber", 1}});
    add(3, true, "4001", 30, {{"ParentNumber", 1}});
    // The trigger aborts any delete of a row that has a parent, so removing row 1 fails when its
    // lines go.
    Db::exec(db(), "CREATE TRIGGER ForcedFailure BEFORE DELETE ON BTransactions WHEN old.ParentNumber <> 0 "
                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    open(true);
    goTo(1);
    EXPECT_FALSE(remove());
    EXPECT_TRUE(handler.RemovalFailed());
    // All three rows remain and no audit row is written: the failure in the lines leaves the
    // parent's removal undone as well.
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(audits().isEmpty());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].title.startsWith("Error "));
    // The error is shown once, as a critical message whose title starts with Error.
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Critical);

    Db::exec(db(), "DROP TRIGGER ForcedFailure");
    open(true);
    goTo(1);
    EXPECT_TRUE(remove());
    // Without the trigger, the parent goes with its lines, and one audit row is written, for the
    // parent only.
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(audits().size(), 1);
}

// A row whose reversal stands is kept, with a message that names the reversal; the reversal may
// go, and then the row.
TEST_F(CashbookSaveHandlerTest, AReversedRowGoesOnlyAfterItsReversal)
{
    add(1, true, "4001", 80);
    add(2, true, "4001", -80, {{"Date", QDate(2026, 5, 9)}, {"ReferenceCode", "REV"}, {"ReferenceNumber", 1}});
    open(true);
    goTo(1);
    EXPECT_FALSE(remove());
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(audits().isEmpty());
    ASSERT_EQ(prompt.messages.size(), 1);
    // The message gives the reversal's amount and date, -$80.00 on 9 May 2026, taken from row 2.
    EXPECT_EQ(prompt.messages[0].text, "This row cannot be deleted while its reversal of -$80.00 dated 09/05/2026 stands. "
                                       "Delete the reversal first: that puts back what the reversal undid, and this row "
                                       "can then be deleted.");
    EXPECT_EQ(grid.rowCount(), 3);
    goTo(2);
    // Removing the reversal first frees row 1; each removal writes its own audit row.
    EXPECT_TRUE(remove());
    goTo(1);
    EXPECT_TRUE(remove());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(audits().size(), 2);
}

TEST_F(CashbookSaveHandlerTest, ARemovalWhileAnotherUserIsSavingSaysTheFileIsBusy)
{
    add(1, true, "4001", 80);
    open(true);
    goTo(1);
    OwnConnection holder(db().databaseName(), false);
    // BEGIN IMMEDIATE takes the write lock on the second connection, so the test's connection
    // cannot write until the ROLLBACK.
    Db::exec(holder.db(), "BEGIN IMMEDIATE");
    {
        // NoWait applies to the test's connection only within this block. The block ends before
        // the lock is released, so the removal meets the held lock.
        const NoWait noWait(db());
        EXPECT_FALSE(remove());
    }
    Db::exec(holder.db(), "ROLLBACK");
    EXPECT_TRUE(handler.RemovalFailed());
    EXPECT_EQ(rows(), 1);
    ASSERT_EQ(prompt.messages.size(), 1);
    // The busy message has its own title and text, not the generic error's.
    EXPECT_EQ(prompt.messages[0].title, BusyError::Title);
    EXPECT_EQ(prompt.messages[0].text, BusyError::Text);
}

// User B's receipts show a bank row of the drawer's takings. User A deletes it (the takings go back
// to the drawer) and banks the day again: the new bank row takes the deleted one's rowid. B's
// Delete then removes nothing: not A's bank row, not its takings' banking, and no audit row. Once
// A deletes that one too, B's Delete of it is refused again: one deletion, one audit row.
TEST_F(CashbookSaveHandlerTest, ABankRowAnotherUserDeletedOrReplacedIsNotDeletedAgain)
{
    // Inserts a BANK receipt of 80 in account 5001 that has lines, then moves every CashDraw row
    // under it and marks them banked on 4 May 2026.
    const auto bankRow = [](QSqlDatabase db, qint64 number) {
        Db::exec(db, "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Account, Amount, "
                     "AmountMultiplier, Payment, HasChildren, ReferenceCode, ReferenceNumber) "
                     "VALUES (?, 0, '2026-05-04', '2026-05-04', 'Banking', '5001', 80, 1, 0, 1, 'BANK', 0)", {number});
        Db::exec(db, "UPDATE BTransactions SET ParentNumber = ?, BankedCashDraw = 1, BankedDate = '2026-05-04' "
                     "WHERE CashDraw <> 0", {number});
    };
    // What the cashbook's removal does, on the other user's connection.
    const auto deleteBankRow = [](QSqlDatabase db, qint64 number) {
        // The delete, the related clean-up and the audit row commit together as one removal on A's
        // connection.
        Transaction t(db);
        Db::exec(db, "DELETE FROM BTransactions WHERE [Number] = ?", {number});
        CashbookRecord::DeleteRelated(db, number);
        AuditWriter::Write(db, {AuditWriter::Deleted, "5001", -80, AuditWriter::CashbookArea(false), number, {}, 0}, "A");
        t.commit();
    };
    add(1, false, "1004", 50, {{"CashDraw", true}});
    add(2, false, "1004", 30, {{"CashDraw", true}});
    bankRow(db(), 900000);
    // Lists each row as Number:ParentNumber:BankedCashDraw in number order, so one string shows
    // where the takings stand.
    const QString banked = "SELECT GROUP_CONCAT([Number] || ':' || ParentNumber || ':' || BankedCashDraw) FROM "
                           "(SELECT * FROM BTransactions ORDER BY [Number])";
    const QString deletions = "SELECT GROUP_CONCAT(AuditRecord) FROM UAudit WHERE AuditAction = 'deleted'";
    open(false);
    goTo(900000);
    {
        OwnConnection a(db().databaseName(), false);
        deleteBankRow(a.db(), 900000);
        bankRow(a.db(), 900001);
    }
    // The new bank row reuses the deleted row's rowid, so the grid's bookmark, read before A's
    // changes, now names 900001.
    ASSERT_EQ(Db::scalar(db(), "SELECT rowid FROM BTransactions WHERE [Number] = 900001").toLongLong(),
              rs->Bookmark().toLongLong());
    EXPECT_FALSE(remove());
    // B's removal touched nothing: the takings 1 and 2 stay banked under 900001, and the only
    // deletion audited is A's removal of 900000.
    EXPECT_EQ(Db::scalar(db(), banked).toString(), "1:900001:1,2:900001:1,900001:0:0");
    EXPECT_EQ(Db::scalar(db(), deletions).toString(), "900000");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The row cannot be deleted: it has been deleted since it was read.");

    open(false);
    goTo(900001);
    {
        OwnConnection a(db().databaseName(), false);
        deleteBankRow(a.db(), 900001);
    }
    EXPECT_FALSE(remove());
    // A's deletion returned the takings to the drawer (parent 0, not banked), and B's refused
    // Delete added no second audit row for 900001.
    EXPECT_EQ(Db::scalar(db(), banked).toString(), "1:0:0,2:0:0");
    EXPECT_EQ(Db::scalar(db(), deletions).toString(), "900000,900001");
    EXPECT_EQ(prompt.messages.size(), 2);
}

// Two users type a cheque payment with the next cheque number proposed to both. The row is stored
// in a transaction that looks for the number again; a clash is asked about with the next number
// as it then is.
TEST_F(CashbookSaveHandlerTest, AChequeNumberAnotherUserTookMeanwhileIsAskedAbout)
{
    add(1, true, "4001", 80, {{"PaymentType", "Cheque"}, {"PaymentNumber", "100"}, {"HasChildren", true}});
    add(2, true, "4001", 80, {{"ParentNumber", 1}, {"PaymentType", "Cheque"}, {"PaymentNumber", "100.01"}});
    open(true);
    // Each store is wrapped in CashbookSave::StoreRow, which looks for the cheque number again as
    // the row goes in.
    grid.events().StoreRow = [](Recordset& row, const std::function<void()>& store) { CashbookSave::StoreRow(0, row, store); };
    const QString clash("Cheque number %1 is already used by another payment. Use %2 instead?");
    auto other = [&](qint64 number, const QString& reference) {
        // Each call returns a function that stores a 5.0 cheque payment with the given number on
        // whatever connection it is given.
        return [=](QSqlDatabase on) {
            CashbookRecord::Insert(on, {{"Number", number}, {"Date", QDate(2026, 5, 3)}, {"Payment", true},
                                        {"PaymentType", "Cheque"}, {"PaymentNumber", reference}, {"Account", "4001"},
                                        {"Amount", 5.0}, {"AmountMultiplier", -1}});
        };
    };
    auto type = [&](double amount) {
        grid.AddNew();
        grid.setColumnValue(1, "Cheque");
        // The reference is the next cheque number as proposed when the row is typed, 101 at first.
        grid.setColumnValue(2, QString::number(env().NextChequeNumber()));
        grid.setColumnValue(3, "Bob");
        grid.setColumnValue(4, "4001");
        grid.setColumnValue(5, amount);
    };
    auto numberOf = [&](double amount) {
        // Each typed row has its own amount, so looking up by amount finds that row's stored
        // reference.
        return Db::scalar(db(), "SELECT PaymentNumber FROM BTransactions WHERE Amount = ?", {amount}).toString();
    };

    // The other user stored 101 after the proposal; Yes takes 102.
    type(10);
    EXPECT_EQ(grid.ColumnValue(2).toString(), "101");
    { OwnConnection own(db().databaseName(), false); other(500, "101")(own.db()); }
    prompt.answers = {MsgBox::Yes};
    ASSERT_TRUE(grid.Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    // 101 was taken after the proposal, so the question offers 102, and Yes writes 102 to both the
    // stored row and the grid.
    EXPECT_EQ(prompt.messages[0].text, clash.arg(101).arg(102));
    // Only the low eight bits of the flags are compared, where the buttons and icon sit.
    EXPECT_EQ(prompt.messages[0].flags & 0xFF, int(MsgBox::YesNo) | int(MsgBox::Question));
    EXPECT_EQ(numberOf(10), "102");
    EXPECT_EQ(grid.ColumnValue(2).toString(), "102");

    // The other user's save is still open when this row is stored: the row waits for it and then
    // finds 103 taken; No keeps the number.
    prompt.messages.clear();
    type(20);
    {
        // AnotherUserSaving keeps another connection's save of cheque 103 open while this Commit
        // runs; join reports whether that save finished.
        AnotherUserSaving saving(db().databaseName(), other(501, "103"));
        prompt.answers = {MsgBox::No};
        ASSERT_TRUE(grid.Commit());
        EXPECT_TRUE(saving.join());
    }
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, clash.arg(103).arg(104));
    // No keeps 103, though the other user's payment also holds it.
    EXPECT_EQ(numberOf(20), "103");

    // A stored row keeping its number is not asked about again; changing it to a used one is.
    prompt.messages.clear();
    grid.setColumnValue(3, "Bob Smith");
    ASSERT_TRUE(grid.Commit());
    EXPECT_TRUE(prompt.messages.isEmpty());
    // 100 belongs to row 1. The offer is 104, one past the highest cheque number, 103.
    grid.setColumnValue(2, "100");
    prompt.answers = {MsgBox::No};
    ASSERT_TRUE(grid.Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, clash.arg(100).arg(104));
    EXPECT_EQ(numberOf(20), "100");
}

TEST_F(CashbookSaveHandlerTest, RemovingAReceiptUndoesItsAssetSale)
{
    Db::exec(db(), "INSERT INTO BDepreciation ([Number], [Date], SellDate) VALUES (7, '2024-01-01', '2026-05-03')");
    Db::exec(db(), "INSERT INTO BDepreciation ([Number], [Date], SellDate) VALUES (8, '2024-01-01', '2026-05-03')");
    // Receipt 1 records the sale of asset 7; receipt 2 sells nothing.
    add(1, false, "1001", 500, {{"Depreciation", true}, {"DepreciationNumber", 7}});
    add(2, false, "1001", 20);
    open(false);
    goTo(2);
    ASSERT_TRUE(remove());
    // Removing the receipt that sold nothing leaves both assets sold.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BDepreciation WHERE SellDate IS NULL").toInt(), 0);
    goTo(1);
    ASSERT_TRUE(remove());
    // Removing the sale receipt clears the sell date of its own asset only.
    EXPECT_TRUE(Db::scalar(db(), "SELECT SellDate FROM BDepreciation WHERE [Number] = 7").isNull());
    EXPECT_FALSE(Db::scalar(db(), "SELECT SellDate FROM BDepreciation WHERE [Number] = 8").isNull());
    EXPECT_EQ(audits().last()["AuditArea"].toString(), "transactions (receipts)");
}

TEST_F(CashbookSaveHandlerTest, SavingAWagesOrWithholdingLineRecomputesTheSuperannuationLine)
{
    for (const char* saved : {"wage", "payg"}) {
        SCOPED_TRACE(saved);
        Db::exec(db(), "DELETE FROM BTransactions");
        Db::exec(db(), "DELETE FROM UAudit");
        // The rate is saved as text, here 0.09.
        AppEnvironment::instance().SaveSetting("SuperLevyRate", "0.09");
        add(10, true, "4020", 700);
        add(11, true, "4021", 200, {{"ReferenceCode", "PAYG"}, {"ReferenceNumber", 10}});
        add(12, true, "4008", 0, {{"ReferenceCode", "SUPER"}, {"ReferenceNumber", 10}});
        add(13, true, "4001", 5);
        open(true);
        if (QLatin1String(saved) == QLatin1String("wage")) {
            goTo(10);
            grid.setColumnValue(5, 800.0);
        } else {
            // Wage first at 800, then the withholding line saved.
            Db::exec(db(), "UPDATE BTransactions SET Amount = 800 WHERE [Number] = 10");
            open(true);
            goTo(11);
            grid.setColumnValue(5, 200.0);
            grid.setColumnValue(3, "Tax office");
        }
        ASSERT_TRUE(grid.Commit());
        // Superannuation is worked out on the wage plus the amount withheld: 0.09 × (800 + 200) =
        // 90.
        EXPECT_NEAR(stored(12, "Amount").toDouble(), 90, 1e-9);
        EXPECT_EQ(rs->Value("Number").toInt(), 12); // the grid stands on the superannuation line
        EXPECT_NEAR(vb::ToNumber(grid.ColumnValue(5).toString()), 90, 1e-9);
        const auto a = audits();
        if (QLatin1String(saved) == QLatin1String("wage")) {
            ASSERT_EQ(a.size(), 1);
            EXPECT_EQ(a[0]["AuditRecord"].toInt(), 10); // the audit row describes the saved line
        } else {
            // The withholding line's amount stayed at 200, so no audit row is written.
            EXPECT_TRUE(a.isEmpty());
        }
        // RememberedAmount follows the row the grid ends on, the superannuation line with its 90.
        EXPECT_DOUBLE_EQ(handler.RememberedAmount, 90);
    }

    // A rate that is not a number leaves the line as it is.
    AppEnvironment::instance().SaveSetting("SuperLevyRate", "");
    open(true);
    goTo(10);
    grid.setColumnValue(5, 1000.0);
    ASSERT_TRUE(grid.Commit());
    // The line keeps the 90 from the last rate, though the wage is now 1,000.
    EXPECT_NEAR(stored(12, "Amount").toDouble(), 90, 1e-9);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// Ticking a split row on the statement's day ticks its lines at every depth with it, in the row's
// own save; clearing it clears them. A new row passes nothing down: not even to a line another
// program left under the number it takes.
TEST_F(CashbookSaveHandlerTest, AReconciledSplitRowPassesItsReconciliationToEveryLine)
{
    add(1, true, "4001", 80, {{"HasChildren", true}});
    add(2, true, "4001", 50, {{"ParentNumber", 1}, {"HasChildren", true}});
    add(3, true, "4001", 30, {{"ParentNumber", 2}});
    add(4, true, "4001", 9);
    add(5, true, "4001", 7, {{"ParentNumber", 1000}});
    open(true);
    grid.events().StoreRow = [](Recordset& row, const std::function<void()>& store) { CashbookSave::StoreRow(0, row, store); };
    const auto tick = [&](bool reconciled, const QVariant& date) {
        // ReconChange gives the cells to set for a tick or for clearing one; the date is given in
        // dd/MM/yyyy form.
        for (const PopupCells::Cell& cell : PopupCells::ReconChange(false, reconciled, date))
            grid.setColumnValue(cell.Column, cell.Value);
        ASSERT_TRUE(grid.Commit());
    };
    goTo(1);
    tick(true, "20/05/2026");
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(stored(n, "Reconciled").toInt(), 1) << n;
        EXPECT_EQ(vb::DateFromSql(stored(n, "ReconciledDate")), QDate(2026, 5, 20)) << n;
    }
    // Row 4 is not part of the split and stays unticked.
    EXPECT_EQ(stored(4, "Reconciled").toInt(), 0);
    tick(false, QVariant());
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(stored(n, "Reconciled").toInt(), 0) << n;
        // Clearing the tick also empties the date at every depth.
        EXPECT_TRUE(stored(n, "ReconciledDate").isNull()) << n;
    }

    // On a new row nothing is passed down.
    grid.AddNew();
    grid.setColumnValue(3, "Bob");
    grid.setColumnValue(4, "4001");
    grid.setColumnValue(5, 12.0);
    tick(true, "20/05/2026");
    // The new row took number 1000 from the counter set in SetUp. Row 5 already named 1000 as its
    // parent, yet it stays unticked, as does row 2.
    ASSERT_EQ(Db::scalar(db(), "SELECT Reconciled FROM BTransactions WHERE [Number] = 1000").toInt(), 1);
    EXPECT_EQ(stored(2, "Reconciled").toInt(), 0);
    EXPECT_EQ(stored(5, "Reconciled").toInt(), 0);
}

TEST_F(CashbookSaveHandlerTest, TheDebitAndCreditViewComesBeforeAPaymentsAuditAndAfterAReceipts)
{
    env().SaveLocalSetting("AutoShowDebitsCredits", "1");
    QList<int> auditsSeen;
    // The callback records how many audit rows exist when the view is shown.
    handler.ShowDebitsCredits = [&] { auditsSeen << audits().size(); };
    add(1, true, "4001", 100);
    add(2, false, "1001", 100);
    open(true);
    goTo(1);
    grid.setColumnValue(5, 110.0);
    ASSERT_TRUE(grid.Commit());
    open(false);
    goTo(2);
    // In receipts, column 3 is the amount.
    grid.setColumnValue(3, 110.0);
    ASSERT_TRUE(grid.Commit());
    // 0 for the payment means the view was shown before its audit. 2 for the receipt means it was
    // shown after both the payment's audit and the receipt's own.
    EXPECT_EQ(auditsSeen, QList<int>({0, 2}));

    // Because the setting is read at each save, 0 stops the view from the next commit on.
    env().SaveLocalSetting("AutoShowDebitsCredits", "0");
    grid.setColumnValue(3, 120.0);
    ASSERT_TRUE(grid.Commit());
    EXPECT_EQ(auditsSeen.size(), 2);
}

