/*
 * Drives the cashbook's reconciliation popup, accrual popup and manual-entry confirmation with
 * simulated clicks and keys. The fixture fixes the clock at 11 March 2026, registers a window
 * registry and can move activation to another window. Each test turns a popup's results into grid
 * cells with PopupCells and merges them into a row map with apply, then checks the column values.
 * ManualEntryPromptTest switches the file to the accruals model and answers frmConfirm by polling
 * for it before calling ConfirmManualEntry.
 */
#include "DataFileFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "cashbook/AccrualCalc.h"
#include "cashbook/ManualEntryCheck.h"
#include "cashbook/PopupCells.h"
#include "cashbook/screens/ManualEntryPrompt.h"
#include "cashbook/screens/frmAccrue.h"
#include "cashbook/screens/frmConfirm.h"
#include "cashbook/screens/frmReconcile.h"
#include "controls/widgets/WindowProtocol.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

// The cashbook's reconciliation, accrual and accruals-model dialogs, driven as a user and the
// cashbook would drive them. A row is a map of grid positions to cell values.
class CashbookPopupsTest : public DataFileFixture {
protected:
    // The base SetUp runs first, and only then are the services pointed at this fixture's registry
    // and the fixed clock. The frozen time makes frmAccrue's default range and its "amount to
    // date" repeatable.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.windows = &registry;
        services.clock = [] { return QDateTime(QDate(2026, 3, 11), QTime(9, 30)); };
    }
    // Deleting the other window before the base teardown keeps it from outliving the data file; a
    // null pointer is deleted harmlessly.
    void TearDown() override
    {
        delete other;
        DataFileFixture::TearDown();
    }
    void show(QWidget* w) { showActive(w); }
    void clickElsewhere() { activateOther(other); } // another window of the program takes the activation
    // A click on a check box's or option's box (the centre of a wide one is no part of it).
    static void tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    // Saves a picture of the widget under the test output directory and fails the test if the file
    // cannot be written.
    void shot(QWidget* w, const QString& name)
    {
        EXPECT_TRUE(w->grab().save(QDir(testOutputDir()).filePath(name + ".png")));
    }
    // Cells are applied in order, so a later cell for the same column overwrites an earlier one.
    static void apply(QMap<int, QVariant>& row, const QList<PopupCells::Cell>& cells)
    {
        for (const PopupCells::Cell& c : cells) row[c.Column] = c.Value;
    }

    // services.windows points here, so the registry must live as long as each test.
    WindowRegistry registry;
    QWidget* other = nullptr;
};

// ----- reconciliation -----

TEST_F(CashbookPopupsTest, ReconcileEnterOnAnUnreconciledRowKeepsTheProposedDate)
{
    frmReconcile recon;
    int changes = 0;
    QObject::connect(&recon, &frmReconcile::Change, [&] { ++changes; });
    recon.setReconciled(false);
    recon.setReconciledDate(QDate(2025, 3, 15));
    show(&recon);
    EXPECT_TRUE(recon.chkReconciled->hasFocus());
    EXPECT_EQ(UserInput::shownText(recon.chkReconciled->text()), "No");
    EXPECT_FALSE(recon.txtDate->isEnabled());
    EXPECT_EQ(recon.txtDate->text(), "15/03/2025");

    // Return on the unticked box applies and hides the popup, emitting exactly one Change. The
    // proposed date is kept even though the box stays "No".
    QTest::keyClick(recon.chkReconciled, Qt::Key_Return);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(recon.isVisible());
    EXPECT_FALSE(recon.Reconciled());
    EXPECT_EQ(recon.ReconciledDate(), QVariant("15/03/2025"));
    QMap<int, QVariant> row;
    // With false as the first argument, the cells land in columns 6 and 7; with true (see below)
    // they land two columns lower.
    apply(row, PopupCells::ReconChange(false, recon.Reconciled(), recon.ReconciledDate()));
    EXPECT_EQ(row.value(6), QVariant(false));
    EXPECT_EQ(row.value(7), QVariant("15/03/2025"));
}

