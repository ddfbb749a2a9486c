#include "Patience.h"
#include "CashbookScreenFixture.h"
#include "GridClicks.h"
#include "PdfTools.h"
#include "ShownMessage.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookReports.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/Reversal.h"
#include "cashbook/screens/frmReconcile.h"
#include "ledger/TaxFormReports.h"
#include "medical/Banking.h"
#include "medical/CashDrawerRules.h"
#include "medical/Timesheets.h"
#include "accounts/screens/frmDebitCredit.h"
#include "cashbook/screens/frmTransactions.h"
#include "cktButton.h"
#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmSearch.h"
#include "controls/widgets/DataFlexGrid.h"
#include "menu/CashbookReport.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/ReportBuilder.h"
#include "platform/ReportEngine.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/QtReportEngine.h"
#include "platform/widgets/frmReport.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {
const QDateTime kRowCommandsScreenNow(QDate(2026, 12, 14), QTime(10, 0, 0));

// The debit and credit view: notes the row it was given and closes.
class DebitCreditView : public QDialog, public IDebitCreditView {
public:
    explicit DebitCreditView(QList<qint64>* shown) : m_shown(shown) {}
    void ShowPostings(qint64 number, std::optional<InvoiceLedger::Ledger>) override { m_number = number; }
    int exec() override
    {
        *m_shown << m_number;
        return QDialog::Accepted;
    }

private:
    QList<qint64>* m_shown;
    qint64 m_number = 0;
};

// The program's report engine behind an options dialog that takes its presets as the choices.
class PresetsEngine : public ReportEngine {
public:
    std::shared_ptr<ReportChart> OpenChart(const QString& name) override { return QtReportEngine::instance().OpenChart(name); }
    std::shared_ptr<ReportDocument> OpenReport(const QString& name) override { return QtReportEngine::instance().OpenReport(name); }
    long ShowOptions(long&, std::shared_ptr<ReportOptions>& options, const QStringList& presets) override
    {
        if (!options) options = std::make_shared<ReportOptions>();
        for (const auto& [flag, value] : ParsePresets(presets).fields) {
            if (flag == StartDateFlag) options->StartDate = value;
            if (flag == EndDateFlag) options->EndDate = value;
            if (flag == AccountFlag) options->Account = value;
        }
        return Confirmed;
    }
};
} // namespace

// The cashbook window's row commands, menus and buttons over a test file in December 2026.
class RowCommandsScreenTest : public CashbookScreenFixture {
protected:
    RowCommandsScreenTest() : CashbookScreenFixture(kRowCommandsScreenNow) {}
    void SetUp() override
    {
        CashbookScreenFixture::SetUp();
        windows.registerScreen("frmDebitCredit", [this] { return new DebitCreditView(&viewsShown); });
    }
    void add(qint64 number, const QString& details, const QString& account, double amount, const QVariantMap& more = {})
    {
        QVariantMap f = {{"Number", number},         {"Date", QDate(2026, 12, 2)}, {"Payment", true},
                         {"PaymentType", "EFT"},     {"Details", details},         {"Account", account},
                         {"Amount", amount},         {"AmountMultiplier", -1}};
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
    }
    void open() { CashbookScreenFixture::open(QSize(1000, 560)); }
    // Opens the lines of the month row numbered number.
    void openLines(qint64 number)
    {
        ASSERT_TRUE(grid()->Find(QStringLiteral("Number = %1").arg(number)));
        form->cmdMoreDetail->click();
        ASSERT_EQ(form->ActiveGrid->size(), 2);
    }
    QVariantMap row(qint64 number)
    {
        QSqlQuery q = Db::exec(db(), "SELECT * FROM BTransactions WHERE [Number] = ?", {number});
        QVariantMap out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) out.insert(q.record().fieldName(i), q.value(i));
        return out;
    }
    QList<qint64> lines(qint64 parent)
    {
        QList<qint64> out;
        QSqlQuery q = Db::exec(db(), "SELECT [Number] FROM BTransactions WHERE ParentNumber = ? ORDER BY SortDate, [Number]", {parent});
        while (q.next()) out << q.value(0).toLongLong();
        return out;
    }
    QList<double> audited(const char* action)
    {
        QList<double> out;
        QSqlQuery q = Db::exec(db(), "SELECT AuditAmount FROM UAudit WHERE AuditAction = ? ORDER BY AuditNumber", {action});
        while (q.next()) out << q.value(0).toDouble();
        return out;
    }
    QStringList captions(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    void rightClick(DataFlexGrid* g)
    {
        int button = 2, shift = 0;
        float x = 40, y = 30;
        g->events().MouseUp(button, shift, x, y);
    }
    // The bank reconciliation of the month on view, printed from the window's Print menu as the user
    // chooses it and saved to name.pdf (its first page also as a picture); empty when nothing printed.
    QString printBankReconciliation(const QString& name)
    {
        if (!UserInput::click(form->cmdPrint)) return {};
        if (!QTest::qWaitFor([&] { return form->mnuPrint->isVisible(); }, kPatienceMs)) return {};
        if (!UserInput::click(form->mnuPrint, form->mnuPrint->actionGeometry(form->mnuPrintBank).center())) return {};
        const std::unique_ptr<frmReport> statement(QtReportEngine::instance().lastReportWindow());
        return statement ? PdfTools::saved(*statement, reportOutputDir(), name) : QString();
    }
    void saveMenu(QMenu* menu, const QString& name)
    {
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, kPatienceMs));
        EXPECT_TRUE(menu->grab().save(testOutputDir() + "/" + name));
        menu->hide();
    }

    QList<qint64> viewsShown;
};

