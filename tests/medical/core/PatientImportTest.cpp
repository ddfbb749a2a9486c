/*
 * Tests of modMD::ImportMDPatients on a fresh data file. Each test writes bytes to Patients.in,
 * runs the import with a ProgressLog and a LogLines that keeps every logged line, then queries
 * BClients and BClientDetails_Patient. Patient builds fixed-width lines from modMD::Widths(), and
 * expectPaired checks after each import that clients and patient rows match one to one. The last
 * log line, "Successfully imported n/m", is split into its counts and checked against the warnings
 * before it.
 */
#include "DataFileFixture.h"

#include "medical/modMD.h"
#include "platform/Db.h"
#include "platform/ILog.h"
#include "platform/IProgress.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

// Keeps each logged line in order, so a test can compare the whole log or the start of each line.
struct LogLines : ILog {
    QStringList lines;
    void Log(const QString& text) override { lines << text; }
};

// Keeps the last progress value and label and counts every setProgress call; the add test checks
// that the import ends at 1.0 under its label.
struct ProgressLog : IProgress {
    double value = 0;
    QString label;
    int updates = 0;
    double Progress() const override { return value; }
    void setProgress(double f) override { value = f; ++updates; }
    QString Label() const override { return label; }
    void setLabel(const QString& t) override { label = t; }
};

// One patient line: the fields padded to their widths, cut after the status field unless
// `whole`.
struct Patient {
    // Twelve fields go into 21 slots by index; slots 8, 9 and 17 are filled here, 17 from the
    // code, so no test needs to set them.
    QString code, title, surname, given, street, suburb, postcode, born, phone, mobile, sex, status;
    QString line(bool whole = true) const
    {
        // The slots not set here stay empty and are padded to spaces.
        QStringList f(21);
        f[0] = code; f[1] = title; f[2] = surname; f[3] = given; f[4] = street; f[5] = suburb;
        f[6] = postcode; f[7] = born; f[8] = "2123456781"; f[9] = "1"; f[12] = phone; f[13] = mobile;
        f[15] = sex; f[17] = "R" + code; f[19] = status;
        QString s;
        // leftJustified with truncate on pads each field with spaces to its width and cuts longer
        // ones. Every whole line therefore has the same length, the sum of the 21 widths, and each
        // field starts at the same column.
        for (int i = 0; i < 21; ++i) s += f[i].leftJustified(modMD::Widths()[i], ' ', true);
        // The short form keeps the first 258 characters; the update test imports such a line and
        // it still takes effect.
        return whole ? s : s.left(258);
    }
};

} // namespace

// The patient file import on a fresh data file: the add and update paths, the text rules and
// every kind of bad input, each leaving the tables with exactly the imported records.
class PatientImportTest : public DataFileFixture {
protected:
    // One scalar on the fixture's connection with bound values; count turns a null result into 0.
    QVariant value(const QString& sql, const QVariantList& v = {}) { return Db::scalar(db(), sql, v); }
    int count(const QString& sql, const QVariantList& v = {}) { return value(sql, v).toInt(); }

    QStringList import(const QByteArray& bytes)
    {
        // Every import overwrites the same file; Truncate stops bytes of a longer earlier file
        // from trailing after this one.
        const QString file = path("Patients.in");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closed first, so the bytes are on disk before the import opens the file by its path.
        f.close();
        return importPath(file);
    }
    QStringList importPath(const QString& file)
    {
        // A new log for each call, so only this import's lines are returned; progress is a member
        // and keeps its state between imports.
        LogLines log;
        modMD::ImportMDPatients(db(), file, &progress, &log);
        return log.lines;
    }
    // Every client has its patient row and the other way round.
    void expectPaired()
    {
        // Clients without a patient row.
        EXPECT_EQ(count("SELECT COUNT(*) FROM BClients c LEFT JOIN BClientDetails_Patient p ON p.Client = c.Number "
                        "WHERE p.Client IS NULL"),
                  0);
        // Patient rows whose client is gone.
        EXPECT_EQ(count("SELECT COUNT(*) FROM BClientDetails_Patient p LEFT JOIN BClients c ON p.Client = c.Number "
                        "WHERE c.Number IS NULL"),
                  0);
    }
    int clients() { return count("SELECT COUNT(*) FROM BClients"); }

