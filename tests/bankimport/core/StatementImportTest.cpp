#include "DataFileFixture.h"
#include "TestPaths.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/StatementFile.h"
#include "bankimport/StatementImport.h"
#include "platform/Db.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringConverter>

namespace {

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
        services.clock = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); };
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QString writeLines(const QString& name, const QStringList& lines, const char* end = "\r\n")
    {
        return write(name, (lines.join(QString::fromLatin1(end)) + QString::fromLatin1(end)).toUtf8());
    }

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
    int count(const char* table) { return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // Every table the import writes, counted.
    QList<int> tables()
    {
        return {count("XBankStatements"), count("XBankStatementLines"), count("BPaymentTypes"), count("XPaymentTypeMaps")};
    }
    // A bank of the test's own: field 1 is the debit, field 2 the description.
    void testFormats()
    {
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Debit) VALUES ('tst', '\"?([-0-9$][^\"]*)', 1, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Description) VALUES ('tst', '(q)?(.*)', 2, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Description) VALUES ('tst', '(.*)', 2, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, PaymentType) VALUES ('tst', '([a-z]+)', 3, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Credit) VALUES ('tst', '([0-9]+', 1, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Credit) VALUES ('tst', '(.*)', 9, 0)");
        Db::exec(db(), "INSERT INTO XBankStatementFormats (BankVersion, Pattern, Field, Credit) VALUES ('tst', '(.*)', 3, 5)");
    }

    ImportCallbacks callbacks;
};

TEST_F(StatementImportTest, DatedLinesBecomeOneWorksheetWhateverTheLineEnds)
{
    const QStringList file = {"Date,Amount,Description,Balance", R"(03/02/2025,"-45.50","EFTPOS SHOP","+100.00")",
                              R"(04/02/2025,"+20.00","Direct Credit ACME","+120.00")",
                              R"(05/02/2025,"-5.00","Cheque 000123","+115.00")"};
    const ImportResult first = import("cba", writeLines("crlf.csv", file));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.Lines, 3);
    QSqlQuery q = Db::exec(db(), "SELECT Number, Date, Description FROM XBankStatements");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), first.Statement);
    EXPECT_EQ(q.value(1).toString(), "2025-03-01 09:30:00");
    EXPECT_EQ(q.value(2).toString(), path("crlf.csv"));
    const QList<StoredLine> crlf = lines();
    ASSERT_EQ(crlf.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(crlf[i].willImport);
        EXPECT_EQ(crlf[i].balance, 0);
        EXPECT_EQ(crlf[i].original, file[i + 1]);
        EXPECT_EQ(crlf[i].reconciled, crlf[i].date);
    }
    EXPECT_EQ(crlf[0].date, "2025-02-03");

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
    EXPECT_EQ(r.Outcome, ImportOutcome::OwnExport);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, ImportMessages::OwnExport);
    EXPECT_EQ(prompt.messages[0].title, "Import");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKCancel) | int(MsgBox::Information));
    EXPECT_EQ(tables(), before);
}

TEST_F(StatementImportTest, PaymentTypeWordsAreTranslatedFoundOrAskedAbout)
{
    Db::exec(db(), "INSERT INTO XPaymentTypeMaps (BankVersion, [From], [To]) VALUES ('cba', 'Cheque', 'Direct Debit')");
    QStringList asked;
    QList<NewTypeAnswer> answers = {{"create", "BPay"}, {"ignore", ""}, {"ignore", ""}, {"create", "wITHHOLDING tax"}};
    callbacks.AskNewType = [&](const QString& word) {
        asked << word;
        return answers.isEmpty() ? NewTypeAnswer{} : answers.takeFirst();
    };
    const QList<int> before = tables();
    ASSERT_TRUE(import("cba", writeLines("types.csv", {
                                                          R"(01/02/2025,"-1.00","Cheque 000777")",  // translated, although listed
                                                          R"(02/02/2025,"-2.00","eftpos SHOP")",    // listed in another case
                                                          R"(03/02/2025,"-3.00","BPAY 12 A")",      // created
                                                          R"(04/02/2025,"-4.00","bpay 13 B")",      // not asked again
                                                          R"(05/02/2025,"-5.00","Wdl ATM 1")",      // no action
                                                          R"(06/02/2025,"-6.00","Wdl ATM 2")",      // asked again
                                                          R"(07/02/2025,"+7.00","EFTPOS REFUND")",  // a receipt: no type
                                                          R"(08/02/2025,"-8.00","Transfer to C")",  // created as a listed name
                                                      }))
                    .ok());
    EXPECT_EQ(asked, QStringList({"BPAY", "Wdl ATM", "Wdl ATM", "Transfer to"}));
    QStringList types;
    for (const StoredLine& l : lines()) types << l.paymentType;
    EXPECT_EQ(types, QStringList({"Direct Debit", "EFTPOS", "BPay", "BPay", "Wdl ATM", "Wdl ATM", "", "Withholding Tax"}));
    const QList<int> after = tables();
    EXPECT_EQ(after[2], before[2] + 1); // "BPay" only
    EXPECT_EQ(after[3], before[3] + 2);
    EXPECT_EQ(Db::scalar(db(), "SELECT [To] FROM XPaymentTypeMaps WHERE [From] = 'Transfer to'").toString(), "Withholding Tax");
}

