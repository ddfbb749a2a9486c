#include "Patience.h"
#include "CashbookScreenFixture.h"
#include "GridClicks.h"
#include "RefusedCellWays.h"
#include "StatementsSent.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"

#include "accounts/PeriodService.h"
#include "cashbook/CashbookLookups.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/screens/frmReconcile.h"
#include "cashbook/screens/frmTransactions.h"
#include "cktButton.h"
#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/WindowProtocol.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
const QDateTime kCashbookScreenNow(QDate(2026, 5, 14), QTime(10, 15));

// The debit and credit view stands in for the real one: it notes the row it was given and closes.
class DebitCreditDouble : public QDialog, public IDebitCreditView {
public:
    explicit DebitCreditDouble(QList<qint64>* shown) : m_shown(shown) {}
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

// The cell popups and the client form of other parts of the program stand in for the real ones:
// they keep what they are given, and the test says what they answer.
class CellPopupDouble : public QWidget, public IReconcilePopup, public IAccruePopup, public IDepreciatePopup,
                        public IDepreciateSellPopup, public IClientForm {
public:
    bool reconciled = false, accrued = false, depreciate = false, sell = false, clientsRead = false;
    QVariant reconciledDate;
    double daily = 0;
    qint64 asset = 0;
    void setReconciled(bool value) override { reconciled = value; }
    bool Reconciled() const override { return reconciled; }
    void setReconciledDate(const QVariant& value) override { reconciledDate = value; }
    QVariant ReconciledDate() const override { return reconciledDate; }
    void setAccrued(bool value) override { accrued = value; }
    bool Accrued() const override { return accrued; }
    double AmountDaily() const override { return daily; }
    void setDepreciate(bool value) override { depreciate = value; }
    bool Depreciate() const override { return depreciate; }
    void setAssetNumber(qint64 number) override { asset = number; }
    qint64 AssetNumber() const override { return asset; }
    bool DepreciateSell() const override { return sell; }
    void ReadClients() override { clientsRead = true; }
    bool MoveToClient(const QString&) override { return false; }
    bool FindClientByName(const QString&) override { return false; }
    bool AddClient(const QString&, const QString&, bool) override { return false; }
    QString CurrentNumber() const override { return {}; }
    QString ClientNumber() const override { return {}; }
    QMetaObject::Connection OnDismissed(QObject*, std::function<void()>) override { return {}; }
};
CellPopupDouble* popup(QWidget* w) { return dynamic_cast<CellPopupDouble*>(w); }
} // namespace

// The cashbook window over a test file, with doubles for the dialogs other parts of the program
// register.
class CashbookScreenTest : public CashbookScreenFixture {
protected:
    CashbookScreenTest() : CashbookScreenFixture(kCashbookScreenNow) {}
    void SetUp() override
    {
        CashbookScreenFixture::SetUp();
        for (const char* name : {"frmReconcile", "frmAccrue", "frmDepreciate", "frmDepreciateSell", "frmClients"})
            windows.registerScreen(QLatin1String(name), [name] {
                auto* w = new CellPopupDouble;
                w->setObjectName(QLatin1String(name));
                for (const char* box : {"Range_0", "Range_1"}) (new QLineEdit(w))->setObjectName(QLatin1String(box));
                return w;
            });
        windows.registerScreen("frmDebitCredit", [this] { return new DebitCreditDouble(&debitCreditShown); });
    }
    void add(qint64 number, bool payment, const QDate& date, const QString& details, const QString& account, double amount,
             const QVariantMap& more = {})
    {
        QVariantMap f = {{"Number", number}, {"Date", date},          {"Payment", payment}, {"PaymentType", payment ? "Cheque" : ""},
                         {"PaymentNumber", payment ? QString::number(100 + number) : QString()},
                         {"Details", details}, {"Account", account}, {"Amount", amount}, {"AmountMultiplier", payment ? -1 : 1}};
        for (auto it = more.begin(); it != more.end(); ++it) f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
    }
    QList<int> listed()
    {
        QList<int> numbers;
        auto rs = grid()->core().RecordsetClone();
        if (!rs) return numbers;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) numbers << rs->Value("Number").toInt();
        return numbers;
    }
    QStringList years()
    {
        QStringList out;
        for (int i = 0; i < form->cboYear->count(); ++i) out << form->cboYear->itemText(i);
        return out;
    }
    int rows() { return Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions").toInt(); }

    QList<qint64> debitCreditShown;
};

TEST_F(CashbookScreenTest, AnEmptyFileOpensOnTodaysMonthWithOnlyTheNewRowLine)
{
    open();
    EXPECT_EQ(form->cboMonth->currentText(), "May");
    EXPECT_EQ(form->cboYear->currentText(), "2026");
    EXPECT_EQ(years().first(), "2026");
    EXPECT_EQ(years().last(), "2015");
    EXPECT_EQ(form->MonthLoads(), 1); // the one load comes with the payments option
    EXPECT_TRUE(form->optPayments->isChecked());
    EXPECT_EQ(form->windowTitle(), "Transactions (payments)");
    EXPECT_EQ(grid()->core().rowCount(), 2);
    EXPECT_TRUE(grid()->core().HasBlankRow());
    EXPECT_EQ(grid()->Cols(), 16);
    EXPECT_EQ(form->dgReceipts[0]->Cols(), 12);
    // The dialogs other parts register are made at load.
    EXPECT_TRUE(form->Recon && form->Accrue && form->Depreciate && form->DepSell && form->Client);
    EXPECT_TRUE(popup(form->Client)->clientsRead);
    EXPECT_TRUE(form->cmdReverse->isEnabled());
    EXPECT_TRUE(form->cmdNew->isEnabled());
    EXPECT_EQ(form->optFilter->text(), QString(30, ' ') + "&Filter");
}