    ProgressLog progress;
    // The birth date is read day first: 5/03/1960 is stored as 1960-03-05.
    Patient smith{"000123", "MR", "SMITH", "JOHN", "1 HIGH ST", "NORTH RYDE", "2113", "5/03/1960", "02 9999 1111",
                  "0400 111 222", "M", "A"};
};

// The first line is imported under its own code, and the identical second one under SMITHJ, the
// surname plus the first given initial, because 000123 is taken. The blank line between them is
// not counted, hence 2/2.
TEST_F(PatientImportTest, AddLinesMakeClientsWithPatientRowsAndNewCodesWhenTaken)
{
    const int before = clients();
    const QStringList log = import((smith.line() + "\r\n   \r\n" + smith.line() + "\r\n").toUtf8());
    ASSERT_EQ(log, QStringList{"Successfully imported 2/2 patient records"});
    EXPECT_EQ(clients(), before + 2);
    EXPECT_EQ(value("SELECT Term FROM BClients WHERE Number = '000123'").toString(), "30-I");
    EXPECT_EQ(value("SELECT Name FROM BClients WHERE Number = '000123'").toString(), "John Smith");
    EXPECT_EQ(value("SELECT Address || '|' || Suburb || '|' || ContactSalutation FROM BClients WHERE Number = '000123'").toString(),
              "1 High St|North Ryde|Mr");
    EXPECT_EQ(value("SELECT Name FROM BClients WHERE Number = 'SMITHJ'").toString(), "John Smith");
    EXPECT_EQ(value("SELECT DateOfBirth FROM BClientDetails_Patient WHERE Client = 'SMITHJ'").toString(), "1960-03-05");
    EXPECT_EQ(value("SELECT RecordNumber FROM BClientDetails_Patient WHERE Client = '000123'").toString(), "R000123");
    EXPECT_EQ(progress.label, "Importing patient data ...");
    EXPECT_DOUBLE_EQ(progress.value, 1.0);
    expectPaired();

    // A third time the name's code is taken as well.
    EXPECT_EQ(import(smith.line().toUtf8()), QStringList{"Successfully imported 1/1 patient records"});
    // With 000123 and SMITHJ both taken, a 1 is added to the name's code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BClients WHERE Number = 'SMITHJ1'"), 1);
    expectPaired();
}

TEST_F(PatientImportTest, UpdateLinesChangeNamesAndAddressesButKeepCodeAndTerm)
{
    import(smith.line().toUtf8());
    // Set by hand so the test can show that an update keeps the Term.
    Db::exec(db(), "UPDATE BClients SET Term = '7-D' WHERE Number = '000123'");
    // A code holding a quote, which is doubled in the SQL literal; the file's O'K1 line then
    // updates this client.
    Db::exec(db(), "INSERT INTO BClients (Number, Name) VALUES ('O''K1', 'x')");

    Patient update = smith;
    update.status = "a";
    update.surname = "SMITH-JONES";
    update.street = "2 LOW RD";
    update.born = "31/02/1961"; // no date: left as it was, and said
    Patient quoted{"O'K1", "", "O'BRIEN", "", "", "", "", "", "", "", "", ""};
    // Both lines end with a lone CR, and the second is the short form.
    const QStringList log = import((update.line() + "\r" + quoted.line(false) + "\r").toUtf8());
    ASSERT_EQ(log, QStringList({"Warning 0x3ED: line 1: the date of birth \"31/02/1961\" of patient 000123 is not a date; the "
                                "patient was imported without it.",
                                "Successfully imported 2/2 patient records"}));
    // Name and address come from the file, proper-cased, but the Term stays 7-D.
    EXPECT_EQ(value("SELECT Name || '|' || Address || '|' || Term FROM BClients WHERE Number = '000123'").toString(),
              "John Smith-jones|2 Low Rd|7-D");
    // The date that is no date leaves the earlier birth date.
    EXPECT_EQ(value("SELECT DateOfBirth FROM BClientDetails_Patient WHERE Client = '000123'").toString(), "1960-03-05");
    // No given names leave a leading space before the surname.
    EXPECT_EQ(value("SELECT Name FROM BClients WHERE Number = 'O''K1'").toString(), " O'brien");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BClientDetails_Patient WHERE Client = 'O''K1'"), 1);
    EXPECT_TRUE(value("SELECT DateOfBirth FROM BClientDetails_Patient WHERE Client = 'O''K1'").isNull());
    expectPaired();
}

