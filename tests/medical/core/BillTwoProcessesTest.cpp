#include "ChildTestProcess.h"
#include "DataFileFixture.h"

#include "medical/BillPosting.h"
#include "medical/BillRules.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"

// Two users in two processes post the same 2,000 unposted bills at the same moment, each as a
// bill panel does that opened the bill before the other posted it (invoice number 0). Every bill
// ends with one patient invoice, its own, and one Medicare day line per bulk-billed line.
namespace {

constexpr int Bills = 2000;
const QDate Day(2026, 3, 2);

} // namespace

// Runs in a child process: posts every bill, first to last ("up") or last to first ("down"),
// then writes how many it posted, found posted by the other, and failed.
TEST(BillTwoProcessesChild, Post)
{
    const QString file = qEnvironmentVariable("QV_CHILD_DATAFILE");
    if (file.isEmpty()) GTEST_SKIP() << "only run by BillTwoProcessesTest";
    const bool up = qEnvironmentVariable("QV_CHILD_ROLE") == QLatin1String("up");
    TestServices services;
    // Each waits for the other as long as it takes: on a machine busy with other work a turn may
    // take longer than a user would wait, and what is counted is the postings, not the waits.
    services.waits.busyTimeoutMs = 120000;
    OwnConnection own(file, false);
    // What is tested is the order of the two users' writes, not their way to the disk.
    Db::exec(own.db(), "PRAGMA synchronous=OFF").finish();
    waitForChildStart();
    int posted = 0, meanwhile = 0, failed = 0;
    QStringList failures;
    for (int i = 0; i < Bills; ++i) {
        const BillPosting::Result r = BillPosting::Post(own.db(), up ? 1 + i : Bills - i, 0, Day);
        if (r.Ok)
            ++posted;
        else if (r.PostedMeanwhile)
            ++meanwhile;
        else {
            ++failed;
            failures << r.Error;
        }
    }
    QFile out(qEnvironmentVariable("QV_CHILD_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("%1 %2 %3\n%4").arg(posted).arg(meanwhile).arg(failed).arg(failures.join('\n')).toUtf8());
}

class BillTwoProcessesTest : public DataFileFixture {
protected:
    int scalar(const char* sql) { return Db::scalar(db(), sql).toInt(); }
};

TEST_F(BillTwoProcessesTest, TwoUsersPostingTheSameBillsBillEachOnce)
{
    for (const auto& [code, name] : {std::pair{"SMITH", "Smith"}, {"MEDI", "Medicare Australia"}})
        Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES (?, ?)", {code, name});
    env().SaveSetting("MedicareClient", "MEDI");
    env().SaveSetting("RepatClient", "");
    {
        Transaction tx(db());
        for (int bill = 1; bill <= Bills; ++bill) {
            Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, 1, ?, 0, 'SMITH')",
                     {bill, bill});
            for (const char* code : {"PP - Account", "BB - Medicare"}) {
                BillRules::Line l;
                l.Fee = 80, l.Medicare = 60, l.Gap = 20;
                BillRules::SetBillLineTotal(l, code);
                Db::exec(db(),
                         "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, Description, BillCode, Fee, Medicare, "
                         "Gap, Repat, Total, Account) VALUES (?, ?, '23', 'Consultation', ?, 80, 60, 20, 0, ?, '1110')",
                         {bill, Counters::Next(env().Connection(), "BillLine"), code, l.Total});
            }
        }
        tx.commit();
    }
    const QString file = db().databaseName();
    env().CloseConnection();

    // Both first to last, so they meet on the same bill again and again.
    const QStringList roles{"up", "up"};
    const QStringList outputs = runChildTests("BillTwoProcessesChild.Post", file, roles, dir.path());
    int posted = 0, meanwhile = 0;
    for (int i = 0; i < outputs.size(); ++i) {
        const QStringList lines = outputs[i].split('\n');
        const QStringList n = lines.value(0).split(' ');
        ASSERT_EQ(n.size(), 3) << outputs[i].toStdString();
        std::printf("%s: %s posted, %s found posted by the other, %s failed\n", qPrintable(roles[i]), qPrintable(n[0]), qPrintable(n[1]),
                    qPrintable(n[2]));
        EXPECT_EQ(n[2], "0") << lines.mid(1).join('\n').toStdString();
        posted += n[0].toInt();
        meanwhile += n[1].toInt();
    }
    EXPECT_EQ(posted + meanwhile, 2 * Bills);

    const int invoices = scalar("SELECT COUNT(*) FROM DInvoices WHERE Client = 'SMITH'");
    const int unlinked = scalar("SELECT COUNT(*) FROM DInvoices AS i WHERE Client = 'SMITH' AND NOT EXISTS "
                                "(SELECT 1 FROM MBills AS b WHERE b.InvoiceNumber = i.[Number])");
    const int doubledDayLines = scalar("SELECT COUNT(*) FROM (SELECT l.ReferenceNumber FROM DInvoiceLines AS l INNER JOIN "
                                       "DInvoices AS i ON i.[Number] = l.InvoiceNumber WHERE i.Client = 'MEDI' "
                                       "GROUP BY l.ReferenceNumber HAVING COUNT(*) > 1)");
    std::printf("%d bills: %d postings, %d patient invoices, %d linked to no bill, %d bills billed twice, %d doubled "
                "Medicare lines\n",
                Bills, posted, invoices, unlinked, posted - Bills, doubledDayLines);
    EXPECT_EQ(posted, Bills);
    EXPECT_EQ(invoices, Bills);
    EXPECT_EQ(unlinked, 0);
    EXPECT_EQ(doubledDayLines, 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MBills WHERE Posted <> 0 AND InvoiceNumber > 0"), Bills);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DInvoiceLines AS l INNER JOIN DInvoices AS i ON i.[Number] = l.InvoiceNumber "
                     "WHERE i.Client = 'SMITH'"),
              Bills);
}
