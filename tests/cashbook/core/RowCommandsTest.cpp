/*
 * Tests cashbook row commands on a fresh data file: Reversal::Reverse writing mirror rows and
 * their audit rows, the wages group's kinds, generated lines and delete conditions, the tax
 * captions and cells, and the print menu's calls into a recording report engine. Rows are written
 * with CashbookRecord::Insert, and account totals are read back with GetAccountAmount so a
 * reversal can be checked to leave each account where it was. The report tests drive
 * CashbookPrints through the fixture's services, whose RecordingReportEngine logs each call with
 * its value and presets and is told in advance what the dialog answers.
 */
#include "DataFileFixture.h"

#include "cashbook/CashbookPrints.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/Reversal.h"
#include "cashbook/TaxEntries.h"
#include "cashbook/WagesGroup.h"
#include "ledger/AccountAmount.h"
#include "platform/Db.h"
#include "platform/ReportEngine.h"

#include <QSqlRecord>

namespace {
// Fixed moment of the reversal: its date becomes the reversing row's Date and the whole value its
// Timestamp.
const QDateTime kReversedOn(QDate(2024, 4, 20), QTime(9, 30, 15));

// First row of a query as a column-name map; empty when there is no row.
QVariantMap one(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = Db::exec(db, sql, values);
    QVariantMap out;
    if (!q.next()) return out;
    for (int i = 0; i < q.record().count(); ++i) out.insert(q.record().fieldName(i), q.value(i));
    return out;
}
} // namespace

