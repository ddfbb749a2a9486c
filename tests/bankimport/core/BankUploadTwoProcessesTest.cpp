#include "ChildTestProcess.h"
#include "DataFileFixture.h"

#include "bankimport/BankUpload.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

// Two users in two processes upload the same worksheet of 2,000 ticked lines at the same moment.
// Lines repeat 40 amount and date pairs, so most lines have similar rows and the question is
// asked (and the upload commits) line after line, interleaving the two uploads. Whatever the
// answers, no line becomes two cashbook rows.
namespace {

constexpr int Lines = 2000;

} // namespace

// Runs in a child process: uploads worksheet 1, answering every question "skip" or "let through"
// by its role ("skip", "through"), then writes its counts.
TEST(BankUploadTwoProcessesChild, Upload)
{
    const QString file = qEnvironmentVariable("QV_CHILD_DATAFILE");
    if (file.isEmpty()) GTEST_SKIP() << "only run by BankUploadTwoProcessesTest";
    const bool skip = qEnvironmentVariable("QV_CHILD_ROLE") == QLatin1String("skip");
    TestServices services;
    services.clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); };
    // Each waits for the other as long as it takes: on a machine busy with other work a turn may
    // take longer than a user would wait, and what is counted is the postings, not the waits.
    services.waits.busyTimeoutMs = 120000;
    OwnConnection own(file, false);
    // What is tested is the order of the two users' writes, not their way to the disk.
    Db::exec(own.db(), "PRAGMA synchronous=OFF").finish();
    waitForChildStart();
    int asked = 0;
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    const BankUpload::Counts c =
        BankUpload::Upload(own.db(), 1, QStringLiteral("Child"), [&](const BankUpload::Line&, const QList<BankUpload::SimilarRow>&) {
            ++asked;
            // The user's moment to answer lets the other upload in.
            QThread::usleep(random.bounded(500));
            return skip;
        });
    QFile out(qEnvironmentVariable("QV_CHILD_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("%1 %2 %3 %4 %5").arg(c.Uploaded).arg(c.Skipped).arg(c.Failed).arg(c.AlreadyUploaded).arg(asked).toUtf8());
}

class BankUploadTwoProcessesTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().SaveSetting("SimilarAmountRange", "0");
        env().SaveSetting("SimilarDateRange", "0");
        Transaction tx(db());
        Db::exec(db(), "INSERT INTO XBankStatements (Number, Date, Description) VALUES (1, '2025-02-28 10:00:00', 'x.csv')");
        for (int i = 1; i <= Lines; ++i) {
            const QString date = QDate(2025, 2, 1).addDays(i % 5).toString(Qt::ISODate);
            Db::exec(db(),
                     "INSERT INTO XBankStatementLines (Number, StatementNumber, WillImport, Date, ReconciledDate, Payment, "
                     "PaymentType, PaymentNumber, Description, Account, Amount, Balance, Original) "
                     "VALUES (?, 1, 1, ?, ?, 1, 'EFTPOS', '', ?, '6-1000', ?, 0, '')",
                     {i, date, date, QStringLiteral("Line %1").arg(i), 1 + i % 40});
        }
        tx.commit();
    }
    int scalar(const char* sql) { return Db::scalar(db(), sql).toInt(); }
};

TEST_F(BankUploadTwoProcessesTest, TwoUsersUploadingOneWorksheetUploadEachLineOnce)
{
    struct Case {
        QStringList roles;
    } cases[] = {{{"through", "through"}}, {{"through", "skip"}}};
    const QString file = db().databaseName();
    for (const Case& c : cases) {
        const QString name = c.roles.join('+');
        Db::exec(db(), "DELETE FROM BTransactions");
        Db::exec(db(), "UPDATE XBankStatementLines SET WillImport = 1, Imported = 0");
        env().CloseConnection();
        const QStringList outputs = runChildTests("BankUploadTwoProcessesChild.Upload", file, c.roles, dir.path());
        int uploaded = 0, already = 0;
        for (int i = 0; i < outputs.size(); ++i) {
            const QStringList n = outputs[i].split(' ');
            ASSERT_EQ(n.size(), 5) << name.toStdString() << ": " << outputs[i].toStdString();
            std::printf("%s, %s: %s uploaded, %s skipped, %s failed, %s already uploaded by the other, %s asked\n", qPrintable(name),
                        qPrintable(c.roles[i]), qPrintable(n[0]), qPrintable(n[1]), qPrintable(n[2]), qPrintable(n[3]), qPrintable(n[4]));
            EXPECT_EQ(n[2], "0") << name.toStdString();
            uploaded += n[0].toInt();
            already += n[3].toInt();
        }
        const int rows = scalar("SELECT COUNT(*) FROM BTransactions");
        const int doubled = scalar("SELECT COUNT(*) FROM (SELECT Details FROM BTransactions GROUP BY Details HAVING COUNT(*) > 1)");
        const int marked = scalar("SELECT COUNT(*) FROM XBankStatementLines WHERE Imported <> 0");
        std::printf("%s: %d lines, %d cashbook rows, %d doubled\n", qPrintable(name), Lines, rows, doubled);
        EXPECT_EQ(doubled, 0) << name.toStdString();
        EXPECT_EQ(rows, uploaded) << name.toStdString();
        EXPECT_EQ(marked, rows) << name.toStdString();
        if (!c.roles.contains("skip")) {
            EXPECT_EQ(rows, Lines);
            EXPECT_GT(already, 0) << "the two uploads did not meet";
        }
    }
}
