/*
 * These tests check the worksheet line rules: date-cell checking, whole-line validation on save,
 * automatic ticking, and what each grid column offers for drop-downs, picks and type-ahead. Each
 * test writes a single statement line through the fixture's database and reads it back into a
 * Recordset. It then calls the rule functions on that line. The fixture's prompt records every
 * message box and hands back scripted answers, so a test sets prompt.answers before any check that
 * will ask, and clears prompt.messages between cases.
 */
#include "DataFileFixture.h"

#include "bankimport/WorksheetLineRules.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

namespace {

using namespace WorksheetLineRules;

class WorksheetLineRulesTest : public DataFileFixture {
protected:
    // One worksheet line, read back for editing as the grids read it.
    Recordset& line(bool payment, const QVariant& type, const QVariant& reference, const QVariant& account,
                    const QVariant& date = "2025-02-03", bool ticked = false)
    {
        // The table is emptied first so the inserted row with Number 1 is the only one, and the
        // SELECT finds it whatever earlier calls left behind.
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        Db::exec(db(),
                 "INSERT INTO XBankStatementLines (Number, StatementNumber, WillImport, Date, Payment, PaymentType, "
                 "PaymentNumber, Description, Account, Amount) VALUES (1, 1, ?, ?, ?, ?, ?, 'SHOP', ?, 10)",
                 {ticked ? 1 : 0, date, payment ? 1 : 0, type, reference, account});
        // Replacing rs destroys the previous recordset, so a reference returned by an earlier call
        // must not be used after the next call.
        rs = std::make_unique<Recordset>();
        rs->Open(db(), "SELECT * FROM XBankStatementLines WHERE Number = 1");
        return *rs;
    }
    // Keeps the open recordset alive so the reference handed out by line() stays valid until the
    // next call.
    std::unique_ptr<Recordset> rs;
};

TEST_F(WorksheetLineRulesTest, ADateCellTakesEightDigitsAndRefusesWhatIsNoDate)
{
    QVariant typed = "01022024";
    // Eight digits are read as day, month and year and rewritten in place into slashed form. A
    // return of 0 means the value was accepted without a prompt.
    EXPECT_EQ(CheckDateCell(typed), 0);
    EXPECT_EQ(typed.toString(), "01/02/2024");
    EXPECT_TRUE(prompt.messages.isEmpty());

    // Letters, an impossible day or month, and trailing text each return 1 and show exactly one
    // exclamation box.
    for (const char* bad : {"abc", "32/13/2024", "31022024x"}) {
        prompt.messages.clear();
        QVariant value = bad;
        EXPECT_EQ(CheckDateCell(value), 1) << bad;
        ASSERT_EQ(prompt.messages.size(), 1) << bad;
        EXPECT_EQ(prompt.messages[0].text, "The date you have entered is invalid. Please check the value and try again.");
        EXPECT_EQ(prompt.messages[0].title, "Date");
        EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
    }
}

TEST_F(WorksheetLineRulesTest, ASavedLineNamesEveryMissingValueAndGoesToTheLeftmost)
{
    struct Case {
        bool payment;
        QVariant type, reference, account, date;
        const char* message; // "" passes
        // This is -1 when the line passes. Otherwise it is the column of the leftmost failing
        // value; for example, a bad date and a missing account give column 1.
        int column;
    } cases[] = {
        {true, QVariant(), "", "", "2025-02-03", "Payment type cannot be empty.\r\nAccount cannot be empty.\r\n", 2},
        {true, "CHEQUE", "", "6-1000", "2025-02-03", "You must specify a cheque number.\r\n", 3},
        {true, "cheque", QVariant(), "6-1000", "2025-02-03", "You must specify a cheque number.\r\n", 3},
        {true, "EFTPOS", "", "6-1000", "2025-02-03", "", -1},
        {true, "EFTPOS", "", QVariant(), QVariant(), "The date you have entered is invalid.\r\nAccount cannot be empty.\r\n", 1},
        {false, "", "", "", "2025-02-03", "Account cannot be empty.\r\n", 3},
        {false, "", "", "4-1000", "2025-02-03", "", -1},
    };
    // Messages are joined in column order. The cheque number rule also matches "cheque" in lower
    // case and a null reference, while receipts ignore payment type altogether.
    for (const Case& c : cases) {
        prompt.messages.clear();
        // Retry is the scripted answer that yields response 1 on a refused line.
        prompt.answers = {MsgBox::Retry};
        Recordset& r = line(c.payment, c.type, c.reference, c.account, c.date);
        const LineCheck check = CheckLine(c.payment, r, false);
        EXPECT_EQ(check.message, c.message) << c.message;
        EXPECT_EQ(check.column, c.column) << c.message;
        if (QString(c.message).isEmpty()) {
            EXPECT_EQ(check.response, 0);
            EXPECT_TRUE(prompt.messages.isEmpty());
        } else {
            EXPECT_EQ(check.response, 1) << c.message;
            ASSERT_EQ(prompt.messages.size(), 1);
            // The shown text only has to begin with the listed problems, so anything the box adds
            // after them is allowed.
            EXPECT_TRUE(prompt.messages[0].text.startsWith(c.message));
            EXPECT_EQ(prompt.messages[0].title, "Validation");
        }
    }
    // A receipt without a description; Cancel undoes the line's changes.
    Recordset& r = line(false, "", "", "4-1000");
    // The description is blanked on the open recordset after reading, so the check sees the edited
    // value, not the stored 'SHOP'.
    r.setValue("Description", "");
    prompt.answers = {MsgBox::Cancel};
    const LineCheck check = CheckLine(false, r, false);
    EXPECT_EQ(check.message, "Please enter a description for this transaction.\r\n");
    EXPECT_EQ(check.column, RecCol::Description);
    // Cancel yields response 2, the case that undoes the line's changes.
    EXPECT_EQ(check.response, 2);
}

TEST_F(WorksheetLineRulesTest, AnEditedLineIsTickedUnlessTheUserTookTheTickOff)
{
    Recordset& r = line(true, "EFTPOS", "", "6-1000");
    // A line that passes with nothing shown gets WillImport set.
    EXPECT_EQ(CheckLine(true, r, false).response, 0);
    EXPECT_TRUE(r.Value("WillImport").toBool());

    // Ticked when it became current, unticked by the user: it stays so.
    Recordset& unticked = line(true, "EFTPOS", "", "6-1000", "2025-02-03", true);
    unticked.setValue("WillImport", false);
    // Passing true says the line was ticked when it became current. Because the user then cleared
    // the tick, the check leaves it off.
    EXPECT_EQ(CheckLine(true, unticked, true).response, 0);
    EXPECT_FALSE(unticked.Value("WillImport").toBool());

    // A refused line is not ticked.
    Recordset& refused = line(true, "", "", "6-1000");
    prompt.answers = {MsgBox::Retry};
    EXPECT_EQ(CheckLine(true, refused, false).response, 1);
    EXPECT_FALSE(refused.Value("WillImport").toBool());
}

TEST_F(WorksheetLineRulesTest, DropDownsPicksAndTypeAheadByColumn)
{
    const struct {
        bool payment;
        int column, action;
        const char* extra;
        bool right;
    } drops[] = {
        {true, PayCol::Date, 1, "", false},       {true, PayCol::PaymentType, 3, "", false},
        {true, PayCol::Description, 4, "", false}, {true, PayCol::Account, 2, "P", true},
        {true, PayCol::Amount, 0, "", false},     {true, PayCol::PaymentNumber, 0, "", false},
        {false, RecCol::Date, 1, "", false},      {false, RecCol::Description, 0, "", false},
        {false, RecCol::Account, 2, "R", true},   {false, RecCol::Amount, 0, "", false},
    };
    // Only the account column carries extra data ("P" for payments, "R" for receipts) and is
    // right-aligned.
    for (const auto& d : drops) {
        const DropDown what = DropDownFor(d.payment, d.column);
        EXPECT_EQ(what.action, d.action) << d.payment << d.column;
        EXPECT_EQ(what.extraData, d.extra) << d.payment << d.column;
        EXPECT_EQ(what.rightAligned, d.right) << d.payment << d.column;
        // A pick fills the column it was opened from.
        if (d.action) {
            // Each non-zero action maps back to the column that opened it.
            EXPECT_EQ(PickColumn(d.payment, d.action), d.column);
        }
    }
    // Receipts have no action 3 or 4, and action 0 never maps to a column.
    EXPECT_EQ(PickColumn(false, 3), -1);
    EXPECT_EQ(PickColumn(false, 4), -1);
    EXPECT_EQ(PickColumn(true, 0), -1);

    const QDate march(2026, 3, 17);
    // A partial date ending in a slash is completed from the given date, so "15/" in March 2026
    // gives "15/03/2026". Without a slash, "15" gives nothing.
    EXPECT_EQ(CompletionSource(true, PayCol::Date, "15/", march), "15/03/2026");
    EXPECT_EQ(CompletionSource(false, RecCol::Date, "15/03/", march), "15/03/2026");
    EXPECT_EQ(CompletionSource(true, PayCol::Date, "15", march), "");
    EXPECT_EQ(CompletionSource(true, PayCol::PaymentType, "EF", march), "SELECT PaymentType FROM BPaymentTypes;");
    // Description suggestions are filtered by the line's payment flag, so payments and receipts
    // draw on separate history.
    EXPECT_TRUE(CompletionSource(true, PayCol::Description, "A", march).contains("(Payment <> 0)"));
    EXPECT_TRUE(CompletionSource(false, RecCol::Description, "A", march).contains("(Payment = 0)"));
    EXPECT_EQ(CompletionSource(false, RecCol::Account, "4", march), "SELECT Account FROM BAccounts;");
    EXPECT_EQ(CompletionSource(true, PayCol::Amount, "4", march), "");
    EXPECT_EQ(CompletionSource(true, PayCol::PaymentNumber, "4", march), "");
}

} // namespace
