/*
 * Tests the checks of tax code rows, the company rate's percentage text, and the data file queries
 * that guard deleting or reusing a code. CheckTaxCode returns a RowCheck whose message joins each
 * failing column's text, each ending in CRLF, in column order, and whose focusColumn names the
 * first failing column. The overload that takes the data file also refuses a code longer than its
 * declared column length. DeleteCodeProblem and CodeTaken match codes without regard to case.
 */
#include "DataFileFixture.h"

#include "ledger/TaxRules.h"
#include "platform/Db.h"

TEST(TaxRulesTest, TaxCodeRowMessagesComeInColumnOrder)
{
    // All three columns fail here (the rate "x" is not numeric), so the focus goes to the first,
    // column 0.
    const TaxRules::RowCheck all = TaxRules::CheckTaxCode(QVariant(), QString(), QStringLiteral("x"), false);
    EXPECT_EQ(all.message, "Tax code cannot be empty.\r\nDescription cannot be empty.\r\nThe rate must be a numeric value.\r\n");
    EXPECT_EQ(all.focusColumn, 0);

    // A focus of 99 is what each passing case expects; rate text that reads as a number, such as
    // "10", passes.
    const struct {
        QVariant code, description, rate;
        bool taken;
        int focus;
        const char* message;
    } cases[] = {
        {"GST", "Goods", 0.1, false, 99, ""},
        {"GST", QVariant(), 0.1, false, 1, "Description cannot be empty.\r\n"},
        {"GST", "Goods", QVariant(), false, 2, "The rate must be a numeric value.\r\n"},
        {"GST", "Goods", "10", false, 99, ""},
        {"GST", "", "y", false, 1, "Description cannot be empty.\r\nThe rate must be a numeric value.\r\n"},
        {"gst", "Goods", 0.1, true, 0, "The tax code 'gst' is already in use. Please enter another code.\r\n"},
    };
    for (const auto& c : cases) {
        const TaxRules::RowCheck check = TaxRules::CheckTaxCode(c.code, c.description, c.rate, c.taken);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.focusColumn, c.focus) << c.message;
    }
}

// A code longer than its column is refused like any other writer's text, naming the field; the
// length is the one the data file declares.
class TaxCodeLengthTest : public DataFileFixture {};

TEST_F(TaxCodeLengthTest, ATaxCodeLongerThanItsColumnIsRefused)
{
    // The boundary follows whatever length the schema declares: exactly that many characters pass,
    // one more fails.
    const int length = Db::declaredLength(db(), "UTaxCodes", "Code");
    ASSERT_GT(length, 0);
    const struct {
        QString code;
        bool ok;
    } cases[] = {{QString(length, 'G'), true}, {QString(length + 1, 'G'), false}, {QString(10000, 'G'), false}};
    for (const auto& c : cases) {
        const TaxRules::RowCheck check = TaxRules::CheckTaxCode(db(), c.code, "Goods", 0.1, false);
        EXPECT_EQ(check.ok(), c.ok) << c.code.size();
        // Only a refused code has a message and focus to check.
        if (c.ok) continue;
        EXPECT_EQ(check.message, Db::tooLongText("Tax code", length) + "\r\n");
        EXPECT_EQ(check.focusColumn, 0);
    }
    // The other checks still follow in column order.
    EXPECT_EQ(TaxRules::CheckTaxCode(db(), QString(length + 1, 'G'), "", 0.1, true).message,
              Db::tooLongText("Tax code", length) + "\r\nDescription cannot be empty.\r\n");
}

TEST(TaxRulesTest, CompanyRateIsTypedAsAPercentage)
{
    const struct {
        const char* typed;
        bool ok;
        double stored;
    } cases[] = {{"3", true, 0.03}, {"30", true, 0.3}, {"30%", true, 0.3}, {" 30.00% ", true, 0.3},
                 {"-5", true, -0.05}, {"abc", false, 0}, {"", false, 0}, {"%", false, 0}};
    // Typed text is a percentage: "3" becomes 0.03; spaces and a trailing % are allowed, but "%"
    // alone fails.
    for (const auto& c : cases) {
        bool ok = false;
        const double v = TaxRules::CompanyRateFromText(c.typed, &ok);
        EXPECT_EQ(ok, c.ok) << c.typed;
        if (c.ok) {
            // Comparing stored text rather than doubles keeps values such as 30 / 100 and 0.3
            // equal.
            EXPECT_EQ(TaxRules::StoredNumber(v), TaxRules::StoredNumber(c.stored)) << c.typed;
        }
    }
    EXPECT_EQ(TaxRules::StoredNumber(3 / 100.0), "0.03");
    EXPECT_EQ(TaxRules::CompanyRateText("0.3"), "30.00%");
    EXPECT_EQ(TaxRules::CompanyRateText(""), "");
    EXPECT_EQ(TaxRules::CheckTaxRate(QVariant()).message, "The rate must be a numeric value.\r\n");
    EXPECT_EQ(TaxRules::CheckTaxRate(QVariant()).focusColumn, 2);
    EXPECT_TRUE(TaxRules::CheckTaxRate(0.45).ok());
}

class TaxCodesStoreTest : public DataFileFixture {};

TEST_F(TaxCodesStoreTest, ACodeInUseCannotBeDeletedOrTakenTwice)
{
    // The chart is emptied so the counts below come only from these three accounts.
    Db::exec(db(), "DELETE FROM BAccounts");
    Db::exec(db(), "INSERT INTO BAccounts (Account, TaxCode) VALUES ('1000', 'GST'), ('1001', 'GST'), ('2000', 'FRE')");
    // The wording follows the count: two accounts "use it", one account "uses it".
    EXPECT_EQ(TaxRules::DeleteCodeProblem(db(), "GST"),
              "The tax code 'GST' cannot be deleted: 2 accounts of the chart of accounts still use it.");
    EXPECT_EQ(TaxRules::DeleteCodeProblem(db(), "fre"),
              "The tax code 'fre' cannot be deleted: 1 account of the chart of accounts still uses it.");
    EXPECT_EQ(TaxRules::DeleteCodeProblem(db(), "EXP"), "");

    EXPECT_TRUE(TaxRules::CodeTaken(db(), "gst", QVariant()));
    // The second argument is the row's own current code; only when it matches the typed code, in
    // any case, is the code not taken.
    EXPECT_TRUE(TaxRules::CodeTaken(db(), "GST", "FRE"));
    EXPECT_FALSE(TaxRules::CodeTaken(db(), "GST", "gst")); // the row keeps its own code
    EXPECT_FALSE(TaxRules::CodeTaken(db(), "NEW", QVariant()));
    // Text holding quotes and SQL is only a code that no row has.
    EXPECT_FALSE(TaxRules::CodeTaken(db(), "x'); DROP TABLE UTaxCodes; --", QVariant()));
}