TEST_F(CashbookScreenTest, YearsRunFromNowDownToElevenBeforeTheOldestRowAndTheLatestPaymentsMonthShows)
{
    add(1, true, QDate(2015, 2, 3), "Old", "4001", 10);
    add(2, true, QDate(2024, 8, 20), "Ace", "4001", 20);
    add(3, true, QDate(2024, 8, 2), "Bob", "4001", 30, {{"Reconciled", true}, {"ReconciledDate", QDate(2024, 8, 5)}});
    add(4, false, QDate(2024, 9, 1), "Sale", "1001", 40);
    add(5, true, QDate(2024, 7, 2), "Jul", "4001", 30);
    open();
    EXPECT_EQ(years().first(), "2026");
    EXPECT_EQ(years().last(), "2004");
    EXPECT_EQ(years().size(), 23);
    EXPECT_EQ(form->cboYear->currentText(), "2024");
    EXPECT_EQ(form->cboMonth->currentText(), "August");
    EXPECT_EQ(listed(), QList<int>({3, 2}));
    EXPECT_EQ(grid()->Row(), 1); // the newest row current

    form->optReceipts->click();
    EXPECT_EQ(form->windowTitle(), "Transactions (receipts)");
    EXPECT_TRUE(form->dgPayments[0]->isHidden());
    EXPECT_FALSE(form->dgReceipts[0]->isHidden());
    EXPECT_TRUE(listed().isEmpty());
    form->cboMonth->setCurrentIndex(8);
    EXPECT_EQ(listed(), QList<int>({4}));

    // Screenshots of both views.
    form->resize(1000, 520);
    QTest::qWait(20);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTransactions_receipts.png"));
    form->optPayments->click();
    form->cboMonth->setCurrentIndex(7);
    EXPECT_EQ(listed(), QList<int>({3, 2}));
    QTest::qWait(20);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTransactions_payments.png"));
    EXPECT_EQ(grid()->core().cellText(1, 7), "R"); // the reconciled row's flag
    EXPECT_EQ(form->Header->Caption(), "Transactions (payments)");
    // The account box sits over the blanks of the Filter caption, clear of its tick box.
    EXPECT_GT(form->cboFilter->x(), 10);
    EXPECT_LT(form->cboFilter->geometry().right(), form->optFilter->width());
}

TEST_F(CashbookScreenTest, AddingAPaymentTakesItsDefaultsAndASaveShowsTheDebitsAndCredits)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10, {{"PaymentNumber", "12"}});
    env().SaveLocalSetting("AutoShowDebitsCredits", "1");
    open();
    form->cmdNew->click();
    EXPECT_TRUE(form->Save.IsNewRow);
    EXPECT_EQ(grid()->ColumnValue(1).toString(), "Cheque");
    EXPECT_EQ(grid()->ColumnValue(2).toString(), "13");
    grid()->setColumnValue(3, "Bob");
    grid()->setColumnValue(4, "4002");
    grid()->setColumnValue(5, 25.0);
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(rows(), 2);
    const qint64 number = Db::scalar(db(), "SELECT [Number] FROM BTransactions WHERE Details = 'Bob'").toLongLong();
    EXPECT_EQ(debitCreditShown, QList<qint64>({number}));
    EXPECT_EQ(Db::scalar(db(), "SELECT AuditAction FROM UAudit").toString(), "added");

    // A row that cannot be stored keeps the payments on view.
    form->cmdNew->click();
    grid()->setColumnValue(3, "");
    prompt.answers = {MsgBox::Retry};
    form->optReceipts->click();
    EXPECT_TRUE(form->optPayments->isChecked());
    EXPECT_FALSE(form->optReceipts->isChecked());
    EXPECT_EQ(form->windowTitle(), "Transactions (payments)");
    EXPECT_TRUE(prompt.messages.last().text.startsWith("Payee cannot be empty."));
    prompt.answers = {MsgBox::Cancel};
    ASSERT_TRUE(grid()->Commit());
    EXPECT_FALSE(form->Save.IsNewRow);

    // The accruals model's confirmation may stop a new row.
    form->ConfirmManualEntry = [](int& cancel) { cancel = 1; };
    const int before = grid()->core().rowCount();
    form->cmdNew->click();
    EXPECT_EQ(grid()->core().rowCount(), before);
}

