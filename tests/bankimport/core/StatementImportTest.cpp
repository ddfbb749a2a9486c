/*
 * Tests ImportBankStatement, which reads a bank's statement file into a new XBankStatements row
 * and its XBankStatementLines, and the StatementFile reader it uses to cut records and fields. The
 * fixture fixes the clock, writes each test's file into its directory and runs the import for a
 * bank code. Callbacks answer new payment-type words and whether to go on after a failing line,
 * while other messages reach the fixture's prompt. Tests read the stored lines back as StoredLine
 * values and compare tables() before and after, since a refused or stopped import is expected to
 * leave all four tables unchanged.
 */
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/StatementFile.h"
#include "bankimport/StatementImport.h"
#include "platform/Db.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringConverter>

namespace {

// One worksheet line as read back by lines(), its members filled in that query's column order;
// reconciled holds ReconciledDate.
struct StoredLine {
    QString date, paymentType, paymentNumber, description, account, original;
    bool payment = false, willImport = true;
    double amount = -1, balance = -1;
    QString reconciled;
};

class StatementImportTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Fixed so that the statement's Date comes out as 2025-03-01 09:30:00, which the first
        // test expects.
        services.clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); };
    }

    // Writes the bytes unchanged into the fixture's directory and returns the path to give to
    // import().
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // Ends every line, the last one included, with end and writes the text as UTF-8; end lets a
    // test try LF or bare CR files.
    QString writeLines(const QString& name, const QStringList& lines, const char* end = "\r\n")
    {
        return write(name, (lines.join(QString::fromLatin1(end)) + QString::fromLatin1(end)).toUtf8());
    }

    // The callbacks member is passed as it stands, so a test sets AskNewType or
    // ContinueAfterFailure before calling. With autoClassify on, accounts are filled from
    // XAccountMaps, as the amounts test shows.
    ImportResult import(const QString& bank, const QString& file, bool autoClassify = false)
    {
        return ImportBankStatement(db(), bank, file, autoClassify, callbacks);
    }

    QList<StoredLine> lines()
    {
        QSqlQuery q = Db::exec(db(), "SELECT Date, PaymentType, PaymentNumber, Description, Account, Original, Payment, "
                                     "WillImport, Amount, Balance, ReconciledDate FROM XBankStatementLines ORDER BY Number");
        QList<StoredLine> out;
        while (q.next())
            out << StoredLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString(), q.value(5).toString(), q.value(6).toInt() != 0,
                              q.value(7).toInt() != 0, q.value(8).toDouble(), q.value(9).toDouble(), q.value(10).toString()};
        return out;
    }
    // The table name is pasted into the SQL, so only this file's fixed names may go in.
    int count(const char* table) { return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // Every table the import writes, counted.
    QList<int> tables()
    {
        // Statements, lines, payment types and type maps, in that order; tests use indexes 2 and 3
        // for the last two.
        return {count("XBankStatements"), count("XBankStatementLines"), count("BPaymentTypes"), count("XPaymentTypeMaps")};
    }
    // A bank of the test's own: field 1 is the debit, field 2 the description.
    void testFormats()
    {
        // Each row ties a pattern over one numbered field to one stored value. Of the two
        // description rules on field 2, the second serves when the first one's (q) group takes no
        // part, as the amounts test checks.
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Debit) VALUES ('tst', '\"?([-0-9$][^\"]*)', 1, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Description) VALUES ('tst', '(q)?(.*)', 2, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Description) VALUES ('tst', '(.*)', 2, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, PaymentType) VALUES ('tst', '([a-z]+)', 3, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Credit) VALUES ('tst', '([0-9]+', 1, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Credit) VALUES ('tst', '(.*)', 3, 5)");
    }

    // A test's handlers, left empty where it sets none. In the stopping test, an empty
    // ContinueAfterFailure sends the question to the prompt instead.
    ImportCallbacks callbacks;
};

TEST_F(StatementImportTest, DatedLinesBecomeOneWorksheetWhateverTheLineEnds)
{
    // Three lines in the cba layout after a header. The header has no date and is not stored.
    const QStringList file = {"Date,Amount,Description,Balance", R"(03/02/2025,"-45.50","EFTPOS SHOP","+100.00")",
                              R"(04/02/2025,"+20.00","Direct Credit ACME","+120.00")",
                              R"(05/02/2025,"-5.00","Cheque 000123","+115.00")"};
    const ImportResult first = import("cba", writeLines("crlf.csv", file));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.Lines, 3);
    QSqlQuery q = Db::exec(db(), "SELECT Number, Date, Description FROM XBankStatements");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), first.Statement);
    // The statement is stamped with the fixed clock and described by the file's path.
    EXPECT_EQ(q.value(1).toString(), "2025-03-01 09:30:00");
    EXPECT_EQ(q.value(2).toString(), path("crlf.csv"));
    const QList<StoredLine> crlf = lines();
    ASSERT_EQ(crlf.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each line arrives unticked, with balance 0 whatever the file's balance, its file text
        // without the line end in Original, and a reconciled date equal to its date.
        EXPECT_FALSE(crlf[i].willImport);
        EXPECT_EQ(crlf[i].balance, 0);
        EXPECT_EQ(crlf[i].original, file[i + 1]);
        EXPECT_EQ(crlf[i].reconciled, crlf[i].date);
    }
    // 03/02/2025 is read day first and stored as 2025-02-03.
    EXPECT_EQ(crlf[0].date, "2025-02-03");

    // The same lines with LF and with bare CR endings must store the same originals, amounts,
    // types and dates as with CRLF.
    for (const char* end : {"\n", "\r"}) {
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        ASSERT_TRUE(import("cba", writeLines("bare.csv", file, end)).ok());
        const QList<StoredLine> again = lines();
        ASSERT_EQ(again.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(again[i].original, crlf[i].original);
            EXPECT_EQ(again[i].amount, crlf[i].amount);
            EXPECT_EQ(again[i].paymentType, crlf[i].paymentType);
            EXPECT_EQ(again[i].date, crlf[i].date);
        }
    }
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(StatementImportTest, AFileOfThisProgramIsRefusedAndNothingIsStored)
{
    const QList<int> before = tables();
    const ImportResult r = import("anz", writeLines("own.csv", {"Quorvel 1.0.650 cashbook export", "03/02/2025,\"-1.00\",\"X\""}));
    // The outcome is OwnExport, shown once as an information message with OK and Cancel, and
    // nothing is stored.
    EXPECT_EQ(r.Outcome, ImportOutcome::OwnExport);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, ImportMessages::OwnExport);
    EXPECT_EQ(prompt.messages[0].title, "Import");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKCancel) | int(MsgBox::Information));
    EXPECT_EQ(tables(), before);
}