TEST_F(RowCommandsScreenTest, AddUnderAWagesPaymentWritesTheWageWithholdingAndSuperannuationLines)
{
    add(1, "J Smith", "4020", 1000);
    env().SaveSetting("SuperLevyRate", "0.09");
    env().SaveLocalSetting("AutoShowDebitsCredits", "1");
    open();
    openLines(1);

    form->cmdNew->click();

    const QList<qint64> group = lines(1);
    ASSERT_EQ(group.size(), 3);
    const QVariantMap wage = row(group[0]), payg = row(group[1]), super = row(group[2]);
    EXPECT_DOUBLE_EQ(wage["Amount"].toDouble(), 1000);
    EXPECT_EQ(wage["Account"].toString(), "4020");
    EXPECT_EQ(wage["Details"].toString(), "J Smith");
    EXPECT_EQ(wage["PaymentType"].toString(), "EFT");
    EXPECT_EQ(wage["SortDate"].toString(), "2026-12-14 10:00:00");
    EXPECT_DOUBLE_EQ(payg["Amount"].toDouble(), 0);
    EXPECT_EQ(payg["Details"].toString(), "ATO");
    EXPECT_EQ(payg["PaymentType"].toString(), "PAYG");
    EXPECT_EQ(payg["Account"].toString(), "6201");
    EXPECT_EQ(payg["ReferenceCode"].toString(), "PAYG");
    EXPECT_EQ(payg["ReferenceNumber"].toLongLong(), group[0]);
    EXPECT_EQ(payg["SortDate"].toString(), "2026-12-14 10:00:01");
    EXPECT_DOUBLE_EQ(super["Amount"].toDouble(), 90);
    EXPECT_EQ(super["Details"].toString(), "Superannuation");
    EXPECT_EQ(super["Account"].toString(), "4017");
    EXPECT_EQ(super["ReferenceCode"].toString(), "SUPER");
    EXPECT_EQ(super["ReferenceNumber"].toLongLong(), group[0]);
    EXPECT_EQ(super["SortDate"].toString(), "2026-12-14 10:00:02");
    EXPECT_EQ(audited("added"), QList<double>({1000, 90})); // the withholding line's amount is still 0
    // The cursor on the wage line's amount; no view opened, the setting as it was.
    EXPECT_EQ(grid()->core().Recordset()->RecordCount(), 3);
    EXPECT_EQ(grid()->Row(), 0);
    EXPECT_EQ(grid()->Col(), 5);
    EXPECT_TRUE(viewsShown.isEmpty());
    EXPECT_EQ(env().GetLocalSetting("AutoShowDebitsCredits", true), "1");
    EXPECT_EQ(grid()->core().cellText(1, 4), "J Smith"); // the wage line shows as itself
    EXPECT_EQ(grid()->core().cellText(2, 5), "6201");    // the withholding line its account
    QTest::qWait(20);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTransactions_wages_lines.png"));

    // A group that stops half-way (the second line refused) leaves the setting alone too.
    int asked = 0;
    form->ConfirmManualEntry = [&asked](int& cancel) { cancel = ++asked == 2 ? 1 : 0; };
    form->cmdNew->click();
    EXPECT_EQ(lines(1).size(), 4);
    EXPECT_TRUE(viewsShown.isEmpty());
    EXPECT_EQ(env().GetLocalSetting("AutoShowDebitsCredits", true), "1");
    EXPECT_FALSE(form->Save.SuppressAutoView);
}

TEST_F(RowCommandsScreenTest, AddUnderAWithholdingPaymentUsesItsTypeAndAccountAndElsewhereStartsOneRow)
{
    add(2, "Contractor", "4021", 500);
    add(3, "Rent", "4008", 300);
    env().SaveSetting("SuperLevyRate", "");
    open();
    form->cmdNew->click(); // the month grid: one started row
    EXPECT_TRUE(form->Save.IsNewRow);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), 2);
    prompt.answers = {MsgBox::Cancel}; // the untouched row goes
    ASSERT_TRUE(grid()->Commit());

    openLines(2);
    form->cmdNew->click();
    const QList<qint64> group = lines(2);
    ASSERT_EQ(group.size(), 3);
    EXPECT_EQ(row(group[1])["PaymentType"].toString(), "Withholding Tax");
    EXPECT_EQ(row(group[1])["Account"].toString(), "6202");
    EXPECT_EQ(row(group[1])["ReferenceCode"].toString(), "PAYG");
    EXPECT_DOUBLE_EQ(row(group[2])["Amount"].toDouble(), 0); // no superannuation rate set
    bool ok = false;
    form->CloseSubDetail(ok);
    ASSERT_TRUE(ok);

    openLines(3); // an ordinary parent: one started line
    form->cmdNew->click();
    EXPECT_EQ(grid()->core().rowCount(), 2);
    EXPECT_TRUE(lines(3).isEmpty());
}

