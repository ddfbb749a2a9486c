/*
 * Checks the rules that the cashbook's month grids apply to a row: the defaults a started row
 * gets, the next cheque reference, line references, which cells may be edited, the date and
 * payment-type checks, and the whole-row check before a row is stored. The fixture's row inserts a
 * bare transaction of 10 in account 4001, signed by its kind. context builds a Context with a
 * fixed now of 14 May 2026 9:30 and an active period from 1 July 2025 to 30 June 2026, so dates
 * and period questions come out the same on every run. started opens the May 2026 month view and
 * begins a new row with the given fields, ready for CheckRow. Prompts are recorded in the
 * fixture's prompt, whose answers are given out in order.
 */
#include "DataFileFixture.h"

#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

using namespace CashbookRowRules;

class CashbookRowRulesTest : public DataFileFixture {
protected:
    // Amount is always 10, and AmountMultiplier is -1 for a payment and 1 for a receipt. A parent
    // of 0 makes a top-level row; any other number makes a line under that row.
    void row(qint64 number, bool payment, const QDate& date, const QString& type = QString(), const QString& reference = QString(),
             qint64 parent = 0)
    {
        CashbookRecord::Insert(db(), {{"Number", number}, {"Date", date}, {"Payment", payment}, {"PaymentType", type},
                                      {"PaymentNumber", reference}, {"ParentNumber", parent}, {"Account", "4001"},
                                      {"Amount", 10.0}, {"AmountMultiplier", payment ? -1 : 1}});
    }
    Context context(bool payment, int year, int month)
    {
        Context c;
        c.db = db();
        c.payment = payment;
        c.year = year;
        c.month = month;
        // A fixed now keeps the current month at May 2026 and today at 14 May on every run.
        c.now = QDateTime(QDate(2026, 5, 14), QTime(9, 30));
        // Period 1 runs from 1 July 2025 to 30 June 2026; the date checks below ask about days
        // outside it.
        c.period = PeriodService::Period{1, QDate(2025, 7, 1), QDate(2026, 6, 30)};
        return c;
    }
    // A started row in a month view of that kind, its fields given.
    std::unique_ptr<Recordset> started(bool payment, const QVariantMap& fields)
    {
        auto rs = std::make_unique<Recordset>();
        // The view is always May 2026 whatever the kind, so the given fields may carry any date.
        const auto q = CashbookRecord::MonthQuery(payment, QDate(2026, 5, 1));
        rs->Open(db(), q.sql, q.values);
        rs->AddNew();
        for (auto it = fields.begin(); it != fields.end(); ++it) rs->setValue(it.key(), it.value());
        return rs;
    }
};

TEST_F(CashbookRowRulesTest, AStartedMonthRowTakesTheDateOfItsMonthAndTheDefaultsOfItsKind)
{
    // Rows in March and April 2024: the default date of a past month is taken from these, by kind.
    row(1, true, QDate(2024, 3, 5));
    row(2, true, QDate(2024, 3, 20), "Other", "", 1); // a line counts too
    row(3, false, QDate(2024, 3, 28));                  // a receipt does not count for payments
    row(4, true, QDate(2024, 4, 2));

    // May 2026 is the month of now, so the default date is today's day. With no cheque stored yet,
    // the reference starts at 1.
    auto now = NewRowDefaults(context(true, 2026, 5));
    EXPECT_EQ(now[PayCol::Date], QVariant(QDate(2026, 5, 14))); // the day alone, without the time
    EXPECT_EQ(now[PayCol::PaymentType].toString(), "Cheque");
    EXPECT_EQ(now[PayCol::PaymentNumber].toString(), "1");
    EXPECT_DOUBLE_EQ(now[PayCol::Amount].toDouble(), 0);
    EXPECT_FALSE(now[PayCol::Accrued].toBool());
    EXPECT_FALSE(now[PayCol::Reconciled].toBool());

    // For another month the latest payment date in that month is taken. That is 20 March, from the
    // line, not 28 March, which is a receipt.
    EXPECT_EQ(NewRowDefaults(context(true, 2024, 3))[PayCol::Date].toDateTime().date(), QDate(2024, 3, 20));
    EXPECT_EQ(NewRowDefaults(context(false, 2024, 3))[RecCol::Date].toDateTime().date(), QDate(2024, 3, 28));
    // A month with no rows of the kind starts on its first day.
    EXPECT_EQ(NewRowDefaults(context(true, 2024, 2))[PayCol::Date].toDate(), QDate(2024, 2, 1));

    auto receipt = NewRowDefaults(context(false, 2026, 5));
    EXPECT_EQ(receipt[RecCol::Details].toString(), "Bank");
    EXPECT_FALSE(receipt.contains(Column(false, "PaymentType")));
    // Column maps a field name to its index for the kind, and gives -1 when the grid has no such
    // column.
    EXPECT_EQ(Column(false, "PaymentType"), -1);
}