// Reversing rows, the wages group's rules, the tax entries and the print menu's calls, on a
// fresh data file (the standard chart: 4020 wages, 4021 no-ABN payments, 6201 PAYG withheld ...).
class RowCommandsTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Starts the transaction counter at 1000 so the first reversing row is numbered 1000 and
        // cannot be mistaken for a test row.
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = 1000 WHERE Counter = 'Transaction'");
    }
    void row(qint64 number, double amount, const QString& account, const QVariantMap& more = {})
    {
        // A cheque payment by default, entered with multiplier -1; the extra map overrides or adds
        // fields.
        QVariantMap f = {{"Number", number},           {"Date", QDate(2024, 3, 3)}, {"Payment", true},
                         {"PaymentType", "Cheque"},    {"PaymentNumber", "104"},     {"Details", "Ace Plumbing"},
                         {"Account", account},         {"Amount", amount},           {"AmountMultiplier", -1}};
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
    }
    QList<QVariantMap> reversals()
    {
        QList<QVariantMap> out;
        QSqlQuery q = Db::exec(db(), "SELECT * FROM BTransactions WHERE ReferenceCode = 'REV' ORDER BY [Number]");
        while (q.next()) {
            QVariantMap r;
            for (int i = 0; i < q.record().count(); ++i) r.insert(q.record().fieldName(i), q.value(i));
            out << r;
        }
        return out;
    }
    QList<qint64> auditedRecords()
    {
        QList<qint64> out;
        QSqlQuery q = Db::exec(db(), "SELECT AuditRecord FROM UAudit WHERE AuditAction = 'reversed' ORDER BY AuditNumber");
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
    // Account total from 1900 up to the reversal date, so every test row counts.
    double total(const QString& account) { return GetAccountAmount(db(), account, QDate(1900, 1, 1), kReversedOn.date()); }
    int count(const char* table) { return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // Writes a wages line, its PAYG withholding at wage + 1 and its super at wage + 2, both
    // pointing back to the wage number and all under one parent.
    void wagesGroup(qint64 parent, qint64 wage, double amount, double withheld, double super)
    {
        row(wage, amount, "4020", {{"ParentNumber", parent}});
        row(wage + 1, withheld, "6201", {{"ParentNumber", parent}, {"ReferenceCode", "PAYG"}, {"ReferenceNumber", wage},
                                         {"Details", "ATO"}, {"AmountMultiplier", -1}});
        row(wage + 2, super, "4017", {{"ParentNumber", parent}, {"ReferenceCode", "SUPER"}, {"ReferenceNumber", wage},
                                      {"Details", "Superannuation"}});
    }
};

TEST_F(RowCommandsTest, AReversalMirrorsThePaymentOnTheDayItIsMadeAndIsAudited)
{
    row(7, 250, "4008", {{"SortDate", "2024-03-03 11:20:05"}, {"Details", "Joe \"The Plumber\" O'Brien"}});
    row(8, 40, "4008", {{"Date", QDate(2024, 2, 1)}});
    const double before = total("4008");

    // Row 7 is reversed as a payment; the returned list holds the numbers of the rows written.
    const QList<qint64> written = Reversal::Reverse(db(), 7, true, env().UserName(), kReversedOn);

    ASSERT_EQ(written, QList<qint64>({1000}));
    const QVariantMap r = one(db(), "SELECT * FROM BTransactions WHERE [Number] = 1000");
    EXPECT_DOUBLE_EQ(r["Amount"].toDouble(), -250);
    // The reversing row is dated on the reversal day but keeps the original's SortDate.
    EXPECT_EQ(r["Date"].toString(), "2024-04-20");
    EXPECT_EQ(r["SortDate"].toString(), "2024-03-03 11:20:05");
    EXPECT_EQ(r["ReferenceCode"].toString(), "REV");
    EXPECT_EQ(r["ReferenceNumber"].toLongLong(), 7);
    EXPECT_EQ(r["ParentNumber"].toLongLong(), 0);
    EXPECT_EQ(r["Payment"].toInt(), 1);
    EXPECT_EQ(r["AmountMultiplier"].toInt(), -1);
    EXPECT_EQ(r["Timestamp"].toString(), "2024-04-20 09:30:15");
    EXPECT_EQ(r["Details"].toString(), "Joe \"The Plumber\" O'Brien");
    EXPECT_EQ(r["PaymentType"].toString(), "Cheque");
    EXPECT_EQ(r["PaymentNumber"].toString(), "104");
    EXPECT_EQ(r["Account"].toString(), "4008");

    const QVariantMap a = one(db(), "SELECT * FROM UAudit");
    EXPECT_EQ(a["AuditAction"].toString(), "reversed");
    EXPECT_DOUBLE_EQ(a["AuditAmount"].toDouble(), -250);
    EXPECT_EQ(a["AuditArea"].toString(), "transactions (payments)");
    EXPECT_EQ(a["AuditRecord"].toLongLong(), 7);
    EXPECT_EQ(a["Account"].toString(), "4008");
    // The audit's NewTotal equals the total read before Reverse, while the account's total
    // afterwards is 250 lower.
    EXPECT_DOUBLE_EQ(a["NewTotal"].toDouble(), before); // taken before the reversing row was written
    EXPECT_DOUBLE_EQ(total("4008"), before - 250);

    // A receipt reversed from the receipts is audited there; a missing row writes nothing.
    row(9, 60, "1001", {{"Payment", false}, {"AmountMultiplier", 1}});
    Reversal::Reverse(db(), 9, false, env().UserName(), kReversedOn);
    EXPECT_EQ(one(db(), "SELECT AuditArea FROM UAudit WHERE AuditRecord = 9")["AuditArea"].toString(), "transactions (receipts)");
    // A row that does not exist yields an empty list and no audit row, leaving the two written so
    // far.
    EXPECT_TRUE(Reversal::Reverse(db(), 999, true, env().UserName(), kReversedOn).isEmpty());
    EXPECT_EQ(count("UAudit"), 2);
}

TEST_F(RowCommandsTest, AWagesLineOrItsWithholdingLineReversesTheWholeGroup)
{
    struct Case {
        qint64 pressed;
        QList<qint64> order; // the rows reversed, in order
    };
    // Pressing the wage line reverses wage, PAYG, super; pressing the PAYG line starts there, then
    // super and wage; pressing super goes super, PAYG, wage.
    for (const Case& c : {Case{11, {11, 12, 13}}, Case{12, {12, 13, 11}}, Case{13, {13, 12, 11}}}) {
        SCOPED_TRACE(c.pressed);
        // Each case starts from empty transaction and audit tables so reversals of earlier cases
        // are not counted.
        Db::exec(db(), "DELETE FROM BTransactions");
        Db::exec(db(), "DELETE FROM UAudit");
        row(10, 800, "4020", {{"HasChildren", true}});
        wagesGroup(10, 11, 800, 200, 90);
        wagesGroup(10, 21, 500, 100, 45); // a second group stays as it is

        Reversal::Reverse(db(), c.pressed, true, env().UserName(), kReversedOn);

        QList<qint64> reversed;
        for (const QVariantMap& r : reversals()) {
            reversed << r["ReferenceNumber"].toLongLong();
            // Each reversing row stays under the group's parent 10 rather than at the top.
            EXPECT_EQ(r["ParentNumber"].toLongLong(), 10);
        }
        // Only three rows are reversed, so the second group, 21 to 23, gets no reversal.
        EXPECT_EQ(reversed, c.order);
        EXPECT_EQ(auditedRecords(), c.order);
    }
}

TEST_F(RowCommandsTest, ASplitRowIsReversedAsASplitSoEveryAccountIsBackWhereItWas)
{
    const QStringList accounts = {"4008", "4001", "4002", "4003", "4004"};
    QList<double> before;
    for (const QString& a : accounts) before << total(a);
    row(20, 1000, "4008", {{"HasChildren", true}});
    row(21, 600, "4001", {{"ParentNumber", 20}});
    row(22, 400, "4002", {{"ParentNumber", 20}, {"HasChildren", true}});
    row(23, 300, "4003", {{"ParentNumber", 22}});
    row(24, 100, "4004", {{"ParentNumber", 22}});
    EXPECT_DOUBLE_EQ(total("4003"), 300);

    // Four rows come back: a copy of top row 20 still marked as having children, and one for each
    // leaf 21, 23 and 24; sub-parent 22 gets no row of its own.
    const QList<qint64> written = Reversal::Reverse(db(), 20, true, env().UserName(), kReversedOn);

    ASSERT_EQ(written.size(), 4);
    const QList<QVariantMap> rev = reversals();
    ASSERT_EQ(rev.size(), 4);
    EXPECT_EQ(rev[0]["ReferenceNumber"].toLongLong(), 20);
    EXPECT_EQ(rev[0]["HasChildren"].toInt(), 1);
    EXPECT_DOUBLE_EQ(rev[0]["Amount"].toDouble(), -1000);
    EXPECT_EQ(rev[0]["ParentNumber"].toLongLong(), 0);
    const QList<double> leaves = {-600, -300, -100};
    const QList<qint64> of = {21, 23, 24};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rev[i + 1]["Amount"].toDouble(), leaves[i]);
        EXPECT_EQ(rev[i + 1]["ReferenceNumber"].toLongLong(), of[i]);
        // The leaves' reversals hang directly under the new top row, written[0], whatever their
        // depth in the original.
        EXPECT_EQ(rev[i + 1]["ParentNumber"].toLongLong(), written[0]);
    }
    EXPECT_EQ(auditedRecords(), QList<qint64>({20, 21, 23, 24}));
    // Every account, the sub-parent's 4002 included, ends at its total from before the split was
    // written.
    for (int i = 0; i < accounts.size(); ++i) EXPECT_DOUBLE_EQ(total(accounts[i]), before[i]) << accounts[i].toStdString();
}