// Each case: the file's bytes, the log lines expected (a prefix of each), and the clients added.
TEST_F(PatientImportTest, BadInputGivesClearLinesAndLeavesOnlyWholeRecords)
{
    Patient jones{"77", "", "JONES", "MARY", "", "", "", "", "", "", "F", "A"};
    Patient empty = jones;
    empty.code = "";
    Patient nameless = jones;
    nameless.code = "P3";
    nameless.surname = nameless.given = "";
    // Three dates that are no dates: 31 February, 29 February in 2023, which is no leap year, and
    // month 13. Their codes are 31X, 29X and 01X.
    QByteArray badBirths;
    for (const char* born : {"31/02/1980", "29/02/2023", "01/13/2000"}) {
        Patient p = jones;
        p.code = QString::fromLatin1(born).left(2) + "X";
        p.born = QString::fromLatin1(born);
        badBirths += (p.line() + "\r\n").toUtf8();
    }
    const QByteArray good = (smith.line() + "\r\n" + jones.line() + "\r\n").toUtf8();
    // Raw bytes where 0xC9 on its own is no valid UTF-8. The expected name "Anne Émile" shows the
    // import reading it as Windows-1252.
    QByteArray cp1252 = "88       ";
    cp1252 += "     " + QByteArray("\xC9MILE").leftJustified(30, ' ') + QByteArray("ANNE").leftJustified(30, ' ') + "\r\n";
    // nameOf and expectedName are optional: a client's name is checked only when nameOf is set.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
        int added;
        QString nameOf = {}, expectedName = {};
    };
    const QList<Case> cases{
        {"empty file", "", {"Successfully imported 0/0 patient records"}, 0},
        {"binary file", QByteArray("MZ\0\0\x01\x02", 6), {"Error 0x141: "}, 0},
        {"short line", "55       MRS  BROWN\r", {"Successfully imported 1/1"}, 1, "55", " Brown"},
        {"500-character line", (jones.line() + QString(117, 'X')).toUtf8() + "\r", {"Successfully imported 1/1"}, 1},
        {"100 KB without CR", good + QByteArray(100 * 1024, 'Z'),
         {"Warning 0x3EB: line 3: ", "Successfully imported 2/3 patient records"}, 2},
        {"empty code", good + empty.line().toUtf8(), {"Warning 0x3E9: line 3: ", "Successfully imported 2/3"}, 2},
        {"no name", good + nameless.line().toUtf8(),
         {"Warning 0x3EC: line 3: patient P3 has neither a surname nor given names; the line was not imported.",
          "Successfully imported 2/3"}, 2},
        {"short line of a code alone", "   short line\r",
         {"Warning 0x3EC: line 1: patient short has neither a surname nor given names; the line was not imported.",
          "Successfully imported 0/1"}, 0},
        {"dates of birth that are no dates", badBirths,
         {"Warning 0x3ED: line 1: the date of birth \"31/02/1980\" of patient 31X is not a date; the patient was imported "
          "without it.",
          "Warning 0x3ED: line 2: the date of birth \"29/02/2023\" of patient 29X", "Warning 0x3ED: line 3: the date of birth \"01/13/2000\"",
          "Successfully imported 3/3"}, 3},
        {"LF line ends", QByteArray(good).replace("\r\n", "\n"), {"Successfully imported 2/2 patient records"}, 2},
        {"LF and CR LF mixed", (smith.line() + "\n" + jones.line() + "\r\n\n").toUtf8(), {"Successfully imported 2/2 patient records"}, 2},
        {"control character", good + "99   \x01 X\r", {"Warning 0x3EA: line 3: ", "Successfully imported 2/3"}, 2},
        {"Windows-1252 name", cp1252, {"Successfully imported 1/1"}, 1, "88", QString::fromUtf8("Anne Émile")},
        {"UTF-8 name with mark", "\xEF\xBB\xBF" + cp1252.replace("\xC9", "\xC3\x89"), {"Successfully imported 1/1"}, 1, "88",
         QString::fromUtf8("Anne Émile")},
        {"refused by the database", good + Patient{"REFUSE", "", "REFUSED", "", "", "", "", "", "", "", "", "A"}.line().toUtf8(),
         {"Warning 0x", "Successfully imported 2/3 patient records"}, 2},
    };
    // Aborts any change of a client's Name to one ending in "refused" (SQLite's LIKE ignores ASCII
    // case). The REFUSED line then fails in the database, and its case expects a warning with the
    // other two clients kept. DELETE does not drop the trigger, so it holds for every case.
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE UPDATE OF Name ON BClients WHEN NEW.Name LIKE '%Refused' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty tables, so the client count equals the clients it added.
        Db::exec(db(), "DELETE FROM BClientDetails_Patient");
        Db::exec(db(), "DELETE FROM BClients");
        const QStringList log = import(c.bytes);
        // The number of lines must match exactly, and each line is checked only by its start.
        ASSERT_EQ(log.size(), c.expected.size()) << log.join('\n').toStdString();
        for (int i = 0; i < log.size(); ++i) EXPECT_TRUE(log[i].startsWith(c.expected[i])) << log[i].toStdString();
        EXPECT_EQ(clients(), c.added);
        expectPaired();
        // Any stored birth date has the shape yyyy-mm-dd.
        EXPECT_EQ(count("SELECT COUNT(*) FROM BClientDetails_Patient WHERE DateOfBirth IS NOT NULL AND DateOfBirth NOT LIKE '____-__-__'"), 0);
        if (!c.nameOf.isEmpty()) {
            EXPECT_EQ(value("SELECT Name FROM BClients WHERE Number = ?", {c.nameOf}).toString(), c.expectedName);
        }
    }
    // A missing file names its path and writes nothing.
    const QStringList log = importPath(path("none/Patients.in"));
    // One error line and nothing written.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Error 0x35: ") && log[0].contains("Patients.in")) << log[0].toStdString();
}

