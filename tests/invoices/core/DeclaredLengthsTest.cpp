/*
 * Checks that three writers hold a typed text to its column's declared length: invoice payment
 * posting, cheque saving and budget creation. Db::tooLongText names the field and the limit, and
 * no row is written on a refusal. Each writer reports in its own way: the payment through a Failed
 * result carrying the text, the cheque through Refused and one prompt message, and the budget
 * through a thrown AppError.
 */
#include "DataFileFixture.h"

#include "cashbook/ChequeStore.h"
#include "invoices/InvoicePayment.h"
#include "ledger/Budget.h"
#include "platform/Db.h"

// Every writer of a text the user typed holds it to the length the data file declares for its
// column, and names the field when it refuses; nothing is written then.
class DeclaredLengthsTest : public DataFileFixture {
protected:
    int count(const QString& table) { return Db::scalar(db(), "SELECT COUNT(*) FROM " + table).toInt(); }
    const QDateTime now{QDate(2025, 3, 4), QTime(9, 30, 0)};
};

TEST_F(DeclaredLengthsTest, TextsLongerThanTheirColumnsAreRefusedNamingTheField)
{
    // The column name matches in lower case ("details"), giving 255.
    EXPECT_EQ(Db::declaredLength(db(), "BTransactions", "details"), 255);
    EXPECT_EQ(Db::declaredLength(db(), "BCheques", "Body"), 0);

    // An invoice payment's details.
    Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                   "TotalDue, StillDue) VALUES (11, 7, '2025-03-01', '2025-03-01', 'Widgets', '1001', 100, 100)");
    InvoicePayment::Request r;
    r.ledger = InvoiceLedger::Ledger::Debtors;
    r.invoiceNumber = 7;
    r.invoiceText = "7";
    r.amountText = "$100.00";
    r.dateText = "04/03/2025";
    r.type = "Cash";
    r.details = QString(20000, QLatin1Char('d'));
    r.account = "1001";
    // 20,000 characters of details are refused before anything is posted, so no cashbook row
    // exists and the line is still 100 due.
    const InvoicePayment::Result res = InvoicePayment::Post(db(), r, 0, env().UserName(), now);
    EXPECT_EQ(res.outcome, InvoicePayment::Outcome::Failed);
    EXPECT_EQ(res.text, Db::tooLongText("Details", 255));
    EXPECT_EQ(count("BTransactions"), 0);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT StillDue FROM DInvoiceLines").toDouble(), 100);

    // A cheque's payee.
    const ChequeStore::Fields cheque{"101", "04/03/2025", QString(10000, QLatin1Char('p')), "$10.00", "<p>x</p>"};
    EXPECT_EQ(ChequeStore::SaveCheque(db(), cheque, 1), ChequeStore::Outcome::Refused);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, Db::tooLongText("Payee", 255));
    EXPECT_EQ(count("BCheques"), 0);

    // A budget's name: too long, or empty.
    Budget::NewBudget budget{QString(10000, QLatin1Char('b')), QDate(2025, 7, 1), 0, {}};
    try {
        Budget::CreateBudget(db(), budget);
        ADD_FAILURE() << "a budget of a 10,000-character name was written";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), Db::tooLongText("budget name", 255));
    }
    // A name of spaces only counts as no name.
    budget.name = "  ";
    try {
        Budget::CreateBudget(db(), budget);
        ADD_FAILURE() << "a budget without a name was written";
    } catch (const AppError& e) {
        EXPECT_EQ(e.description(), Budget::NoNameText);
    }
    EXPECT_EQ(count("BBudget"), 0);
    budget.name = "FY 2026";
    // A short name is written, and the call returns a positive number.
    EXPECT_GT(Budget::CreateBudget(db(), budget), 0);
    EXPECT_EQ(count("BBudget"), 1);
}
