#include "CashbookMonthGrid.h"
#include "DataFileFixture.h"

#include "medical/AppointmentReports.h"
#include "medical/Banking.h"
#include "medical/BillPosting.h"
#include "medical/CashDrawerRules.h"
#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "accounts/OpeningBalanceSync.h"
#include "accounts/PeriodService.h"
#include "accounts/BookReports.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookReports.h"
#include "cashbook/CashbookSaveHandler.h"
#include "ledger/FinancialStatements.h"
#include "startup/modUpgrade.h"
#include "invoices/InvoicePayment.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/OwnConnection.h"
#include "platform/ReportBuilder.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QSqlRecord>

namespace {
const QDate kDay(2026, 3, 20);
const QDateTime kBankingNow(kDay, QTime(17, 30));
} // namespace

// The cash drawer and the banking of a day's takings on a fresh data file; every drawer row is
// written through the drawer's own row rules, as the grid writes it.
class DrawerFixture : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        sheet = Timesheets::CreateTimesheet(db(), kDay);
    }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values); }
    QString row(qint64 number, const QString& fields)
    {
        QSqlQuery q = Db::exec(db(), QStringLiteral("SELECT %1 FROM BTransactions WHERE [Number] = ?").arg(fields), {number});
        if (!q.next()) return QStringLiteral("(none)");
        QStringList out;
        for (int i = 0; i < q.record().count(); ++i) out << (q.isNull(i) ? QStringLiteral("Null") : q.value(i).toString());
        return out.join('|');
    }
    // Starts a row in the drawer list of one kind, fills it and runs the row check; stores it when
    // the check passes. Answers the check.
    CashDrawerRules::RowCheck write(Recordset& rs, bool payments, const QString& details, const QString& type,
                                    const QString& account, double amount)
    {
        const QMap<int, QVariant> defaults = CashDrawerRules::NewRowDefaults(kDay);
        const QList<ColumnDef> columns = CashDrawerRules::Columns();
        for (auto it = defaults.begin(); it != defaults.end(); ++it) rs.setValue(columns[it.key()].Field, it.value());
        rs.setValue("Details", details);
        rs.setValue("PaymentType", type);
        rs.setValue("Account", account);
        rs.setValue("Amount", amount);
        const CashDrawerRules::RowCheck check = CashDrawerRules::CheckRow(db(), rs, payments);
        if (check.column < 0) CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kBankingNow);
        return check;
    }
    qint64 drawer(bool payment, const QString& type, double amount, const QString& account = "1004", const QDate& day = kDay)
    {
        Recordset rs;
        const CashbookRecord::Statement s = CashDrawerRules::DayQuery(payment, day);
        rs.Open(db(), s.sql, s.values);
        rs.AddNew();
        const CashDrawerRules::RowCheck c = write(rs, payment, "Desk", type, account, amount);
        EXPECT_EQ(c.column, -1) << c.message.toStdString();
        const qint64 number = rs.Value("Number").toLongLong();
        if (day != kDay) Db::exec(db(), "UPDATE BTransactions SET [Date] = ?, SortDate = ? WHERE [Number] = ?",
                                  {vb::SqlDate(day), vb::SqlDate(day), number});
        return number;
    }
    Banking::Request request(double banked, QList<QPair<qint64, bool>> lines = {})
    {
        Banking::Request r;
        r.day = kDay;
        r.sheet = sheet;
        r.openingCash = 20;
        r.pettyCash = 10;
        r.bankedCash = banked;
        r.lines = lines;
        return r;
    }
    qint64 bankRow() { return value("SELECT [Number] FROM BTransactions WHERE ReferenceCode = 'BANK'").toLongLong(); }
    // A data file of its own for a case of a table, with the day's sheet.
    void freshFile()
    {
        env().CloseConnection();
        env().CreateDatabase(dir.path(), QStringLiteral("Books%1").arg(++files), false);
        sheet = Timesheets::CreateTimesheet(db(), kDay);
    }
    // Every row of the cashbook and the day sheets, to show that a failed banking wrote nothing.
    QString snapshot()
    {
        QString s;
        for (const char* sql : {"SELECT * FROM BTransactions ORDER BY [Number]", "SELECT * FROM MTimesheets ORDER BY [Number]",
                                "SELECT COUNT(*) FROM UAudit"}) {
            QSqlQuery q = Db::exec(db(), sql);
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i) s += q.value(i).toString() + '|';
                s += '\n';
            }
        }
        return s;
    }
    ReportModel report(const char* name, const QString& parameter, const QVariant& v)
    {
        ReportBuilderRegistry registry;
        AppointmentReports::Register(registry);
        ReportParameters p;
        p.set(parameter, v);
        return registry.find(name)->Build(p, db());
    }
    // A patient's bill posted on the day and its invoice paid by type; without a bill, an invoice
    // of the same client paid the same way.
    qint64 paidInvoice(const QString& type, bool billed)
    {
        Db::exec(db(), "INSERT OR IGNORE INTO BClients ([Number], Name) VALUES ('SMITH', 'Smith')");
        qint64 invoice = 0;
        if (billed) {
            const qint64 bill = Counters::Next(env().Connection(), "bill");
            Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, 1, 0, 'SMITH')",
                     {bill, sheet});
            Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, BillCode, Fee, Total, Account) "
                           "VALUES (?, ?, '23', 'PP - Account', 60, 60, '1004')",
                     {bill, Counters::Next(env().Connection(), "BillLine")});
            const BillPosting::Result posted = BillPosting::Post(db(), bill, 0, kDay);
            EXPECT_TRUE(posted.Ok) << posted.Error.toStdString();
            invoice = posted.InvoiceNumber;
        } else {
            invoice = Counters::Next(env().Connection(), "DInvoice");
            Db::exec(db(), "INSERT INTO DInvoices ([Number], Client, [Date]) VALUES (?, 'SMITH', ?)", {invoice, vb::SqlDate(kDay)});
            Db::exec(db(), "INSERT INTO DInvoiceLines (LineNumber, InvoiceNumber, [Date], Description, Account, Price, TotalDue, "
                           "StillDue, SortDate) VALUES (?, ?, ?, 'Other', '1004', 60, 60, 60, ?)",
                     {Counters::Next(env().Connection(), "DInvoiceLine"), invoice, vb::SqlDate(kDay), vb::SqlDate(kDay)});
        }
        InvoicePayment::Request r;
        r.ledger = InvoiceLedger::Ledger::Debtors;
        r.invoiceNumber = invoice;
        r.invoiceText = QString::number(invoice);
        r.amountText = "$60.00";
        r.dateText = "20/03/2026";
        r.type = type;
        r.number = "501";
        r.details = "Smith (invoice " + QString::number(invoice);
        r.account = "5001";
        const InvoicePayment::Result paid = InvoicePayment::Post(db(), r, 0, env().UserName(), kBankingNow);
        EXPECT_EQ(paid.outcome, InvoicePayment::Outcome::Posted) << paid.text.toStdString();
        return paid.parent;
    }

    // A data file of its own with the year from 1 July 2025, bank and proprietors' funds of 10,000,
    // in the accounting model given (the file's own when empty).
    void freshYear(const QString& model = {})
    {
        freshFile();
        if (!model.isEmpty()) env().SaveSetting("AccountingModel", model);
        const qint64 year = PeriodService::CreatePeriod(db(), QDate(2025, 7, 1), QDate(2026, 6, 30));
        OpeningBalanceSync::Sync(db(), year, QDate(2025, 7, 1));
        for (const char* account : {"5001", "7001"})
            Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = 10000 WHERE Account = ? AND [Period] = ?", {account, year});
    }
    // The year's figures the books are judged by: the balance sheet's bank and drawer, the
    // cashbook's bank, and the trial balance's total debits and credits.
    struct Books {
        double bank = 0, drawer = 0, cashbook = 0, debits = 0, credits = 0;
    };
    Books books()
    {
        ReportParameters p;
        p.set("StartDate", "01/07/2025");
        p.set("EndDate", "30/06/2026");
        p.set("ShowYTD", true);
        p.set("Detail", 9);
        const ReportModel bs = BalanceSheetReport().Build(p, db());
        auto line = [&](const char* code) {
            if (const Report::Section* s = bs.section("AssetDetail"))
                for (const Report::Row& l : s->rows)
                    if (l.style == Report::Style::Detail && l.cells.value(0).toString().trimmed().startsWith(QString(code) + " "))
                        return l.cells.value(1).toDouble();
            return 0.0;
        };
        Books b;
        b.bank = line("5001");
        b.drawer = line("5003");
        b.cashbook = CashbookReports::Reconcile(db(), QDate(2025, 7, 1), QDate(2026, 6, 30)).cashbook;
        const ReportModel tb = BookReports::TrialBalanceSummary().Build(p, db());
        for (const Report::Row& total : tb.section("Detail")->rows)
            if (total.style == Report::Style::GrandTotal) {
                b.debits = total.cells.value(1).toDouble();
                b.credits = total.cells.value(2).toDouble();
            }
        return b;
    }

    qint64 sheet = 0;
    int files = 0;
};

