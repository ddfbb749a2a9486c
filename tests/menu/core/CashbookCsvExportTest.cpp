/*
 * Checks the cashbook CSV export. WriteCashbookCSV writes the rows of a date range to a file,
 * CsvField quotes a single value, and ExportCashbookCSV asks for the period and the file before
 * writing. Rows come from the fixture's add(), and the output is read back as raw lines, by a
 * Python csv reader, and, where one is installed, as a spreadsheet program shows it. The file
 * starts with the UTF-8 byte-order mark, then a line with the program name and version, then the
 * column header, then one line per row, each ending CR LF.
 */
#include "CashbookExportFixture.h"

#include "BuildInfo.h"
#include "menu/CashbookExport.h"
#include "RecordingReportEngine.h"
#include "SpreadsheetReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

class CashbookCsvExportTest : public CashbookExportFixture {
protected:
    // Checks and drops the three byte-order-mark bytes, requires a final CR LF, and splits on CR
    // LF, so a bare LF inside a quoted field stays within its line.
    QStringList lines(const QString& file)
    {
        const QByteArray bytes = readAll(file);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no UTF-8 byte-order mark";
        QString text = QString::fromUtf8(bytes.mid(3));
        EXPECT_TRUE(text.endsWith("\r\n"));
        text.chop(2);
        return text.split("\r\n");
    }
    QString file = path("out.csv");
};

TEST_F(CashbookCsvExportTest, WritesTitleHeaderAndTopRowsOfThePeriodInDateOrder)
{
    // A third value of true writes the amount negative; a reference "77" becomes "#77" and an
    // empty one "#"; a missing payment type leaves that column empty.
    add({1, "2003-07-03", true, 12.5, "4001", "Company A", "Cash", ""});
    add({2, "2003-07-01", false, 100, "1001", "Sales", QVariant(), "77"});       // first day
    add({3, "2003-07-31", true, 7.25, "4002", "Company B", "Cheque", "1005"});   // last day
    add({4, "2003-06-30", true, 1, "4001", "Before"});                             // outside
    add({5, "2003-08-01", true, 1, "4001", "After"});                              // outside
    // A ninth value of 1 marks a split line, and split lines are left out of the export.
    add({6, "2003-07-03", true, 5, "4003", "Split line", "Cash", "", 1});          // split of row 1

    // The lines below show the period bounds are inclusive, rows from outside the period are
    // dropped, and the rest are sorted by date, not by the order they were added.
    WriteCashbookCSV(false, QDate(2003, 7, 1), QDate(2003, 7, 31), file);

    const QStringList expected{
        QString("Quorvel %1.%2.%3").arg(BuildInfo::VersionMajor).arg(BuildInfo::VersionMinor).arg(BuildInfo::VersionRevision),
        "Date, Payment Type, Reference Number, Description, Amount, Account",
        "01/07/2003, , #77, Sales, 100.00, 1001",
        "03/07/2003, Cash, #, Company A, -12.50, 4001",
        "31/07/2003, Cheque, #1005, Company B, -7.25, 4002",
    };
    EXPECT_EQ(lines(file), expected);
    // Every line ends CR LF and nowhere is a bare line feed.
    QByteArray bytes = readAll(file);
    // Five lines (title, header, three rows) each end CR LF, and the total count of LF is also
    // five, so no bare LF appears anywhere.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_EQ(bytes.count("\n"), 5);
}

TEST_F(CashbookCsvExportTest, EmptyPeriodGivesExactlyTwoLines)
{
    // Even with no rows in the period, the title and header are still written.
    add({1, "2003-07-03", true, 12.5});
    WriteCashbookCSV(false, QDate(2004, 1, 1), QDate(2004, 1, 31), file);
    EXPECT_EQ(lines(file).size(), 2);
}

TEST_F(CashbookCsvExportTest, BankReconciliationListsReconciledRowsByReconciledDate)
{
    // With bankRec true, rows are chosen and dated by the reconciled date (the tenth value): row 1
    // from June appears as 02/07/2003; unreconciled rows and August rows are left out; the last
    // day counts.
    add({1, "2003-06-20", true, 10, "4001", "Reconciled in July", "Cash", "", 0, "2003-07-02"});
    add({2, "2003-07-05", true, 20, "4001", "Not reconciled"});
    add({3, "2003-07-06", false, 30, "1001", "Reconciled in August", QVariant(), QVariant(), 0, "2003-08-01"});
    add({4, "2003-07-07", false, 40, "1001", "Reconciled on the last day", QVariant(), QVariant(), 0, "2003-07-31"});

    WriteCashbookCSV(true, QDate(2003, 7, 1), QDate(2003, 7, 31), file);

    const QStringList l = lines(file);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[2], "02/07/2003, Cash, #, Reconciled in July, -10.00, 4001");
    EXPECT_EQ(l[3], "31/07/2003, , #, Reconciled on the last day, 40.00, 1001");
}