TEST_F(StatementImportTest, StoppingAfterAFailingLineKeepsNothingOfTheImport)
{
    callbacks.AskNewType = [](const QString& word) { return NewTypeAnswer{"create", word}; };
    QStringList file = {"Bank Account,Date,Narrative,Debit Amount,Credit Amount,Balance,Categories,Serial"};
    for (int i = 1; i <= 8; ++i) file << QStringLiteral("1,0%1/02/2025,SHOP %1,%1.00,,0,KIND%1,").arg(i);
    file << "Closing balance" << "1,10/02/2025,LAST,1.00,,0,POS,";
    const QString statement = writeLines("wpa.csv", file);
    QStringList questions;
    callbacks.ContinueAfterFailure = [&](const QString& message) {
        questions << message;
        return false;
    };
    const QList<int> before = tables();
    const qint64 counter = Db::scalar(db(), "SELECT NextNumber FROM UNumbers WHERE Counter = 'xbankstatement'").toLongLong();
    EXPECT_EQ(import("wpa", statement).Outcome, ImportOutcome::Stopped);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("An error occured on line 10 of the input file.\r\n\r\nError details:\r\nNumber 0x9\r\n"));
    EXPECT_TRUE(questions[0].endsWith("\r\n\r\nDo you want to continue importing the file?"));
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
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Exclamation));
}

TEST_F(StatementImportTest, AmountsDescriptionsAndAccountsAsCaptured)
{
    testFormats();
    Db::exec(db(), "INSERT INTO XAccountMaps (BankVersion, [From], [To]) VALUES ('', 'TELSTRA \"HOME\"', '6-1000')");
    Db::exec(db(), "INSERT INTO XAccountMaps (BankVersion, [From], [To]) VALUES ('', 'telstra \"home\"', '6-2000')");
    const QString file = writeLines("amounts.csv", {
                                                       R"(01/02/2025,"$1,200.00",TELSTRA "HOME",)",
                                                       "02/02/2025,12abc,O'Brien's,",
                                                       "03/02/2025,none,nothing,",
                                                       "04/02/2025,-3.50,xyz,",
                                                   });
    ASSERT_TRUE(import("tst", file, true).ok());
    QList<StoredLine> stored = lines();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0].amount, 1200);
    EXPECT_TRUE(stored[0].payment);
    EXPECT_EQ(stored[0].description, R"(TELSTRA "HOME")");
    EXPECT_EQ(stored[0].account, "6-1000");
    EXPECT_EQ(stored[1].amount, 12);
    EXPECT_EQ(stored[1].description, "O'Brien's");
    EXPECT_EQ(stored[1].original, "02/02/2025,12abc,O'Brien's,");
    EXPECT_EQ(stored[1].account, "");
    EXPECT_FALSE(stored[2].payment); // nothing captured: a receipt of 0
    EXPECT_EQ(stored[2].amount, 0);
    EXPECT_EQ(stored[3].amount, -3.5); // the sign is what the captured text carries
    EXPECT_EQ(stored[3].description, "xyz"); // the first rule's group took no part

    Db::exec(db(), "DELETE FROM XBankStatementLines");
    ASSERT_TRUE(import("tst", file, false).ok());
    stored = lines();
    EXPECT_EQ(stored[0].account, "");
}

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
        Db::exec(db(), "DELETE FROM XBankStatementLines");
        const ImportResult r = import(it.key(), sourceDir() + "/tests/bankimport/statements/" + it.key() + ".csv");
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
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QByteArray big(51 * 1024 * 1024, 'a');
    static_assert(StatementFile::MaxSize < 51 * 1024 * 1024);
    const QByteArray utf16 = QByteArray::fromRawData(reinterpret_cast<const char*>(u"03/02/2025,-1.00,X\r\n"), 40);
    struct Case {
        const char* name;
        QByteArray bytes;
        ImportOutcome outcome;
        const char* message;
    } cases[] = {
        {"empty.csv", QByteArray(), ImportOutcome::Empty, ImportMessages::Empty},
        {"blank.csv", "\r\n  \r\n\t\n", ImportOutcome::Empty, ImportMessages::Empty},
        {"picture.csv", png, ImportOutcome::NotText, ImportMessages::NotText},
        {"big.csv", big, ImportOutcome::TooLarge, ImportMessages::TooLarge},
        {"utf16.csv", utf16, ImportOutcome::NotText, ImportMessages::NotText},
        {"words.csv", "Account summary\r\nOpening balance,12.00\r\n", ImportOutcome::NoTransactions,
         ImportMessages::NoTransactions},
    };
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
    EXPECT_EQ(import("cba", path("missing.csv")).Outcome, ImportOutcome::Unreadable);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith(QString::fromLatin1(ImportMessages::Unreadable) + "\n\n"));
}

TEST_F(StatementImportTest, TextIsReadInEveryEncodingABankUses)
{
    const QString line = QStringLiteral("03/02/2025,\"-4.50\",\"Café\"\r\n");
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

} // namespace