TEST_F(CashbookScreenTest, TheFilterListsTheAccountsRowsWithoutLinesAtTheMonthLevel)
{
    add(1, true, QDate(2026, 5, 2), "Split", "4001", 100, {{"HasChildren", true}});
    add(2, true, QDate(2026, 5, 2), "Fuel line", "4003.1", 60, {{"ParentNumber", 1}});
    add(3, true, QDate(2026, 5, 2), "Rego line", "4002", 40, {{"ParentNumber", 1}});
    add(4, true, QDate(2026, 5, 5), "Fuel", "4003.1", 30);
    add(5, true, QDate(2026, 5, 6), "Quote", "O'Neil's", 30);
    add(6, true, QDate(2026, 4, 6), "April fuel", "4003.1", 30);
    open();
    EXPECT_EQ(listed(), QList<int>({1, 4, 5}));

    form->optFilter->click();
    EXPECT_TRUE(form->cboFilter->isEnabled());
    EXPECT_EQ(listed(), QList<int>({1, 4, 5})); // an empty combo: the month's top rows

    form->cboFilter->setEditText("4003.1");
    QTest::keyClick(form->cboFilter->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(listed(), QList<int>({2, 4}));
    form->cboMonth->setCurrentIndex(3); // the filter stays on across months
    EXPECT_EQ(listed(), QList<int>({6}));
    form->cboMonth->setCurrentIndex(4);

    form->cboFilter->setEditText("O'Neil's");
    QTest::keyClick(form->cboFilter->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(listed(), QList<int>({5}));

    form->optFilter->click();
    EXPECT_FALSE(form->cboFilter->isEnabled());
    EXPECT_EQ(listed(), QList<int>({1, 4, 5}));
}

TEST_F(CashbookScreenTest, TheSearchShowsAReversalInTheMonthOfItsSortDate)
{
    add(1, true, QDate(2025, 3, 30), "Ace", "4001", 10);
    add(2, true, QDate(2025, 4, 2), "Ace", "4001", -10,
        {{"SortDate", QDate(2025, 3, 30)}, {"ReferenceCode", "REV"}, {"ReferenceNumber", 1}});
    add(3, false, QDate(2026, 1, 9), "Sale", "1001", 15);
    open();
    ISearchHitScreen* search = form.get();
    EXPECT_TRUE(search->ShowSearchHit({.type = SearchQuery::Payment, .number = 2}));
    EXPECT_EQ(form->cboMonth->currentText(), "March");
    EXPECT_EQ(form->cboYear->currentText(), "2025");
    EXPECT_EQ(listed(), QList<int>({1, 2}));
    EXPECT_EQ(grid()->core().Recordset()->Value("Number").toInt(), 2);

    EXPECT_TRUE(search->ShowSearchHit({.type = SearchQuery::Receipt, .number = 3}));
    EXPECT_TRUE(form->optReceipts->isChecked());
    EXPECT_EQ(form->cboMonth->currentText(), "January");
    EXPECT_FALSE(search->ShowSearchHit({.type = SearchQuery::Receipt, .number = 99}));
}

TEST_F(CashbookScreenTest, ARemovalWhoseLinesCannotGoLeavesTheRowOnView)
{
    add(1, true, QDate(2026, 5, 2), "Split", "4001", 100, {{"HasChildren", true}});
    add(2, true, QDate(2026, 5, 2), "Line", "4002", 100, {{"ParentNumber", 1}});
    Db::exec(db(), "CREATE TRIGGER ForcedFailure BEFORE DELETE ON BTransactions WHEN old.ParentNumber <> 0 "
                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    open();
    form->cmdDelete->click();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(listed(), QList<int>({1}));
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_TRUE(prompt.messages.last().title.startsWith("Error"));

    Db::exec(db(), "DROP TRIGGER ForcedFailure");
    form->cmdDelete->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(CashbookScreenTest, TheGuideButtonAsksForThisWindowsGuides)
{
    QStringList asked;
    services.commands.add(CommandKeys::ShowGuide, [&](const QString& name) { asked << name; });
    open();
    form->optWizard->click();
    EXPECT_EQ(asked, QStringList({"frmTransactions"}));
    EXPECT_FALSE(form->optWizard->isChecked());
}

// A date no calendar has, typed into a payment and refused as the user goes to a control beside the
// grid, by its key or a click, with the program's own message window: the refusal is told once and
// the way goes no further. The radios and the filter's tick box stay as they were (payments shown,
// the guide and the filter unchecked), no guide, help or print menu opens, and the cell still holds
// what was typed. Given back its date, the receipts show at the first press of their key.
TEST_F(CashbookScreenTest, ARefusedDateHoldsBackTheRadiosAndTheButtonsBesideTheGridEachWayOnce)
{
    QStringList guides;
    services.commands.add(CommandKeys::ShowGuide, [&](const QString& name) { guides << name; });
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10);
    open(QSize(1000, 560));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    const int date = CashbookRowRules::Column(true, "Date");
    ASSERT_TRUE(form->optPayments->isChecked());
    using namespace RefusedCellWays;
    const Way ways[] = {
        byKey("Receipts by Alt+R", form->optReceipts, Qt::Key_R), byClick("Receipts clicked", form->optReceipts),
        byKey("Guide by Alt+G", form->optWizard, Qt::Key_G),      byClick("Guide clicked", form->optWizard),
        byKey("Print by Alt+P", form->cmdPrint, Qt::Key_P),       byClick("Print clicked", form->cmdPrint),
        byKey("Help by Alt+H", form->cmdHelp, Qt::Key_H),         byClick("Help clicked", form->cmdHelp),
        byKey("Filter by Alt+F", form->optFilter, Qt::Key_F),
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        typeAndLeave(services, polls, grid(), 0, date, "31/02/2026", way, "Date");
        if (HasFatalFailure()) return;
        EXPECT_TRUE(form->optPayments->isChecked());
        EXPECT_FALSE(form->optReceipts->isChecked());
        EXPECT_FALSE(form->optWizard->isChecked());
        EXPECT_FALSE(form->optFilter->isChecked());
        EXPECT_EQ(form->windowTitle(), "Transactions (payments)");
        EXPECT_FALSE(form->mnuPrint->isVisible()) << "the print menu opened";
        form->mnuPrint->hide();
        EXPECT_EQ(HelpWindow::current(), nullptr) << "help opened";
        if (HelpWindow* help = HelpWindow::current()) help->close();
        EXPECT_EQ(guides, QStringList()) << "a guide opened";
        guides.clear();
        backAtCell(grid(), date, "31/02/2026");
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << "told late: " << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM BTransactions WHERE [Number] = 1").toString(), "2026-05-02");
    ASSERT_TRUE(UserInput::accessKey(form->optReceipts, Qt::Key_R));
    EXPECT_TRUE(form->optReceipts->isChecked());
    EXPECT_FALSE(form->optPayments->isChecked());
    EXPECT_EQ(form->windowTitle(), "Transactions (receipts)");
}

TEST_F(CashbookScreenTest, APopupGoesBelowTheCurrentCell)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10);
    open();
    QWidget popup(nullptr, Qt::Tool);
    popup.resize(120, 80);
    popup.move(40, 0);
    form->ShowPopupAtCell(&popup, grid(), false);
    const QPoint cell = grid()->mapToGlobal(QPoint(0, grid()->CellTop() + grid()->CellHeight()));
    EXPECT_EQ(popup.y(), cell.y() + 2);
    EXPECT_EQ(popup.x(), form->mapToGlobal(QPoint(0, 0)).x() + 44);
    popup.hide();
}

TEST_F(CashbookScreenTest, TheReconciliationAndAccrualDialogsWriteTheirCellsIntoTheRow)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 310);
    open();
    popup(form->Recon)->reconciled = true;
    popup(form->Recon)->reconciledDate = "20/05/2026";
    form->Recon_Change();
    popup(form->Accrue)->accrued = true;
    popup(form->Accrue)->daily = 10.0;
    form->Accrue->findChild<QLineEdit*>("Range_0")->setText("01/03/2026");
    form->Accrue->findChild<QLineEdit*>("Range_1")->setText("01/04/2026");
    bool cancel = false;
    form->Accrue_Confirmed(cancel);
    EXPECT_FALSE(cancel);
    ASSERT_TRUE(grid()->Commit());
    QSqlQuery q = Db::exec(db(), "SELECT Reconciled, ReconciledDate, Accrued, AccruedFrom, AccruedTo, AccruedDaily FROM BTransactions");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString().left(10), "2026-05-20");
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toString().left(10), "2026-03-01");
    EXPECT_EQ(q.value(4).toString().left(10), "2026-04-01");
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 10);

    popup(form->Accrue)->accrued = false;
    form->Accrue_Confirmed(cancel);
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Accrued FROM BTransactions").toInt(), 0);
    EXPECT_TRUE(Db::scalar(db(), "SELECT AccruedFrom FROM BTransactions").isNull());
}