TEST_F(RowCommandsScreenTest, ReverseWritesTheReversalBesideTheRowAndItsLinesNeedNoCheck)
{
    add(1, "Ace \"Pipes\"", "4008", 250, {{"Date", QDate(2026, 12, 3)}});
    add(2, "Split", "4008", 1000, {{"HasChildren", true}});
    add(3, "Part", "4001", 600, {{"ParentNumber", 2}});
    add(4, "Part", "4002", 300, {{"ParentNumber", 2}}); // the lines fall 100 short
    open();
    // The row of the 3rd, below the split of the 2nd, chosen with a click and reversed by the
    // button's access key.
    ASSERT_TRUE(UserInput::clickCell(grid()->innerGrid(), 1, 3));
    ASSERT_EQ(grid()->core().Recordset()->Value("Number").toLongLong(), 1);
    const auto reverseByKey = [&] { ASSERT_TRUE(UserInput::accessKey(form->cmdReverse, Qt::Key_V)); };
    reverseByKey();

    const QVariantMap rev = row(1000);
    EXPECT_EQ(rev["ReferenceCode"].toString(), "REV");
    EXPECT_DOUBLE_EQ(rev["Amount"].toDouble(), -250);
    EXPECT_EQ(rev["Details"].toString(), "Ace \"Pipes\"");
    EXPECT_EQ(rev["Date"].toString(), "2026-12-14");
    EXPECT_EQ(audited("reversed"), QList<double>({-250}));
    EXPECT_EQ(grid()->core().Recordset()->RecordCount(), 3); // listed in the month at once
    EXPECT_TRUE(prompt.messages.isEmpty());

    // The cursor stays on the row reversed: pressed again, Reverse refuses it, and the split the
    // month lists first is left alone.
    EXPECT_EQ(grid()->core().Recordset()->Value("Number").toLongLong(), 1);
    reverseByKey();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("This row has already been reversed: its reversal of -$250.00"))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].title, "Reverse");
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Exclamation));
    EXPECT_EQ(audited("reversed"), QList<double>({-250}));
    EXPECT_EQ(grid()->core().Recordset()->Value("Number").toLongLong(), 1);
    prompt.messages.clear();

    // A reversal that fails in the data file is reported under the window's title and leaves
    // nothing behind.
    Db::exec(db(), "CREATE TRIGGER Refuse BEFORE INSERT ON UAudit BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(grid()->Find("Number = 2"));
    form->cmdReverse->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Critical)) << prompt.messages[0].text.toStdString();
    EXPECT_EQ(prompt.messages[0].title, form->windowTitle()); // a failure of the data file keeps its title
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'REV'").toInt(), 1);
    Db::exec(db(), "DROP TRIGGER Refuse");
    prompt.messages.clear();

    // A split is reversed with its lines; leaving the reversal's lines asks nothing.
    ASSERT_TRUE(grid()->Find("Number = 2"));
    form->cmdReverse->click();
    EXPECT_EQ(audited("reversed"), QList<double>({-250, -1000, -600, -300}));
    ASSERT_TRUE(grid()->Find("ReferenceCode = 'REV' AND ReferenceNumber = 2"));
    form->cmdMoreDetail->click();
    ASSERT_EQ(form->ActiveGrid->size(), 2);
    EXPECT_EQ(grid()->core().Recordset()->RecordCount(), 2);
    bool ok = false;
    form->CloseSubDetail(ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(RowCommandsScreenTest, DeleteTakesTheWagesGroupTogetherInOneTransaction)
{
    add(1, "J Smith", "4020", 1300, {{"HasChildren", true}});
    add(11, "J Smith", "4020", 800, {{"ParentNumber", 1}});
    add(12, "ATO", "6201", 200, {{"ParentNumber", 1}, {"ReferenceCode", "PAYG"}, {"ReferenceNumber", 11}});
    add(13, "Superannuation", "4017", 90, {{"ParentNumber", 1}, {"ReferenceCode", "SUPER"}, {"ReferenceNumber", 11}});
    add(21, "J Smith", "4020", 500, {{"ParentNumber", 1}});
    add(22, "ATO", "6201", 100, {{"ParentNumber", 1}, {"ReferenceCode", "PAYG"}, {"ReferenceNumber", 21}});
    add(23, "Superannuation", "4017", 45, {{"ParentNumber", 1}, {"ReferenceCode", "SUPER"}, {"ReferenceNumber", 21}});
    add(31, "J Smith", "4020", -800, {{"ParentNumber", 1}, {"ReferenceCode", "REV"}, {"ReferenceNumber", 11}});
    add(5, "Rent", "4008", 70);
    add(6, "Rates", "4008", 20);
    open();

    // A month row goes alone.
    ASSERT_TRUE(grid()->Find("Number = 5"));
    form->cmdDelete->click();
    EXPECT_TRUE(row(5).isEmpty());
    EXPECT_FALSE(row(6).isEmpty());

    // While the wage line's reversal stands, the whole group stays, with a message naming it.
    openLines(1);
    ASSERT_TRUE(grid()->Find("Number = 13"));
    form->cmdDelete->click();
    EXPECT_EQ(lines(1), QList<qint64>({11, 12, 13, 21, 22, 23, 31}));
    EXPECT_EQ(audited("deleted"), QList<double>({-70}));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("This row cannot be deleted while its reversal of -$800.00"));

    // A reversal line goes alone; the group then goes together.
    ASSERT_TRUE(grid()->Find("Number = 31"));
    form->cmdDelete->click();
    EXPECT_EQ(lines(1), QList<qint64>({11, 12, 13, 21, 22, 23}));
    ASSERT_TRUE(grid()->Find("Number = 13"));
    form->cmdDelete->click();
    EXPECT_EQ(lines(1), QList<qint64>({21, 22, 23}));
    EXPECT_EQ(audited("deleted"), QList<double>({-70, 800, -90, -800, -200}));

    // Without the right to delete nothing goes.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    ASSERT_TRUE(grid()->Find("Number = 21"));
    form->cmdDelete->click();
    EXPECT_EQ(lines(1), QList<qint64>({21, 22, 23}));
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.last().title, "Access denied");

    // A companion that cannot be deleted keeps the whole group.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    Db::exec(db(), "CREATE TRIGGER Keep BEFORE DELETE ON BTransactions WHEN OLD.[Number] = 22 "
                   "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const int audits = audited("deleted").size();
    ASSERT_TRUE(grid()->Find("Number = 23"));
    form->cmdDelete->click();
    EXPECT_EQ(lines(1), QList<qint64>({21, 22, 23}));
    EXPECT_EQ(audited("deleted").size(), audits);
}