TEST_F(CashbookRowRulesTest, TheNextReferenceFollowsTheLargestChequeNumber)
{
    // With no cheques stored, the reference starts at 1.
    EXPECT_EQ(NextReference(db()), "1");
    row(1, true, QDate(2024, 3, 5), "Cheque", "7");
    row(2, true, QDate(2024, 3, 6), "Cheque", "12");
    row(3, true, QDate(2024, 3, 7), "cheque", "12.03");
    row(4, true, QDate(2024, 3, 8), "EFT", "900");   // not a cheque
    row(5, false, QDate(2024, 3, 8), "Cheque", "950"); // a cheque received
    // The largest cheque payment number is 12, so 13 follows. The EFT's 900 and the received
    // cheque's 950 are not counted, and the lowercase row's 12.03 does not lift the result past 13
    // either way.
    EXPECT_EQ(NextReference(db()), "13");
}

TEST_F(CashbookRowRulesTest, LinesAreNumberedBelowTheirParentsReference)
{
    struct Case { QString parent; int level; int n; QString expected; };
    // n is the count of lines already in the level, so the new line is n + 1. Level 1 adds two
    // figures after a point (105.01, 105.03, 9.11), and level 2 adds one figure to a level-1
    // reference (105.01 with n = 1 gives 105.012). An empty parent reference gives an empty one.
    const QList<Case> cases = {
        {"105", 1, 0, "105.01"}, {"105", 1, 2, "105.03"}, {"105.01", 2, 1, "105.012"}, {"", 1, 0, ""}, {"9", 1, 10, "9.11"},
    };
    for (const Case& c : cases) EXPECT_EQ(LineReference(c.parent, c.level, c.n), c.expected) << c.parent.toStdString();

    // A line started under cheque 105 copies its parent and takes the next line number.
    CashbookRecord::Insert(db(), {{"Number", 50}, {"Date", QDate(2026, 5, 3)}, {"Payment", true}, {"PaymentType", "Cheque"},
                                  {"PaymentNumber", "105"}, {"Details", "Ace Supplies"}, {"Reconciled", true},
                                  {"ReconciledDate", QDate(2026, 5, 9)}});
    Recordset parent;
    // The parent recordset stands on the stored cheque 105 when the line starts.
    parent.Open(db(), "SELECT * FROM BTransactions WHERE [Number] = 50");
    Context c = context(true, 2026, 5);
    c.level = 1;
    c.parent = &parent;
    // Two lines already stand in this level, so the new one is 105.03.
    c.rowsInLevel = 2;
    auto cells = NewRowDefaults(c);
    EXPECT_EQ(cells[PayCol::PaymentNumber].toString(), "105.03");
    EXPECT_EQ(cells[PayCol::Details].toString(), "Ace Supplies");
    EXPECT_EQ(cells[PayCol::PaymentType].toString(), "Cheque");
    EXPECT_TRUE(cells[PayCol::Reconciled].toBool());
    EXPECT_EQ(vb::DateFromSql(cells[PayCol::ReconciledDate]), QDate(2026, 5, 9));
    // The started line copies the parent's date, details, type and reconciliation, not the
    // context's month or now.
    EXPECT_EQ(vb::DateFromSql(cells[PayCol::Date]), QDate(2026, 5, 3));
}

TEST_F(CashbookRowRulesTest, ReversalsAndCreditsOpenNoCellAndLinesKeepTheirParentsReconciliation)
{
    Context month = context(true, 2026, 5);
    // Display columns count from 1. The reversal codes REV and CINVREV shut the cell, while no
    // code or PAYG leaves it open.
    EXPECT_FALSE(CellOpens(month, 4, "REV", true));
    EXPECT_FALSE(CellOpens(month, 1, "CINVREV", true));
    EXPECT_TRUE(CellOpens(month, 1, QVariant(), true));
    EXPECT_TRUE(CellOpens(month, 1, "PAYG", true));
    EXPECT_TRUE(CellOpens(month, 7, QVariant(), true));
    Context line = month;
    line.level = 1;
    // For a line, which column shuts depends on the grid: 7 in payments, where 6 stays open; in
    // receipts 5 shuts and 7 opens.
    EXPECT_FALSE(CellOpens(line, 7, QVariant(), false));
    EXPECT_TRUE(CellOpens(line, 6, QVariant(), false));
    line.payment = false;
    EXPECT_FALSE(CellOpens(line, 5, QVariant(), false));
    EXPECT_TRUE(CellOpens(line, 7, QVariant(), false));
}