TEST_F(CashbookScreenTest, TheProgramsOwnReconciliationPopupWritesIntoTheRowWhenItCloses)
{
    windows.registerScreen("frmReconcile", [] { return new frmReconcile; });
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 310);
    open();
    auto* recon = qobject_cast<frmReconcile*>(form->Recon.data());
    ASSERT_NE(recon, nullptr);
    recon->setReconciled(true);
    recon->setReconciledDate(QStringLiteral("20/05/2026"));
    recon->cmdHide_Click(); // closes and raises Change
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Reconciled FROM BTransactions").toInt(), 1);
    EXPECT_EQ(Db::scalar(db(), "SELECT ReconciledDate FROM BTransactions").toString().left(10), "2026-05-20");
}

// Cashbook, Receipts: the "Bank" row a banking of the cash drawer wrote (reference code "BANK") is
// ticked by its Rec cell as the interest receipt beside it is: a click on the cell's button, Alt+Down
// and Space each open the program's reconciliation popup, and the tick with the statement's date
// reaches the row's lines once the row is left. Its Date, Details, Account and Amount cells open
// nothing and take no typing, before the tick and after; nor do its lines' cells.
TEST_F(CashbookScreenTest, ABankingsBankRowIsTickedByItsRecCellAndNothingElseOfItOpens)
{
    using namespace UserInput;
    namespace C = CashbookRowRules::RecCol;
    windows.registerScreen("frmReconcile", [] { return new frmReconcile; });
    const QDate day(2026, 5, 4);
    const QVariantMap takings = {{"ParentNumber", 1}, {"PaymentType", "Cash"}, {"CashDraw", true}, {"BankedCashDraw", true},
                                 {"BankedDate", day}};
    add(1, false, day, "Bank", "1000 - 1999", 105,
        {{"PaymentType", "Cash"}, {"HasChildren", true}, {"ReferenceCode", "BANK"}, {"ReferenceNumber", 7}});
    add(2, false, day, "Consultation", "1002", 80, takings);
    add(3, false, day, "Certificate", "1002", 25, takings);
    add(4, false, QDate(2026, 5, 6), "Interest", "1001", 1.5);
    open(QSize(1000, 560));
    ASSERT_TRUE(click(form->optReceipts));
    ASSERT_EQ(listed(), QList<int>({1, 4}));
    QWidget* recon = form->Recon.data();
    ASSERT_TRUE(qobject_cast<frmReconcile*>(recon));
    // Once the popup hid, the window is the active one again before the click.
    const auto backToGrid = [this](int row, int col) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
        ASSERT_TRUE(clickCell(grid()->innerGrid(), row, col));
    };
    const auto closed = [&](int row, int col) {
        SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(row).arg(col).toStdString());
        backToGrid(row, col);
        EXPECT_FALSE(grid()->core().isEditing());
        ASSERT_TRUE(type("9"));
        EXPECT_FALSE(grid()->core().isModified());
    };
    for (const int col : {C::Date, C::Details, C::Account, C::Amount}) closed(0, col);

    // Each way into the Rec cell's popup, on the interest receipt and on the Bank row alike.
    const QList<std::pair<const char*, std::function<void(int)>>> ways = {
        {"a click on the cell's button", [&](int row) { ASSERT_TRUE(GridClicks::dropDownCell(grid(), row, C::Reconciled)); }},
        {"Alt+Down", [&](int row) { backToGrid(row, C::Reconciled); ASSERT_TRUE(key(Qt::Key_Down, Qt::AltModifier)); }},
        {"Space", [&](int row) { backToGrid(row, C::Reconciled); ASSERT_TRUE(key(Qt::Key_Space)); }}};
    for (const auto& [how, openPopup] : ways)
        for (const int row : {1, 0}) {
            SCOPED_TRACE(std::string(how) + (row ? ", the interest" : ", the Bank row"));
            openPopup(row);
            EXPECT_TRUE(recon->isVisible());
            recon->hide();
        }

    // Ticked on the statement's day: the Bank row and its takings, once the row is left.
    ASSERT_TRUE(GridClicks::dropDownCell(grid(), 0, C::Reconciled));
    auto* popup = qobject_cast<frmReconcile*>(recon);
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup->chkReconciled, Qt::Key_Space);
    ASSERT_TRUE(popup->txtDate->hasFocus());
    QTest::keyClicks(popup->txtDate, "06/05/2026");
    QTest::keyClick(popup->txtDate, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    backToGrid(1, C::Details);
    EXPECT_EQ(Db::scalar(db(), "SELECT GROUP_CONCAT([Number] || ':' || Reconciled || ':' || COALESCE(date(ReconciledDate), '-')) "
                               "FROM (SELECT * FROM BTransactions ORDER BY [Number])")
                  .toString(),
              "1:1:2026-05-06,2:1:2026-05-06,3:1:2026-05-06,4:0:-");
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT Amount FROM BTransactions WHERE [Number] = 1").toDouble(), 105);
    QAbstractItemModel* shown = grid()->innerGrid()->model();
    EXPECT_EQ(shown->index(0, C::Reconciled).data().toString().trimmed(), "R");
    EXPECT_EQ(shown->index(0, C::Amount).data().toString(), "$105.00");
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTransactions_bank_row_ticked.png"));

    // Still closed once ticked, and so are the lines of the banking.
    for (const int col : {C::Date, C::Account, C::Amount}) closed(0, col);
    ASSERT_TRUE(grid()->Find("Number = 1"));
    ASSERT_TRUE(click(form->cmdMoreDetail));
    ASSERT_EQ(form->ActiveGrid->size(), 2);
    for (const int col : {C::Details, C::Account, C::Amount, C::Reconciled}) closed(0, col);
    EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT TOTAL(Amount) FROM BTransactions WHERE ParentNumber = 1").toDouble(), 105);
}

