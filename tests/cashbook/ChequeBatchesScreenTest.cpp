/*
 * GoogleTest suite that drives the cheque batches window against the fixture's database. Each test
 * seeds batches and cheques with SQL or ChequeStore, opens the window, and works it through widget
 * calls or simulated mouse and keys. It then checks the tables, the navigator caption, the prompts
 * recorded in `prompt` and the reports queued in `services.reports`. SetUp pins the clock and adds
 * a user who may delete, so stamped dates and removals are predictable. Tests that open the window
 * more than once reset `form` first, so each open reads the rows as they stand.
 */
#include "Patience.h"
#include "ClientFormDrops.h"
#include "DataFileFixture.h"
#include "DateBoxLeaves.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "cashbook/ChequeStore.h"
#include "cashbook/screens/RegisterCashbook.h"
#include "cashbook/screens/frmChequeBatches.h"
#include "controls/DataFlexGridCore.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSqlQuery>
#include <QTest>

namespace {
// Fixed moment the clock returns: the print stamp and the date Add new gives a batch both come
// from this value.
const QDateTime kChequeBatchesScreenNow(QDate(2026, 3, 20), QTime(16, 45));
}

class ChequeBatchesScreenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Every read of "now" in the window goes through this clock, so date assertions do not
        // depend on the real time.
        services.clock = [] { return kChequeBatchesScreenNow; };
        services.windows = &windows;
        // Removing a batch or cheque checks this flag; the date-picker test sets it to 0 to see
        // the refusal.
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    }
    void TearDown() override
    {
        // The owned form is destroyed before the registry unloads its windows and before the base
        // fixture tears down the database they use.
        form.reset();
        windows.unloadAllExcept({});
        DataFileFixture::TearDown();
    }
    // Dates are stored as the text given, so a caller can pass a value with a time to see how the
    // window shows it.
    void batch(qint64 number, const QString& date)
    {
        Db::exec(db(), "INSERT INTO BChequeBatches (Number, Name, Date) VALUES (?, ?, ?)", {number, "Batch " + QString::number(number), date});
    }
    // Builds a fresh window each call. An ASSERT failing here returns only from this helper, and
    // the test goes on.
    void open()
    {
        form = std::make_unique<frmChequeBatches>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    }
    // Reads the first column of the first row as an int, for COUNT queries.
    int count(const QString& sql) { return Db::scalar(db(), sql).toInt(); }

    WindowRegistry windows;
    std::unique_ptr<frmChequeBatches> form;
};

TEST_F(ChequeBatchesScreenTest, OpensOnTheOldestBatchAndAnEmptyFileShowsTheNote)
{
    open();
    // With no rows the navigator reports none, the note shows in place of the panel, and Print and
    // More are off.
    EXPECT_EQ(form->adoSource->Caption(), " no batches");
    EXPECT_TRUE(form->lblEmpty->isVisible());
    EXPECT_FALSE(form->Panel->isVisible());
    EXPECT_FALSE(form->cmdPrint->isEnabled());
    EXPECT_FALSE(form->cmdMore->isEnabled());
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmChequeBatches_empty.png"));
    // Dropped before seeding so the second open reads the new rows.
    form.reset();

    batch(1, "2026-03-01");
    batch(2, "2026-03-09");
    batch(3, "2026-03-05 14:20:00"); // made in the cheque window: the day and the time
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"40", "02/03/2026", "O'Brien", "$120.00", ""}, 1), ChequeStore::Outcome::Saved);
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"12", "03/03/2026", "Rates", "$1,500.00", ""}, 1), ChequeStore::Outcome::Saved);
    open();
    // Opens on batch 1, the oldest. The navigator lists newest first: 9th (batch 2), 5th (batch
    // 3), 1st (batch 1), so batch 1 is " batch 3 of 3".
    EXPECT_EQ(form->txtDate->text(), "01/03/2026");
    EXPECT_EQ(form->adoSource->Caption(), " batch 3 of 3");
    EXPECT_TRUE(form->Panel->isVisible());
    EXPECT_EQ(form->dgLines->core().rowCount() >= 2, true);
    // Both saved cheques belong to batch 1; the first grid row holds cheque 40.
    form->dgLines->core().Recordset()->MoveFirst();
    EXPECT_EQ(form->dgLines->core().Recordset()->Value("Number").toInt(), 40);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmChequeBatches.png"));
    // The empty page lies under the batch, never over it: its boxes and cells take the clicks.
    ASSERT_TRUE(UserInput::click(form->txtName));
    EXPECT_EQ(QApplication::focusWidget(), form->txtName);
    // Row 1, column 1 of the inner grid; Row() reports the row the click reached.
    ASSERT_TRUE(UserInput::clickCell(form->dgLines->innerGrid(), 1, 1));
    EXPECT_EQ(form->dgLines->Row(), 1);

    // One step toward newer dates reaches batch 3. Its stored time is dropped from the box, and
    // its place is 2 of 3.
    form->adoSource->MovePrevious();
    EXPECT_EQ(form->txtDate->text(), "05/03/2026");
    EXPECT_EQ(form->adoSource->Caption(), " batch 2 of 3");
}