using CashDrawerTest = DrawerFixture;
using BankingTest = DrawerFixture;

TEST_F(CashDrawerTest, ARowTakesItsKindNumberAndDayAtItsFirstWrite)
{
    const qint64 next = value("SELECT NextNumber FROM UNumbers WHERE Counter = 'Transaction'").toLongLong();
    const qint64 payment = drawer(true, "Cash", 12.5, "1004");
    EXPECT_EQ(payment, next);
    EXPECT_EQ(row(payment, "Payment, AmountMultiplier, CashDraw, ParentNumber, [Date], SortDate, Amount"),
              "1|-1|1|0|2026-03-20|2026-03-20|12.5");
    // A receipt is signed 1, also on an asset account ("Petty cash").
    const qint64 receipt = drawer(false, "Cash", 40, "5002");
    EXPECT_EQ(row(receipt, "Payment, AmountMultiplier, CashDraw, ParentNumber"), "0|1|1|0");

    // A later write keeps the kind it was first written with, whichever list is on show.
    Recordset rs;
    rs.Open(db(), "SELECT * FROM BTransactions WHERE [Number] = ?", {receipt});
    rs.setValue("Account", "1004");
    EXPECT_EQ(CashDrawerRules::CheckRow(db(), rs, true).column, -1);
    CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kBankingNow);
    EXPECT_EQ(row(receipt, "[Number], Payment, AmountMultiplier"), QStringLiteral("%1|0|1").arg(receipt));

    // Each write of an amount has its audit row.
    EXPECT_EQ(value("SELECT group_concat(AuditAction || ':' || AuditRecord || ':' || printf('%g', AuditAmount) || ':' || AuditArea, ';') "
                    "FROM UAudit ORDER BY AuditNumber")
                  .toString(),
              QStringLiteral("added:%1:12.5:transactions (payments);added:%2:40:transactions (receipts)").arg(payment).arg(receipt));

    // The list of a kind holds that day's rows of that kind only.
    drawer(false, "Cash", 9, "1004", kDay.addDays(-1));
    Recordset list;
    const CashbookRecord::Statement receipts = CashDrawerRules::DayQuery(false, kDay);
    list.Open(db(), receipts.sql, receipts.values);
    EXPECT_EQ(list.RecordCount(), 1);
}