// What is typed into a Details cell is completed at every key from the payees of the payments
// (the descriptions of the receipts on the receipts' grid), the first in the list's order that
// begins with it, case folded, the rest selected. The keys typed into one cell read that list
// once; the next edit reads it again, so a payee stored meanwhile is offered.
TEST_F(CashbookScreenTest, TheDetailsCellCompletesEveryKeyFromOneReadingOfTheListPerEdit)
{
    using namespace UserInput;
    const QDate day(2026, 5, 4);
    add(1, true, day.addDays(-3), QString(), "4001", 10);
    add(2, false, day.addDays(-3), QString(), "1001", 10);
    add(3, true, day, "Harbour View Cafe", "4001", 10);
    add(4, true, day, "harbour lights", "4001", 10);
    add(5, true, day, QString::fromUtf8("Straße Bakery"), "4001", 10);
    add(6, true, day, "Acme", "4001", 10);
    add(7, false, day, "Interest", "1001", 1.5);
    add(8, false, day, "Harvest Grants", "1001", 5);
    open(QSize(1000, 560));

    struct Case {
        bool payment;
        QString keys;
        QString shown;  // the cell's text after the last key
        int selStart;   // where the completed part selected begins
    };
    const QList<Case> cases = {
        {true, "h", "harbour lights", 1},
        {true, "HARBOUR V", "Harbour View Cafe", 9},
        {true, "harbour l", "harbour lights", 9},
        {true, "STRA", QString::fromUtf8("Straße Bakery"), 4},
        {true, "a", "Acme", 1},
        {true, "Int", "Int", 3},
        {true, "Zed Moto", "Zed Moto", 8},
        {false, "h", "Harvest Grants", 1},
        {false, "in", "Interest", 2},
        {false, "Acme", "Acme", 4},
    };
    const QString list[] = {CashbookLookups::DetailsSource(false), CashbookLookups::DetailsSource(true)};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 typed into a %2's Details").arg(c.keys, c.payment ? "payment" : "receipt").toStdString());
        ASSERT_TRUE(click(c.payment ? form->optPayments : form->optReceipts));
        const int details = CashbookRowRules::Column(c.payment, "Details");
        // The row without details, first of the month.
        ASSERT_EQ(listed().value(0), c.payment ? 1 : 2);
        form->activateWindow();
        ASSERT_TRUE(takesKeys(form.get()));
        ASSERT_TRUE(clickCell(grid()->innerGrid(), 0, details));
        ASSERT_TRUE(grid()->core().isEditing());
        QWidget* cell = QApplication::focusWidget();
        ASSERT_TRUE(grid()->isAncestorOf(cell));
        QStringList sent;
        for (const QChar k : c.keys) sent += StatementsSent(db(), [&] { ASSERT_TRUE(type(k, cell)); });
        EXPECT_EQ(grid()->Text(), c.shown);
        EXPECT_EQ(grid()->SelStart(), c.selStart);
        EXPECT_EQ(grid()->SelLength(), int(c.shown.size()) - c.selStart);
        EXPECT_EQ(sent.count(list[c.payment]), 1) << sent.join("\n").toStdString();
        ASSERT_TRUE(key(Qt::Key_Escape, Qt::NoModifier, cell));
        EXPECT_FALSE(grid()->core().isModified());
    }

    // A payee stored since the last edit is offered at the next.
    add(9, true, day, "Harbour Bridge Tolls", "4001", 10);
    ASSERT_TRUE(click(form->optPayments));
    ASSERT_TRUE(clickCell(grid()->innerGrid(), 0, CashbookRowRules::Column(true, "Details")));
    ASSERT_TRUE(type("harbour b", grid()));
    EXPECT_EQ(grid()->Text(), "Harbour Bridge Tolls");
    ASSERT_TRUE(key(Qt::Key_Escape, Qt::NoModifier, grid()));
    // Nothing typed was stored.
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE Details IS NULL").toInt(), 2);
}