// A line of a banking of the cash drawer goes only with its bank row. Cashbook, Receipts, the "+" of
// the "Bank" row opens its lines on the takings line: Alt+D, the Delete button and the popup menu's
// Delete each refuse it with a message saying so, titled "Delete" with the exclamation as the other
// refusals of a Delete are; the "Bank" row itself goes, the takings back in the drawer unbanked.
TEST_F(RowCommandsScreenTest, ABankingsLineIsDeletedOnlyWithItsBankRow)
{
    using namespace UserInput;
    const QVariantMap receipt = {{"Payment", false}, {"AmountMultiplier", 1}, {"PaymentType", "Cash"}};
    QVariantMap bank = receipt;
    bank.insert({{"HasChildren", true}, {"ReferenceCode", "BANK"}, {"ReferenceNumber", 7}});
    add(1, "Bank", "1000 - 1999", 80, bank);
    QVariantMap takings = receipt;
    takings.insert({{"ParentNumber", 1}, {"CashDraw", true}, {"BankedCashDraw", true}, {"BankedDate", QDate(2026, 12, 2)}});
    add(2, "Desk", "1004", 80, takings);
    open();
    ASSERT_TRUE(click(form->optReceipts));
    QHeaderView* margin = grid()->innerGrid()->verticalHeader();
    QTest::mouseClick(margin->viewport(), Qt::LeftButton, {}, QPoint(margin->width() / 2, margin->sectionViewportPosition(0) + 3));
    ASSERT_EQ(form->ActiveGrid->size(), 2);
    ASSERT_EQ(grid()->core().Recordset()->Value("Number").toLongLong(), 2);

    // The line stays, and the one message shows under the command's title with the exclamation.
    const auto refusedAs = [&](const char* how, const char* text, const char* title, const QString& picture) {
        SCOPED_TRACE(how);
        EXPECT_EQ(lines(1), QList<qint64>({2}));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, text);
        EXPECT_EQ(prompt.messages[0].title, title);
        EXPECT_EQ(prompt.messages[0].flags & 0x70, int(MsgBox::Exclamation));
        EXPECT_TRUE(withMessage(form.get(), prompt.messages[0]).save(testOutputDir() + "/" + picture));
        prompt.messages.clear();
    };
    const auto refused = [&](const char* how) {
        refusedAs(how, CashbookRecord::BankingLineNotDeleted, "Delete", "frmTransactions_banking_line_refused.png");
    };
    grid()->SetFocus();
    ASSERT_TRUE(accessKey(form->cmdDelete, Qt::Key_D));
    refused("Alt+D");
    // Nor is the line reversed: Reverse's refusal is titled "Reverse", as Delete's are "Delete".
    ASSERT_TRUE(accessKey(form->cmdReverse, Qt::Key_V));
    refusedAs("Alt+V", Reversal::BankRowNotReversed, "Reverse", "frmTransactions_banking_line_not_reversed.png");
    EXPECT_TRUE(audited("reversed").isEmpty());
    ASSERT_TRUE(click(form->cmdDelete));
    refused("the Delete button");
    ASSERT_TRUE(clickCell(grid()->innerGrid(), 0, 3, Qt::RightButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->mnuPopup->isVisible(); }, kPatienceMs));
    ASSERT_TRUE(click(form->mnuPopup, form->mnuPopup->actionGeometry(form->mnuDelete).center()));
    refused("the popup menu");
    EXPECT_TRUE(audited("deleted").isEmpty());

    // Back at the month, the bank row goes and its takings return to the drawer.
    ASSERT_TRUE(click(form->cmdLessDetail));
    ASSERT_EQ(form->ActiveGrid->size(), 1);
    ASSERT_TRUE(click(form->cmdDelete));
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(row(1).isEmpty());
    EXPECT_EQ(row(2)["ParentNumber"].toLongLong(), 0);
    EXPECT_EQ(row(2)["BankedCashDraw"].toInt(), 0);
    // The month lists the takings at once, where the bank row stood.
    ASSERT_EQ(grid()->core().Recordset()->RecordCount(), 1);
    EXPECT_EQ(grid()->core().Recordset()->Value("Number").toLongLong(), 2);
    QAbstractItemModel* shown = grid()->innerGrid()->model();
    QStringList first;
    for (int c = 0; c < shown->columnCount(); ++c) first << shown->index(0, c).data().toString();
    EXPECT_TRUE(first.contains("Desk")) << first.join('|').toStdString();
}