// A banking of the cash drawer ("BANK") is ticked by its Rec cell as the bank presents it, in either
// grid and in any case of its code; no other cell of it opens, nor any cell of its lines (the takings
// its amount adds up), stored or started. The lines of another row open as ever.
TEST_F(CashbookRowRulesTest, ABankingOpensOnlyItsRecCellAndItsLinesNone)
{
    for (const bool payment : {false, true}) {
        SCOPED_TRACE(payment ? "payments" : "receipts");
        const Context month = context(payment, 2026, 5);
        const int columns = payment ? int(PayCol::Count) : int(RecCol::Count);
        // Column gives a 0-based field index, and adding 1 turns it into the display number that
        // CellOpens takes.
        const int rec = Column(payment, "Reconciled") + 1;
        // For a stored BANK row, in upper or lower case, only the Rec cell opens, in both grids.
        // With stored false the row counts as started, so the column before Rec opens too.
        for (const char* code : {"BANK", "bank"})
            for (int display = 1; display <= columns; ++display)
                EXPECT_EQ(CellOpens(month, display, code, true), display == rec) << code << " column " << display;
        // A started row has no code yet: every cell opens.
        EXPECT_TRUE(CellOpens(month, rec - 1, "BANK", false));
    }

    // Row 60 is a banking of 105 with lines. Row 61 is a takings line under it, and 70 is a plain
    // receipt that also serves as a parent below.
    CashbookRecord::Insert(db(), {{"Number", 60}, {"Date", QDate(2026, 5, 4)}, {"Payment", false}, {"Details", "Bank"},
                                  {"Account", "1000 - 1999"}, {"Amount", 105.0}, {"AmountMultiplier", 1}, {"HasChildren", true},
                                  {"ReferenceCode", "BANK"}, {"ReferenceNumber", 7}});
    row(61, false, QDate(2026, 5, 4), "Cash", QString(), 60);
    row(70, false, QDate(2026, 5, 4));
    Recordset parent;
    // Both parents are read in number order, so the recordset first stands on the banking 60, and
    // MoveNext brings it to 70.
    parent.Open(db(), "SELECT * FROM BTransactions WHERE [Number] IN (60, 70) ORDER BY [Number]");
    Context line = context(false, 2026, 5);
    line.level = 1;
    line.parent = &parent;
    const int amount = RecCol::Amount + 1;
    // Under a banking no cell of a line opens, whether the line is stored or only started.
    for (const bool stored : {true, false})
        for (int display = 1; display <= RecCol::Count; ++display)
            EXPECT_FALSE(CellOpens(line, display, QVariant(), stored)) << "a banking's line, column " << display;
    parent.MoveNext();
    EXPECT_TRUE(CellOpens(line, amount, QVariant(), true)) << "another row's line";
    // Under 70 a line's amount opens, but its Rec cell stays shut because the line takes its
    // parent's tick.
    EXPECT_FALSE(CellOpens(line, RecCol::Reconciled + 1, QVariant(), true)) << "a line takes its parent's tick";
}