TEST_F(ChequeBatchesScreenTest, NewChequesAreCheckedAndTakeNumbersOfTheirOwn)
{
    batch(1, "2026-03-01");
    open();
    // Saved unchanged: the amount is missing.
    prompt.answers = {MsgBox::Cancel};
    form->cmdAddCheque->click();
    // A new row's column 1 starts at 0 until the row is saved.
    EXPECT_EQ(form->dgLines->ColumnValue(1).toInt(), 0);
    form->dgLines->Commit();
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_TRUE(prompt.messages.last().text.contains("Amount cannot be empty.")) << prompt.messages.last().text.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BCheques"), 0);

    // Two rows with quotes in the payee and amounts 25.5 and 26.5; each commit must succeed and
    // get a distinct number.
    for (int i = 0; i < 2; ++i) {
        form->cmdAddCheque->click();
        form->dgLines->setColumnValue(2, "Payee \"" + QString::number(i) + "\"");
        form->dgLines->setColumnValue(3, 25.5 + i);
        ASSERT_TRUE(form->dgLines->Commit()) << i;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM BCheques WHERE Batch = '1'"), 2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Number) FROM BCheques"), 2);
    // Still listed after moving away and back.
    batch(2, "2026-02-01");
    ASSERT_TRUE(form->adoSource->Refresh());
    ASSERT_TRUE(form->adoSource->MoveLast());
    EXPECT_EQ(form->CurrentBatch(), 2);
    // The grid follows the navigator: batch 2 has no cheques, and moving back lists batch 1's two
    // again.
    EXPECT_EQ(form->dgLines->core().Recordset()->RecordCount(), 0);
    ASSERT_TRUE(form->adoSource->MovePrevious());
    EXPECT_EQ(form->dgLines->core().Recordset()->RecordCount(), 2);

    // A cleared date is refused.
    prompt.messages.clear();
    prompt.answers = {MsgBox::Cancel};
    form->cmdAddCheque->click();
    // Column 0 holds the cheque date; clearing it must block the save with the invalid-date
    // message.
    form->dgLines->setColumnValue(0, QVariant());
    form->dgLines->setColumnValue(3, 10);
    form->dgLines->Commit();
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_TRUE(prompt.messages.last().text.contains("The date you have entered is invalid."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BCheques"), 2);
}

TEST_F(ChequeBatchesScreenTest, PrintClosesTheBatchAndRemoveTakesItsCheques)
{
    batch(1, "2026-03-01");
    batch(2, "2026-03-05");
    // Batches inserted directly bypass the counter, so it is moved past them; Add new below must
    // then get number 3.
    Db::exec(db(), "UPDATE UNumbers SET NextNumber = 3 WHERE Counter = 'ChequeBatch'");
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"40", "02/03/2026", "O'Brien", "$120.00", ""}, 1), ChequeStore::Outcome::Saved);
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"41", "06/03/2026", "Other", "$5.00", ""}, 2), ChequeStore::Outcome::Saved);
    open();
    // The typed name, quotes included, must be saved as part of printing.
    form->txtName->setText("March \"run\"");
    form->cmdPrint->click();
    QSqlQuery q = Db::exec(db(), "SELECT Printed, DatePrinted, Name FROM BChequeBatches WHERE Number = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // The print stamp is the pinned clock time in stored text form.
    EXPECT_EQ(q.value(1).toString(), "2026-03-20 16:45:00");
    EXPECT_EQ(q.value(2).toString(), "March \"run\"");
    // Printing queues one "ChequeBatch" report whose Number parameter is the current batch.
    ASSERT_EQ(services.reports.reports.size(), 1);
    EXPECT_EQ(services.reports.reports[0]->name(), "ChequeBatch");
    EXPECT_EQ(services.reports.reports[0]->parameter("Number").toString(), "1");
    // A printed batch no longer counts as open, so only batch 2 is left.
    const auto open = ChequeStore::OpenBatches(db());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].Number, 2);

    // No keeps everything; Yes removes the batch with its cheques and shows the oldest left.
    prompt.answers = {MsgBox::No};
    form->mnuRemove->trigger();
    EXPECT_EQ(prompt.messages.last().title, "Confirmation");
    // Yes/No question with the second button, No, as the default.
    EXPECT_EQ(prompt.messages.last().flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BChequeBatches"), 2);
    prompt.answers = {MsgBox::Yes};
    // Yes deletes batch 1 and its cheque 40; cheque 41 in batch 2 stays, and the window moves to
    // batch 2.
    form->mnuRemove->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BChequeBatches"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BCheques"), 1);
    EXPECT_EQ(form->CurrentBatch(), 2);
    EXPECT_EQ(form->adoSource->Caption(), " batch 1 of 1");

    // Add new makes a batch dated today and shows it.
    form->cmdAddNew->click();
    // The new batch takes the clock's day and the next counter value. Being newest, it is 1 of 2.
    EXPECT_EQ(form->txtDate->text(), "20/03/2026");
    EXPECT_EQ(form->CurrentBatch(), 3);
    EXPECT_EQ(form->adoSource->Caption(), " batch 1 of 2");
}

