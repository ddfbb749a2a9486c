#include "TimesheetScreenFixture.h"

#include <QComboBox>
#include <QPlainTextEdit>

// The procedure panel and the appointment search of the book. Dr Adams is inactive, so Dr Baker
// has the first column and Dr Chen the second.
class ProcedureSearchScreenTest : public TimesheetScreenTest {
protected:
    void SetUp() override
    {
        TimesheetScreenTest::SetUp();
        const qint64 adams = practitioner("Dr Adams");
        baker = practitioner("Dr Baker");
        chen = practitioner("Dr Chen");
        Practitioners::SetActive(db(), adams, false);
    }
    void book(qint64 line, int field, const QString& name)
    {
        Db::exec(db(), QStringLiteral("UPDATE MTimesheetLines SET Client_%1 = ? WHERE LineNumber = ?").arg(field), {name, line});
    }
    // Opens the panel on the appointment at (row, col), types and presses OK.
    void note(int row, int col, const QString& procedure, const QString& notes = QString())
    {
        go(row, col);
        form->toggleProc->click();
        ASSERT_TRUE(form->Proc->isVisible());
        form->cboProcedure->setEditText(procedure);
        form->txtProcedureNotes->setPlainText(notes);
        QTest::mouseClick(form->ProcOK, Qt::LeftButton);
    }
    quint32 colour(int row, int col) { return grid()->core().cellBackColour(row + 1, col + 1); }
    static constexpr quint32 Salmon = 12702463u;
    qint64 baker = 0, chen = 0;
};