// Each reversing row's audit row carries its account's total just before that row was written,
// also when earlier reversing rows of the same split went to the same account.
TEST_F(RowCommandsTest, EachReversingRowIsAuditedWithItsAccountsTotalJustBeforeIt)
{
    row(5, 40, "4001", {{"Date", QDate(2024, 1, 10)}});
    row(30, 1000, "4008", {{"HasChildren", true}});
    row(31, 600, "4001", {{"ParentNumber", 30}});
    row(32, 400, "4002", {{"ParentNumber", 30}, {"HasChildren", true}});
    row(33, 250, "4001", {{"ParentNumber", 32}});
    row(34, 150, "4002", {{"ParentNumber", 32}});

    Reversal::Reverse(db(), 30, true, env().UserName(), kReversedOn);

    QStringList audited;
    QSqlQuery q = Db::exec(db(), "SELECT AuditRecord, Account, NewTotal FROM UAudit ORDER BY AuditNumber");
    while (q.next())
        audited << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble());
    // Totals before each reversing row: 4008 is 0, as the split's top row adds nothing to it; 4001
    // is 40 + 600 + 250 = 890 before 31, then 890 - 600 = 290 before 33; 4002 is 150, as only leaf
    // 34 counts.
    EXPECT_EQ(audited, QStringList({"30 4008 0", "31 4001 890", "33 4001 290", "34 4002 150"}));
    EXPECT_DOUBLE_EQ(total("4001"), 40);
}

