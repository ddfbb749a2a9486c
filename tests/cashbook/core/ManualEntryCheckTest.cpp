/*
 * Checks ManualEntryCheck::ConfirmManualEntry against the accounting model, the remembered answer
 * read back from the local setting and the dialog callback, and the text RememberedText stores for
 * an answer.
 */
#include "DataFileFixture.h"

#include "cashbook/ManualEntryCheck.h"

namespace ME = ManualEntryCheck;

class ManualEntryCheckTest : public DataFileFixture {};

TEST_F(ManualEntryCheckTest, TheModelTheRememberedAnswerAndTheDialog)
{
    // Each row gives the inputs and the expected decision: the cancel value, whether the invoice
    // screen opens and the ledger prefix it opens on.
    struct Case {
        const char* model;
        const char* remembered; // nullptr: none
        int dialog;             // the dialog's Result; -1: the dialog must not be shown
        bool payments;
        bool invoices;          // the program has an invoice screen
        int cancel;
        bool open;
        const char* table;
    } const cases[] = {
        {"Cash Accounting", "7", -1, true, true, 0, false, ""},
        {"Accruals Accounting", "7", -1, true, true, 1, false, ""},
        {"Accruals Accounting", "6", -1, true, true, 0, false, ""},
        {"Accruals Accounting", nullptr, ME::Yes, true, true, 0, false, ""},
        {"Accruals Accounting", "0", ME::No, true, true, 1, false, ""},
        {"Accruals Accounting", "", ME::Closed, true, true, 0, false, ""},
        {"Accruals Accounting", nullptr, ME::JumpToInvoices, true, true, 1, true, "C"},
        {"Accruals Accounting", "4", -1, false, true, 1, true, "D"},
        {"Accruals Accounting", "4", -1, false, false, 1, false, ""}, // nothing to open: refused only
    };
    for (const Case& c : cases) {
        env().SaveSetting("AccountingModel", c.model);
        env().SaveLocalSetting(ME::SettingName, c.remembered ? c.remembered : "");
        int asked = 0;
        // The dialog callback counts its calls and returns the row's result; with cash accounting
        // or a remembered answer the table expects it never to run, and with payments false and an
        // answer of 4 the debtors screen opens without asking.
        const ME::Decision d = ME::ConfirmManualEntry(db(), c.payments, c.invoices, env().GetLocalSetting(ME::SettingName), [&] {
            ++asked;
            return c.dialog;
        });
        const std::string at = std::string(c.model) + " " + (c.remembered ? c.remembered : "-") + " "
            + std::to_string(c.dialog);
        EXPECT_EQ(asked, c.dialog < 0 ? 0 : 1) << at;
        EXPECT_EQ(d.Cancel, c.cancel) << at;
        EXPECT_EQ(d.OpenInvoices, c.open) << at;
        EXPECT_EQ(InvoiceLedger::PrefixOrEmpty(d.Ledger), c.table) << at;
    }
    // No message reached the fixture's prompt for any row.
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(ManualEntryCheckTest, TheAnswerIsRememberedOnlyWhenAsked)
{
    // The stored text depends on both the answer and the remember flag: Yes kept gives 6, No not
    // kept 0, No kept 7.
    env().SaveLocalSetting(ME::SettingName, ME::RememberedText(ME::Yes, true));
    EXPECT_EQ(env().GetLocalSetting(ME::SettingName), "6");
    env().SaveLocalSetting(ME::SettingName, ME::RememberedText(ME::No, false));
    EXPECT_EQ(env().GetLocalSetting(ME::SettingName), "0");
    env().SaveLocalSetting(ME::SettingName, ME::RememberedText(ME::No, true));
    EXPECT_EQ(env().GetLocalSetting(ME::SettingName), "7");
}