TEST_F(CashbookRowRulesTest, TheDateCellTakesEightFiguresAndQuestionsDaysOutsideThePeriod)
{
    Context c = context(true, 2026, 5);
    QVariant v = QStringLiteral("15032026");
    // Eight figures are read as day, month and year, and the cell is rewritten in dd/MM/yyyy form;
    // response 0 accepts the value.
    EXPECT_EQ(CheckCell(c, PayCol::Date, v).response, 0);
    EXPECT_EQ(v.toString(), "15/03/2026");
    EXPECT_TRUE(prompt.messages.isEmpty());

    v = QStringLiteral("1503202");
    // Seven figures are refused with response 1 and an OK-only warning titled Date.
    EXPECT_EQ(CheckCell(c, PayCol::Date, v).response, 1);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, InvalidDateText);
    EXPECT_EQ(prompt.messages[0].title, "Date");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));

    // The answers are used in order. No to the first period question keeps the cell open (response
    // 1), and Yes to the second accepts the 2024 date.
    prompt.answers = {MsgBox::No, MsgBox::Yes};
    v = QStringLiteral("15/03/2024");
    EXPECT_EQ(CheckCell(c, PayCol::Date, v).response, 1);
    EXPECT_EQ(prompt.messages.last().text, OutsidePeriodText);
    EXPECT_EQ(prompt.messages.last().title, "Accounting Period");
    EXPECT_EQ(prompt.messages.last().flags, int(MsgBox::YesNo) | int(MsgBox::Information));
    EXPECT_EQ(CheckCell(c, PayCol::Date, v).response, 0);
    v = QStringLiteral("30/06/2026"); // the last day is inside
    EXPECT_EQ(CheckCell(c, PayCol::Date, v).response, 0);
    // Three messages so far: the invalid date and the two period questions. 30 June 2026 asked
    // nothing.
    EXPECT_EQ(prompt.messages.size(), 3);

    c.period.reset(); // no active period: no question
    v = QStringLiteral("01/01/1990");
    // Without an active period no date is questioned, not even one from 1990.
    EXPECT_EQ(CheckCell(c, 0, v).response, 0);
    EXPECT_EQ(prompt.messages.size(), 3);
}

TEST_F(CashbookRowRulesTest, ChoosingChequeProposesTheNextChequeAndAnotherTypeEmptiesTheReference)
{
    row(1, true, QDate(2024, 3, 5), "Cheque", "41");
    Context c = context(true, 2026, 5);
    QVariant v = QStringLiteral("Cheque");
    // referenceCell carries the value proposed for the reference cell: the next number after
    // cheque 41.
    EXPECT_EQ(CheckCell(c, PayCol::PaymentType, v).referenceCell->toString(), "42");
    v = QStringLiteral("cheque"); // exactly "Cheque" only
    // Only the exact type Cheque proposes a number; any other value empties the reference cell.
    EXPECT_EQ(CheckCell(c, PayCol::PaymentType, v).referenceCell->toString(), "");
    v = QStringLiteral("EFT");
    EXPECT_EQ(CheckCell(c, PayCol::PaymentType, v).referenceCell->toString(), "");
    c.payment = false; // receipts have no payment type: column 1 is the details
    v = QStringLiteral("Cheque");
    // In receipts column 1 is not a payment type, so no reference value is given at all.
    EXPECT_FALSE(CheckCell(c, 1, v).referenceCell.has_value());
}

TEST_F(CashbookRowRulesTest, AnEmptyPaymentIsRefusedFieldByFieldInTheTablesOrder)
{
    auto rs = started(true, {{"Date", QDate(2026, 5, 3)}});
    prompt.answers = {MsgBox::Retry};
    // Retry, the answer to the validation message, gives response 1 and keeps the row open for
    // editing.
    const RowCheck check = CheckRow(context(true, 2026, 5), *rs);
    // Each missing field adds its own line ending in CR LF, in the table's field order. column
    // points at the first of them, the payment type.
    EXPECT_EQ(check.message, "Payment type cannot be empty.\r\nPayee cannot be empty.\r\nAccount cannot be empty.\r\n");
    EXPECT_EQ(check.column, 1);
    EXPECT_EQ(check.response, 1);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Validation");
    EXPECT_TRUE(prompt.messages[0].text.startsWith(check.message));

    auto cheque = started(true, {{"PaymentType", "cheque"}, {"Details", "Ace"}, {"Account", "4001"}});
    prompt.answers = {MsgBox::Cancel};
    const RowCheck second = CheckRow(context(true, 2026, 5), *cheque);
    // The lowercase type still demands a cheque number here, unlike CheckCell's exact match. The
    // missing date is reported first, so column is 0.
    EXPECT_EQ(second.message, "The date you have entered is invalid.\r\nYou must specify a cheque number.\r\n");
    EXPECT_EQ(second.column, 0);
    // Cancel gives response 2, which the save handler's tests wire to dropping the started row.
    EXPECT_EQ(second.response, 2);

    auto receipt = started(false, {{"Date", QDate(2026, 5, 3)}, {"Account", "1001"}});
    // A receipt that has a date and an account lacks only its description.
    EXPECT_EQ(CheckRow(context(false, 2026, 5), *receipt).message, "Please enter a description for this transaction.\r\n");
}