TEST_F(CashbookScreenTest, ThePickersChoiceGoesIntoTheCellOrTheFilter)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10, {{"PaymentType", "EFT"}, {"PaymentNumber", "77"}});
    add(2, true, QDate(2026, 5, 3), "Fuel", "4003.1", 20);
    open();
    frmPicker* picker = GetPicker();
    auto pick = [&](const QString& tag, int action, const QVariant& value) {
        picker->setTag(tag);
        picker->setAction(action);
        picker->setValue(value);
        QMetaObject::invokeMethod(picker, "Change", Qt::DirectConnection);
        picker->setAction(0);
    };
    ASSERT_TRUE(grid()->Find("Number = 1"));
    pick("grid", 3, "EFT"); // the value already there changes nothing
    EXPECT_FALSE(grid()->core().isModified());
    pick("grid", 3, "Cheque");
    EXPECT_EQ(grid()->ColumnValue(1).toString(), "Cheque");
    EXPECT_EQ(grid()->ColumnValue(2).toString(), QString::number(env().NextChequeNumber()));
    pick("grid", 3, "Cash");
    EXPECT_EQ(grid()->ColumnValue(2).toString(), "");
    pick("other screen", 4, "Someone"); // another screen's use of the picker
    EXPECT_EQ(grid()->ColumnValue(3).toString(), "Ace");
    pick("grid", 4, "Bob");
    EXPECT_EQ(grid()->ColumnValue(3).toString(), "Bob");
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT Details FROM BTransactions WHERE [Number] = 1").toString(), "Bob");

    form->optFilter->click();
    pick("combo", 2, "4003.1");
    EXPECT_EQ(form->cboFilter->currentText(), "4003.1");
    EXPECT_EQ(listed(), QList<int>({2}));
}

TEST_F(CashbookScreenTest, APopupNearTheBottomOfTheScreenGoesAboveTheCell)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10);
    open();
    const QRect screen = form->screen()->geometry();
    const int low = screen.bottom() - form->height() + 40;
    form->move(form->x(), low);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->y() == low; }, kPatienceMs)) << form->y();
    QWidget popup(nullptr, Qt::Tool);
    popup.resize(120, 380); // would run past the bottom of the screen below the cell
    form->ShowPopupAtCell(&popup, grid(), false);
    const int cellTop = grid()->mapToGlobal(QPoint(0, grid()->CellTop())).y();
    EXPECT_LT(popup.y() + popup.height(), cellTop + grid()->CellHeight())
        << "screen " << screen.height() << " form " << form->y() << " cell " << cellTop << " popup " << popup.y();
    popup.hide();
}