TEST_F(RowCommandsTest, AReversalThatFailsHalfWayWritesNothing)
{
    row(20, 1000, "4008", {{"HasChildren", true}});
    row(21, 600, "4001", {{"ParentNumber", 20}});
    row(22, 400, "4002", {{"ParentNumber", 20}});
    // The trigger aborts the insert of -400, the reversal of row 22, after earlier reversing rows
    // of the split were written.
    Db::exec(db(), "CREATE TRIGGER Refuse BEFORE INSERT ON BTransactions WHEN NEW.Amount = -400 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const int rows = count("BTransactions");

    EXPECT_THROW(Reversal::Reverse(db(), 20, true, env().UserName(), kReversedOn), DbError);

    // The unchanged row count and empty audit table show the rows written before the failure were
    // undone too.
    EXPECT_EQ(count("BTransactions"), rows);
    EXPECT_EQ(count("UAudit"), 0);
}

TEST_F(RowCommandsTest, TheWagesGroupsLinesFollowTheParent)
{
    Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, Description) VALUES ('4020.1', '4020', 'Casual wages')");
    EXPECT_EQ(WagesGroup::ParentKind(db(), "4020"), WagesGroup::Kind::Wages);
    // A child account of 4020 counts as wages too.
    EXPECT_EQ(WagesGroup::ParentKind(db(), "4020.1"), WagesGroup::Kind::Wages);
    EXPECT_EQ(WagesGroup::ParentKind(db(), "4021"), WagesGroup::Kind::Withholding);
    EXPECT_EQ(WagesGroup::ParentKind(db(), "4008"), WagesGroup::Kind::None);

    using namespace CashbookRowRules;
    const QVariantMap parent = {{"Date", "2024-03-03"}, {"PaymentType", "EFT"}, {"PaymentNumber", QVariant()},
                                {"Details", "J Smith"}, {"Account", "4020"},    {"Amount", 1000.0}};
    const auto lines = WagesGroup::Lines(WagesGroup::Kind::Wages, parent, "0.09", db());
    ASSERT_EQ(lines.size(), 3);
    // The parent's null PaymentNumber reads back as empty text.
    EXPECT_EQ(lines[0].cells.value(PayCol::PaymentNumber).toString(), "");
    EXPECT_EQ(lines[0].cells.value(PayCol::Account).toString(), "4020");
    EXPECT_DOUBLE_EQ(lines[0].cells.value(PayCol::Amount).toDouble(), 1000);
    EXPECT_EQ(lines[1].cells.value(PayCol::PaymentType).toString(), "PAYG");
    EXPECT_EQ(lines[1].cells.value(PayCol::Details).toString(), "ATO");
    EXPECT_EQ(lines[1].cells.value(PayCol::Account).toString(), "6201");
    EXPECT_EQ(lines[1].cells.value(PayCol::ReferenceCode).toString(), "PAYG");
    EXPECT_EQ(lines[2].cells.value(PayCol::Account).toString(), "4017");
    EXPECT_DOUBLE_EQ(lines[2].cells.value(PayCol::Amount).toDouble(), 90);
    EXPECT_EQ(lines[2].cells.value(PayCol::ReferenceCode).toString(), "SUPER");
    // The lines carry offsets of 0, 1 and 2 seconds, in their order.
    EXPECT_EQ(QList<int>({lines[0].secondsAfter, lines[1].secondsAfter, lines[2].secondsAfter}), QList<int>({0, 1, 2}));

    // The withholding kind swaps the second line's payment type and account but keeps the PAYG
    // code; with an empty rate the super line is 0, as it is for the non-numeric 'nine'.
    const auto withholding = WagesGroup::Lines(WagesGroup::Kind::Withholding, parent, "", db());
    EXPECT_EQ(withholding[1].cells.value(PayCol::PaymentType).toString(), "Withholding Tax");
    EXPECT_EQ(withholding[1].cells.value(PayCol::Account).toString(), "6202");
    EXPECT_EQ(withholding[1].cells.value(PayCol::ReferenceCode).toString(), "PAYG");
    EXPECT_DOUBLE_EQ(withholding[2].cells.value(PayCol::Amount).toDouble(), 0); // no rate
    EXPECT_DOUBLE_EQ(WagesGroup::Lines(WagesGroup::Kind::Wages, parent, "nine", db())[2].cells.value(PayCol::Amount).toDouble(), 0);
}