TEST_F(CashbookRowRulesTest, AStoredRowIsNumberedSignedAndSortedByItsDate)
{
    struct Case {
        bool payment;
        QString account;
        QString code;
        double amount;
        int multiplier;
        double storedAmount;
        bool sortFollowsDate;
    };
    // storedAmount is the Amount read back and multiplier the AmountMultiplier. Plain payments and
    // receipts store 50, with the kind's sign in the multiplier. A PAYG line of -120 is stored as
    // 120, and a payment reversal keeps its -50. sortFollowsDate says whether SortDate becomes the
    // 3 May date or keeps the 1 May it was given.
    const QList<Case> cases = {
        {true, "4001", "", 50, -1, 50, true},     // a payment
        {false, "1001", "", 50, 1, 50, true},     // a receipt
        {true, "5002", "", 50, -1, 50, true},     // a payment to an asset account
        {false, "5002", "", 50, 1, 50, true},     // a receipt to an asset account
        {true, "4021", "PAYG", -120, -1, 120, false}, // a withholding line keeps its SortDate
        {true, "4001", "REV", -50, -1, -50, false},
        {false, "1001", "REV", -50, 1, -50, true},  // receipts keep SortDate with Date whatever the code
        {true, "O'Brien's \"A\"", "", 5, -1, 5, true}, // an account with quotes looks up fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.payment).arg(c.account, c.code).toStdString());
        QVariantMap fields = {{"Date", QDate(2026, 5, 3)}, {"SortDate", QDate(2026, 5, 1)}, {"Details", "Ace"},
                              {"Account", c.account}, {"Amount", c.amount}, {"ReferenceCode", c.code}};
        // Only payments have a payment type; EFT needs no cheque number.
        if (c.payment) {
            fields.insert("PaymentType", "EFT");
        }
        auto rs = started(c.payment, fields);
        const RowCheck check = CheckRow(context(c.payment, 2026, 5), *rs);
        EXPECT_EQ(check.response, 0);
        EXPECT_TRUE(check.message.isEmpty());
        rs->Update();
        // The number is read back from the stored row and must be positive.
        const qint64 number = rs->Value("Number").toLongLong();
        EXPECT_GT(number, 0);
        QSqlQuery q = Db::exec(db(), "SELECT Payment, AmountMultiplier, Amount, SortDate, ParentNumber FROM BTransactions WHERE [Number] = ?", {number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.payment ? 1 : 0);
        EXPECT_EQ(q.value(1).toInt(), c.multiplier);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), c.storedAmount);
        EXPECT_EQ(vb::DateFromSql(q.value(3)), c.sortFollowsDate ? QDate(2026, 5, 3) : QDate(2026, 5, 1));
        // Rows started at the top level are stored with ParentNumber 0.
        EXPECT_EQ(q.value(4).toInt(), 0);
    }
}

TEST_F(CashbookRowRulesTest, ALineTakesItsParentsNumberSignAndKindAndMarksItsParent)
{
    CashbookRecord::Insert(db(), {{"Number", 50}, {"Date", QDate(2026, 5, 3)}, {"Payment", true}, {"PaymentType", "EFT"},
                                  {"Details", "Ace"}, {"Account", "4001"}, {"AmountMultiplier", -1}});
    Recordset parent;
    // Only row 50 is at the top level, so the parent recordset stands on it.
    parent.Open(db(), "SELECT * FROM BTransactions WHERE ParentNumber = 0");
    Recordset lines;
    lines.Open(db(), "SELECT * FROM BTransactions WHERE ParentNumber = 50");
    lines.AddNew();
    for (auto [k, v] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"Date", QDate(2026, 5, 3)}, {"PaymentType", "EFT"}, {"Details", "Ace"}, {"Account", "4002"}, {"Amount", 20.0}})
        lines.setValue(k, v);
    Context c = context(true, 2026, 5);
    c.level = 1;
    c.parent = &parent;
    // The line sets no ParentNumber, AmountMultiplier or Payment. By the time it is stored, these
    // must have been taken from the parent in the context.
    EXPECT_EQ(CheckRow(c, lines).response, 0);
    lines.Update();
    EXPECT_EQ(lines.Value("ParentNumber").toInt(), 50);
    EXPECT_EQ(lines.Value("AmountMultiplier").toInt(), -1);
    EXPECT_TRUE(lines.Value("Payment").toBool());
    // Storing a line marks its parent with HasChildren = 1.
    EXPECT_EQ(Db::scalar(db(), "SELECT HasChildren FROM BTransactions WHERE [Number] = 50").toInt(), 1);
}