TEST_F(PatientImportTest, FailureNumbersAreUpperCaseHexAndNegativesTakeEightDigits)
{
    // Codes are written as upper-case hex after the kind of line.
    EXPECT_EQ(modMD::FailureLine("Error", 0x35, "x"), "Error 0x35: x");
    // A negative code is shown as its 32-bit two's complement: 2^32 − 2147217900 = 2147749396 =
    // 0x80040E14.
    EXPECT_EQ(modMD::FailureLine("Warning", -2147217900, "y"), "Warning 0x80040E14: y");
    // Only the first letter after a space is capitalised and the rest lowered, so letters after an
    // apostrophe or hyphen stay lower; runs of spaces are kept.
    EXPECT_EQ(modMD::ProperCase("O'BRIEN  SMITH-JONES"), "O'brien  Smith-jones");
}

TEST_F(PatientImportTest, RandomLinesNeverCrashAndEveryImportedClientHasItsPatientRow)
{
    // A fixed seed, so a failing file can be made again.
    QRandomGenerator random(49);
    const QByteArray good = smith.line().toUtf8();
    QByteArray bytes;
    int lines = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray line;
        // Half the lines are the good line with up to five random bytes changed, then cut to a
        // random length; the rest are up to 499 random bytes.
        if (random.bounded(2) == 0) {
            line = good;
            for (int m = random.bounded(6); m > 0; --m) line[random.bounded(line.size())] = char(random.bounded(256));
            line = line.left(random.bounded(line.size() + 1));
        } else {
            for (int n = random.bounded(500); n > 0; --n) line += char(random.bounded(256));
        }
        line.replace('\r', ' ').replace('\n', ' '); // line ends only where the test puts them
        // One line in three ends with CR LF, the others with CR.
        bytes += line + (random.bounded(3) == 0 ? "\r\n" : "\r");
        ++lines;
    }
    bytes.replace('\0', ' '); // a NUL near the start makes the file binary, tested above
    const QStringList log = import(bytes);
    ASSERT_FALSE(log.isEmpty());
    const QString result = log.last();
    ASSERT_TRUE(result.startsWith("Successfully imported ")) << result.toStdString();
    // Word 2 of "Successfully imported n/m patient records" is "n/m".
    const QStringList counts = result.section(' ', 2, 2).split('/');
    const int imported = counts[0].toInt();
    const int read = counts[1].toInt();
    // Every warning but one about a date of birth is a line not imported.
    const int births = int(log.filter(QStringLiteral("Warning 0x3ED:")).size());
    // Lines read = imported + lines refused. The refused ones are the log less the count line and
    // the date warnings. For example, 2 imported (one with a date warning) and 1 refused give a
    // log of 3 and 3 = 2 + 3 − 1 − 1.
    EXPECT_EQ(read, imported + log.size() - 1 - births);
    // Fewer may be read than written, as blank or cut-to-nothing lines are not counted.
    EXPECT_LE(read, lines);
    expectPaired();
    // integrity_check returns the single row "ok" for an intact database.
    EXPECT_EQ(value("PRAGMA integrity_check").toString(), "ok");
}

