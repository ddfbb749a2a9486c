/*
 * Tests the test-data generator. CountFromAnswer turns the typed answer into a record count. Run
 * asks for that count, suggesting a default per kind, and then adds that many rows while updating
 * a progress label and fraction. A cancelled question generates nothing, but progress still runs
 * from 0 to 1.
 */
#include "menu/TestDataCommands.h"

#include "DataFileFixture.h"
#include "platform/Db.h"
#include "platform/IProgress.h"

#include <gtest/gtest.h>

TEST(TestDataCommandsTest, CountIsTheAnswersNumberRoundedHalfToEven)
{
    const QList<std::pair<QString, qint32>> cases = {
        {"2.5", 2}, {"3.5", 4}, {"abc", 0}, {"", 0}, {"100", 100}, {" 12 invoices", 12}, {"-3", -3},
        {"0.5", 0}, {"1.5", 2}, {"1e12", -1}};
    for (const auto& [answer, count] : cases) EXPECT_EQ(TestDataCommands::CountFromAnswer(answer), count) << answer.toStdString();
}

namespace {
// Keeps every fraction it is given, so the test can check the whole sequence and not only the last
// value.
class RecordingProgress : public IProgress {
public:
    double Progress() const override { return values.isEmpty() ? 0 : values.last(); }
    void setProgress(double fraction) override { values << fraction; }
    QString Label() const override { return label; }
    void setLabel(const QString& text) override { label = text; }
    QList<double> values;
    QString label;
};
} // namespace

using TestDataRunTest = DataFileFixture;

TEST_F(TestDataRunTest, AsksThenGeneratesAndCancelGeneratesNothing)
{
    RecordingProgress progress;
    prompt.texts = {"2.5"};
    EXPECT_EQ(TestDataCommands::Run(TestDataCommands::Kind::Transactions, &progress), 2);
    EXPECT_EQ(prompt.questions[0].text, "How many additional transaction records do you want to generate ?");
    EXPECT_EQ(prompt.questions[0].title, "Generate Records");
    EXPECT_EQ(prompt.questions[0].extra, "1000");
    EXPECT_EQ(progress.label, "Generating transactions ... please wait");
    // With two records the fraction steps 0.5 and 1.0 after each row, then 1.0 once more at the
    // end.
    EXPECT_EQ(progress.values, (QList<double>{0.0, 0.5, 1.0, 1.0}));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 2);

    // A null answer is a cancelled question.
    prompt.texts = {QVariant()};
    progress.values.clear();
    EXPECT_EQ(TestDataCommands::Run(TestDataCommands::Kind::Invoices, &progress), 0);
    EXPECT_EQ(prompt.questions[1].extra, "100");
    // A cancelled run still sets progress to 0 and then 1, with no steps in between.
    EXPECT_EQ(progress.values, (QList<double>{0.0, 1.0}));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM DInvoices").toInt(), 0);
}