TEST_F(RowCommandsTest, ADeletedLineNamesTheRestOfItsGroupInOrder)
{
    const QString payg = "ReferenceCode = 'PAYG' AND ReferenceNumber = %1", super = "ReferenceCode = 'SUPER' AND ReferenceNumber = %1";
    EXPECT_EQ(WagesGroup::DeleteCompanions("SUPER", 13, 11), QStringList({"Number = 11", payg.arg(11), super.arg(11)}));
    // The code is matched without regard to case.
    EXPECT_EQ(WagesGroup::DeleteCompanions("payg", 12, 11), QStringList({"Number = 11", payg.arg(11), super.arg(11)}));
    // A row with no code is taken as the wage itself, so its own number 11 names its PAYG and
    // SUPER lines and no wage row is added.
    EXPECT_EQ(WagesGroup::DeleteCompanions("", 11, 0), QStringList({payg.arg(11), super.arg(11)}));
    // Any other code names nothing.
    EXPECT_TRUE(WagesGroup::DeleteCompanions("REV", 14, 11).isEmpty());
}

TEST_F(RowCommandsTest, TaxCaptionsTurnToRefundsOnReceiptsAndBackOnPayments)
{
    // Pairs of payment and receipt captions, compared exactly, trailing space included; && is Qt's
    // escape for a literal & in menu text.
    const QList<QPair<QString, QString>> table = {
        {"BAS payment", "BAS refund "},
        {"IAS payment", "IAS refund "},
        {"GST instalment", "GST refund"},
        {"Withholding Tax instalment", "Withholding Tax refund"},
        {"PAYG wages && salaries instalment", "PAYG wages && salaries refund"},
        {"Deferred company tax instalment", "Deferred company tax refund"},
    };
    for (const auto& [payments, receipts] : table) {
        // The second argument true means payments: false turns a payment caption into its refund,
        // and a caption already in the wanted form is left as it is.
        EXPECT_EQ(TaxEntries::TaxMenuCaptions(payments, false), receipts);
        EXPECT_EQ(TaxEntries::TaxMenuCaptions(receipts, false), receipts); // twice on receipts: the same
        EXPECT_EQ(TaxEntries::TaxMenuCaptions(receipts, true), payments);
        EXPECT_EQ(TaxEntries::TaxMenuCaptions(payments, true), payments);
    }
    using namespace CashbookRowRules;
    // The cells of a GST payment and refund differ in details and account; the ATO refund takes a
    // third account.
    const auto pay = TaxEntries::Cells(db(), true, "GST");
    EXPECT_EQ(pay.value(PayCol::Details).toString(), "ATO");
    EXPECT_EQ(pay.value(PayCol::Account).toString(), "6105");
    const auto refund = TaxEntries::Cells(db(), false, "GST");
    EXPECT_EQ(refund.value(RecCol::Details).toString(), "Bank (ATO)");
    EXPECT_EQ(refund.value(RecCol::Account).toString(), "6106");
    EXPECT_EQ(TaxEntries::Cells(db(), false, "ATO").value(RecCol::Account).toString(), "6108");
}