TEST_F(StatementImportTest, PaymentTypeWordsAreTranslatedFoundOrAskedAbout)
{
    // A cba map sends the word Cheque to Direct Debit, and the map wins even though Cheque is a
    // listed type.
    Db::exec(db(), "INSERT INTO XPaymentTypeMaps (BankVersion, [From], [To]) VALUES ('cba', 'Cheque', 'Direct Debit')");
    QStringList asked;
    // Answers are handed out in the order the words are asked; once they run out, an empty answer
    // is returned.
    QList<NewTypeAnswer> answers = {{"create", "BPay"}, {"ignore", ""}, {"ignore", ""}, {"create", "wITHHOLDING tax"}};
    callbacks.AskNewType = [&](const QString& word) {
        asked << word;
        return answers.isEmpty() ? NewTypeAnswer{} : answers.takeFirst();
    };
    const QList<int> before = tables();
    ASSERT_TRUE(import("cba", writeLines("types.csv", {
                                                          R"(01/02/2025,"-1.00","Cheque 000777","+0.00")",  // translated, although listed
                                                          R"(02/02/2025,"-2.00","eftpos SHOP","+0.00")",    // listed in another case
                                                          R"(03/02/2025,"-3.00","BPAY 12 A","+0.00")",      // created
                                                          R"(04/02/2025,"-4.00","bpay 13 B","+0.00")",      // not asked again
                                                          R"(05/02/2025,"-5.00","Wdl ATM 1","+0.00")",      // no action
                                                          R"(06/02/2025,"-6.00","Wdl ATM 2","+0.00")",      // asked again
                                                          R"(07/02/2025,"+7.00","EFTPOS REFUND","+0.00")",  // a receipt: no type
                                                          R"(08/02/2025,"-8.00","Transfer to C","+0.00")",  // created as a listed name
                                                      }))
                    .ok());
    EXPECT_EQ(asked, QStringList({"BPAY", "Wdl ATM", "Wdl ATM", "Transfer to"}));
    QStringList types;
    for (const StoredLine& l : lines()) types << l.paymentType;
    // A created type takes the answer's spelling, and an ignored word is stored as found. An
    // answer matching a listed type in another case takes the listed spelling, so wITHHOLDING tax
    // becomes Withholding Tax.
    EXPECT_EQ(types, QStringList({"Direct Debit", "EFTPOS", "BPay", "BPay", "Wdl ATM", "Wdl ATM", "", "Withholding Tax"}));
    const QList<int> after = tables();
    // Of the two creations, only the first adds a new type; both add a type map.
    EXPECT_EQ(after[2], before[2] + 1); // "BPay" only
    EXPECT_EQ(after[3], before[3] + 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT [To] FROM XPaymentTypeMaps WHERE [From] = 'Transfer to'").toString(), "Withholding Tax");
}

TEST_F(StatementImportTest, StoppingAfterAFailingLineKeepsNothingOfTheImport)
{
    // Every new type word is created as it is, so only the bad line can stop the import.
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    QStringList file = {"Bank Account,Date,Narrative,Debit Amount,Credit Amount,Balance,Categories,Serial"};
    for (int i = 1; i <= 8; ++i) file << QStringLiteral("1,0%1/02/2025,SHOP %1,%1.00,,0,KIND%1,").arg(i);
    file << "Closing balance" << "1,10/02/2025,LAST,1.00,,0,POS,";
    const QString statement = writeLines("wpa.csv", file);
    QStringList questions;
    // Answering no at the first failure stops the whole import.
    callbacks.ContinueAfterFailure = [&](const QString& message) {
        questions << message;
        return false;
    };
    const QList<int> before = tables();
    // The counter that numbers statements is read first, to show that a stopped import leaves it
    // as it was.
    const qint64 counter = Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'xbankstatement'").toLongLong();
    EXPECT_EQ(import("wpa", statement).Outcome, ImportOutcome::Stopped);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("An error occured on line 10 of the input file.\r\n\r\nError details:\r\nNumber 0x9\r\n"));
    EXPECT_TRUE(questions[0].endsWith("\r\n\r\nDo you want to continue importing the file?"));
    // Stopping undoes everything: the four tables match their counts from before the import.
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'xbankstatement'").toLongLong(), counter);

    // Going on gives the failing line up and keeps the rest; without a handler the prompt asks.
    callbacks.ContinueAfterFailure = {};
    prompt.answers = {MsgBox::Yes};
    const ImportResult r = import("wpa", statement);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.Lines, 9);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Error");
    // The prompt's question is titled Error, with Yes and No and an exclamation mark.
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Exclamation));
}