TEST_F(CashbookPopupsTest, ReconcileTickThenClearEmptiesTheDate)
{
    frmReconcile recon;
    int changes = 0;
    QObject::connect(&recon, &frmReconcile::Change, [&] { ++changes; });
    recon.setReconciled(false);
    recon.setReconciledDate("15/03/2025");
    show(&recon);

    // Ticking enables the date box and selects its text, so typing replaces the date.
    tick(recon.chkReconciled);
    EXPECT_TRUE(recon.Reconciled());
    EXPECT_EQ(UserInput::shownText(recon.chkReconciled->text()), "Yes");
    EXPECT_TRUE(recon.txtDate->isEnabled());
    EXPECT_TRUE(recon.txtDate->hasFocus());
    EXPECT_EQ(recon.txtDate->selectedText(), "15/03/2025");
    shot(&recon, "frmReconcile");

    // Unticking clears the date. Change is emitted only when the popup is hidden, not on each
    // tick.
    tick(recon.chkReconciled);
    EXPECT_EQ(UserInput::shownText(recon.chkReconciled->text()), "No");
    EXPECT_EQ(recon.txtDate->text(), "");
    QTest::mouseClick(recon.cmdHide, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    QMap<int, QVariant> row;
    apply(row, PopupCells::ReconChange(true, recon.Reconciled(), recon.ReconciledDate()));
    EXPECT_EQ(row.value(4), QVariant(false));
    EXPECT_EQ(row.value(5), QVariant(QString()));
}

TEST_F(CashbookPopupsTest, ReconcileATickedBoxNeedsADate)
{
    frmReconcile recon;
    int changes = 0;
    QObject::connect(&recon, &frmReconcile::Change, [&] { ++changes; });
    recon.setReconciled(true);
    // 31 February is no real date, so every way of closing the popup must refuse it.
    recon.setReconciledDate("31/02/2025");
    show(&recon);

    // OK, Enter, Esc and Alt+Up each say so and keep the popup open.
    QTest::mouseClick(recon.cmdHide, Qt::LeftButton);
    QTest::keyClick(recon.txtDate, Qt::Key_Return);
    QTest::keyClick(recon.txtDate, Qt::Key_Escape);
    UserInput::keyClick(recon.txtDate, Qt::Key_Up, Qt::AltModifier);
    ASSERT_EQ(prompt.messages.size(), 4);
    for (const auto& m : prompt.messages) {
        EXPECT_EQ(m.text, "The date you have entered is invalid. Please check the value and try again.");
        EXPECT_EQ(m.title, "Date");
    }
    EXPECT_TRUE(recon.isVisible());
    EXPECT_EQ(changes, 0);

    // Clicking elsewhere now closes it without applying anything.
    clickElsewhere();
    EXPECT_TRUE(closes(&recon));
    EXPECT_EQ(changes, 0);

    // A real date goes through, with Alt+Up as well.
    show(&recon);
    recon.txtDate->setText("28/02/2025");
    UserInput::keyClick(recon.txtDate, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(recon.Reconciled());
    EXPECT_EQ(recon.ReconciledDate(), QVariant("28/02/2025"));
}

TEST_F(CashbookPopupsTest, ReconcileClickingElsewhereAppliesTheValues)
{
    frmReconcile recon;
    int changes = 0;
    QObject::connect(&recon, &frmReconcile::Change, [&] { ++changes; });
    recon.setReconciled(true);
    recon.setReconciledDate("01/03/2025");
    show(&recon);
    // With a valid date, losing activation applies the values like OK does.
    clickElsewhere();
    EXPECT_TRUE(closes(&recon));
    EXPECT_EQ(changes, 1);
}

// ----- accruals -----

TEST_F(CashbookPopupsTest, AccrueShowsTheFiguresAndConfirms)
{
    frmAccrue accrue;
    // With no row loaded, the range is the clock's month and stays disabled until the row is
    // accrued.
    EXPECT_EQ(accrue.Range[0]->text(), "01/03/2026");
    EXPECT_EQ(accrue.Range[1]->text(), "01/04/2026");
    EXPECT_FALSE(accrue.Range[0]->isEnabled());

    // The cashbook fills it from the row: accrued, its amount and range.
    accrue.setAccrued(true);
    accrue.Amount->setText("310");
    accrue.Range[0]->setText("01/03/2026");
    accrue.Range[1]->setText("01/04/2026");
    show(&accrue);
    EXPECT_TRUE(accrue.optionAccrue[1]->hasFocus());
    EXPECT_TRUE(accrue.Range[0]->isEnabled());
    EXPECT_EQ(accrue.Period->text(), "31 days");
    // 310 over the 31 days from 1 March to 1 April gives 10.00 a day. The 10 days from 1 March to
    // the clock's 11 March give 100.00.
    EXPECT_EQ(accrue.Info->text(), "Daily adjusted amount is 10.00\nAmount to date is 100.00");
    EXPECT_EQ(accrue.PeriodDays(), 31);
    EXPECT_EQ(accrue.PeriodMonths(), 1);
    EXPECT_DOUBLE_EQ(accrue.AmountDaily(), 10);

    // An appended "x" makes the end unparsable, and the last good figures stay on screen.
    QTest::keyClicks(accrue.Range[1], "x"); // not a date: the figures stay
    EXPECT_EQ(accrue.Period->text(), "31 days");
    accrue.Range[1]->setText("01/07/2026");
    // 1 March to 1 July is 122 days. That gives 310/4 = 77.50 a month and 310/122 × 10 ≈ 25.41 to
    // date.
    EXPECT_EQ(accrue.Period->text(), "4 months");
    EXPECT_EQ(accrue.Info->text(), "Monthly adjusted amount is 77.50\nAmount to date is 25.41");
    shot(&accrue, "frmAccrue");

    QMap<int, QVariant> row;
    int confirmed = 0;
    QObject::connect(&accrue, &frmAccrue::Confirmed, [&](bool&) {
        ++confirmed;
        apply(row, PopupCells::AccrueConfirmed(false, accrue.Accrued(), accrue.Range[0]->text(),
                       accrue.Range[1]->text(), accrue.AmountDaily()));
    });
    QTest::mouseClick(accrue.cmdConfirm, Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(row.value(8), QVariant(true));
    EXPECT_EQ(row.value(9), QVariant(QDate(2026, 3, 1)));
    EXPECT_EQ(row.value(10), QVariant(QDate(2026, 7, 1)));
    EXPECT_DOUBLE_EQ(row.value(11).toDouble(), 2.541); // 310 / 122 days
    // Hidden and back to its defaults; its own hiding is no cancel.
    EXPECT_TRUE(closes(&accrue));
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(accrue.Accrued());
    EXPECT_EQ(accrue.Amount->text(), "0");
    EXPECT_EQ(accrue.Range[1]->text(), "01/04/2026");
    EXPECT_EQ(accrue.Info->text(), "");
    EXPECT_DOUBLE_EQ(accrue.AmountDaily(), 0);
}

TEST_F(CashbookPopupsTest, AccrueRefusesAnInvalidRange)
{
    frmAccrue accrue;
    accrue.setAccrued(true);
    accrue.Amount->setText("310");
    accrue.Range[0]->setText("01/04/2026");
    accrue.Range[1]->setText("01/04/2026");
    show(&accrue);
    // An end equal to the start is treated as an invalid range, so the period is left blank.
    EXPECT_EQ(accrue.Info->text(), "[Invalid date range]");
    EXPECT_EQ(accrue.Period->text(), "");

    int confirmed = 0;
    QObject::connect(&accrue, &frmAccrue::Confirmed, [&](bool&) { ++confirmed; });
    QTest::mouseClick(accrue.cmdConfirm, Qt::LeftButton);
    // The first click refused the equal dates; this unparsable end makes the second click refuse
    // as well.
    accrue.Range[1]->setText("soon");
    QTest::mouseClick(accrue.cmdConfirm, Qt::LeftButton);
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(accrue.isVisible());
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].text, AccrualCalc::InvalidRangeMessage);
    EXPECT_EQ(prompt.messages[0].title, "Date");
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Exclamation);

    // "... do not adjust" confirms whatever the boxes hold, clearing the row's accrual.
    QMap<int, QVariant> row{{6, true}, {7, QDate(2026, 1, 1)}, {8, QDate(2026, 2, 1)}, {9, 3.5}};
    QObject::connect(&accrue, &frmAccrue::Confirmed, [&](bool&) {
        apply(row, PopupCells::AccrueConfirmed(true, accrue.Accrued(), accrue.Range[0]->text(),
                       accrue.Range[1]->text(), accrue.AmountDaily()));
    });
    // The first option disables the range boxes and lets Confirm go through whatever they hold,
    // clearing the flag, dates and daily amount.
    tick(accrue.optionAccrue[0]);
    EXPECT_FALSE(accrue.Range[0]->isEnabled());
    QTest::mouseClick(accrue.cmdConfirm, Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(row.value(6), QVariant(false));
    EXPECT_TRUE(row.value(7).isNull());
    EXPECT_TRUE(row.value(8).isNull());
    EXPECT_DOUBLE_EQ(row.value(9).toDouble(), 0);
}

TEST_F(CashbookPopupsTest, AccrueCancelAndClickingElsewhereChangeNothing)
{
    int confirmed = 0;
    // Cancel and loss of activation are both checked, each on a new popup; both must close it,
    // reset it and never emit Confirmed.
    for (int way = 0; way < 2; ++way) {
        frmAccrue accrue;
        QObject::connect(&accrue, &frmAccrue::Confirmed, [&](bool&) { ++confirmed; });
        accrue.setAccrued(true);
        accrue.Amount->setText("50");
        show(&accrue);
        if (way == 0)
            QTest::mouseClick(accrue.cmdCancel, Qt::LeftButton);
        else
            clickElsewhere();
        EXPECT_TRUE(closes(&accrue)) << way;
        EXPECT_FALSE(accrue.Accrued()) << way;
        EXPECT_EQ(accrue.Amount->text(), "0") << way;
    }
    EXPECT_EQ(confirmed, 0);
}

// ----- accruals-model confirmation -----

// An invoice screen as the prompt opens it: it keeps the ledger it is given.
class LedgerScreenDouble : public QWidget, public ILedgerScreen {
public:
    // Stays empty until the prompt passes a ledger through setLedger.
    std::optional<InvoiceLedger::Ledger> ledger;
    void setLedger(InvoiceLedger::Ledger given) override { ledger = given; }
};

class ManualEntryPromptTest : public CashbookPopupsTest {
protected:
    void SetUp() override
    {
        CashbookPopupsTest::SetUp();
        env().SaveSetting("AccountingModel", "Accruals Accounting");
        cashbook = new QWidget;
        cashbook->setObjectName("frmTransactions");
        cashbook->show();
    }
    void TearDown() override
    {
        // Polling stops before the cashbook widget it might touch is deleted.
        polls.endWithTest();
        delete cashbook;
        CashbookPopupsTest::TearDown();
    }
    // Answers the dialog once it is up.
    void whenAsked(const std::function<void(frmConfirm*)>& answer)
    {
        // The answer has to be registered before ConfirmManualEntry is called, because the test
        // only continues once that call returns. The search looks through the top-level widgets
        // for a visible frmConfirm.
        polls.whenFound(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<frmConfirm*>(w); dialog && dialog->isVisible()) return dialog;
                return static_cast<frmConfirm*>(nullptr);
            },
            [answer](QWidget* dialog) { answer(static_cast<frmConfirm*>(dialog)); });
    }
    QString remembered() { return env().GetLocalSetting(ManualEntryCheck::SettingName); }

    QWidget* cashbook = nullptr;
    WindowPolls polls;
};