TEST_F(RowCommandsTest, PrintsOfTheMonthPassTheirPresetsFlagsAndParameters)
{
    RecordingReportEngine& engine = services.reports;
    CashbookPrints prints(engine);
    // The dialog is answered Confirmed and the choose callback fills the options as if the user
    // had picked them.
    engine.answers = {ReportEngine::Confirmed};
    engine.choose = [](ReportOptions& o) {
        o.StartDate = "01/02/2024";
        o.EndDate = "29/02/2024";
        o.Account = "4008";
        o.Detail = 1;
    };
    prints.mnuPrintCashbook(QDate(2024, 2, 1), true, "4008");
    ASSERT_EQ(engine.callNames(), QStringList({"ShowOptions", "OpenReport Cashbook", "ShowDocument Cashbook"}));
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 15);
    // The presets come from the month's first and last day and, with the filter on, the account.
    EXPECT_EQ(engine.calls[0].presets, QStringList({"1:01/02/2024", "2:29/02/2024", "8:4008"}));
    const auto cashbook = engine.reports.last();
    // The report's parameters are the chosen options, in this order.
    EXPECT_EQ(cashbook->parameters().names(), QStringList({"StartDate", "EndDate", "Account", "Detail"}));
    EXPECT_EQ(cashbook->parameter("Account").toString(), "4008");
    EXPECT_EQ(cashbook->parameter("EndDate").toString(), "29/02/2024");

    // Without the filter no account preset; a cancelled dialog opens nothing.
    engine.calls.clear();
    // answers is not refilled before this call, and only ShowOptions is recorded.
    prints.mnuPrintCashbook(QDate(2024, 2, 1), false, "4008");
    EXPECT_EQ(engine.callNames(), QStringList({"ShowOptions"}));
    EXPECT_EQ(engine.calls[0].presets, QStringList({"1:01/02/2024", "2:29/02/2024"}));

    engine.calls.clear();
    engine.answers = {ReportEngine::Confirmed};
    prints.mnuPrintBank(QDate(2024, 2, 1));
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 3);
    EXPECT_EQ(engine.reports.last()->parameters().names(), QStringList({"StartDate", "EndDate"}));

    engine.calls.clear();
    engine.answers = {ReportEngine::Confirmed};
    prints.mnuPrintPLBS(QDate(2024, 2, 1));
    // The profit and loss and balance sheet reports are opened and shown one after the other from
    // a single options dialog.
    EXPECT_EQ(engine.callNames(), QStringList({"ShowOptions", "OpenReport ProfitLoss", "ShowDocument ProfitLoss",
                                               "OpenReport BalanceSheet", "ShowDocument BalanceSheet"}));
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 391);
    EXPECT_EQ(engine.reports.last()->parameters().names(), QStringList({"StartDate", "EndDate", "Detail", "Precalculated"}));
    // The last report, the balance sheet, gets Precalculated set.
    EXPECT_TRUE(engine.reports.last()->parameter("Precalculated").toBool());
    EXPECT_EQ(engine.reports.last()->parameter("StartDate").toString(), "01/02/2024");
}

TEST_F(RowCommandsTest, TheBasDialogFollowsTheReportingSettingAfterTheAccountListsAreUpdated)
{
    RecordingReportEngine& engine = services.reports;
    CashbookPrints prints(engine);
    // The command registered under UpdateTaxformAccountLists logs into engine.calls, so its place
    // before ShowOptions can be checked.
    services.commands.add(CommandKeys::UpdateTaxformAccountLists, std::function<void()>([&engine] {
                                      engine.calls.append({"UpdateTaxformAccountLists", {}, {}, {}});
                                  }));
    const QList<QPair<QString, long>> table = {{"monthly", 8195}, {"quarterly", 67}, {"yearly", 16387}, {"none", 3}, {"", 3}};
    for (const auto& [setting, flags] : table) {
        SCOPED_TRACE(setting.toStdString());
        env().SaveSetting("BASReporting", setting);
        engine.calls.clear();
        engine.answers = {ReportEngine::Confirmed};
        prints.mnuPrintBAS(db(), QDate(2024, 2, 1));
        ASSERT_EQ(engine.callNames(),
                  QStringList({"UpdateTaxformAccountLists", "ShowOptions", "OpenReport BAS", "ShowDocument BAS"}));
        // calls[1] is ShowOptions, since the update is calls[0]; an empty setting gets the same
        // value as 'none'.
        EXPECT_EQ(engine.calls[1].value.toLongLong(), flags);
    }
    // Absent, the update is skipped.
    services.commands.remove(CommandKeys::UpdateTaxformAccountLists);
    engine.calls.clear();
    // answers is not refilled here, and the log ends at ShowOptions.
    prints.mnuPrintBAS(db(), QDate(2024, 2, 1));
    EXPECT_EQ(engine.callNames(), QStringList({"ShowOptions"}));
}