TEST_F(StatementImportTest, AmountsDescriptionsAndAccountsAsCaptured)
{
    // The test's own formats, with auto-classify on so that accounts are filled from XAccountMaps.
    testFormats();
    // The two maps differ only in case; the line's account comes out as 6-1000, the entry spelt as
    // its description is.
    Db::exec(db(), "INSERT INTO XAccountMaps (BankVersion, [From], [To]) VALUES ('', 'TELSTRA \"HOME\"', '6-1000')");
    Db::exec(db(), "INSERT INTO XAccountMaps (BankVersion, [From], [To]) VALUES ('', 'telstra \"home\"', '6-2000')");
    const QString file = writeLines("amounts.csv", {
                                                       R"(01/02/2025,"$1,200.00",TELSTRA "HOME",)",
                                                       "02/02/2025,12abc,O'Brien's,",
                                                       "03/02/2025,,nothing,",
                                                       "04/02/2025,-3.50,xyz,",
                                                   });
    ASSERT_TRUE(import("tst", file, true).ok());
    QList<StoredLine> stored = lines();
    ASSERT_EQ(stored.size(), 4);
    // $1,200.00 loses its dollar sign and comma to give 1200, and is a payment, being captured by
    // the debit rule on field 1.
    EXPECT_EQ(stored[0].amount, 1200);
    EXPECT_TRUE(stored[0].payment);
    EXPECT_EQ(stored[0].description, R"(TELSTRA "HOME")");
    EXPECT_EQ(stored[0].account, "6-1000");
    // 12abc keeps its leading number, 12, while Original keeps the line as written.
    EXPECT_EQ(stored[1].amount, 12);
    EXPECT_EQ(stored[1].description, "O'Brien's");
    EXPECT_EQ(stored[1].original, "02/02/2025,12abc,O'Brien's,");
    // O'Brien's has no map, so it gets no account.
    EXPECT_EQ(stored[1].account, "");
    EXPECT_FALSE(stored[2].payment); // nothing captured: a receipt of 0
    EXPECT_EQ(stored[2].amount, 0);
    EXPECT_EQ(stored[3].amount, -3.5); // the sign is what the captured text carries
    EXPECT_EQ(stored[3].description, "xyz"); // the first rule's group took no part

    Db::exec(db(), "DELETE FROM XBankStatementLines");
    // With auto-classify off, even the mapped description gets no account.
    ASSERT_TRUE(import("tst", file, false).ok());
    stored = lines();
    EXPECT_EQ(stored[0].account, "");
}

// What one stored line of a bank's statement should hold; an empty string means no type or number.
struct BankLine {
    const char* date;
    bool payment;
    double amount;
    const char* type;
    const char* number;
    const char* description;
};