TEST_F(ManualEntryPromptTest, TheDialogsAnswersAndWhatIsRemembered)
{
    whenAsked([&](frmConfirm* d) {
        EXPECT_EQ(d->windowTitle(), "Confirmation");
        EXPECT_EQ(d->lblText->text(), "You have selected to manually enter a cashbook transaction under the accruals "
                                      "accounting model, rather than going through an invoice.");
        EXPECT_EQ(d->lblQuestion->text(), "Are you sure you wish to continue with this action ?");
        EXPECT_EQ(UserInput::shownText(d->CheckAccountingModel->text()), "Never ask me about this again");
        EXPECT_FALSE(d->imgInfo->pixmap().isNull());
        EXPECT_FALSE(d->cmdJump->isEnabled()); // no invoice screen in the program yet
        d->CheckAccountingModel->setChecked(true);
        shot(d, "frmConfirm");
        QTest::mouseClick(d->cmdYes, Qt::LeftButton);
    });
    // 0 lets the row go ahead and 1 refuses it. A Yes with "Never ask" ticked stores "6", so the
    // second call asks nothing.
    EXPECT_EQ(ConfirmManualEntry(cashbook, true), 0);
    EXPECT_EQ(remembered(), "6");
    EXPECT_EQ(ConfirmManualEntry(cashbook, true), 0); // no question now

    // A stored "0" asks again, and a No without the tick stores nothing new.
    env().SaveLocalSetting(ManualEntryCheck::SettingName, "0");
    whenAsked([](frmConfirm* d) { QTest::mouseClick(d->cmdNo, Qt::LeftButton); });
    EXPECT_EQ(ConfirmManualEntry(cashbook, false), 1);
    EXPECT_EQ(remembered(), "0");

    // Closed with its window button: the row goes ahead and nothing is stored.
    env().SaveLocalSetting(ManualEntryCheck::SettingName, "");
    whenAsked([](frmConfirm* d) {
        d->CheckAccountingModel->setChecked(true);
        d->close();
    });
    EXPECT_EQ(ConfirmManualEntry(cashbook, false), 0);
    EXPECT_EQ(remembered(), "");

    // A remembered No refuses without a word.
    env().SaveLocalSetting(ManualEntryCheck::SettingName, "7");
    EXPECT_EQ(ConfirmManualEntry(cashbook, false), 1);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(cashbook->isVisible());
}