TEST_F(CashDrawerTest, MissingFieldsAreToldInOrderAndTheCursorGoesToTheLeftmost)
{
    struct Case {
        const char *details, *type, *account, *message;
        int column;
    } cases[] = {
        {"", "", "", "Please enter a description for this transaction.\nAccount cannot be empty.\nPayment type cannot be empty.\n", 0},
        {"Float", "", "", "Account cannot be empty.\nPayment type cannot be empty.\n", 1},
        {"Float", "Cash", "", "Account cannot be empty.\n", 2},
        {"", "Cash", "1004", "Please enter a description for this transaction.\n", 0},
        {"Float", "Cash", "1004", "", -1},
    };
    for (const Case& c : cases) {
        Recordset rs;
        const CashbookRecord::Statement s = CashDrawerRules::DayQuery(false, kDay);
        rs.Open(db(), s.sql, s.values);
        rs.AddNew();
        const CashDrawerRules::RowCheck check = write(rs, false, c.details, c.type, c.account, 5);
        EXPECT_EQ(check.message, QString::fromLatin1(c.message)) << c.details << c.type << c.account;
        EXPECT_EQ(check.column, c.column) << c.details << c.type << c.account;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE CashDraw <> 0").toInt(), 1);
}

TEST_F(CashDrawerTest, ABankedRowIsNotDeleted)
{
    const qint64 banked = drawer(false, "Cash", 100);
    const qint64 open = drawer(false, "Cheque", 30);
    ASSERT_TRUE(Banking::Bank(db(), request(130), env().UserName(), {}).ok);
    EXPECT_EQ(CashDrawerRules::Delete(db(), banked, env().UserName(), kBankingNow), CashDrawerRules::DeleteOutcome::Banked);
    EXPECT_EQ(CashDrawerRules::Delete(db(), open, env().UserName(), kBankingNow), CashDrawerRules::DeleteOutcome::Deleted);
    EXPECT_EQ(CashDrawerRules::Delete(db(), open, env().UserName(), kBankingNow), CashDrawerRules::DeleteOutcome::Gone);
    EXPECT_EQ(row(banked, "Amount"), "100");
    EXPECT_EQ(value("SELECT AuditAction || ':' || printf('%g', AuditAmount) FROM UAudit WHERE AuditRecord = ? ORDER BY AuditNumber DESC", {open})
                  .toString(),
              "deleted:-30");
    // The day sheet of a banked day is kept, so the day never gets a second bank row.
    EXPECT_EQ(Timesheets::DeleteRefusal(db(), sheet), QString::fromLatin1(Timesheets::BankedMessage));
    EXPECT_EQ(Timesheets::DeleteTimesheet(db(), sheet), Timesheets::DeleteOutcome::Refused);
}

TEST(BankingMoneyTest, TextsAreAustralianCurrencyAndReadBackWithTheirSign)
{
    EXPECT_EQ(Banking::MoneyText(1234.5), "$1,234.50");
    EXPECT_EQ(Banking::MoneyText(-12), "-$12.00");
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"$1,234.50", 1234.5}, {"-$12.00", -12}, {"12.5", 12.5}, {"($3.00)", -3}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Banking::ReadMoney(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(Banking::ClampBanked(500, 180), 180);
    EXPECT_DOUBLE_EQ(Banking::ClampBanked(-5, 180), 0);
    EXPECT_DOUBLE_EQ(Banking::ClampBanked(130, 180), 130);
}

TEST_F(BankingTest, TheFirstBankingOfADayBanksAllTheCash)
{
    const qint64 a = drawer(false, "Cash", 100), b = drawer(false, "Cash", 50);
    const Banking::View v = Banking::Consolidate(db(), kDay, 20, 10);
    EXPECT_DOUBLE_EQ(v.TotalCash, 180);
    EXPECT_DOUBLE_EQ(v.BankedCash, 180);
    EXPECT_DOUBLE_EQ(v.BankTotal, 180);
    EXPECT_TRUE(v.Lines.isEmpty());

    const Banking::Result r = Banking::Bank(db(), request(180), env().UserName(), kBankingNow);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const qint64 bank = r.bankRow;
    EXPECT_EQ(bank, bankRow());
    EXPECT_EQ(row(bank, "[Date], Details, ReferenceCode, ReferenceNumber, Account, HasChildren, Amount"),
              QStringLiteral("2026-03-20|Bank|BANK|%1|1000 - 1999|1|180").arg(sheet));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE Details = 'Cash Funds Retained'").toInt(), 0);
    const qint64 funds = value("SELECT [Number] FROM BTransactions WHERE Details = 'Cash Funds Banked'").toLongLong();
    EXPECT_EQ(row(funds, "Amount, AmountMultiplier, PaymentType, Account, ParentNumber, Payment, CashDraw, BankedDate"),
              QStringLiteral("30|1|Cash|5003|%1|0|0|2026-03-20").arg(bank)); // a receipt: drawer to bank
    for (const qint64 receipt : {a, b})
        EXPECT_EQ(row(receipt, "ParentNumber, BankedCashDraw, BankedDate"), QStringLiteral("%1|1|2026-03-20").arg(bank));
    EXPECT_EQ(value("SELECT printf('%g|%g', IntroducedCash, BankedCash) FROM MTimesheets WHERE [Number] = ?", {sheet}).toString(), "10|180");
    EXPECT_TRUE(value("SELECT 1 FROM UAudit WHERE AuditRecord = ? AND AuditAction = 'added'", {bank}).isValid());

    // The slip of the day: no cheques, the cash line and the total.
    const ReportModel slip = report("BankSummary", "Date", "20/03/2026");
    const Report::Section* s = slip.section("Detail");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rows.size(), 2);
    EXPECT_EQ(s->rows[0].cells[0].toString(), "Cash");
    EXPECT_EQ(Report::formatValue(s->rows[0].cells[5], Report::Kind::Money), "$180.00");
    EXPECT_EQ(Report::formatValue(s->rows[1].cells[5], Report::Kind::Money), "$180.00");
}

TEST_F(BankingTest, CashKeptBackIsRetainedAndProposedLessNextTime)
{
    drawer(false, "Cash", 100), drawer(false, "Cash", 50);
    // Another row of the day on the retained-cash account is not the banking's.
    CashbookRecord::Insert(db(), {{"Number", Counters::Next(env().Connection(), "Transaction")}, {"Date", kDay}, {"Details", "Float"},
                                  {"Account", "5003"}, {"Amount", -7}, {"PaymentType", "Cash"}, {"ParentNumber", 0}});
    const qint64 other = value("SELECT [Number] FROM BTransactions WHERE Details = 'Float'").toLongLong();

    ASSERT_TRUE(Banking::Bank(db(), request(180), env().UserName(), kBankingNow).ok);
    const qint64 bank = bankRow();
    const Banking::Result lowered = Banking::Bank(db(), request(130), env().UserName(), kBankingNow);
    ASSERT_TRUE(lowered.ok);
    EXPECT_EQ(lowered.bankRow, bank);
    EXPECT_DOUBLE_EQ(lowered.amount, 130);
    // A payment from the bank into the drawer.
    EXPECT_EQ(value("SELECT printf('%g|%d|%d|%d', Amount, AmountMultiplier, Payment, ParentNumber) FROM BTransactions "
                    "WHERE Details = 'Cash Funds Retained'")
                  .toString(),
              QStringLiteral("50|-1|1|%1").arg(bank));
    EXPECT_EQ(row(bank, "Amount"), "130");
    EXPECT_DOUBLE_EQ(Banking::GetRetainedCash(db(), kDay), 50);
    const Banking::View again = Banking::Consolidate(db(), kDay, 20, 10);
    EXPECT_DOUBLE_EQ(again.TotalCash, 180);
    EXPECT_DOUBLE_EQ(again.BankedCash, 130);
    EXPECT_EQ(Banking::MoneyText(again.BankedCash), "$130.00");

    // More than the total banks the total; a negative figure banks nothing; one bank row throughout.
    const Banking::Result all = Banking::Bank(db(), request(500), env().UserName(), kBankingNow);
    EXPECT_DOUBLE_EQ(all.bankedCash, 180);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE Details = 'Cash Funds Retained'").toInt(), 0);
    const Banking::Result none = Banking::Bank(db(), request(-20), env().UserName(), kBankingNow);
    EXPECT_DOUBLE_EQ(none.bankedCash, 0);
    EXPECT_EQ(value("SELECT Amount FROM BTransactions WHERE Details = 'Cash Funds Retained'").toDouble(), 180);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'").toInt(), 1);
    EXPECT_EQ(row(other, "Amount, ParentNumber"), "-7|0");
}