// A banking the bank has presented is not taken apart while it stands ticked. The day's takings (55
// in cash and a cheque of 25, written by the drawer's rules) are banked; Cashbook, Receipts, the
// "Bank" row is ticked by its Rec cell's popup on the day the bank presented it. Its Delete (the
// button, then Alt+D) is refused with a message saying to untick it first: the banking stands whole
// and ticked, the bank reconciliation printed from the window closes on the bank's balance, and the
// cash model's activity statement counts the takings. The user moves through the month and leaves
// with Esc. Back in the cashbook, the Rec cell unticks the row and its takings with it, and the same
// Delete gives the takings back to the drawer, unbanked and unticked: the reconciliation and the
// activity statement count none of them.
TEST_F(RowCommandsScreenTest, ATickedBankingsBankRowIsDeletedOnlyOnceUnticked)
{
    using namespace UserInput;
    namespace C = CashbookRowRules::RecCol;
    windows.registerScreen("frmReconcile", [] { return new frmReconcile; });
    CashbookReports::Register(services.reportBuilders);
    PresetsEngine engine;
    services.reportEngine = &engine;
    const QDate day(2026, 12, 2);
    const qint64 sheet = Timesheets::CreateTimesheet(db(), day);
    const auto takings = [&](const QString& type, double amount) {
        Recordset rs;
        const CashbookRecord::Statement s = CashDrawerRules::DayQuery(false, day);
        rs.Open(db(), s.sql, s.values);
        rs.AddNew();
        const QMap<int, QVariant> defaults = CashDrawerRules::NewRowDefaults(day);
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            rs.setValue(CashDrawerRules::Columns()[it.key()].Field, it.value());
        for (const auto& [field, v] : {std::pair<QString, QVariant>{"Details", "Desk"}, {"PaymentType", type}, {"Account", "1004"},
                                       {"Amount", amount}})
            rs.setValue(field, v);
        EXPECT_EQ(CashDrawerRules::CheckRow(db(), rs, false).column, -1);
        CashDrawerRules::StoreRow(db(), rs, [&rs] { rs.Update(); }, env().UserName(), kRowCommandsScreenNow);
        return rs.Value("Number").toLongLong();
    };
    takings("Cash", 55);
    const qint64 cheque = takings("Cheque", 25);
    Banking::Request request;
    request.day = day;
    request.sheet = sheet;
    request.bankedCash = 55;
    request.lines = {{cheque, true}};
    const Banking::Result banked = Banking::Bank(db(), request, env().UserName(), kRowCommandsScreenNow);
    ASSERT_TRUE(banked.ok) << banked.error.toStdString();
    const qint64 bank = banked.bankRow;
    CashbookRow interest;
    interest.Date = day.addDays(5);
    interest.Details = "Interest";
    interest.Account = "1002";
    interest.Amount = 1.5;
    CashbookPosting::Post(db(), env().UserName(), {interest, std::nullopt});
    const auto ticked = [&](int reconciled) {
        return Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE ([Number] = ? OR ParentNumber = ?) AND Reconciled = ?",
                          {bank, bank, reconciled})
            .toInt();
    };
    const auto salesCounted = [&] {
        ReportParameters p;
        p.set("StartDate", "01/12/2026");
        p.set("EndDate", "31/12/2026");
        TaxFormReports::FormReport("BAS").Build(p, db());
        return TaxFormReports::StoredFigures(db(), env().UserName()).value("G1");
    };
    const auto backToGrid = [this](int row, int col) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }, kPatienceMs));
        ASSERT_TRUE(clickCell(grid()->innerGrid(), row, col));
    };
    // The Rec cell's popup ticked (on the day typed) or unticked, and the row left.
    const auto recCell = [&](bool tick) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        ASSERT_TRUE(GridClicks::dropDownCell(grid(), 0, C::Reconciled));
        auto* popup = qobject_cast<frmReconcile*>(form->Recon.data());
        ASSERT_TRUE(popup && popup->isVisible());
        // The window system gives the dialog it shows the keyboard, as it does the user's.
        popup->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(popup, kPatienceMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == popup->chkReconciled; }, kPatienceMs));
        ASSERT_TRUE(key(Qt::Key_Space));
        ASSERT_EQ(popup->Reconciled(), tick);
        if (tick) {
            ASSERT_TRUE(popup->txtDate->hasFocus());
            ASSERT_TRUE(type("03/12/2026"));
        }
        ASSERT_TRUE(key(Qt::Key_Return));
        ASSERT_FALSE(popup->isVisible());
        backToGrid(1, C::Details);
    };
    const auto openReceipts = [&] {
        open();
        ASSERT_TRUE(click(form->optReceipts));
        ASSERT_EQ(grid()->core().Recordset()->RecordCount(), 2);
        ASSERT_EQ(grid()->innerGrid()->model()->index(0, C::Details).data().toString(), "Bank");
    };

    openReceipts();
    recCell(true);
    ASSERT_EQ(ticked(1), 3);
    const int rows = Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt();
    ASSERT_TRUE(clickCell(grid()->innerGrid(), 0, C::Details));
    ASSERT_TRUE(click(form->cmdDelete));
    grid()->SetFocus();
    ASSERT_TRUE(accessKey(form->cmdDelete, Qt::Key_D));
    ASSERT_EQ(prompt.messages.size(), 2);
    for (const auto& m : prompt.messages) {
        EXPECT_EQ(m.text, CashbookRecord::TickedBankingNotDeleted);
        EXPECT_EQ(m.title, "Delete");
        EXPECT_EQ(m.flags & 0x70, int(MsgBox::Exclamation));
    }
    EXPECT_TRUE(withMessage(form.get(), prompt.messages.last()).save(testOutputDir() + "/frmTransactions_ticked_banking_refused.png"));
    // The window shows the banking as it stands: listed, ticked, whole.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(), rows);
    EXPECT_EQ(ticked(1), 3);
    EXPECT_EQ(grid()->core().Recordset()->RecordCount(), 2);
    EXPECT_EQ(grid()->innerGrid()->model()->index(0, C::Details).data().toString(), "Bank");
    EXPECT_EQ(grid()->innerGrid()->model()->index(0, C::Reconciled).data().toString().trimmed(), "R");
    EXPECT_DOUBLE_EQ(salesCounted(), 80);

    // The bank reconciliation of the month, printed from the window: the banking presented, the
    // statement closing on the bank's balance.
    const QString pdf = printBankReconciliation("bank_reconciliation_ticked_banking");
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = PdfTools::text(pdf);
    // Each closing line's figure is the last on its line.
    for (const QString& label : {QStringLiteral("Presented balance"), QStringLiteral("Bank statement balance")}) {
        const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("[^\\n]*\\$([0-9.,]+)[ \\t]*(\\n|$)"));
        EXPECT_EQ(line.match(text).captured(1), "80.00") << label.toStdString() << "\n" << text.toStdString();
    }

    // The user moves through the month and leaves with Esc.
    backToGrid(0, C::Details);
    ASSERT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(grid()->Row(), 1);
    ASSERT_TRUE(key(Qt::Key_Up));
    EXPECT_EQ(grid()->Row(), 0);
    ASSERT_TRUE(key(Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kPatienceMs));
    EXPECT_EQ(prompt.messages.size(), 2);

    // Unticked by its Rec cell, the takings with it; then the Delete gives them back to the drawer.
    openReceipts();
    recCell(false);
    EXPECT_EQ(ticked(0), 3);
    EXPECT_DOUBLE_EQ(salesCounted(), 0);
    ASSERT_TRUE(clickCell(grid()->innerGrid(), 0, C::Details));
    ASSERT_TRUE(click(form->cmdDelete));
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_TRUE(row(bank).isEmpty());
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE CashDraw <> 0 AND ParentNumber = 0 "
                               "AND BankedCashDraw = 0 AND BankedDate IS NULL AND Reconciled = 0")
                  .toInt(),
              2);
    const CashbookReports::Reconciliation after = CashbookReports::Reconcile(db(), QDate(2026, 12, 1), QDate(2026, 12, 31));
    EXPECT_DOUBLE_EQ(after.presentedClosing, 0);
    EXPECT_DOUBLE_EQ(after.cashbook + after.unpresentedPayments - after.unpresentedReceipts, 0);
    EXPECT_DOUBLE_EQ(salesCounted(), 0);
    ASSERT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kPatienceMs));
}