TEST_F(StatementImportTest, EachBanksStatementAsItsBankWritesIt)
{
    // The banks are read in turn, so a type one bank's statement created is the stored spelling for
    // the next ("Visa Purchase"); "OTHER" is the listed "Other".
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    // QMap keeps its keys sorted, so cba is read before stg. The type that cba's file creates is
    // then found, in that spelling, for stg's upper-case word.
    const QMap<QString, QList<BankLine>> expected = {
        {"anz",
         {{"2025-02-03", true, 45.50, "EFTPOS", "", "EFTPOS WOOLWORTHS 1234 BRISBANE"},
          {"2025-02-04", true, 1234.56, "Cheque", "000123", "CHEQUE 000123"},
          {"2025-02-05", false, 2500, "", "", "PAYMENT FROM SMITH, J PAYROLL"},
          {"2025-02-06", true, 89.95, "ANZ INTERNET BANKING BPAY", "", "ANZ INTERNET BANKING BPAY TELSTRA 123456"},
          {"2025-02-07", true, 12, "VISA DEBIT PURCHASE", "", "VISA DEBIT PURCHASE O'BRIEN'S CAFE"}}},
        {"cba",
         {{"2025-02-03", true, 45.50, "EFTPOS", "", "EFTPOS WOOLWORTHS 1234 BRISBANE"},
          {"2025-02-04", true, 1234.56, "Cheque", "000123", "Cheque 000123"},
          {"2025-02-05", false, 2500, "", "301500", "Direct Credit 301500 SMITH, J PAYROLL"},
          {"2025-02-06", true, 89.95, "BPAY", "123456", "BPAY 123456 TELSTRA"},
          {"2025-02-07", true, 12, "Visa Purchase", "", "Visa Purchase O'BRIEN'S CAFE"}}},
        {"nab",
         {{"2025-02-03", true, 45.50, "EFTPOS", "", "WOOLWORTHS 1234 BRISBANE"},
          {"2025-02-04", true, 1234.56, "CHEQUE WITHDRAWAL", "000123", "CHEQUE 000123"},
          {"2025-02-05", false, 2500, "", "", "SMITH, J PAYROLL"},
          {"2025-02-06", true, 89.95, "BPAY", "123456", "TELSTRA"},
          {"2025-02-07", true, 12, "EFTPOS", "", "O'BRIEN'S CAFE"}}},
        // NAB's current export: the third field is the account number, never a payment number.
        {"nab9",
         {{"2025-02-03", true, 45.50, "EFTPOS", "", "WOOLWORTHS 1234 BRISBANE"},
          {"2025-02-04", true, 1234.56, "CHEQUE WITHDRAWAL", "000123", "CHEQUE 000123"},
          {"2025-02-05", false, 2500, "", "", "SMITH, J PAYROLL"},
          {"2025-02-06", true, 89.95, "BPAY", "", "TELSTRA"},
          {"2025-02-07", true, 12, "EFTPOS", "", "O'BRIEN'S CAFE"}}},
        {"stg",
         {{"2025-02-03", true, 45.50, "EFTPOS", "", "EFTPOS WOOLWORTHS 1234 BRISBANE"},
          {"2025-02-04", true, 1234.56, "Cheque", "000123", "CHEQUE 000123"},
          {"2025-02-05", false, 2500, "", "", "DIRECT CREDIT SMITH, J PAYROLL"},
          {"2025-02-06", true, 89.95, "BPAY", "123456", "BPAY 123456 TELSTRA"},
          {"2025-02-07", true, 12, "Visa Purchase", "", "VISA PURCHASE O'BRIEN'S CAFE"}}},
        {"wpa",
         {{"2025-02-03", true, 45.50, "POS", "", "EFTPOS WOOLWORTHS 1234 BRISBANE"},
          {"2025-02-04", true, 1234.56, "CHQ", "000123", "CHEQUE 000123"},
          {"2025-02-05", false, 2500, "", "", "DEPOSIT SMITH, J PAYROLL"},
          {"2025-02-06", true, 89.95, "Other", "123456", "BPAY TELSTRA"},
          {"2025-02-07", true, 12, "POS", "", "O'BRIEN'S CAFE"}}},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Lines are cleared for each bank, but the payment types created so far stay.
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        // Only the first three letters choose the bank, so nab9.csv is read as nab in that bank's
        // second layout.
        const ImportResult r = import(it.key().left(3), sourceDir() + "/tests/bankimport/statements/" + it.key() + ".csv");
        ASSERT_TRUE(r.ok());
        const QList<StoredLine> stored = lines();
        ASSERT_EQ(stored.size(), it->size());
        for (int i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE(i);
            const BankLine& want = (*it)[i];
            EXPECT_EQ(stored[i].date, QString::fromUtf8(want.date));
            EXPECT_EQ(stored[i].payment, want.payment);
            EXPECT_DOUBLE_EQ(stored[i].amount, want.amount);
            EXPECT_EQ(stored[i].paymentType, QString::fromUtf8(want.type));
            EXPECT_EQ(stored[i].paymentNumber, QString::fromUtf8(want.number));
            EXPECT_EQ(stored[i].description, QString::fromUtf8(want.description));
        }
    }
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(StatementImportTest, BadFilesAreRefusedWithTheirMessage)
{
    // A picture's opening bytes, which are not text.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QByteArray big(51 * 1024 * 1024, 'a');
    static_assert(StatementFile::MaxSize < 51 * 1024 * 1024);
    // Forty bytes are the twenty UTF-16 code units of the line without its terminator. With no
    // byte-order mark, they count as not text.
    const QByteArray utf16 = QByteArray::fromRawData(reinterpret_cast<const char*>(u"03/02/2025,-1.00,X\r\n"), 40);
    struct Case {
        const char* name;
        QByteArray bytes;
        ImportOutcome outcome;
        QString message;
    } cases[] = {
        {"empty.csv", QByteArray(), ImportOutcome::Empty, ImportMessages::Empty},
        {"blank.csv", "\r\n  \r\n\t\n", ImportOutcome::Empty, ImportMessages::Empty},
        {"picture.csv", png, ImportOutcome::NotText, ImportMessages::NotText},
        {"big.csv", big, ImportOutcome::TooLarge, ImportMessages::TooLarge},
        {"utf16.csv", utf16, ImportOutcome::NotText, ImportMessages::NotText},
    };
    // Each refused file shows one message titled Import and stores nothing.
    const QList<int> before = tables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.messages.clear();
        EXPECT_EQ(import("cba", write(c.name, c.bytes)).Outcome, c.outcome);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, c.message);
        EXPECT_EQ(prompt.messages[0].title, "Import");
        EXPECT_EQ(tables(), before);
    }
    prompt.messages.clear();
    // Text lines without a date hold no transactions, and the message names the chosen bank by its
    // full name.
    EXPECT_EQ(import("cba", write("words.csv", "Account summary\r\nOpening balance,12.00\r\n")).Outcome,
              ImportOutcome::NoTransactions);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text,
              "The file contains no transactions in the format of the selected bank (Commonwealth Bank).");
    prompt.messages.clear();
    // A file that does not exist is Unreadable; its message puts a blank line and then the details
    // after the fixed text.
    EXPECT_EQ(import("cba", path("missing.csv")).Outcome, ImportOutcome::Unreadable);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(QString::fromLatin1(ImportMessages::Unreadable) + "\n\n"));
}

TEST_F(StatementImportTest, TextIsReadInEveryEncodingABankUses)
{
    // One cba line with an accented letter, written four ways: UTF-8, UTF-8 after its byte-order
    // mark, UTF-16LE after its mark, and Latin-1.
    const QString line = QStringLiteral("03/02/2025,\"-4.50\",\"Café\",\"+0.00\"\r\n");
    // The encoder writes no mark of its own, so the FF FE mark is put in front by hand.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const QByteArray encodings[] = {
        line.toUtf8(),
        "\xEF\xBB\xBF" + line.toUtf8(),
        QByteArray("\xFF\xFE") + QByteArray(utf16(line)),
        line.toLatin1(), // the Western code page writes é as the same byte
    };
    for (const QByteArray& bytes : encodings) {
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        ASSERT_TRUE(import("cba", write("cafe.csv", bytes)).ok());
        ASSERT_EQ(lines().size(), 1);
        EXPECT_EQ(lines()[0].description, QStringLiteral("Café"));
    }
}