TEST_F(CashbookCsvExportTest, FieldsWithSeparatorsQuotesOrLineBreaksAreQuoted)
{
    // Quoting happens only for a comma, a quote, LF or CR, with inner quotes doubled; spaces alone
    // don't trigger quoting, and empty text stays empty.
    const QList<QPair<QString, QString>> cases{
        {"Company A", "Company A"},
        {"", ""},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" padded ", " padded "},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in.toStdString();
}

TEST_F(CashbookCsvExportTest, OtherProgramsReadAwkwardDescriptionsAsOneField)
{
    add({1, "2003-07-01", true, 1, "4001", "a, b"});
    add({2, "2003-07-02", true, 2, "4001", "say \"hi\", ok"});
    // The account "1,2" is quoted too, and the CR LF inside the description stays within its
    // quoted field.
    add({3, "2003-07-03", false, 3, "1,2", "two\r\nlines"});
    WriteCashbookCSV(false, QDate(2003, 7, 1), QDate(2003, 7, 31), file);

    // utf-8-sig removes the byte-order mark, and skipinitialspace ignores the space the export
    // puts after each comma.
    const QString script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, skipinitialspace=True))
print(json.dumps(rows))
)";
    int code = -1;
    const QString out = python(script, {file}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(out.toStdString(),
              R"([["Quorvel )" + QString("%1.%2.%3").arg(BuildInfo::VersionMajor).arg(BuildInfo::VersionMinor)
                      .arg(BuildInfo::VersionRevision).toStdString()
                  + R"("], ["Date", "Payment Type", "Reference Number", "Description", "Amount", "Account"], )"
                    R"(["01/07/2003", "Cash", "#", "a, b", "-1.00", "4001"], )"
                    R"(["02/07/2003", "Cash", "#", "say \"hi\", ok", "-2.00", "4001"], )"
                    R"(["03/07/2003", "Cash", "#", "two\r\nlines", "3.00", "1,2"]])");
}

TEST_F(CashbookCsvExportTest, CommandAsksForThePeriodAndTheFile)
{
    add({1, "2003-07-03", true, 12.5});
    RecordingReportEngine engine;
    engine.answers = {2}; // the dialog's "Export" button
    // choose fills in the options dialog's fields with the period, as a user would.
    engine.choose = [](ReportOptions& o) {
        o.StartDate = "01/07/2003";
        o.EndDate = "31/07/2003";
    };
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'x')); // an existing longer file is replaced as a whole
    old.close();
    prompt.texts = {file};

    // On success the function returns the path it wrote to.
    EXPECT_EQ(ExportCashbookCSV(false, &engine), file);

    ASSERT_EQ(engine.calls.size(), 1);
    EXPECT_EQ(engine.calls[0].value.toLongLong(), 3);
    EXPECT_EQ(engine.calls[0].presets, (QStringList{"-1:Export", "-2:Export Options"}));
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].kind, "save");
    EXPECT_EQ(prompt.questions[0].title, "Save file");
    EXPECT_EQ(prompt.questions[0].text, "Comma separated values|*.csv");
    // Three lines remain, so the old 10000-byte file was cut to the new length and not just partly
    // overwritten.
    EXPECT_EQ(lines(file).size(), 3);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(CashbookCsvExportTest, CancelWritesNothingAndFailureIsReported)
{
    RecordingReportEngine engine;
    engine.answers = {0};
    // Cancelling the options dialog returns "" before any file is asked for.
    EXPECT_EQ(ExportCashbookCSV(false, &engine), "");
    EXPECT_TRUE(prompt.questions.isEmpty()); // no save dialog after a cancelled options dialog

    engine.answers = {1};
    engine.choose = [](ReportOptions& o) {
        o.StartDate = "01/07/2003";
        o.EndDate = "31/07/2003";
    };
    // A null text means the save dialog was cancelled: nothing is created and no message is shown.
    prompt.texts = {QVariant()}; // save dialog cancelled
    EXPECT_EQ(ExportCashbookCSV(true, &engine), "");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(prompt.messages.isEmpty());

    engine.answers = {1};
    // The folder doesn't exist, so writing fails; the failure gives one message titled Export that
    // names the path, and the function returns "".
    const QString unwritable = path("no such folder/out.csv");
    prompt.texts = {unwritable};
    EXPECT_EQ(ExportCashbookCSV(false, &engine), "");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Export");
    EXPECT_TRUE(prompt.messages[0].text.contains(unwritable));
}