TEST_F(ManualEntryPromptTest, JumpingToInvoicesHidesTheCashbookUntilTheyClose)
{
    // Without an invoice screen a remembered jump refuses the row and opens nothing.
    env().SaveLocalSetting(ManualEntryCheck::SettingName, "4");
    EXPECT_EQ(ConfirmManualEntry(cashbook, false), 1);
    EXPECT_TRUE(cashbook->isVisible());

    // The registry builds the invoice screen from this factory when the jump asks for
    // "frmInvoices".
    registry.registerScreen("frmInvoices", [] { return new LedgerScreenDouble; });
    env().SaveLocalSetting(ManualEntryCheck::SettingName, "0");
    whenAsked([](frmConfirm* d) {
        EXPECT_TRUE(d->cmdJump->isEnabled());
        QTest::mouseClick(d->cmdJump, Qt::LeftButton);
    });
    QPointer<QWidget> OtherForm;
    // The opened screen comes back through the QPointer, which lets the test see when it is
    // deleted.
    EXPECT_EQ(ConfirmManualEntry(cashbook, false, &OtherForm), 1);
    ASSERT_FALSE(OtherForm.isNull());
    EXPECT_EQ(OtherForm->objectName(), "frmInvoices");
    EXPECT_EQ(dynamic_cast<LedgerScreenDouble*>(OtherForm.data())->ledger, InvoiceLedger::Ledger::Debtors); // receipts on view
    EXPECT_TRUE(OtherForm->isVisible());
    EXPECT_FALSE(cashbook->isVisible());

    OtherForm->close(); // deleted on close
    // Posted deferred deletes are processed here, so the close really destroys the screen and
    // nulls the QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OtherForm.isNull());
    EXPECT_TRUE(cashbook->isVisible());
}