// Each bank's statement (NAB's in both its layouts) read as each other bank's is refused with a
// message naming the bank chosen, and nothing is stored.
TEST_F(StatementImportTest, AStatementOfOneBankImportedAsAnotherIsRefusedNamingTheBankChosen)
{
    // Twenty-four refusals are six files each read as four other banks, which holds when there are
    // five codes.
    const QStringList codes = BankCodes();
    const QList<int> before = tables();
    int refused = 0;
    for (const QString& file : codes + QStringList{"nab9"})
        for (int chosen = 0; chosen < codes.size(); ++chosen) {
            // A file is never read as its own bank, and nab9 counts as nab.
            if (codes[chosen] == file.left(3)) continue;
            SCOPED_TRACE((file + " as " + codes[chosen]).toStdString());
            prompt.messages.clear();
            const ImportResult r = import(codes[chosen], sourceDir() + "/tests/bankimport/statements/" + file + ".csv");
            EXPECT_EQ(r.Outcome, ImportOutcome::NoTransactions);
            ASSERT_EQ(prompt.messages.size(), 1);
            // The message names the chosen bank, not the file's.
            EXPECT_TRUE(prompt.messages[0].text.contains(BankNames()[chosen])) << prompt.messages[0].text.toStdString();
            EXPECT_EQ(prompt.messages[0].title, "Import");
            EXPECT_EQ(tables(), before);
            refused += r.Outcome == ImportOutcome::NoTransactions;
        }
    EXPECT_EQ(refused, 24);

    // The messages for a line of too few fields, and for text where the bank has an amount.
    prompt.messages.clear();
    import("stg", writeLines("short.csv", {"03/02/2025,SHOP,1.00,,0.00", "04/02/2025,SHOP,2.00"}));
    import("stg", writeLines("words.csv", {"03/02/2025,SHOP,1.00,,0.00", "04/02/2025,SHOP,,see over,0.00"}));
    // stg lines have five fields. The second line of the first file has three, and field 4 of the
    // second file's second line holds words where an amount goes.
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].text,
              "This file is not a statement of St George Bank: line 2 has 3 fields, where the statements of St George Bank have 5.");
    EXPECT_EQ(prompt.messages[1].text, "This file is not a statement of St George Bank: field 4 of line 2 holds \"see over\", "
                                       "where the statements of St George Bank have an amount.");
    EXPECT_EQ(tables(), before);
    // Empty fields after the last one the bank has are no fields.
    EXPECT_TRUE(import("cba", writeLines("trailing.csv", {"03/02/2025,-1.00,SHOP,0.00,,"})).ok());

    // A bank of two layouts names both; a file keeps to one of them.
    const QList<int> stored = tables();
    // The trailing-comma import above stored a line, so the snapshot taken after it is what the
    // two refusals below must leave.
    prompt.messages.clear();
    import("nab", writeLines("eight.csv", {"03 Feb 25,-1.00,1,,EFTPOS,SHOP,0.00,X"}));
    import("nab", writeLines("mixed.csv", {"03 Feb 25,-1.00,1,,EFTPOS,SHOP,0.00,Food,Shop", "04 Feb 25,-1.00,1,,EFTPOS,SHOP,0.00"}));
    // nab statements have 7 or 9 fields: a line of 8 fits neither, and a 7-field line after a
    // 9-field one mixes the two layouts.
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].text, "This file is not a statement of National Australian Bank: line 1 has 8 fields, where "
                                       "the statements of National Australian Bank have 7 or 9.");
    EXPECT_EQ(prompt.messages[1].text, "This file is not a statement of National Australian Bank: line 2 has 7 fields, where "
                                       "the lines before it have 9.");
    EXPECT_EQ(tables(), stored);
}