// Keyboard only: Tab reaches the month and year lists (Ctrl+Tab leaves the grid, where Tab moves
// between cells), Space and F2 open a row's Rec, Adj and Dep dialogs, Ctrl+arrows open and close
// a row's lines, Shift+F10 and the menu key open the popup menu at the current cell, a right click
// first moves to the row under the pointer, and F1 shows the cashbook's help page.
TEST_F(CashbookScreenTest, TheKeyboardReachesTheMonthTheRowDialogsTheLinesAndThePopupMenu)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10);
    add(2, true, QDate(2026, 5, 3), "Split", "4001", 30, {{"HasChildren", true}});
    add(3, true, QDate(2026, 5, 3), "Line", "4001", 30, {{"ParentNumber", 2}});
    env().setAppPath(sourceDir());
    open();
    form->resize(1000, 560);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
    };
    // The cell is clicked where it is drawn.
    auto backToGrid = [this](int row, int col) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
        ASSERT_TRUE(UserInput::clickCell(grid()->innerGrid(), row, col));
        ASSERT_EQ(grid()->Col(), col);
    };

    // Tab goes round the window's controls to the month and the year.
    backToGrid(0, 0);
    ASSERT_TRUE(grid()->isAncestorOf(QApplication::focusWidget()));
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(grid()->isAncestorOf(QApplication::focusWidget()));
    for (int i = 0; i < 30 && QApplication::focusWidget() != form->cboMonth; ++i) key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->cboMonth);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->cboYear);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->cboMonth);

    // Space or F2 on the Rec, Adj and Dep cells opens the row's dialog.
    const QList<std::pair<const char*, QWidget*>> dialogs = {
        {"Reconciled", form->Recon}, {"Accrued", form->Accrue}, {"Depreciation", form->Depreciate}};
    // Tab passes over them; Right reaches each from Amount, and Left comes back.
    const int amount = CashbookRowRules::Column(true, "Amount");
    backToGrid(0, amount);
    key(Qt::Key_Tab);
    for (const auto& [field, dialog] : dialogs) EXPECT_NE(grid()->Col(), CashbookRowRules::Column(true, field));
    backToGrid(0, amount);
    for (const auto& [field, dialog] : dialogs) {
        key(Qt::Key_Right);
        EXPECT_EQ(grid()->Col(), CashbookRowRules::Column(true, field));
    }
    for (int i = 0; i < 3; ++i) key(Qt::Key_Left);
    EXPECT_EQ(grid()->Col(), amount);
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_F2}) {
        for (int i = 0; i < dialogs.size(); ++i) {
            const auto& [field, dialog] = dialogs[i];
            backToGrid(0, amount);
            for (int step = 0; step <= i; ++step) key(Qt::Key_Right);
            ASSERT_EQ(grid()->Col(), CashbookRowRules::Column(true, field));
            ASSERT_TRUE(grid()->core().isEditing()) << field;
            key(k);
            EXPECT_TRUE(dialog->isVisible()) << field << " " << k;
            dialog->hide();
        }
    }
    // Elsewhere Space is typed into the cell.
    backToGrid(0, CashbookRowRules::Column(true, "Details"));
    key(Qt::Key_End);
    key(Qt::Key_Space);
    EXPECT_TRUE(grid()->core().isCellTyped());
    EXPECT_FALSE(form->Recon->isVisible());
    key(Qt::Key_Escape);

    // Ctrl+Right opens the lines of the current row, Ctrl+Left closes them; over typed text they
    // move the caret.
    backToGrid(1, CashbookRowRules::Column(true, "Details"));
    key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_EQ(form->ActiveGrid->size(), 2);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveGrid->size(), 1);
    backToGrid(1, CashbookRowRules::Column(true, "Details"));
    key(Qt::Key_X);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveGrid->size(), 1);
    key(Qt::Key_Escape);

    // Shift+F10 and the menu key open the popup menu at the current cell; the menu's own Esc
    // closes it.
    for (const auto& [k, m] : QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_F10, Qt::ShiftModifier},
                                                                                {Qt::Key_Menu, Qt::NoModifier}}) {
        backToGrid(1, CashbookRowRules::Column(true, "Account"));
        key(k, m);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->mnuPopup->isVisible(); }, kPatienceMs)) << k;
        QTableView* t = grid()->innerGrid();
        const QRect cell(t->viewport()->mapToGlobal(t->visualRect(t->currentIndex()).topLeft()),
                         t->visualRect(t->currentIndex()).size());
        // At the current cell's height (the screen's edges may push it sideways or up a little).
        const QRect menu = form->mnuPopup->geometry();
        EXPECT_TRUE(menu.top() <= cell.bottom() && menu.bottom() >= cell.top()) << k;
        if (m == Qt::NoModifier) {
            EXPECT_TRUE(form->mnuPopup->grab().save(testOutputDir() + "/frmTransactions_menukey.png"));
        }
        form->mnuPopup->hide();
    }

    // A right click on another row moves to it first, so the menu acts on that row.
    backToGrid(0, CashbookRowRules::Column(true, "Account"));
    QTableView* t = grid()->innerGrid();
    QTest::mouseClick(t->viewport(), Qt::RightButton, {}, t->visualRect(t->model()->index(1, 4)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->mnuPopup->isVisible(); }, kPatienceMs));
    EXPECT_EQ(grid()->Row(), 1);
    EXPECT_EQ(grid()->ColumnValue(CashbookRowRules::Column(true, "Details")).toString(), "Split");
    form->mnuPopup->hide();

    // F1 shows the window's help page.
    backToGrid(0, 0);
    key(Qt::Key_F1);
    HelpWindow* help = HelpWindow::current();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->browser()->source().path().endsWith("help/cashbook.html"));
    EXPECT_EQ(help->browser()->documentTitle(), "Transactions data entry");
    help->close();
}

// A double click on an account of the scrolled account list stores that account: the first click
// must not move the list under the pointer. Rows near the top, the middle and the bottom.
TEST_F(CashbookScreenTest, ADoubleClickInTheScrolledAccountListStoresTheAccountDoubleClicked)
{
    for (int i = 0; i < 3; ++i) add(1 + i, true, QDate(2026, 5, 2 + i), "Supplier", "4001", 10 + i);
    open(QSize(1000, 560));
    const struct {
        double scroll, at;
    } cases[] = {{0.5, 0.05}, {0.3, 0.45}, {0.7, 0.85}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(GridClicks::dropDownCell(grid(), i, 4));
        ASSERT_TRUE(GetPicker()->isVisible());
        if (i == 0) {
            EXPECT_TRUE(GridClicks::withPopup(form.get(), GetPicker()).save(testOutputDir() + "/frmTransactions_account_list.png"));
        }
        const QString account = GridClicks::doubleClickAccount(cases[i].scroll, cases[i].at);
        ASSERT_FALSE(account.isEmpty());
        EXPECT_FALSE(GetPicker()->isVisible()) << "the double click closes the list";
        EXPECT_EQ(grid()->ColumnValue(4).toString(), account);
        ASSERT_TRUE(grid()->Commit());
        EXPECT_EQ(Db::scalar(db(), "SELECT Account FROM BTransactions WHERE [Number] = ?", {1 + i}).toString(), account);
    }
}

// The reconciliation dialog opens just below its cell, its right edge at the cell's, the first
// time as every later time.
TEST_F(CashbookScreenTest, TheRecDialogOpensBesideItsCellTheFirstTimeAsEveryLaterTime)
{
    windows.registerScreen("frmReconcile", [] { return new frmReconcile; });
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 310);
    add(2, true, QDate(2026, 5, 3), "Bolt", "4001", 20);
    open(QSize(1000, 560));
    form->move(120, 90);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->pos() == QPoint(120, 90); }, kPatienceMs));
    QWidget* recon = form->Recon.data();
    ASSERT_NE(recon, nullptr);
    QList<QRect> shown;
    for (int row : {0, 1, 0}) {
        ASSERT_TRUE(GridClicks::dropDownCell(grid(), row, 6)) << row;
        ASSERT_TRUE(recon->isVisible());
        const QRect cell = GridClicks::cellRect(grid(), row, 6);
        const QPoint cellBottomRight = grid()->innerGrid()->viewport()->mapToGlobal(cell.bottomRight());
        const QRect at = recon->frameGeometry();
        EXPECT_NEAR(at.top(), cellBottomRight.y(), 12) << "row " << row << " dialog " << at.top();
        EXPECT_NEAR(recon->geometry().right(), cellBottomRight.x(), 12) << "row " << row;
        shown << at;
        if (shown.size() == 1) {
            EXPECT_TRUE(GridClicks::withPopup(form.get(), recon).save(testOutputDir() + "/frmTransactions_rec_first_time.png"));
        }
        QTest::keyClick(recon, Qt::Key_Escape);
        recon->hide();
    }
    EXPECT_EQ(shown[0], shown[2]);
}