TEST_F(RowCommandsScreenTest, ThePopupMenuHoldsTheRowCommandsTheViewAndTheSwitches)
{
    add(1, "Rent", "4008", 70);
    env().SaveLocalSetting("AutoShowDebitsCredits", "1");
    open();
    EXPECT_EQ(captions(form->mnuPopup),
              QStringList({"&Add new", "&Reverse", "&Delete", "-", "Show debits and credits",
                           "Automatically show debits and credits", "-", "Continuous data entry", "Print"}));
    rightClick(grid());
    EXPECT_TRUE(form->mnuAutoDebitsCredits->isChecked());
    saveMenu(form->mnuPopup, "frmTransactions_popup.png");

    ASSERT_TRUE(grid()->Find("Number = 1"));
    form->mnuShowDebitsCredits->trigger();
    EXPECT_EQ(viewsShown, QList<qint64>({1}));
    // The real view, closed by Esc: the focus comes back to the grid, not to a button.
    windows.registerScreen("frmDebitCredit", [] { return new frmDebitCredit; });
    bool closed = false;
    polls.whenFound([] { return QApplication::activeModalWidget(); },
                    [&](QWidget* modal) {
                        QTest::keyClick(modal, Qt::Key_Escape);
                        closed = true;
                    },
                    WindowPolls::Acts::WithKeys);
    form->mnuShowDebitsCredits->trigger();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    QWidget* focus = form->focusWidget();
    EXPECT_TRUE(focus && (focus == grid() || grid()->isAncestorOf(focus))) << (focus ? focus->objectName().toStdString() : "none");
    windows.registerScreen("frmDebitCredit", [this] { return new DebitCreditView(&viewsShown); });
    form->cmdNew->click(); // on the new row: nothing
    form->mnuShowDebitsCredits->trigger();
    EXPECT_EQ(viewsShown.size(), 1);
    prompt.answers = {MsgBox::Cancel};
    ASSERT_TRUE(grid()->Commit());

    form->mnuAutoDebitsCredits->trigger();
    EXPECT_EQ(env().GetLocalSetting("AutoShowDebitsCredits", true), "0");
    EXPECT_FALSE(grid()->ContinuousEntry());
    form->mnuContinuous->trigger();
    EXPECT_TRUE(grid()->ContinuousEntry());

    // The row entries press the buttons.
    ASSERT_TRUE(grid()->Find("Number = 1"));
    form->mnuReverse->trigger();
    EXPECT_EQ(audited("reversed").size(), 1);
}

// The real view, closed as a user closes it: OK, Enter or Esc. The window is deleted on close, so
// nothing may touch it once its modal run returned; the cashbook goes on working.
TEST_F(RowCommandsScreenTest, TheRealDebitAndCreditViewClosesWithOkEnterOrEscFromTheMenuAndAfterASave)
{
    add(1, "Rent", "4008", 70);
    windows.registerScreen("frmDebitCredit", [] { return new frmDebitCredit; });
    env().SaveLocalSetting("AutoShowDebitsCredits", "1");
    open();
    QList<int> linesSeen;
    // The view closed once it is up; its modal run returned, the events go on until it is gone.
    auto closeWith = [&](int how) {
        polls.whenModal<frmDebitCredit>(
            [&linesSeen, how](frmDebitCredit* view) {
                linesSeen << view->Lines->topLevelItemCount();
                if (how == 0) QTest::mouseClick(view->cmdOK, Qt::LeftButton);
                else if (how == 1) QTest::keyClick(view, Qt::Key_Return);
                else QTest::keyClick(view, Qt::Key_Escape);
            },
            how == 0 ? WindowPolls::Acts::ByClicks : WindowPolls::Acts::WithKeys);
    };
    const auto viewGone = [&] {
        return QTest::qWaitFor([&] { return form->findChildren<frmDebitCredit*>().isEmpty(); }, kPatienceMs);
    };
    for (int how = 0; how < 3; ++how) {
        ASSERT_TRUE(grid()->Find("Number = 1"));
        closeWith(how);
        form->mnuShowDebitsCredits->trigger();
        ASSERT_EQ(polls.waiting(), 0) << "the view did not show";
        EXPECT_TRUE(viewGone());
    }
    // After a saved row the setting opens it again.
    for (int how = 0; how < 3; ++how) {
        ASSERT_TRUE(grid()->Find("Number = 1"));
        grid()->setColumnValue(5, 80.0 + how);
        closeWith(how);
        ASSERT_TRUE(grid()->Commit());
        ASSERT_EQ(polls.waiting(), 0) << "the view did not show";
        EXPECT_TRUE(viewGone());
    }
    ASSERT_EQ(linesSeen.size(), 6);
    for (int seen : linesSeen) EXPECT_GT(seen, 0);
    EXPECT_DOUBLE_EQ(row(1)["Amount"].toDouble(), 82);
    EXPECT_TRUE(form->isVisible());
}