// Bad lines of a statement: each is put to the user as a failure of its line, naming the line
// and what is wrong; going on keeps the good lines around it.
TEST_F(StatementImportTest, BadLinesAreAskedAboutByTheirLineAndWhatIsWrong)
{
    // Each case's lines go between two of these, so every case should also store both GOOD lines.
    const QString good = "03/02/2025,-1.00,GOOD,0.00";
    struct Case {
        const char* name;
        QStringList lines; // written after the good line
        int line;          // the line the question names
        int number;        // the failure's number and description in the question
        QString description;
        int stored = 2;    // the lines stored: the good ones and what the bad ones leave
    } cases[] = {
        {"31 February", {"31/02/2024,-1.00,X,0"}, 2, 13, "The line starts with \"31/02/2024\", which is not a date."},
        {"29 February of 2023", {"29/02/2023,-1.00,X,0"}, 2, 13, "The line starts with \"29/02/2023\", which is not a date."},
        {"32 January", {"\"32/01/2024\",-1.00,X,0"}, 2, 13, "The line starts with \"32/01/2024\", which is not a date."},
        {"month 13", {"01/13/2024,-1.00,X,0"}, 2, 13, "The line starts with \"01/13/2024\", which is not a date."},
        {"zeros", {"00/00/0000,-1.00,X,0"}, 2, 13, "The line starts with \"00/00/0000\", which is not a date."},
        {"after a record of two lines", {"04/02/2025,-2.00,\"TWO", "LINES\",0.00", "00/00/0000,-1.00,X,0"}, 4,
         13, "The line starts with \"00/00/0000\", which is not a date.", 3},
        // A quote left open is not read on into the next dated line, which is read on its own.
        {"a quote left open", {"04/02/2025,-45.50,\"WOOLWORTHS", "05/02/2025,-1.00,SHOP\",0.00"}, 2,
         ImportMessages::OpenQuoteNumber, ImportMessages::OpenQuote(2, 3), 3},
        {"long description", {"05/02/2025,-1.00," + QString(10000, 'D') + ",0"}, 2,
         0xC5B, "The text for the field Description is longer than its 255 characters."},
        {"long payment number", {"05/02/2025,-1.00,Cheque " + QString(500, '7') + ",0"}, 2,
         0xC5B, "The text for the field PaymentNumber is longer than its 50 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        QStringList questions;
        // Going on after each failure keeps the good lines around it; each case raises exactly one
        // question.
        callbacks.ContinueAfterFailure = [&](const QString& message) {
            questions << message;
            return true;
        };
        const ImportResult r = import("cba", writeLines("bad.csv", QStringList{good} + c.lines + QStringList{good}));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(questions.size(), 1);
        // The question is built by LineFailure from the line, the failure's number and its
        // description.
        EXPECT_EQ(questions[0], ImportMessages::LineFailure(c.line, c.number, c.description));
        EXPECT_EQ(r.Lines, c.stored);
        EXPECT_EQ(lines().size(), r.Lines);
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XBankStatementLines WHERE Description = 'GOOD'").toInt(), 2);
    }
    EXPECT_TRUE(prompt.messages.isEmpty());

    // A Westpac file whose first line opens a quote: the question names both lines, and the second
    // line keeps its own date and amount.
    Db::exec(db(), "DELETE FROM XBankStatementLines");
    QStringList questions;
    callbacks.ContinueAfterFailure = [&](const QString& message) {
        questions << message;
        return true;
    };
    const QString open = writeLines("open.csv", {"Bank Account,Date,Narrative,Debit Amount,Credit Amount,Balance,Categories,Serial",
                                                 "032000123456,03/02/2025,\"EFTPOS WOOLWORTHS,45.50,,1954.50,POS,",
                                                 "032000123456,04/02/2025,DEPOSIT\",,\"1,250.00\",3204.50,DEP,"});
    ASSERT_TRUE(import("wpa", open).ok());
    EXPECT_EQ(questions, QStringList{ImportMessages::LineFailure(2, ImportMessages::OpenQuoteNumber, ImportMessages::OpenQuote(2, 3))});
    const QList<StoredLine> stored = lines();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].date, "2025-02-04");
    EXPECT_DOUBLE_EQ(stored[0].amount, 1250);
}

// Quoted fields as comma-separated files write them, the cheque number in a NAB line's details,
// and a line in the Western code page inside a UTF-8 file.
TEST_F(StatementImportTest, QuotedFieldsChequeNumbersAndMixedEncodingsAreReadWhole)
{
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    // A cba file of quoted fields: doubled quotes, a comma inside quotes, a line break inside
    // quotes and an empty quoted field.
    QByteArray quoted = "Date,Amount,Description,Balance\r\n"
                        "03/02/2025,\"-1.00\",\"O'Brien \"\"Q\"\" 100%\",\"+5.00\"\r\n"
                        "04/02/2025,\"-1,234.50\",\"SMITH, J\",\"+5.00\"\r\n"
                        "05/02/2025,-3.00,\"FIRST LINE\r\nSECOND LINE\",+5.00\r\n"
                        "06/02/2025,-4.00,\"\",+5.00\r\n";
    ASSERT_TRUE(import("cba", write("quoted.csv", quoted)).ok());
    QList<StoredLine> stored = lines();
    ASSERT_EQ(stored.size(), 4);
    // Doubled quotes become one in the description, while Original keeps the text as written.
    EXPECT_EQ(stored[0].description, "O'Brien \"Q\" 100%");
    EXPECT_EQ(stored[0].original, "03/02/2025,\"-1.00\",\"O'Brien \"\"Q\"\" 100%\",\"+5.00\"");
    EXPECT_EQ(stored[1].description, "SMITH, J");
    EXPECT_DOUBLE_EQ(stored[1].amount, 1234.5);
    // The line break inside quotes becomes a space in the description, while Original keeps the
    // CRLF.
    EXPECT_EQ(stored[2].description, "FIRST LINE SECOND LINE");
    EXPECT_EQ(stored[2].original, "05/02/2025,-3.00,\"FIRST LINE\r\nSECOND LINE\",+5.00");
    EXPECT_EQ(stored[3].description, "");
    // The amount -4.00 is stored as 4.
    EXPECT_DOUBLE_EQ(stored[3].amount, 4);

    Db::exec(db(), "DELETE FROM XBankStatementLines");
    // The cheque number is taken from the details field whether it stands alone or follows the
    // word CHEQUE; the third line's digits give none.
    ASSERT_TRUE(import("nab", writeLines("cheque.csv", {"04 Feb 25,-120.00,,,CHEQUE,000123,720.06",
                                                        "05 Feb 25,-80.00,,,CHEQUE,CHEQUE 000124,640.06",
                                                        "06 Feb 25,-1.00,,,EFTPOS,SHOP 12 CITY,639.06"}))
                    .ok());
    stored = lines();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].paymentNumber, "000123");
    EXPECT_EQ(stored[1].paymentNumber, "000124");
    EXPECT_EQ(stored[2].paymentNumber, "");

    Db::exec(db(), "DELETE FROM XBankStatementLines");
    const QByteArray mixed = "\xEF\xBB\xBF" "03/02/2025,-4.50,CAF\xC9,0\r\n"
                             "04/02/2025,-4.50,CAF\xC3\x89,0\r\n"
                             "05/02/2025,-4.50,\x93QUOTED\x94 \x80 5,0\r\n";
    ASSERT_TRUE(import("cba", write("mixed.csv", mixed)).ok());
    stored = lines();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].description, QStringLiteral("CAFÉ"));
    EXPECT_EQ(stored[1].description, QStringLiteral("CAFÉ"));
    EXPECT_EQ(stored[2].description, QStringLiteral("\u201CQUOTED\u201D \u20AC 5"));
}