TEST_F(BankingTest, ChequesAreTickedIntoTheDaysBankingAndTakenOutAgain)
{
    drawer(false, "Cash", 100);
    const qint64 cheque = drawer(false, "Cheque", 45, "1004", kDay.addDays(-3));
    const qint64 billPaid = paidInvoice("Cheque", true);
    paidInvoice("Cheque", false);

    Banking::View v = Banking::Consolidate(db(), kDay, 20, 10);
    ASSERT_EQ(v.Lines.size(), 2);
    QList<qint64> listed;
    for (const Banking::Line& l : v.Lines) {
        listed << l.Number;
        EXPECT_FALSE(l.Banked);
    }
    EXPECT_TRUE(listed.contains(cheque));
    EXPECT_TRUE(listed.contains(billPaid));
    EXPECT_DOUBLE_EQ(v.BankTotal, 130);

    ASSERT_TRUE(Banking::Bank(db(), request(130, {{cheque, true}, {billPaid, false}}), env().UserName(), kBankingNow).ok);
    const qint64 bank = bankRow();
    EXPECT_EQ(row(cheque, "ParentNumber, BankedDate, BankedCashDraw"), QStringLiteral("%1|2026-03-20|1").arg(bank));
    EXPECT_EQ(row(bank, "Amount"), "175");
    v = Banking::Consolidate(db(), kDay, 20, 10);
    ASSERT_EQ(v.Lines.size(), 2);
    EXPECT_EQ(v.Lines[0].Number, cheque); // banked on the day: first, ticked
    EXPECT_TRUE(v.Lines[0].Banked);
    EXPECT_DOUBLE_EQ(v.BankTotal, 175);

    ASSERT_TRUE(Banking::Bank(db(), request(130, {{cheque, false}, {billPaid, false}}), env().UserName(), kBankingNow).ok);
    EXPECT_EQ(row(cheque, "ParentNumber, BankedDate, BankedCashDraw"), "0|Null|0");
    EXPECT_EQ(row(bank, "Amount"), "130");
    // Each time the cheque moved into the banking and out again it wrote its audit row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM UAudit WHERE AuditRecord = ? AND AuditAction = 'modified' AND AuditAmount = 0 "
                    "AND AuditUser = ?",
                    {cheque, env().UserName()})
                  .toInt(),
              2);

    // A drawer payment in cash lowers the cash and is banked as a line of the bank row, which is
    // then the money taken to the bank.
    const qint64 paidOut = drawer(true, "Cash", 15);
    EXPECT_DOUBLE_EQ(Banking::Consolidate(db(), kDay, 20, 10).TotalCash, 115);
    ASSERT_TRUE(Banking::Bank(db(), request(115), env().UserName(), kBankingNow).ok);
    EXPECT_EQ(row(paidOut, "ParentNumber, BankedCashDraw, BankedDate"), QStringLiteral("%1|1|2026-03-20").arg(bank));
    EXPECT_EQ(row(bank, "Amount"), "115");
}

// Another user ticks the day's banking in the cashbook (the bank presented it) while this user has
// the banking view and the cashbook's receipts open. Banking the day again with the cheque unticked,
// and deleting the "Bank" row the grid still shows unticked, are each refused inside their own
// transaction with what to do first, and nothing is written. Once the other user unticks it, both
// go through.
TEST_F(BankingTest, ABankingAnotherUserTickedMeanwhileIsNotTakenApart)
{
    Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    drawer(false, "Cash", 100);
    const qint64 cheque = drawer(false, "Cheque", 40);
    ASSERT_TRUE(Banking::Bank(db(), request(130, {{cheque, true}}), env().UserName(), kBankingNow).ok);
    const qint64 bank = bankRow();
    ASSERT_EQ(row(bank, "Amount, Reconciled"), "170|0");
    // What this user has open: the day consolidated, and the month's receipts in the cashbook's grid.
    ASSERT_EQ(Banking::Consolidate(db(), kDay, 20, 10).Lines.size(), 1);
    CashbookMonthGrid receipts(db(), false, kDay);
    DataFlexGridCore& grid = receipts.grid;
    CashbookSaveHandler handler;
    grid.events().BeforeDelete = [&](bool& cancel) { cancel = handler.BeforeDelete(db(), false, grid); };
    grid.events().AfterDelete = [&] { handler.AfterDelete(db(), false, env().UserName(), &grid); };
    grid.Populate();
    ASSERT_TRUE(grid.Find(QStringLiteral("Number = %1").arg(bank)));
    // The other user's tick (or untick) of the bank row, reaching its lines.
    const auto tickedElsewhere = [&](bool ticked) {
        OwnConnection other(db().databaseName(), false);
        Db::exec(other.db(), "UPDATE BTransactions SET Reconciled = ?, ReconciledDate = ? WHERE [Number] = ? OR ParentNumber = ?",
                 {ticked ? 1 : 0, ticked ? QVariant("2026-03-23") : QVariant(), bank, bank});
    };
    tickedElsewhere(true);
    const QString ticked = snapshot();

    const Banking::Result again = Banking::Bank(db(), request(130, {{cheque, false}}), env().UserName(), kBankingNow);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, Banking::TickedBankingNotBanked);
    EXPECT_EQ(snapshot(), ticked);
    EXPECT_FALSE(handler.RemoveRow(db(), [&] { grid.Delete(); }));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, CashbookRecord::TickedBankingNotDeleted);
    EXPECT_EQ(prompt.messages[0].title, "Delete");
    EXPECT_EQ(snapshot(), ticked);

    tickedElsewhere(false);
    ASSERT_TRUE(Banking::Bank(db(), request(130, {{cheque, false}}), env().UserName(), kBankingNow).ok);
    EXPECT_EQ(row(cheque, "ParentNumber, BankedCashDraw, Reconciled"), "0|0|0");
    EXPECT_EQ(row(bank, "Amount"), "130");
    ASSERT_TRUE(grid.Find(QStringLiteral("Number = %1").arg(bank)));
    EXPECT_TRUE(handler.RemoveRow(db(), [&] { grid.Delete(); }));
    EXPECT_EQ(row(bank, "Amount"), "(none)");
    EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions WHERE CashDraw <> 0 AND (ParentNumber <> 0 OR BankedCashDraw <> 0 "
                    "OR Reconciled <> 0)").toInt(),
              0);
    EXPECT_EQ(prompt.messages.size(), 1);
}