// A line that cannot be deleted inside an open split: the view shows the same parent and its lines
// as stored, so the next line goes under that parent and leaving the split rewrites only it.
TEST_F(RowCommandsScreenTest, AFailedDeleteInsideASplitKeepsTheParentAndItsLinesAsStored)
{
    add(1, "Rent", "4008", 50);
    add(2, "Office", "4008", 100, {{"HasChildren", true}});
    add(21, "Paper", "4008", 60, {{"ParentNumber", 2}});
    add(22, "Ink", "4008", 40, {{"ParentNumber", 2}});
    open();
    openLines(2);
    Db::exec(db(), "CREATE TRIGGER Keep BEFORE DELETE ON BTransactions WHEN OLD.[Number] = 22 "
                   "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    ASSERT_TRUE(grid()->Find("Number = 22"));
    form->cmdDelete->click();
    EXPECT_EQ(lines(2), QList<qint64>({21, 22}));

    ASSERT_EQ(form->ActiveGrid->size(), 2);
    EXPECT_EQ(form->ActiveGrid->first()->core().Recordset()->Value("Number").toLongLong(), 2);
    EXPECT_EQ(grid()->core().Recordset()->RecordCount(), 2);
    EXPECT_EQ(grid()->core().Recordset()->Value("Number").toLongLong(), 22);

    // The next line goes under the same parent; leaving the split totals that parent alone.
    Db::exec(db(), "DROP TRIGGER Keep");
    form->cmdNew->click();
    grid()->setColumnValue(3, "Pens");
    grid()->setColumnValue(4, "4008");
    grid()->setColumnValue(5, 5.0);
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(lines(2).size(), 3);
    prompt.answers = {MsgBox::OK}; // the lines' 105 becomes the parent's amount
    form->cmdLessDetail->click();
    ASSERT_EQ(form->ActiveGrid->size(), 1);
    EXPECT_DOUBLE_EQ(row(2)["Amount"].toDouble(), 105);
    EXPECT_DOUBLE_EQ(row(1)["Amount"].toDouble(), 50);
    EXPECT_EQ(row(1)["HasChildren"].toInt(), 0);
    EXPECT_TRUE(lines(1).isEmpty());
}

TEST_F(RowCommandsScreenTest, ThePrintMenuPrintsTheMonthOnViewOnceItsReportsExist)
{
    add(1, "Rent", "4008", 70);
    open();
    EXPECT_EQ(captions(form->mnuPrint),
              QStringList({"... cashbook", "... bank reconciliation statement", "... profit && loss and balance sheet",
                           "... business activity statement (BAS)", "-", "... cheque"}));
    // Without the reports' builders and the cheque window the entries wait.
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
    EXPECT_FALSE(form->mnuPrintCashbook->isEnabled());
    EXPECT_FALSE(form->mnuPrintCheque->isEnabled());
    EXPECT_TRUE(form->mnuPrintCheque->isVisible());
    EXPECT_TRUE(form->mnuPrint->isVisible());
    form->mnuPrint->hide();
    EXPECT_EQ(frmTransactions::MenuBeside(QRect(100, 200, 80, 24), false), QPoint(184, 199));
    EXPECT_EQ(frmTransactions::MenuBeside(QRect(100, 200, 80, 24), true), QPoint(184, 224));

    services.reportBuilders.add("Cashbook", [](const ReportParameters&, QSqlDatabase) { return ReportModel(); });
    windows.registerScreen("frmCheque", [] { return new QWidget; });
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
    EXPECT_TRUE(form->mnuPrintCashbook->isEnabled());
    EXPECT_FALSE(form->mnuPrintPLBS->isEnabled());
    EXPECT_TRUE(form->mnuPrintCheque->isEnabled());
    saveMenu(form->mnuPrint, "frmTransactions_print_menu.png");

    form->cboFilter->setEditText("4008");
    form->optFilter->click();
    services.reports.answers = {ReportEngine::Confirmed};
    form->mnuPrintCashbook->trigger();
    ASSERT_FALSE(services.reports.calls.isEmpty());
    EXPECT_EQ(services.reports.calls[0].presets, QStringList({"1:01/12/2026", "2:31/12/2026", "8:4008"}));
    EXPECT_EQ(services.reports.callNames().last(), "ShowDocument Cashbook");

    // The cheque entry is for payments only.
    form->optReceipts->click();
    EXPECT_FALSE(form->mnuPrintCheque->isVisible());
}

TEST_F(RowCommandsScreenTest, TaxEntriesStartATaxOfficeRowOnEitherSide)
{
    open();
    // A row that fails its check keeps both menus closed.
    form->cmdNew->click();
    grid()->setColumnValue(3, "");
    prompt.answers = {MsgBox::Retry, MsgBox::Retry};
    form->cmdAddTax->click();
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
    EXPECT_FALSE(form->mnuTaxPopup->isVisible());
    EXPECT_FALSE(form->mnuPrint->isVisible());
    ASSERT_GE(prompt.messages.size(), 2);
    for (const auto& m : prompt.messages) EXPECT_TRUE(m.text.startsWith("Payee cannot be empty.")) << m.text.toStdString();
    prompt.answers = {MsgBox::Cancel};
    ASSERT_TRUE(grid()->Commit());

    form->cmdAddTax->click();
    EXPECT_TRUE(form->mnuTaxPopup->isVisible());
    EXPECT_EQ(captions(form->mnuTaxPopup),
              QStringList({"BAS payment", "IAS payment", "-", "GST instalment", "Withholding Tax instalment",
                           "PAYG wages && salaries instalment", "PAYG fringe benefits tax instalment",
                           "PAYG company tax instalment", "Deferred company tax instalment"}));
    form->mnuTaxPopup->hide();
    form->mnuTax[40]->trigger();
    EXPECT_EQ(grid()->ColumnValue(3).toString(), "ATO");
    EXPECT_EQ(grid()->ColumnValue(4).toString(), "6105");
    grid()->setColumnValue(5, 150.0);
    ASSERT_TRUE(grid()->Commit());

    form->optReceipts->click();
    form->cmdAddTax->click();
    const QStringList refunds = captions(form->mnuTaxPopup);
    EXPECT_EQ(refunds.mid(0, 4), QStringList({"BAS refund ", "IAS refund ", "-", "GST refund"}));
    EXPECT_EQ(form->mnuTax[40]->property("Tag").toString(), "GST");
    saveMenu(form->mnuTaxPopup, "frmTransactions_tax_menu.png");
    form->mnuTax[40]->trigger();
    EXPECT_EQ(grid()->ColumnValue(1).toString(), "Bank (ATO)");
    EXPECT_EQ(grid()->ColumnValue(2).toString(), "6106");
    grid()->setColumnValue(3, 80.0);
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Account FROM BTransactions WHERE Details = 'Bank (ATO)'").toString(), "6106");

    form->optPayments->click();
    form->cmdAddTax->click();
    EXPECT_EQ(captions(form->mnuTaxPopup).mid(0, 4), QStringList({"BAS payment", "IAS payment", "-", "GST instalment"}));
    form->mnuTaxPopup->hide();

    // Under the accruals model with the remembered answer No, no row starts.
    env().SaveSetting("AccountingModel", "Accruals Accounting");
    env().SaveLocalSetting("CheckAccountingModel", "7");
    const int rows = grid()->core().rowCount();
    const int current = grid()->Row();
    form->mnuTax[10]->trigger();
    EXPECT_EQ(grid()->core().rowCount(), rows);
    EXPECT_EQ(grid()->Row(), current);
    EXPECT_FALSE(form->Save.IsNewRow);
}

TEST_F(RowCommandsScreenTest, SearchListsTheKindOnViewFirstAndHelpShowsTheCashbookPage)
{
    open();
    form->optReceipts->click();
    QStringList types;
    polls.whenModal<frmSearch>([&types](frmSearch* search) {
        for (int i = 0; i < search->cboTable->count(); ++i) types << search->cboTable->itemText(i);
        search->reject();
    });
    form->cmdSearch->click();
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].toLower(), "receipt");
    EXPECT_EQ(types[1].toLower(), "payment");

    env().setAppPath(sourceDir());
    QTest::mouseClick(form->cmdHelp, Qt::LeftButton);
    HelpWindow* help = HelpWindow::current();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->browser()->source().path().endsWith("help/cashbook.html"));
    EXPECT_EQ(help->browser()->source().fragment(), "overview");
    EXPECT_EQ(help->browser()->documentTitle(), "Transactions data entry");
}