TEST_F(ProcedureSearchScreenTest, AProcedureIsKeptPerAppointmentAndColoursItsCell)
{
    open();
    // The time column: the toggle springs back, nothing is made.
    go(9, 0);
    form->toggleProc->click();
    EXPECT_FALSE(form->toggleProc->isChecked());
    EXPECT_FALSE(form->Proc->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MProcedures"), 0);

    // The first opening makes the row of Dr Baker (column 1) at 09:15; opening again makes none.
    go(9, 1);
    form->toggleProc->click();
    EXPECT_TRUE(form->Proc->isVisible());
    EXPECT_EQ(form->cboProcedure->currentText(), QString());
    EXPECT_EQ(value("SELECT SheetNumber || '/' || SheetLineNumber || '/' || Operator FROM MProcedures").toString(),
              QStringLiteral("%1/%2/%3").arg(form->CurrentSheet()).arg(slot("09:15")).arg(baker));
    form->toggleProc->click(); // released without typing
    EXPECT_FALSE(form->Proc->isVisible());
    go(9, 1);
    form->toggleProc->click();
    form->toggleProc->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MProcedures"), 1);

    // Notes alone do not colour the cell; a procedure does at once, in that column only.
    note(9, 1, QString(), "sutures out next week");
    EXPECT_NE(colour(9, 1), Salmon);
    EXPECT_EQ(value("SELECT Notes FROM MProcedures").toString(), "sutures out next week");
    note(9, 1, "Suture removal", "sutures out next week");
    EXPECT_FALSE(form->toggleProc->isChecked());
    EXPECT_FALSE(form->Proc->isVisible());
    EXPECT_EQ(colour(9, 1), Salmon);
    EXPECT_NE(colour(9, 2), Salmon);
    EXPECT_NE(colour(9, 0), Salmon);
    // Releasing the toggle stores what was typed, like OK.
    go(8, 2);
    form->toggleProc->click();
    form->cboProcedure->setEditText("Biopsy");
    form->toggleProc->click();
    EXPECT_EQ(value("SELECT [Procedure] FROM MProcedures WHERE Operator = ?", {chen}).toString(), "Biopsy");
    EXPECT_EQ(colour(8, 2), Salmon);

    // The drop-down: each stored procedure once, trimmed, sorted; the typed text stays.
    note(10, 1, "  Biopsy ");
    go(11, 1);
    form->toggleProc->click();
    form->cboProcedure->setEditText("Exc");
    form->cboProcedure->showPopup();
    QStringList listed;
    for (int i = 0; i < form->cboProcedure->count(); ++i) listed << form->cboProcedure->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Biopsy", "Suture removal"}));
    EXPECT_EQ(form->cboProcedure->currentText(), "Exc");
    form->cboProcedure->hidePopup();
    form->cboProcedure->setEditText("Excision");
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_procedure.png"));
    QTest::mouseClick(form->ProcOK, Qt::LeftButton);
    EXPECT_EQ(colour(11, 1), Salmon);
}

TEST_F(ProcedureSearchScreenTest, TheSearchListsEveryAppointmentOfTheNameAndGoesToIt)
{
    open();
    const qint64 today = form->CurrentSheet();
    form->ShowDateSheet(QDate(2026, 3, 2));
    const qint64 earlier = form->CurrentSheet();
    book(slot("09:00"), 1, "John Smith");
    book(slot("09:00"), 2, "John Smith");    // one name in two columns of a slot: one hit
    book(slot("10:00"), 12, "SMITH, Joanne"); // a field above the practitioners' columns
    book(slot("11:00"), 1, "John Brown");
    form->ShowDateSheet(QDate(2026, 3, 20));
    ASSERT_EQ(form->CurrentSheet(), today);
    book(slot("14:00"), 1, "50% \"Jo\" Smith");

    // Out of focus the box shows what it is for, and that text searches nothing.
    EXPECT_EQ(form->txtSearch->text(), "[Enter patient name]");
    EXPECT_EQ(form->listSearch->count(), 0);
    form->txtSearch->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->txtSearch->text(), QString());
    QTest::keyClicks(form->txtSearch, "jo");
    EXPECT_EQ(form->listSearch->count(), 0); // two characters change nothing
    QTest::keyClicks(form->txtSearch, " sm");
    QStringList hits;
    for (int i = 0; i < form->listSearch->count(); ++i) hits << form->listSearch->item(i)->text();
    EXPECT_EQ(hits, (QStringList{"50% \"Jo\" Smith (20/03/26 14:00)", "SMITH, Joanne (2/03/26 10:00)",
                                 "John Smith (2/03/26 09:00)"}));
    // Wildcards and quotes match themselves; shortening keeps the list.
    form->txtSearch->setText("50%");
    EXPECT_EQ(form->listSearch->count(), 1);
    form->txtSearch->setText("\"Jo\"");
    EXPECT_EQ(form->listSearch->count(), 1);
    form->txtSearch->setText("%oh");
    EXPECT_EQ(form->listSearch->count(), 0);
    form->txtSearch->setText("jo sm");
    form->txtSearch->setText("jo");
    EXPECT_EQ(form->listSearch->count(), 3);

    // A hit on another day moves the book to that sheet and slot, first practitioner column.
    QListWidgetItem* last = form->listSearch->item(2);
    const QRect where = form->listSearch->visualItemRect(last);
    QTest::mouseClick(form->listSearch->viewport(), Qt::LeftButton, {}, where.center());
    EXPECT_EQ(form->CurrentSheet(), earlier);
    EXPECT_EQ(grid()->Row(), 8);
    EXPECT_EQ(grid()->Col(), 1);
    EXPECT_EQ(grid()->TopRow(), 8);
    // Leaving the box put the placeholder back without searching.
    EXPECT_EQ(form->txtSearch->text(), "[Enter patient name]");
    EXPECT_EQ(form->listSearch->count(), 3);
    // A hit whose slot is gone leads nowhere.
    Db::exec(db(), "DELETE FROM MTimesheetLines WHERE LineNumber = ?", {last->data(Qt::UserRole).toLongLong()});
    form->ShowDateSheet(QDate(2026, 3, 20));
    QTest::mouseClick(form->listSearch->viewport(), Qt::LeftButton, {}, where.center());
    EXPECT_EQ(form->CurrentSheet(), today);
}

// The patient card opened from the grid: closed without a client it takes the cell's name away;
// with one it leaves the cell alone.
TEST_F(ProcedureSearchScreenTest, ThePatientCardClosedWithoutAClientEmptiesTheCell)
{
    client("SMITHJ", "John Smith");
    open();
    book(slot("09:00"), 1, "John Smith");
    ASSERT_TRUE(form->CommitChanges(false));
    go(8, 1);
    grid()->events().DblClick();
    QWidget* card = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmClients" && w->isVisible()) card = w;
    ASSERT_TRUE(card);
    card->setProperty("ClientNumber", "SMITHJ");
    QMetaObject::invokeMethod(card, "Dismissed");
    EXPECT_EQ(grid()->Text(), "John Smith");
    card->setProperty("ClientNumber", QString());
    QMetaObject::invokeMethod(card, "Dismissed");
    EXPECT_EQ(grid()->Text(), QString());
    card->hide();
}