TEST_F(ChequeBatchesScreenTest, AFailedBatchWriteKeepsTheWindowOnTheBatch)
{
    batch(1, "2026-03-01");
    batch(2, "2026-03-05");
    open();
    // Any update to a batch now fails, so every save the window attempts is refused.
    Db::exec(db(), "CREATE TRIGGER refuse BEFORE UPDATE ON BChequeBatches BEGIN SELECT RAISE(ABORT, 'refused'); END");
    form->txtName->setText("Changed");
    prompt.messages.clear();
    EXPECT_FALSE(form->SaveCurrentRecord(false));
    ASSERT_FALSE(prompt.messages.isEmpty());
    // The refusal message carries flag bit 16.
    EXPECT_EQ(prompt.messages.last().flags & 16, 16);
    // With the save failing, print queues no report, moving away is refused, and the window will
    // not close.
    form->cmdPrint->click();
    EXPECT_TRUE(services.reports.reports.isEmpty());
    EXPECT_FALSE(form->adoSource->MovePrevious());
    EXPECT_EQ(form->CurrentBatch(), 1);
    EXPECT_FALSE(form->close());
    Db::exec(db(), "DROP TRIGGER refuse");
}

TEST_F(ChequeBatchesScreenTest, TheDatePickerFillsTheBatchDateAndRemovingNeedsTheRightToDelete)
{
    batch(1, "2026-03-01");
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"40", "02/03/2026", "O'Brien", "$120.00", ""}, 1), ChequeStore::Outcome::Saved);
    open();
    // The date button opens the shared picker tagged "combo" with action 1. A value set on it goes
    // straight into the date box.
    form->cboDate->click();
    EXPECT_EQ(form->Picker->Tag(), "combo");
    EXPECT_EQ(form->Picker->Action(), 1);
    form->Picker->setValue(QDate(2026, 3, 3));
    EXPECT_EQ(form->txtDate->text(), "03/03/2026");
    form->Picker->Dismiss();
    // Cancelling the changes shows the stored date again.
    form->mnuCancelChanges->trigger();
    EXPECT_EQ(form->txtDate->text(), "01/03/2026");

    // Without the right to delete, Remove shows one message that is not the confirmation, and
    // nothing is removed. The cheque delete button also leaves the cheque in place.
    Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 0");
    prompt.messages.clear();
    form->mnuRemove->trigger();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_NE(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BChequeBatches"), 1);
    form->cmdDeleteCheque->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BCheques"), 1);
}