TEST_F(RowCommandsScreenTest, TheCashbookPrintOfTheFilteredMonthComesOutAsAPdf)
{
    add(1, "Harbour Rent", "4008", 1250);
    add(2, "City Power", "4007", 330.40);
    add(3, "Old rent", "4008", 99, {{"Date", QDate(2026, 11, 30)}});
    services.reportBuilders.add("Cashbook", std::make_shared<CashbookReport>());
    PresetsEngine engine;
    services.reportEngine = &engine;
    open();
    form->cboFilter->setEditText("4008");
    form->optFilter->click();
    QTest::mouseClick(form->cmdPrint, Qt::LeftButton);
    ASSERT_TRUE(form->mnuPrintCashbook->isEnabled());
    form->mnuPrint->hide();

    form->mnuPrintCashbook->trigger();

    frmReport* window = QtReportEngine::instance().lastReportWindow();
    ASSERT_NE(window, nullptr);
    const QString dir = QDir(testOutputDir()).filePath("reports");
    QDir().mkpath(dir);
    const QString pdf = QDir(dir).filePath("cashbook_from_transactions.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(window->SaveAsPdf(pdf));
    const QString text = PdfTools::text(pdf);
    for (const char* expected : {"01/12/2026", "31/12/2026", "Harbour Rent", "$1,250.00"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("City Power")); // another account
    EXPECT_FALSE(text.contains("Old rent"));   // another month
    PdfTools::firstPagePng(pdf, QDir(dir).filePath("cashbook_from_transactions-page1"));
    delete window;
}

// The bank reconciliation printed from the cashbook window ends with its own closing lines: the
// column headings the template keeps for a bank import's worksheet are not printed over nothing.
TEST_F(RowCommandsScreenTest, TheBankReconciliationPrintedFromTheMonthEndsWithItsClosingLines)
{
    CashbookReports::Register(services.reportBuilders);
    PresetsEngine engine;
    services.reportEngine = &engine;
    CashbookRow takings;
    takings.Date = QDate(2026, 12, 2);
    takings.Details = "Takings";
    takings.Account = "1002";
    takings.Amount = 400;
    takings.Reconciled = true;
    takings.ReconciledDate = QDate(2026, 12, 3);
    CashbookRow rent;
    rent.Date = QDate(2026, 12, 4);
    rent.Details = "Harbour Rent";
    rent.Account = "4008";
    rent.Amount = 150;
    rent.AmountMultiplier = -1;
    rent.Payment = true;
    CashbookPosting::Post(db(), env().UserName(), {takings, std::nullopt});
    CashbookPosting::Post(db(), env().UserName(), {rent, std::nullopt});
    open();
    const QString pdf = printBankReconciliation("bank_reconciliation_from_the_month");
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = PdfTools::text(pdf);
    EXPECT_EQ(text.count("Date Presented"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("Takings"));
    EXPECT_TRUE(text.contains("Add unpresented payments"));
    // After the statement's last line only the page's footer.
    const qsizetype last = text.indexOf("Bank statement balance");
    ASSERT_GE(last, 0) << text.toStdString();
    const QString after = text.mid(last).section('\n', 1).simplified();
    EXPECT_TRUE(after.startsWith("Bank Reconciliation Statement printed ")) << after.toStdString();
    for (const char* heading : {"Payment Type", "Reference", "Amount"})
        EXPECT_FALSE(text.contains(heading)) << heading << "\n" << text.toStdString();
}