// Text a spreadsheet would take for a formula ("=1+1", "+61 2", "-x", "@SUM(A1)") is written so
// it shows as text, with an apostrophe in front; amounts stay numbers.
TEST_F(CashbookCsvExportTest, TextThatLooksLikeAFormulaIsWrittenAsText)
{
    // The seventh value is the payment type, here text starting with +.
    add({1, "2003-07-01", true, 12.5, "4001", "=1+1", "+61 2"});
    add({2, "2003-07-02", true, 3, "-x", "@SUM(A1)", "Cash"});
    add({3, "2003-07-03", false, 4, "1001", " =HYPERLINK(\"x\")", "Cash"});
    add({4, "2003-07-04", false, 5, "1001", "Fees - July", "Cash"});
    WriteCashbookCSV(false, QDate(2003, 7, 1), QDate(2003, 7, 31), file);

    const QStringList written = lines(file);
    ASSERT_EQ(written.size(), 6);
    EXPECT_EQ(written[2], "01/07/2003, '+61 2, #, '=1+1, -12.50, 4001");
    EXPECT_EQ(written[3], "02/07/2003, Cash, #, '@SUM(A1), -3.00, '-x");
    EXPECT_EQ(written[4], "03/07/2003, Cash, #, \"' =HYPERLINK(\"\"x\"\")\", 4.00, 1001");
    // A leading =, +, - or @ gets an apostrophe; so does one after a leading space, and that field
    // is then quoted because of its inner quotes. A dash elsewhere, as in "Fees - July", and a
    // minus on an amount are left alone.
    EXPECT_EQ(written[5], "04/07/2003, Cash, #, Fees - July, 5.00, 1001");

    const auto shown = asASpreadsheetShowsIt(file);
    // An empty result means no spreadsheet program was found; spreadsheetRequired decides whether
    // that fails the test or skips it.
    if (!shown) {
        ASSERT_FALSE(spreadsheetRequired()) << "LibreOffice is not installed";
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    ASSERT_EQ(shown->size(), 6) << shown->join('\n').toStdString();
    // Each text stays the text written (behind its apostrophe), never a calculated value; the
    // amount is still a number.
    EXPECT_EQ((*shown)[2], "01/07/2003,'+61 2,#,'=1+1,-12.5,4001");
    EXPECT_EQ((*shown)[3], "02/07/2003,Cash,#,'@SUM(A1),-3,'-x");
    EXPECT_EQ((*shown)[4], "03/07/2003,Cash,#,\"' =HYPERLINK(\"\"x\"\")\",4,1001");
}

// Names in letters outside the western code page come out as written in both exports, read as
// another program reads the file (UTF-8 told by its byte-order mark), and as a spreadsheet shows them.
TEST_F(CashbookCsvExportTest, LettersOutsideTheWesternCodePageKeepTheirShapeInBothExports)
{
    const QStringList names{
        QString::fromUtf8("Nguy\u1EC5n Th\u1ECB H\u1EB1ng"),         // Vietnamese
        QString::fromUtf8("\u0218tefan B\u0103l\u0103ceanu"),        // Romanian
        QString::fromUtf8("\u0141\u00F3d\u017A Sp. z o.o."),         // Polish
        QString::fromUtf8("\u0410\u043D\u043D\u0430, \u00C9mile"), // Cyrillic, a comma and a western letter
        QString::fromUtf8("\u6771\u4EAC \U0001F600"),                // CJK and a letter beyond the basic plane
    };
    // Dates run 2003-07-01 to 2003-07-05 with zero padding, and every row is reconciled on the
    // 20th, so both exports list all five names.
    for (int i = 0; i < names.size(); ++i)
        add({i + 1, QString("2003-07-%1").arg(i + 1, 2, 10, QChar('0')), true, 1.0 + i, "4001", names[i], "Cash",
             QVariant(), 0, "2003-07-20"});

    const QString script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, skipinitialspace=True))
print(json.dumps([r[3] for r in rows[2:]]))
)";
    for (const bool bankRec : {false, true}) {
        SCOPED_TRACE(bankRec ? "bank reconciliation" : "cashbook");
        WriteCashbookCSV(bankRec, QDate(2003, 7, 1), QDate(2003, 7, 31), file);
        const QStringList written = lines(file);
        ASSERT_EQ(written.size(), 2 + names.size());
        for (int i = 0; i < names.size(); ++i)
            EXPECT_TRUE(written[2 + i].contains(names[i])) << written[2 + i].toStdString();

        int code = -1;
        const QString read = python(script, {file}, &code);
        ASSERT_EQ(code, 0) << read.toStdString();
        // The names are compared exactly as parsed, so the comma inside the Cyrillic name must
        // stay within the description field.
        EXPECT_EQ(QJsonDocument::fromJson(read.toUtf8()).array(), QJsonArray::fromStringList(names))
            << read.toStdString();
    }

    // This reads the file as last written, which is the bank reconciliation export.
    const auto shown = asASpreadsheetShowsIt(file);
    if (!shown) {
        ASSERT_FALSE(spreadsheetRequired()) << "LibreOffice is not installed";
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    ASSERT_EQ(shown->size(), 2 + names.size()) << shown->join('\n').toStdString();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE((*shown)[2 + i].contains(names[i])) << (*shown)[2 + i].toStdString();
}

} // namespace