TEST_F(BankingTest, CashOnAnAccountMissingFromTheChartIsCountedAsItIsBanked)
{
    const qint64 lost = drawer(false, "Cash", 25, "9999");
    drawer(false, "Cash", 100);
    const Banking::View v = Banking::Consolidate(db(), kDay, 0, 0);
    EXPECT_DOUBLE_EQ(v.TotalCash, 125);
    Banking::Request r = request(125);
    r.openingCash = r.pettyCash = 0;
    const Banking::Result done = Banking::Bank(db(), r, env().UserName(), kBankingNow);
    ASSERT_TRUE(done.ok);
    EXPECT_DOUBLE_EQ(done.amount, 125);
    EXPECT_EQ(row(lost, "ParentNumber"), QString::number(done.bankRow));
}

TEST_F(BankingTest, AFailureAfterTheBankRowIsWrittenChangesNothing)
{
    drawer(false, "Cash", 100);
    const qint64 cheque = drawer(false, "Cheque", 45);
    const QString before = snapshot();
    // The bank row's amount cannot be written: the banking stops after the row and the marks.
    Db::exec(db(), "CREATE TRIGGER FailBank BEFORE UPDATE OF HasChildren ON BTransactions WHEN NEW.ReferenceCode = 'BANK' "
                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    const Banking::Result r = Banking::Bank(db(), request(150, {{cheque, true}}), env().UserName(), kBankingNow);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("forced failure")) << r.error.toStdString();
    EXPECT_EQ(snapshot(), before);

    // A ticked line banked on another day meanwhile fails the banking too.
    Db::exec(db(), "DROP TRIGGER FailBank");
    Db::exec(db(), "UPDATE BTransactions SET BankedCashDraw = 1, BankedDate = '2026-03-19' WHERE [Number] = ?", {cheque});
    const QString meanwhile = snapshot();
    const Banking::Result taken = Banking::Bank(db(), request(150, {{cheque, true}}), env().UserName(), kBankingNow);
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(taken.error, QString::fromLatin1(Banking::LineTakenMeanwhile));
    EXPECT_EQ(snapshot(), meanwhile);
}

// The cash that came into the drawer (opening cash and petty cash) is banked on a row told apart
// from the cash kept back by its sign, so a figure below nil is refused and nothing is written,
// where it once banked the takings whole beside a smaller figure shown. A cent below nil is below.
TEST_F(BankingTest, AnOpeningOrPettyCashBelowNilIsRefusedAndNothingIsWritten)
{
    drawer(false, "Cash", 100);
    const struct {
        double opening, petty;
        const char* refusal;
    } cases[] = {{-50, 0, Banking::NegativeOpeningCash},
                 {-0.01, 10, Banking::NegativeOpeningCash},
                 {20, -5, Banking::NegativePettyCash},
                 {-50, -5, Banking::NegativeOpeningCash}};
    const QString before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(Banking::CashFiguresRefusal(c.opening, c.petty), QString::fromLatin1(c.refusal));
        Banking::Request r = request(Banking::Consolidate(db(), kDay, c.opening, c.petty).BankedCash);
        r.openingCash = c.opening;
        r.pettyCash = c.petty;
        const Banking::Result refused = Banking::Bank(db(), r, env().UserName(), kBankingNow);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, QString::fromLatin1(c.refusal));
        EXPECT_EQ(snapshot(), before);
    }
    // Nil is no refusal: the bank row is then what the banking view shows.
    EXPECT_TRUE(Banking::CashFiguresRefusal(0, 0).isEmpty());
    const Banking::View v = Banking::Consolidate(db(), kDay, 0, 0);
    Banking::Request r = request(v.BankedCash);
    r.openingCash = r.pettyCash = 0;
    const Banking::Result done = Banking::Bank(db(), r, env().UserName(), kBankingNow);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_DOUBLE_EQ(done.amount, v.BankTotal);
    EXPECT_DOUBLE_EQ(done.amount, 100);
}

TEST_F(BankingTest, TheCandidatesAreReadByIndex)
{
    QStringList plan;
    QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN " + Banking::CandidatesSql(), {"2026-03-20"});
    while (q.next()) plan << q.value(3).toString();
    const QString text = plan.join("; ");
    EXPECT_TRUE(text.contains("USING INDEX BTransactions_Unbanked")) << text.toStdString();
    EXPECT_TRUE(text.contains("USING INDEX BTransactions_BankedDay")) << text.toStdString();
    EXPECT_FALSE(text.contains("SCAN")) << text.toStdString();
}