// Inputs a fuzzer made trouble with: each import ends in its count line or one error line, the
// counts agree with the warnings, and every client keeps its patient row.
TEST_F(PatientImportTest, ACorpusOfHostileFilesEndsInItsCountsAndPairedRows)
{
    const QByteArray line = smith.line().toUtf8();
    // Byte order marks with little else, UTF-16 text, invalid UTF-8 in the name, lines of 64 KB
    // and one byte over, mixed line ends, short and overlong dates, a code holding SQL quote and
    // comment marks, and a line of spaces alone.
    const QList<QByteArray> corpus = {
        "\r", "\n\r\n\r\n\n", "\xEF\xBB\xBF", "\xFF\xFE", QByteArray("\xFF\xFE" "A\0B\0\r\0", 8), "\xFE\xFF\0A",
        line.left(9) + "\xC3\x28\xED\xA0\x80\xF4\x90\x80\x80" + line.mid(18),
        QByteArray(64 * 1024, 'A') + "\r" + line, QByteArray(64 * 1024 + 1, 'A') + "\n" + line,
        line + "\r" + line + "\n" + line + "\r\n" + line, // status "A" three times: three clients
        QByteArray(line).replace("5/03/1960", "5/3/60    "), QByteArray(line).replace("5/03/1960", "99999999 "),
        QByteArray(line).replace("000123", "'; --   "), QByteArray(383 * 2, ' ') + "\r\n",
    };
    for (int i = 0; i < corpus.size(); ++i) {
        SCOPED_TRACE(i);
        Db::exec(db(), "DELETE FROM BClientDetails_Patient");
        Db::exec(db(), "DELETE FROM BClients");
        const QStringList log = import(corpus[i]);
        ASSERT_FALSE(log.isEmpty());
        // An Error line rejects the whole file: it must be the only line, and no client may be
        // written.
        if (log.last().startsWith("Error ")) {
            EXPECT_EQ(log.size(), 1);
            EXPECT_EQ(clients(), 0);
            continue;
        }
        ASSERT_TRUE(log.last().startsWith("Successfully imported ")) << log.last().toStdString();
        const QStringList counts = log.last().section(' ', 2, 2).split('/');
        const int births = int(log.filter(QStringLiteral("Warning 0x3ED:")).size());
        // The same count rule as in the random test.
        EXPECT_EQ(counts[1].toInt(), counts[0].toInt() + log.size() - 1 - births);
        // The tables start empty for each file, so the clients are exactly the imported records.
        EXPECT_EQ(clients(), counts[0].toInt());
        expectPaired();
    }
    EXPECT_EQ(value("PRAGMA integrity_check").toString(), "ok");
}