// The records and fields of awkward texts, as the reader cuts them.
TEST_F(StatementImportTest, TheReaderCutsRecordsAndFieldsByTheQuotingRules)
{
    using StatementFile::SplitFields;
    // A quote only quotes at the start of a field, so f"g"h keeps its quotes. Spaces around a
    // quoted field are dropped, and a trailing comma adds one more empty field.
    EXPECT_EQ(SplitFields("a,\"b,c\",\"d\"\"e\",f\"g\"h, \"i\" ,"), QStringList({"a", "b,c", "d\"e", "f\"g\"h", "i", ""}));
    // A quote never closed takes the rest of the text as its field, and an empty text is one empty
    // field.
    EXPECT_EQ(SplitFields("\"open, never closed"), QStringList({"open, never closed"}));
    EXPECT_EQ(SplitFields(""), QStringList({""}));
    const auto records = [](const QString& text) {
        QStringList out;
        for (const StatementFile::Record& r : StatementFile::SplitRecords(text)) out << QString::number(r.line) + ":" + r.text;
        return out;
    };
    // Each record carries the number of the physical line it starts on; CRLF, LF and bare CR each
    // end a line.
    EXPECT_EQ(records("a\r\nb\nc\rd"), QStringList({"1:a", "2:b", "3:c", "4:d"}));
    EXPECT_EQ(records("a,\"x\r\ny\"\r\nb\n"), QStringList({"1:a,\"x\r\ny\"", "3:b"}));
    // A quote never closed holds no lines together: with no close to be found, each line becomes a
    // record of its own.
    EXPECT_EQ(records("a\r\n\"never\nclosed\nc\n"), QStringList({"1:a", "2:\"never", "3:closed", "4:c"}));
    EXPECT_EQ(records("x\"y\nz"), QStringList({"1:x\"y", "2:z"})); // a quote inside a field quotes nothing
    // A quote open across a line break into a line that starts a record ends its record there.
    const auto digitFirst = [](const QString& line) { return line.startsWith('1'); };
    const QList<StatementFile::Record> broken = StatementFile::SplitRecords("a,\"x\r\ny\r\n1,z\"\r\n2", digitFirst);
    ASSERT_EQ(broken.size(), 3);
    EXPECT_EQ(broken[0].text, "a,\"x\r\ny");
    EXPECT_EQ(broken[0].runsInto, 3);
    EXPECT_EQ(broken[1].text, "1,z\"");
    EXPECT_EQ(broken[1].line, 3);
    EXPECT_EQ(broken[1].runsInto, 0);
    EXPECT_EQ(broken[2].text, "2");
    // LooksLikeDate checks only the shape: zeros and a month of 13 pass, quoted or not, while
    // mixed separators and words fail.
    EXPECT_TRUE(StatementFile::LooksLikeDate("00/00/0000"));
    EXPECT_TRUE(StatementFile::LooksLikeDate("\"1-13-2024\""));
    EXPECT_FALSE(StatementFile::LooksLikeDate("1/2-2024"));
    EXPECT_FALSE(StatementFile::LooksLikeDate("Date"));
}