// The daybook of a day: Smith's gap bill and veterans' line, 10.00 of it paid in cash that day.
TEST_F(BankingTest, TheDaybookSplitsEachBillByWhoPaysAndHow)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('SMITH', 'Smith'), ('MEDI', 'Medicare'), ('DVA', 'Veterans')");
    env().SaveSetting("MedicareClient", "MEDI");
    env().SaveSetting("RepatClient", "DVA");
    const qint64 bill = Counters::Next(env().Connection(), "bill");
    Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, 1, 0, 'SMITH')",
             {bill, sheet});
    Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, BillCode, Fee, Medicare, Gap, Repat, Total, Account) "
                   "VALUES (?, ?, '23', 'pp - gap', 45, 30, 15, 0, 45, '1004'), (?, ?, '36', 'BB - Repat', 20, 0, 0, 20, 20, '1004')",
             {bill, Counters::Next(env().Connection(), "BillLine"), bill, Counters::Next(env().Connection(), "BillLine")});
    const BillPosting::Result posted = BillPosting::Post(db(), bill, 0, kDay);
    ASSERT_TRUE(posted.Ok) << posted.Error.toStdString();
    InvoicePayment::Request pay;
    pay.ledger = InvoiceLedger::Ledger::Debtors;
    pay.invoiceNumber = posted.InvoiceNumber;
    pay.invoiceText = QString::number(posted.InvoiceNumber);
    pay.amountText = "$10.00";
    pay.dateText = "20/03/2026";
    pay.type = "Cash";
    pay.details = "Smith";
    pay.account = "5001";
    ASSERT_EQ(InvoicePayment::Post(db(), pay, 0, env().UserName(), kBankingNow).outcome, InvoicePayment::Outcome::Posted);

    const ReportModel m = report("Daybook", "StartDate", kDay);
    const Report::Section* s = m.section("Detail");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rows.size(), 2);
    QStringList captions;
    for (const Report::Column& c : s->columns) captions << c.caption;
    EXPECT_EQ(captions.join(','), "Patient,Billing,Cash,Cheque,Credit,Account,Medicare,Vet Affairs,Workers Comp,Total");
    auto texts = [](const Report::Row& r) {
        QStringList out;
        for (const QVariant& v : r.cells) out << v.toString();
        return out.join('|');
    };
    EXPECT_EQ(texts(s->rows[0]), "Smith|65|10|0|0|5|30|20|0|65");
    EXPECT_EQ(texts(s->rows[1]), "Total|65|10|0|0|5|30|20|0|65");
    EXPECT_EQ(s->rows[1].style, Report::Style::Total);
    // Another day has no bills.
    EXPECT_TRUE(report("Daybook", "StartDate", kDay.addDays(1)).section("Detail")->rows.isEmpty());
}

TEST_F(BankingTest, TheScheduleListsEachDaysBookingsByTime)
{
    const Practitioners::Added a = Practitioners::Add(db());
    ASSERT_EQ(a.Outcome, Practitioners::AddOutcome::Added);
    Practitioners::Rename(db(), a.Practitioner.Number, "Dr Lee");
    const QString field = QStringLiteral("Client_%1").arg(a.Practitioner.BoundColumn);
    Db::exec(db(), QStringLiteral("UPDATE MTimesheetLines SET %1 = 'Smith' WHERE SheetNumber = ? AND [Time] = '09:15'").arg(field),
             {sheet});
    Db::exec(db(), QStringLiteral("UPDATE MTimesheetLines SET %1 = 'Jones' WHERE SheetNumber = ? AND [Time] = '08:00'").arg(field),
             {sheet});
    const qint64 later = Timesheets::CreateTimesheet(db(), kDay.addDays(10));
    Db::exec(db(), QStringLiteral("UPDATE MTimesheetLines SET %1 = 'Brown' WHERE SheetNumber = ?").arg(field), {later});

    ReportBuilderRegistry registry;
    AppointmentReports::Register(registry);
    ReportParameters p;
    p.set("StartDate", "20/03/2026");
    p.set("EndDate", "21/03/2026");
    const ReportModel m = registry.find("MedicalSchedule")->Build(p, db());
    const Report::Section* s = m.section("Detail");
    ASSERT_TRUE(s);
    QStringList rows;
    for (const Report::Row& r : s->rows) rows << r.cells[0].toString() + '|' + r.cells[1].toString() + '|' + r.cells[2].toString();
    EXPECT_EQ(rows, QStringList({"Friday, 20 March 2026||", "08:00|Dr Lee|Jones", "09:15|Dr Lee|Smith"}));
    EXPECT_EQ(s->rows[0].style, Report::Style::Caption);
}