// The batch number is the key the batch's cheques hold: the box shows it and takes no key. A
// number typed over it or emptied, then the navigator's arrow or the title bar's close box: the
// batch keeps its number and its cheques, without a word.
TEST_F(ChequeBatchesScreenTest, TheBatchNumberTakesNoKey)
{
    batch(1, "2026-03-01");
    batch(2, "2026-03-05");
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"40", "02/03/2026", "O'Brien", "$120.00", ""}, 1), ChequeStore::Outcome::Saved);
    ASSERT_EQ(ChequeStore::SaveCheque(db(), {"12", "03/03/2026", "Rates", "$1,500.00", ""}, 1), ChequeStore::Outcome::Saved);
    // Each case types 7 or empties the box, then leaves by the arrow or the close box.
    const struct {
        const char* name;
        const char* typed; // nullptr: the number emptied
        bool close;
    } cases[] = {
        {"7 typed, the arrow", "7", false},
        {"7 typed, the close box", "7", true},
        {"emptied, the arrow", nullptr, false},
        {"emptied, the close box", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_TRUE(takesKeys(form.get()));
        ASSERT_EQ(form->CurrentBatch(), 1);
        ASSERT_TRUE(UserInput::click(form->txtNumber));
        // Ctrl+A selects the whole box, so typing or Delete would replace the number if the box
        // took keys.
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        if (c.typed) {
            ASSERT_TRUE(UserInput::type(c.typed));
        } else {
            ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
        }
        // The box still shows 1, since it ignores the keys.
        EXPECT_EQ(form->txtNumber->text(), "1");
        if (c.close) {
            ClientFormDrops::closeBox(form.get());
            // The window must still close, with no prompt, because nothing changed.
            EXPECT_TRUE(closes(QPointer<QWidget>(form.get())));
        } else {
            // Previous goes to batch 2 (newer date), and Next comes back to batch 1 with its
            // cheques still linked.
            ASSERT_TRUE(UserInput::click(form->adoSource->cmdPrevious));
            EXPECT_EQ(form->CurrentBatch(), 2);
            ASSERT_TRUE(UserInput::click(form->adoSource->cmdNext));
            EXPECT_EQ(form->CurrentBatch(), 1);
            EXPECT_EQ(form->dgLines->core().Recordset()->RecordCount(), 2) << "the batch lists its cheques";
        }
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM BChequeBatches WHERE Number IN (1, 2)"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM BChequeBatches"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM BCheques WHERE Batch = '1'"), 2);
        prompt.messages.clear();
        // Fresh window for the next case.
        form.reset();
    }
}

// A batch's start date emptied or typed as "abc" is refused on every way out of the batch: the
// arrow, Esc, the close box, Alt+F4, Add new and Print by a click and by their keys. The date stays
// as stored and shows again; the next try leaves.
TEST_F(ChequeBatchesScreenTest, ABatchsDateEmptiedOrMistypedIsRefusedOnEveryWayOut)
{
    // Registers the cashbook windows so the registry can build "frmChequeBatches" by name.
    RegisterCashbook();
    const qint64 number = ChequeStore::NewBatch(db(), QDate(2026, 3, 1));
    ChequeStore::NewBatch(db(), QDate(2026, 3, 9));
    // Factory the table calls for each run. On a failed cast it returns an empty Window after
    // recording the failure.
    const auto window = [] {
        auto* w = qobject_cast<frmChequeBatches*>(WindowRegistry::instance().create("frmChequeBatches"));
        EXPECT_NE(w, nullptr);
        if (!w) return DateBoxLeaves::Window{};
        showActive(w);
        // The key letters let the table press Add new and Print by keyboard as well as by click.
        return DateBoxLeaves::Window{.window = w,
                                     .date = w->txtDate,
                                     .navigator = w->adoSource,
                                     .addNew = w->cmdAddNew,
                                     .addNewKey = Qt::Key_A,
                                     .print = w->cmdPrint,
                                     .printKey = Qt::Key_R};
    };
    // Reads the raw stored date of the first batch, so the table can check it is unchanged after
    // each refusal.
    const auto stored = [&] { return Db::scalar(db(), "SELECT [Date] FROM BChequeBatches WHERE Number = ?", {number}).toString(); };
    DateBoxLeaves::RunTable(window, stored, "Cheque Batches", prompt, "frmChequeBatches_date");
}