// Inputs a fuzzer made trouble with, and random ones: every import ends in one of its endings,
// stores whole lines only and leaves a sound data file.
TEST_F(StatementImportTest, ACorpusOfHostileFilesEndsInAnOutcomeAndASoundFile)
{
    // Lone and doubled quotes, an unclosed quote before a dated line, a byte-order mark alone,
    // malformed UTF-8, 100,000 commas, amounts at and past a double's range, runs of line ends,
    // impossible dates and 3,000 blank lines.
    QList<QByteArray> corpus = {
        "\"",
        "\"\"\"\"\"\"\"",
        "03/02/2025,\"",
        "03/02/2025,\"-1.00\",\"unclosed\r\n04/02/2025,-1.00,X,0\r\n",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\xFF\xFE",
        "03/02/2025,-1.00,\xC3\x28\xA0\xA1\xE2\x82,0",
        "03/02/2025,-1.00,\xED\xA0\x80,0\r\n",
        "03/02/2025" + QByteArray(100000, ','),
        "03/02/2025,1e308,X,0\r\n03/02/2025,-1e309,Y,0\r\n",
        "03/02/2025,-1.00,X,0\r\r\r\n\n\n\r",
        "99/99/9999,-1.00,X,0\r\n1/1/1,-1.00,X,0\r\n",
        "03/02/2025,\"a\"\"\"\"\",\"\",\"\"\"\"\r\n",
        QByteArray(3000, '\n') + "03/02/2025,-1.00,X,0",
    };
    // A fixed seed makes the same 40 random files on every run.
    QRandomGenerator random(61);
    QByteArray seed;
    QFile cba(sourceDir() + "/tests/bankimport/statements/cba.csv");
    ASSERT_TRUE(cba.open(QIODevice::ReadOnly));
    seed = cba.readAll();
    for (int i = 0; i < 40; ++i) {
        QByteArray b = seed;
        // Each copy of cba.csv gets 1 to 11 bytes changed: two times in three to one of the listed
        // awkward bytes, otherwise to any byte but zero.
        for (int m = random.bounded(1, 12); m > 0; --m) {
            const char pick[] = {'"', ',', '\r', '\n', '/', '0', '9', '\x80', '\xC3', ' '};
            b[random.bounded(b.size())] = random.bounded(3) ? pick[random.bounded(10)] : char(random.bounded(1, 256));
        }
        corpus << b;
    }
    // New type words are created cut to 50 characters, PaymentType's limit, which the last checks
    // hold the stored lines to.
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word.left(50)}; };
    for (int i = 0; i < corpus.size(); ++i) {
        SCOPED_TRACE(i);
        prompt.messages.clear();
        int questions = 0;
        // The import goes on after every failure, and each question must use the line-failure
        // wording.
        callbacks.ContinueAfterFailure = [&](const QString& message) {
            EXPECT_TRUE(message.startsWith("An error occured on line ")) << message.toStdString();
            ++questions;
            return true;
        };
        const int before = count("XBankStatementLines");
        const ImportResult r = import("cba", write("corpus.csv", corpus[i]));
        // A finished import adds exactly its counted lines and shows no message. A refused one
        // adds nothing, shows one message and asks no question.
        if (r.ok()) {
            EXPECT_EQ(count("XBankStatementLines"), before + r.Lines);
            EXPECT_TRUE(prompt.messages.isEmpty());
        } else {
            EXPECT_EQ(count("XBankStatementLines"), before);
            EXPECT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(questions, 0);
        }
    }
    // No stored text is over its column's limit.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XBankStatementLines WHERE LENGTH(Description) > 255 "
                               "OR LENGTH(PaymentNumber) > 50 OR LENGTH(PaymentType) > 50").toInt(),
              0);
    // SQLite's integrity check must still report the data file sound.
    EXPECT_EQ(Db::scalar(db(), "PRAGMA integrity_check").toString(), "ok");
}

// A file made before the formats read unquoted fields, or before they named their layouts, gets
// this program's formats from the upgrade scripts, however often they run.
TEST_F(StatementImportTest, TheUpgradeBringsAnOlderFilesFormatsToThoseOfANewFile)
{
    // Every formats row as text, with columns joined by | and <null> for nulls, in rowid order.
    const auto dump = [&] {
        QStringList rows;
        QSqlQuery q = Db::exec(db(), "SELECT * FROM XBankStatementFormats ORDER BY rowid");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << (q.value(i).isNull() ? "<null>" : q.value(i).toString());
            rows << row.join('|');
        }
        return rows;
    };
    // The formats a new file is seeded with, kept for comparison after the upgrade.
    const QStringList seeded = dump();
    // Runs each script the history connection holds for a revision, in Sequence order, and returns
    // how many there were.
    const auto run = [&](int revision) {
        QSqlQuery h = Db::exec(env().HistoryConnection(),
                               "SELECT Script FROM History WHERE VersionRevision = ? ORDER BY Sequence", {revision});
        int n = 0;
        while (h.next()) {
            Db::exec(db(), h.value(0).toString());
            ++n;
        }
        return n;
    };
    // A file of before the formats named their layouts: the table as it was then, and its rows.
    Db::exec(db(), "DROP TABLE XBankStatementFormats");
    // The table as eight columns. After the upgrade each dumped row has nine, and the own row's
    // ninth stays null.
    Db::exec(db(), "CREATE TABLE XBankStatementFormats ([BankVersion] TEXT(10) COLLATE NOCASE, [Pattern] TEXT(255) "
                   "COLLATE NOCASE, [Field] LONG, [Credit] LONG, [Debit] LONG, [PaymentType] LONG, [PaymentNumber] LONG, "
                   "[Description] LONG)");
    Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Description) VALUES ('own', '(.*)', 2, 0)");
    ASSERT_GT(run(109), 0); // the formats of before
    ASSERT_GT(run(140), 0);
    // Revisions 109 and 140 alone do not yet give a new file's formats.
    EXPECT_NE(dump(), QStringList{"own|(.*)|2|<null>|<null>|<null>|<null>|0|<null>"} + seeded);
    ASSERT_GT(run(200), 0);
    EXPECT_EQ(dump(), QStringList{"own|(.*)|2|<null>|<null>|<null>|<null>|0|<null>"} + seeded); // another bank's row stays
    // Running revision 200 a second time changes nothing.
    run(200);
    EXPECT_EQ(dump(), QStringList{"own|(.*)|2|<null>|<null>|<null>|<null>|0|<null>"} + seeded);
    for (const char* file : {"nab", "nab9"}) {
        SCOPED_TRACE(file);
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        ASSERT_TRUE(import("nab", sourceDir() + "/tests/bankimport/statements/" + file + ".csv").ok());
        // After the upgrade both nab layouts import, and neither stores 12345678 as a payment
        // number.
        EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM XBankStatementLines WHERE PaymentNumber = '12345678'").toInt(), 0);
    }
}

} // namespace