// A day banked on books of the year from 1 July 2025 with bank and proprietors' funds of 10,000:
// the cash kept back and the float move the drawer account and the bank as the money moved, the
// bank row is the signed sum of its lines, and a day with nothing to bank writes no rows; the
// balance sheet's bank is the cashbook's and the trial balance balances.
TEST_F(BankingTest, ABankedDayMovesTheBankAndTheDrawerAsTheMoneyMoved)
{
    struct Case {
        const char* name;
        double paidOut, taken; // cash paid out of and taken into the drawer
        double opening, petty, banked;
        double bank, drawer;   // the balance sheet's after the banking
        double bankRow;        // the bank row's amount; below 0: no bank row
    };
    const Case cases[] = {
        // Nothing goes to the bank: the payout stays in the drawer, for a banking whose cash covers it.
        {"a day that only paid out", 3.19, 0, 0, 0, 0, 10000, -3.19, -1},
        {"150 taken, a float of 30, 130 banked and 50 kept", 0, 150, 20, 10, 130, 10130, 20, 130},
        {"150 taken, the float banked with it", 0, 150, 20, 10, 180, 10180, -30, 180},
        {"nothing in the drawer", 0, 0, 0, 0, 0, 10000, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshYear();
        if (c.paidOut) drawer(true, "Cash", c.paidOut, "4012");
        if (c.taken) drawer(false, "Cash", 100), drawer(false, "Cash", c.taken - 100);

        Banking::Request r = request(c.banked);
        r.openingCash = c.opening;
        r.pettyCash = c.petty;
        const int rows = value("SELECT COUNT(*) FROM BTransactions").toInt();
        const Banking::Result done = Banking::Bank(db(), r, env().UserName(), kBankingNow);
        ASSERT_TRUE(done.ok) << done.error.toStdString();
        EXPECT_EQ(done.nothingBanked, c.bankRow < 0);
        if (c.bankRow < 0) {
            EXPECT_EQ(value("SELECT COUNT(*) FROM BTransactions").toInt(), rows);
        } else {
            EXPECT_DOUBLE_EQ(done.amount, c.bankRow);
            EXPECT_EQ(row(bankRow(), "Amount"), QString::number(c.bankRow));
        }

        const Books b = books();
        EXPECT_NEAR(b.bank, c.bank, 0.005);
        EXPECT_NEAR(b.cashbook, c.bank, 0.005);
        EXPECT_NEAR(b.drawer, c.drawer, 0.005);
        EXPECT_NEAR(b.debits, b.credits, 0.005);
        // The bank row's lines are what moved the bank: its amount is their signed sum.
        EXPECT_NEAR(value("SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE HasChildren = 0 AND CashDraw = 0")
                            .toDouble(),
                    c.bank - 10000
                        - value("SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE CashDraw <> 0 "
                                "AND BankedCashDraw <> 0").toDouble(),
                    0.005);
    }
}

// A later banking of the day that leaves its bank row without lines removes the row, with an
// audit row of the removal.
TEST_F(BankingTest, ABankRowLeftWithoutLinesIsRemoved)
{
    const qint64 cheque = drawer(false, "Cheque", 45);
    Banking::Request r = request(0, {{cheque, true}});
    r.openingCash = r.pettyCash = 0;
    ASSERT_TRUE(Banking::Bank(db(), r, env().UserName(), kBankingNow).ok);
    const qint64 bank = bankRow();
    EXPECT_EQ(row(bank, "Amount"), "45");

    r.lines = {{cheque, false}};
    const Banking::Result undone = Banking::Bank(db(), r, env().UserName(), kBankingNow);
    ASSERT_TRUE(undone.ok) << undone.error.toStdString();
    EXPECT_TRUE(undone.nothingBanked);
    EXPECT_EQ(row(bank, "Amount"), "(none)");
    EXPECT_EQ(row(cheque, "ParentNumber, BankedCashDraw"), "0|0");
    EXPECT_EQ(value("SELECT AuditAction || ':' || printf('%g', AuditAmount) FROM UAudit WHERE AuditRecord = ? ORDER BY AuditNumber DESC",
                    {bank})
                  .toString(),
              "deleted:-45");
}

// The next day sheet opens on the cash a day's banking left in the drawer, counted only while that
// banking stands: a banking deleted from the cashbook, or cancelled with its proposed figure left in
// the sheet, takes nothing from it; the takings it did not bank are proposed again by the next
// banking, and "Bank" writes the cash it proposed.
TEST_F(BankingTest, TheNextSheetOpensOnWhatAStandingBankingLeftInTheDrawer)
{
    enum class Then { Stands, BankRowDeleted, Cancelled, SheetMadeAgain, EarlierVersionsFile };
    struct Case {
        const char* name;
        double float_, taken, banked; // the day's float, its cash takings and the cash banked
        Then then;
        double opening, proposed;     // the next sheet's opening cash and the cash its banking proposes
    };
    const Case cases[] = {
        {"145 taken and banked, the float kept back", 200, 145, 145, Then::Stands, 200, 200},
        {"100 banked of 345", 200, 145, 100, Then::Stands, 245, 245},
        {"the banking's bank row deleted from the cashbook", 0, 145, 145, Then::BankRowDeleted, 0, 145},
        {"Consolidate cancelled", 200, 80, 0, Then::Cancelled, 200, 280},
        {"the banking deleted, the next sheet deleted and made again", 200, 145, 145, Then::SheetMadeAgain, 200, 345},
        {"a file an earlier version left with a deleted banking's figure", 200, 145, 145, Then::EarlierVersionsFile, 200, 345},
    };
    const QDate next = kDay.addDays(1);
    // What the drawer's boxes store with the day sheet.
    const auto keep = [&](qint64 number, const char* field, double amount) {
        Recordset rs;
        rs.Open(db(), "SELECT * FROM MTimesheets WHERE [Number] = ?", {number});
        rs.setValue(field, amount);
        rs.Update();
    };
    const auto deleteBankRow = [&] {
        // What the cashbook's removal of the row does.
        const qint64 bank = bankRow();
        ASSERT_NE(bank, 0);
        Transaction t(db());
        Recordset rs;
        rs.Open(db(), "SELECT * FROM BTransactions WHERE [Number] = ?", {bank});
        rs.Delete();
        CashbookRecord::DeleteRelated(db(), bank);
        t.commit();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFile();
        keep(sheet, "OpeningCash", c.float_);
        drawer(false, "Cash", c.taken);
        if (c.then == Then::Cancelled) {
            // The proposed figure stays in the box, and so with the sheet.
            keep(sheet, "BankedCash", Banking::Consolidate(db(), kDay, c.float_, 0).BankedCash);
            EXPECT_EQ(value("SELECT BankedCash FROM MTimesheets WHERE [Number] = ?", {sheet}).toDouble(), c.float_ + c.taken);
        } else {
            Banking::Request r = request(c.banked);
            r.openingCash = c.float_;
            r.pettyCash = 0;
            const Banking::Result done = Banking::Bank(db(), r, env().UserName(), kBankingNow);
            ASSERT_TRUE(done.ok) << done.error.toStdString();
        }
        if (c.then == Then::SheetMadeAgain) {
            Timesheets::CreateTimesheet(db(), next);
            deleteBankRow();
            ASSERT_EQ(Timesheets::DeleteTimesheet(db(), Timesheets::SheetOn(db(), next)), Timesheets::DeleteOutcome::Deleted);
        }
        if (c.then == Then::BankRowDeleted || c.then == Then::EarlierVersionsFile) deleteBankRow();
        if (c.then == Then::EarlierVersionsFile) {
            // The day book as earlier versions defined it took the sheet's figure off whatever stood.
            Db::exec(db(), "DROP VIEW QDaybook");
            Db::exec(db(), "CREATE VIEW QDaybook AS SELECT date([Date]) AS [Date], COALESCE(IntroducedCash, 0) - "
                           "COALESCE(BankedCash, 0) AS SumOfCash, 0 AS SumOfCheque FROM MTimesheets");
            env().SaveSetting("VersionRevision", "212");
            ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        }

        const qint64 following = Timesheets::CreateTimesheet(db(), next);
        const double opening = value("SELECT OpeningCash FROM MTimesheets WHERE [Number] = ?", {following}).toDouble();
        EXPECT_DOUBLE_EQ(opening, c.opening);
        const Banking::View v = Banking::Consolidate(db(), next, opening, 0);
        EXPECT_DOUBLE_EQ(v.BankedCash, c.proposed);
        // "Bank" writes what the banking view showed.
        Banking::Request r;
        r.day = next;
        r.sheet = following;
        r.openingCash = opening;
        r.bankedCash = v.BankedCash;
        const Banking::Result done = Banking::Bank(db(), r, env().UserName(), kBankingNow.addDays(1));
        ASSERT_TRUE(done.ok) << done.error.toStdString();
        EXPECT_DOUBLE_EQ(done.amount, v.BankedCash);
    }
}

// Days banked by earlier versions (the cash kept back a receipt of minus its amount, the float
// signed -1, the bank row the raw sum of its lines' amounts; a bank row of a day with nothing to
// bank; a day whose drawer only paid out, its cash kept back below nil) read after the upgrade as
// the banking now writes them.
TEST_F(BankingTest, TheUpgradeRecordsEarlierBankedDaysAsTheMoneyMoved)
{
    drawer(false, "Cash", 100), drawer(false, "Cash", 50);
    ASSERT_TRUE(Banking::Bank(db(), request(130), env().UserName(), kBankingNow).ok);
    const auto table = [&] {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT printf('%d|%g|%d|%d|%d|%d', [Number], Amount, AmountMultiplier, Payment, ParentNumber, "
                                     "HasChildren) FROM BTransactions ORDER BY [Number]");
        while (q.next()) out << q.value(0).toString();
        return out;
    };
    const QStringList now = table();

    Db::exec(db(), "UPDATE BTransactions SET Amount = 0 - Amount, Payment = 0 WHERE Details = 'Cash Funds Retained'");
    Db::exec(db(), "UPDATE BTransactions SET AmountMultiplier = -1 WHERE Details = 'Cash Funds Banked'");
    Db::exec(db(), "UPDATE BTransactions SET Amount = (SELECT SUM(c.Amount) FROM BTransactions AS c WHERE c.ParentNumber = "
                   "BTransactions.[Number]) WHERE ReferenceCode = 'BANK'");
    const qint64 empty = Counters::Next(env().Connection(), "Transaction"), payout = Counters::Next(env().Connection(), "Transaction"),
                 kept = Counters::Next(env().Connection(), "Transaction");
    for (const auto& [number, amount] : {std::pair{empty, 0.0}, std::pair{payout, 3.19}})
        CashbookRecord::Insert(db(), {{"Number", number}, {"ParentNumber", 0}, {"Date", kDay.addDays(-1)}, {"Details", "Bank"},
                                      {"Account", "1000 - 1999"}, {"Amount", amount}, {"HasChildren", 1},
                                      {"ReferenceCode", "BANK"}, {"ReferenceNumber", sheet}});
    CashbookRecord::Insert(db(), {{"Number", kept}, {"ParentNumber", payout}, {"Date", kDay.addDays(-1)},
                                  {"SortDate", kDay.addDays(-1)}, {"Details", "Cash Funds Retained"}, {"Account", "5003"},
                                  {"Amount", 3.19}, {"AmountMultiplier", -1}, {"Payment", 0}, {"PaymentType", "Cash"}});
    ASSERT_NE(table(), now);

    env().SaveSetting("VersionRevision", "128");
    ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
    EXPECT_EQ(table(), now);
}

// A drawer row a banking took is a line of the day's "Bank" row, whose amount is the sum of its
// lines as the banking wrote them, and the cashbook's bank follows that row while the balance sheet's
// follows the lines. The drawer's save path refuses the amount or the payment type of a banked row
// (a cash receipt, a ticked cheque, a cash payout) with a message naming how to change it, also when
// the banking came after the row was checked; its description still changes. In both models the
// balance sheet's bank stays the cashbook's, the bank row the sum of its lines.
TEST_F(BankingTest, ABankedDrawerRowKeepsWhatWasBanked)
{
    const struct {
        const char* name;
        const char* field;
        QVariant value;
        int column; // -1: stored
    } changes[] = {{"the amount", "Amount", 125, CashDrawerRules::Col::Amount},
                   {"the payment type", "PaymentType", "EFT", CashDrawerRules::Col::PaymentType},
                   {"the description", "Details", "Desk takings", -1}};
    for (const char* model : {"Cash Accounting", "Accruals Accounting"}) {
        SCOPED_TRACE(model);
        freshYear(model);
        const qint64 cash = drawer(false, "Cash", 100);
        const qint64 cheque = drawer(false, "Cheque", 40);
        const qint64 payout = drawer(true, "Cash", 10, "4012");
        Banking::Request r = request(90, {{cheque, true}});
        r.openingCash = r.pettyCash = 0;
        ASSERT_TRUE(Banking::Bank(db(), r, env().UserName(), kBankingNow).ok);
        const QString banked = snapshot();

        for (const qint64 number : {cash, cheque, payout}) {
            for (const auto& c : changes) {
                SCOPED_TRACE(testing::Message() << "row " << number << ", " << c.name);
                const bool payment = number == payout;
                // The row as the drawer's grid changes it: its row check, then its store.
                Recordset rs;
                const CashbookRecord::Statement s = CashDrawerRules::DayQuery(payment, kDay);
                rs.Open(db(), s.sql, s.values);
                ASSERT_TRUE(rs.Find(QStringLiteral("Number = %1").arg(number)));
                const QVariant before = rs.Value(c.field);
                rs.setValue(c.field, c.value);
                const CashDrawerRules::RowCheck check = CashDrawerRules::CheckRow(db(), rs, payment);
                EXPECT_EQ(check.column, c.column);
                if (c.column >= 0) {
                    EXPECT_EQ(check.message, QString::fromLatin1(CashDrawerRules::BankedChangeRefusal) + '\n');
                    rs.CancelUpdate();
                    EXPECT_EQ(snapshot(), banked);
                    // Checked before a banking took it: the store refuses it, and nothing is written.
                    rs.setValue(c.field, c.value);
                    try {
                        CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kBankingNow);
                        ADD_FAILURE() << "stored";
                    } catch (const DbError& e) {
                        EXPECT_EQ(e.number(), Recordset::RowChangedError);
                        EXPECT_EQ(e.description(), CashDrawerRules::BankedChangeRefusal);
                    }
                    rs.CancelUpdate();
                    EXPECT_EQ(snapshot(), banked);
                } else {
                    CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kBankingNow);
                    EXPECT_EQ(row(number, c.field), c.value.toString());
                    rs.setValue(c.field, before);
                    EXPECT_EQ(CashDrawerRules::CheckRow(db(), rs, payment).column, -1);
                    CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kBankingNow);
                }
            }
        }

        // The books: the bank row is its lines' sum, and the balance sheet's bank the cashbook's.
        EXPECT_DOUBLE_EQ(value("SELECT Amount FROM BTransactions WHERE [Number] = ?", {bankRow()}).toDouble(), 130);
        EXPECT_DOUBLE_EQ(value("SELECT TOTAL(Amount * AmountMultiplier) FROM BTransactions WHERE ParentNumber = ?", {bankRow()})
                             .toDouble(),
                         130);
        const Books b = books();
        EXPECT_NEAR(b.bank, 10130, 0.005);
        EXPECT_NEAR(b.cashbook, b.bank, 0.005);
        EXPECT_NEAR(b.debits, b.credits, 0.005);
    }
}