// In an empty month a click in the blank row adds a row as Add does; a click on the blank area
// below the rows accepts the amount being typed.
TEST_F(CashbookScreenTest, AClickInTheBlankRowOfAnEmptyMonthAddsARowAndAClickBelowTheRowsAcceptsTheCell)
{
    open(QSize(1000, 560));
    ASSERT_TRUE(grid()->core().HasBlankRow());
    GridClicks::clickCell(grid(), 0, 3);
    ASSERT_TRUE(grid()->core().isNewRow());
    EXPECT_FALSE(grid()->core().HasBlankRow());
    EXPECT_TRUE(grid()->core().isEditing());

    GridClicks::clickCell(grid(), 0, 5);
    QTest::keyClicks(QApplication::focusWidget(), "12.5");
    QTableView* t = grid()->innerGrid();
    const QRect last = GridClicks::cellRect(grid(), 0, 5);
    ASSERT_LT(last.bottom() + 30, t->viewport()->height());
    GridClicks::clickAt(grid(), QPoint(last.center().x(), last.bottom() + 30));
    EXPECT_FALSE(grid()->core().isEditing());
    EXPECT_DOUBLE_EQ(grid()->ColumnValue(5).toDouble(), 12.5);
    EXPECT_EQ(t->model()->index(0, 5).data().toString(), "$12.50");
}

// The year box offers every year of the accounting periods, the end of the last one included.
TEST_F(CashbookScreenTest, TheYearBoxCoversEveryYearOfTheAccountingPeriods)
{
    PeriodService::CreatePeriod(db(), QDate(2026, 7, 1));
    open();
    QStringList years;
    for (int i = 0; i < form->cboYear->count(); ++i) years << form->cboYear->itemText(i);
    EXPECT_EQ(years.first(), "2027");
    EXPECT_TRUE(years.contains("2026"));
}

// A row added today stores the day alone, so a search or report whose range ends today finds it.
TEST_F(CashbookScreenTest, ARowAddedTodayStoresTheDayAloneAndARangeEndingTodayHoldsIt)
{
    open(QSize(1000, 560));
    QTest::mouseClick(form->cmdNew, Qt::LeftButton);
    ASSERT_TRUE(grid()->core().isNewRow());
    grid()->setColumnValue(3, "Ace");
    grid()->setColumnValue(4, "4001");
    grid()->setColumnValue(5, 10.0);
    ASSERT_TRUE(grid()->Commit());
    EXPECT_EQ(Db::scalar(db(), "SELECT [Date] FROM BTransactions WHERE Details = 'Ace'").toString().left(19).trimmed(),
              "2026-05-14");
    const QDate today = kCashbookScreenNow.date();
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BTransactions WHERE [Date] >= ? AND [Date] <= ?",
                         {vb::SqlDate(today.addDays(-30)), vb::SqlDate(today)})
                  .toInt(),
              1);
}

// A click on another cell while the account list is open closes the list and enters that cell:
// the click is not spent on closing the list. (Sent through the window, as the window system does.)
TEST_F(CashbookScreenTest, AClickThatClosesTheAccountListAlsoEntersTheCellClicked)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10);
    open(QSize(1000, 560));
    ASSERT_TRUE(GridClicks::dropDownCell(grid(), 0, 4));
    ASSERT_TRUE(GetPicker()->isVisible());
    QTableView* t = grid()->innerGrid();
    const QPoint inWindow = t->viewport()->mapTo(form.get(), GridClicks::cellRect(grid(), 0, 5).center());
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_TRUE(QTest::qWaitFor([] { return !GetPicker()->isVisible(); }, kPatienceMs));
    EXPECT_EQ(grid()->Col(), 5);
    EXPECT_TRUE(grid()->core().isEditing());
}

// A click on the drop-down button while the account list it opened is open closes the list and does
// nothing more: the list does not open again, and the cell stays as it was. (Sent through the window,
// as the window system does.)
TEST_F(CashbookScreenTest, AClickOnTheDropDownButtonOfTheOpenAccountListOnlyClosesIt)
{
    add(1, true, QDate(2026, 5, 2), "Ace", "4001", 10);
    open(QSize(1000, 560));
    ASSERT_TRUE(GridClicks::dropDownCell(grid(), 0, 4));
    ASSERT_TRUE(GetPicker()->isVisible());
    QWidget* button = GridClicks::dropDownButton(grid());
    ASSERT_NE(button, nullptr);
    int shown = 0;
    struct ShowCounter : QObject {
        int* shown;
        explicit ShowCounter(int* n) : shown(n) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show) ++*shown;
            return false;
        }
    } counter(&shown);
    GetPicker()->installEventFilter(&counter);
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, button->mapTo(form.get(), button->rect().center()));
    QTest::qWait(20); // a moment for the list to open again, as it must not
    GetPicker()->removeEventFilter(&counter);
    EXPECT_FALSE(GetPicker()->isVisible()) << "the list is closed";
    EXPECT_EQ(shown, 0) << "and was not opened again";
    EXPECT_EQ(grid()->Col(), 4);
    EXPECT_EQ(grid()->ColumnValue(4).toString(), "4001");
}
