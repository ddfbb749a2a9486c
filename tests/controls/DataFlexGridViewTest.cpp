#include "Patience.h"
#include "core/GridTestSupport.h"
#include "TestPaths.h"
#include "UserInput.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/GridHelperLayout.h"

#include "PropertyBag.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The grid as the user meets it: real key presses and mouse clicks on an offscreen window.
class GridViewTest : public GridDbFixture {
protected:
    void SetUp() override
    {
        GridDbFixture::SetUp();
        form.resize(760, 300);
        grid = new DataFlexGrid(&form);
        grid->setGeometry(8, 8, 744, 230);
        outside = new QLineEdit(&form);
        outside->setObjectName("Outside");
        outside->setGeometry(8, 250, 200, 24);
    }

    void show(int items)
    {
        addItems(items);
        open();
        grid->setRecordset(rs.get());
        defineColumns(grid->core());
        grid->Populate();
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kPatienceMs));
    }

    QPoint cellCentre(int row, int col) const
    {
        QTableView* t = grid->innerGrid();
        return t->visualRect(t->model()->index(row - 1, col - 1)).center();
    }
    void clickCell(int row, int col)
    {
        QTest::mouseClick(grid->innerGrid()->viewport(), Qt::LeftButton, {}, cellCentre(row, col));
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { UserInput::keyClick(focus(), k, mods); }
    void typeText(const QString& text) { QTest::keyClicks(focus(), text); }
    QString editorName() const { return grid->editorWidget() ? grid->editorWidget()->objectName() : QString(); }

    QWidget form;
    DataFlexGrid* grid = nullptr;
    QLineEdit* outside = nullptr;
    EventLog log;
};

TEST_F(GridViewTest, EnterAndTabWalkTheRowAndCommitAtItsEnd)
{
    show(3);
    clickCell(1, 2);
    ASSERT_EQ(editorName(), "TextField");
    EXPECT_EQ(focus()->objectName(), "TextField");
    typeText("Changed"); // the whole text is selected when the editor opens
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(editorName(), "ScrollBox");
    key(Qt::Key_Tab);
    EXPECT_EQ(editorName(), "ListField");
    key(Qt::Key_Tab);
    EXPECT_EQ(editorName(), "DropdownBox");
    key(Qt::Key_Tab);
    EXPECT_EQ(editorName(), "BooleanBox");
    EXPECT_EQ(stored(1, "Description").toString(), "Item 1");

    log.attach(grid->events());
    key(Qt::Key_Return);
    EXPECT_EQ(log.lines, QStringList({"BeforeUpdate", "AfterUpdate", "RowChange", "BeforeColEdit 1", "KeyDown 13"}));
    EXPECT_EQ(stored(1, "Description").toString(), "Changed");
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(focus()->objectName(), "TextField");

    // Shift+Tab goes back like Shift+Enter: from column 1 to the last column of the row above.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->Col(), 5);
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(focus()->objectName(), "DropdownField");
}

TEST_F(GridViewTest, ContinuousEntryOpensANewRowAndEscapeRemovesIt)
{
    show(3);
    grid->setContinuousEntry(true);
    log.attach(grid->events());
    clickCell(3, 6);
    log.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(log.count("BeforeInsert"), 1);
    EXPECT_EQ(log.count("AfterInsert"), 1);
    EXPECT_EQ(grid->innerGrid()->model()->rowCount(), 4);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(focus()->objectName(), "TextField");

    typeText("8");
    key(Qt::Key_Tab);
    typeText("Never saved");
    key(Qt::Key_Escape);
    EXPECT_EQ(grid->innerGrid()->model()->rowCount(), 3);
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(grid->core().isNewRow());
    EXPECT_FALSE(grid->core().isModified());

    // With the grid's own handling done, nothing is written when the focus leaves either.
    outside->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(count(), 3);
}

TEST_F(GridViewTest, SkippedAndHiddenColumnsArePassedBothWays)
{
    show(2);
    ColumnDef skip = grid->Columns(1);
    skip.SkipFocus = true;
    grid->setColumns(1, skip);
    ColumnDef hidden = grid->Columns(2);
    hidden.Width = 0;
    grid->setColumns(2, hidden);
    EXPECT_TRUE(grid->innerGrid()->isColumnHidden(2));

    clickCell(1, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 3);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 4);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Row(), 0);
}

TEST_F(GridViewTest, EditorsFollowTheColumnStyle)
{
    show(3);
    log.attach(grid->events());
    struct Case {
        int col;
        QString container;
        QString focus;
    };
    const Case cases[] = {{1, "TextField", "TextField"},     {3, "ScrollBox", "ScrollField"},
                          {4, "ListField", "ListField"},     {5, "DropdownBox", "DropdownField"},
                          {6, "BooleanBox", "BooleanField"}};
    for (const Case& c : cases) {
        clickCell(2, c.col);
        EXPECT_EQ(editorName(), c.container);
        EXPECT_EQ(focus()->objectName(), c.focus);
        // Laid over the cell, one data row high.
        const QRect cell = grid->innerGrid()->visualRect(grid->innerGrid()->model()->index(1, c.col - 1));
        EXPECT_EQ(grid->editorWidget()->geometry(), cell) << c.container;
        EXPECT_EQ(cell.height(), grid->RowHeight() - 1); // inside the grid lines
    }

    // The click that opened the check box cell ticked it; the space bar toggles it; it shows its
    // state as its caption.
    auto* box = grid->editorWidget()->findChild<QCheckBox*>("BooleanField");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), "Yes");
    int changes = 0;
    grid->events().CellChange = [&] { ++changes; };
    key(Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text(), "No");
    EXPECT_EQ(changes, 1);

    // Alt+Down in the drop-down text box asks the screen for its pop-up.
    clickCell(2, 5);
    log.clear();
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(log.lines.contains("DropDown 4")) << log.lines.join(", ");
    EXPECT_TRUE(grid->core().isDropDownPending());

    // The up-down control steps the number beside it.
    clickCell(2, 3);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(grid->Text(), "23");
}

TEST_F(GridViewTest, KeyPressCanReplaceOrSwallowCharacters)
{
    show(2);
    grid->events().KeyPress = [](int& ascii) {
        if (ascii >= 'a' && ascii <= 'z') ascii -= 32;
        if (ascii >= '0' && ascii <= '9') ascii = 0;
    };
    clickCell(1, 2);
    typeText("ab1c");
    EXPECT_EQ(grid->Text(), "ABC");
    grid->events().KeyDown = [](int& code, int&) {
        if (code == 'X') code = 0;
    };
    typeText("x");
    EXPECT_EQ(grid->Text(), "ABC");
}

TEST_F(GridViewTest, MarginDragSelectsRowsWithoutAnEditor)
{
    show(5);
    log.attach(grid->events());
    QHeaderView* margin = grid->innerGrid()->verticalHeader();
    auto rowPoint = [&](int row) { return QPoint(margin->width() / 2, margin->sectionViewportPosition(row - 1) + 5); };
    QTest::mousePress(margin->viewport(), Qt::LeftButton, {}, rowPoint(2));
    QTest::mouseMove(margin->viewport(), rowPoint(3));
    QTest::mouseMove(margin->viewport(), rowPoint(4));
    QTest::mouseRelease(margin->viewport(), Qt::LeftButton, {}, rowPoint(4));
    EXPECT_EQ(grid->SelRows(), QList<int>({2, 3, 4}));
    EXPECT_EQ(grid->editorWidget(), nullptr);
    EXPECT_TRUE(log.lines.contains("RowClick 2")) << log.lines.join(", ");

    QTest::mouseClick(margin->viewport(), Qt::LeftButton, {}, rowPoint(5));
    EXPECT_EQ(grid->SelRows(), QList<int>({5}));
    EXPECT_EQ(grid->editorWidget(), nullptr);
    EXPECT_EQ(rs->AbsolutePosition(), 5);

    // A click on a cell ends the row selection and edits again.
    clickCell(1, 2);
    EXPECT_TRUE(grid->SelRows().isEmpty());
    EXPECT_EQ(editorName(), "TextField");
}

TEST_F(GridViewTest, AfterAHeaderOrMarginClickTheKeyboardEditsTheCurrentCell)
{
    show(3);
    QHeaderView* header = grid->innerGrid()->horizontalHeader();
    QHeaderView* margin = grid->innerGrid()->verticalHeader();
    auto clickHeader = [&](int col) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col - 1) + 5, header->height() / 2));
    };
    auto clickMargin = [&](int row) {
        QTest::mouseClick(margin->viewport(), Qt::LeftButton, {},
                          QPoint(margin->width() / 2, margin->sectionViewportPosition(row - 1) + 5));
    };

    // A header click from outside the grid: the grid takes the keys, and typing edits the
    // current cell.
    clickCell(2, 2);
    outside->setFocus();
    QApplication::processEvents();
    clickHeader(3);
    EXPECT_TRUE(grid->isAncestorOf(focus())) << focus()->objectName().toStdString();
    EXPECT_EQ(grid->editorWidget(), nullptr); // the click itself opens no editor
    typeText("x");
    key(Qt::Key_Return);
    EXPECT_EQ(grid->core().cellText(2, 2), "x");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(editorName(), "ScrollBox");
    ASSERT_TRUE(grid->Commit());
    EXPECT_EQ(stored(2, "Description").toString(), "x");

    // A margin click selects the row; an arrow key ends the selection and edits again.
    clickMargin(3);
    EXPECT_EQ(grid->SelRows(), QList<int>({3}));
    EXPECT_EQ(grid->editorWidget(), nullptr);
    key(Qt::Key_Right);
    EXPECT_TRUE(grid->SelRows().isEmpty());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(editorName(), "TextField");
    typeText("y");
    key(Qt::Key_Return);
    ASSERT_TRUE(grid->Commit());
    EXPECT_EQ(stored(3, "Description").toString(), "y");

    // Enter, and a new row, after a header click.
    clickHeader(2);
    key(Qt::Key_Return);
    EXPECT_EQ(editorName(), "ScrollBox");
    clickHeader(2);
    grid->AddNew();
    EXPECT_EQ(editorName(), "TextField");
    EXPECT_EQ(grid->Row(), 3);
}

// A key the open editor has no use for is reported once; the row keys move the current row with
// the editor open, and the editor opens again on the new cell.
TEST_F(GridViewTest, KeysTheEditorIgnoresAreReportedOnceAndRowKeysMoveWithTheEditorOpen)
{
    show(3);
    clickCell(2, 2);
    ASSERT_EQ(editorName(), "TextField");
    log.attach(grid->events());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code, row;
    } keys[] = {{Qt::Key_F5, {}, 116, 1},   {Qt::Key_Down, {}, 40, 2},  {Qt::Key_Up, {}, 38, 1},
                {Qt::Key_PageDown, {}, 34, 2}, {Qt::Key_PageUp, {}, 33, 0}, {Qt::Key_Down, Qt::ControlModifier, 40, 2},
                {Qt::Key_Up, Qt::ControlModifier, 38, 0}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.code);
        log.clear();
        key(k.key, k.modifiers);
        QStringList downs = log.lines.filter("KeyDown");
        downs.removeAll("KeyDown 17"); // the Ctrl key itself
        EXPECT_EQ(downs, QStringList({QStringLiteral("KeyDown %1").arg(k.code)}));
        EXPECT_EQ(grid->Row(), k.row);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(editorName(), "TextField");
    }
}

// Left and Right move the caret inside a cell's text and leave the cell from the text's edge;
// Ctrl+Home and Ctrl+End go to the first and last cell; an Alt+letter no control takes types
// nothing into the cell.
TEST_F(GridViewTest, LeftAndRightLeaveACellFromTheEdgeOfItsText)
{
    show(3);
    clickCell(2, 2);
    ASSERT_EQ(editorName(), "TextField");
    auto* box = qobject_cast<QLineEdit*>(focus());
    ASSERT_TRUE(box);
    const QString text = box->text();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(box->accessibleName(), "Description") << "the editor is announced by its column";
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1) << "inside the text Right moves the caret";
    EXPECT_EQ(box->cursorPosition(), 1);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 0) << "from the start of the text Left goes to the cell before";
    EXPECT_EQ(grid->Row(), 1);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1) << "a cell arrived at has its whole text selected: Right goes on";
    key(Qt::Key_End);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 2);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 5);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 4) << "from the check box Left goes at once";
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->Col(), 0);

    clickCell(2, 2);
    box = qobject_cast<QLineEdit*>(focus());
    ASSERT_TRUE(box);
    key(Qt::Key_End);
    key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(box->text(), text) << "Alt+R is no key of this window: nothing is typed";
}

// A key pressed with Alt held that no control of the window takes types nothing into a cell and
// starts no edit, whether the cell's editor is open or not (after a header click). A character
// typed with AltGr (Ctrl+Alt on some systems, the group switch on others), and one typed alone,
// are typed.
TEST_F(GridViewTest, AnAltKeyNoControlTakesTypesNothingIntoACell)
{
    show(3);
    QHeaderView* header = grid->innerGrid()->horizontalHeader();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString typed; // empty: nothing is typed
    } keys[] = {
        {Qt::Key_N, Qt::AltModifier, ""},
        {Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier, ""},
        {Qt::Key_5, Qt::AltModifier, ""},
        {Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@"},
        {Qt::Key_At, Qt::GroupSwitchModifier, "@"},
        {Qt::Key_N, Qt::NoModifier, "n"},
    };
    const QString before = grid->core().cellText(2, 2);
    ASSERT_FALSE(before.isEmpty());
    for (const bool editorOpen : {false, true}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(::testing::Message() << (editorOpen ? "editor open, " : "no editor, ") << k.key << " with "
                                              << k.modifiers.toInt());
            clickCell(2, 2);
            ASSERT_EQ(editorName(), "TextField");
            if (!editorOpen) {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
                ASSERT_EQ(grid->editorWidget(), nullptr);
                ASSERT_TRUE(grid->isAncestorOf(focus()));
            }
            key(k.key, k.modifiers);
            if (k.typed.isEmpty() && !editorOpen) {
                EXPECT_EQ(grid->editorWidget(), nullptr) << "no edit starts";
                EXPECT_EQ(grid->core().cellText(2, 2), before);
            } else {
                EXPECT_EQ(editorName(), "TextField");
                EXPECT_EQ(grid->core().editor().text(), k.typed.isEmpty() ? before : k.typed);
            }
            if (grid->editorWidget()) key(Qt::Key_Escape); // gives the cell back its text
            EXPECT_EQ(grid->core().cellText(2, 2), before);
        }
    }
    ASSERT_TRUE(grid->Commit());
    EXPECT_EQ(stored(2, "Description").toString(), before);
}

TEST_F(GridViewTest, DoubleClickOnACellIsReported)
{
    show(2);
    int doubles = 0;
    grid->events().DblClick = [&] { ++doubles; };
    QTest::mouseDClick(grid->innerGrid()->viewport(), Qt::LeftButton, {}, cellCentre(2, 2));
    QApplication::processEvents();
    EXPECT_EQ(doubles, 1);
}

// Esc in a cell of a stored row gives it back its text while something is typed there. A text its
// field cannot take (no date in a date column, a description too long for its column), accepted
// in the cell, is refused by the row's save, which puts the user back in that cell: Esc there gives
// it back the stored value, and then the key is the window's. A value the field takes stays for
// the save, and the next Esc is the window's.
TEST_F(GridViewTest, EscGivesTheCellBackItsTextThenAValueItsFieldCannotTakeTheStoredOne)
{
    const QString tooLong(25, QLatin1Char('w'));
    const struct {
        int col; // inner column
        QString typed;
        QString accepted;
        QString stored; // what Esc gives back after the refusal; empty: no refusal
        const char* refusal;
    } cases[] = {
        {5, "o", "o", "01/03/2024", "The value \"o\" of the column \"Due\" cannot be saved."},
        {2, tooLong, tooLong, "Item 1", "The value \"wwwwwwwwwwwwwwwwwwwwwwwww\" of the column \"Description\" cannot be saved."},
        {2, "Changed", "Changed", "", nullptr},
        {3, "99", "$99.00", "", nullptr},
    };
    show(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompt.messages.clear();
        clickCell(1, c.col);
        typeText(c.typed);
        key(Qt::Key_Tab);
        ASSERT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->core().cellText(1, c.col), c.accepted);
        if (c.refusal) {
            while (grid->Col() < 5) key(Qt::Key_Return);
            key(Qt::Key_Return); // at the row's end: its save
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_TRUE(prompt.messages[0].text.startsWith(c.refusal)) << prompt.messages[0].text.toStdString();
            EXPECT_EQ(grid->Row(), 0);
        } else {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        ASSERT_EQ(grid->Col(), c.col - 1);
        EXPECT_EQ(grid->core().editor().text(), c.accepted);
        typeText("x");
        key(Qt::Key_Escape);
        EXPECT_EQ(grid->core().editor().text(), c.accepted);
        EXPECT_TRUE(grid->core().isModified());
        if (c.refusal) {
            EXPECT_FALSE(grid->core().isEscapeIdle());
            key(Qt::Key_Escape);
            EXPECT_EQ(grid->core().editor().text(), c.stored);
            EXPECT_EQ(grid->core().cellText(1, c.col), c.stored);
            EXPECT_FALSE(grid->core().isModified());
        }
        EXPECT_TRUE(grid->core().isEscapeIdle());
        EXPECT_TRUE(grid->isAncestorOf(focus()));
    }
    prompt.messages.clear();
    outside->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(stored(1, "Description").toString(), "Changed");
    EXPECT_DOUBLE_EQ(stored(1, "Amount").toDouble(), 99);
    EXPECT_EQ(stored(1, "Due").toString(), "2024-03-01");
}

TEST_F(GridViewTest, FocusLeavingTheGridSavesTheRowOrComesBack)
{
    show(2);
    clickCell(2, 2);
    typeText("Saved on leaving");
    outside->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(stored(2, "Description").toString(), "Saved on leaving");
    EXPECT_EQ(grid->editorWidget(), nullptr);

    grid->events().BeforeUpdate = [](Recordset&, int& response) { response = 1; };
    clickCell(1, 2);
    typeText("Refused");
    outside->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(stored(1, "Description").toString(), "Item 1");
    EXPECT_TRUE(grid->core().isModified());
    EXPECT_EQ(focus()->objectName(), "TextField");
}

TEST_F(GridViewTest, DeleteKeepsThePreviousRowAndTheLastLeavesTheBlankRow)
{
    show(5);
    grid->setRow(2);
    grid->Delete();
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->innerGrid()->model()->rowCount(), 4);
    EXPECT_EQ(grid->innerGrid()->model()->index(2, 0).data().toString(), "4");
    EXPECT_FALSE(grid->Find("Number = 99"));
    EXPECT_EQ(grid->Row(), 1);

    Db::exec(db, "DELETE FROM GridItems WHERE Number <> 1");
    rs->Requery();
    grid->Populate();
    grid->Delete();
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(grid->core().HasBlankRow());
    EXPECT_EQ(grid->innerGrid()->model()->rowCount(), 1);
    clickCell(1, 2);
    EXPECT_EQ(grid->editorWidget(), nullptr); // the blank row never edits
}

TEST_F(GridViewTest, ScrollRowToTopCellGeometryAndClone)
{
    show(100);
    EXPECT_EQ(grid->TopRow(), 0);
    grid->setRow(49);
    grid->ScrollRowToTop();
    EXPECT_EQ(grid->TopRow(), 49);
    clickCell(50, 3);
    ASSERT_EQ(editorName(), "ScrollBox");
    const QPoint origin = grid->innerGrid()->viewport()->pos();
    EXPECT_EQ(grid->CellTop(), grid->editorWidget()->y() + origin.y());
    EXPECT_EQ(grid->CellLeft(), grid->editorWidget()->x() + origin.x());
    EXPECT_EQ(grid->CellWidth(), grid->ColumnWidth(2));
    EXPECT_EQ(grid->CellHeight(), grid->RowHeight());

    std::unique_ptr<Recordset> clone = grid->RecordsetClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->RecordCount(), 100);
    clone->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 50); // the clone moves on its own
}

TEST_F(GridViewTest, ScreenshotOfEveryEditorStyle)
{
    show(6);
    grid->setCornerText("#");
    grid->events().Current = [](Recordset& row, QString& margin, quint32& colour, QString&) {
        if (row.Value("Number").toInt() == 4) colour = 0xE0F0FF;
        margin = row.Value("Number").toInt() == 2 ? "*" : QString();
    };
    grid->Populate();
    const int cols[] = {2, 4, 5, 6, 3};
    const char* editors[] = {"TextField", "ListField", "DropdownBox", "BooleanBox", "ScrollBox"};
    QList<QImage> shots;
    for (int i = 0; i < 5; ++i) {
        clickCell(i + 1, cols[i]);
        QApplication::processEvents();
        // The editor of the column's style lies over the clicked cell.
        EXPECT_EQ(editorName(), editors[i]);
        EXPECT_TRUE(grid->editorWidget()->geometry().intersects(
            grid->innerGrid()->visualRect(grid->innerGrid()->model()->index(i, cols[i] - 1))));
        shots << grid->grab().toImage();
    }
    EXPECT_EQ(grid->Text(), "$52.50"); // row 5's amount in the up-down editor
    QImage sheet(shots[0].width(), shots[0].height() * int(shots.size()), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < shots.size(); ++i) p.drawImage(0, i * shots[0].height(), shots[i]);
    p.end();
    const QString path = testOutputDir() + "/DataFlexGrid_editors.png";
    ASSERT_TRUE(sheet.save(path));

    // An empty grid: one blank row without grid lines.
    Db::exec(db, "DELETE FROM GridItems");
    rs->Requery();
    grid->Populate();
    EXPECT_TRUE(grid->core().HasBlankRow());
    EXPECT_EQ(grid->innerGrid()->model()->rowCount(), 1);
    ASSERT_TRUE(grid->grab().save(testOutputDir() + "/DataFlexGrid_empty.png"));
}

// ---- layout and saved properties ------------------------------------------------------------

TEST(GridLayoutTest, InnerGridSitsInsideTheBorderAndHeaderFollowsHeadLines)
{
    QWidget form;
    form.resize(320, 220);
    auto* grid = new DataFlexGrid(&form);
    grid->resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kPatienceMs));
    EXPECT_EQ(grid->innerGrid()->geometry(), QRect(1, 1, 298, 197));
    EXPECT_EQ(DataFlexGrid::HeaderHeight(285, 2), 570);
    EXPECT_EQ(DataFlexGrid::HeaderHeight(285, 1.5), 428);
    grid->setHeadLines(2);
    EXPECT_EQ(grid->innerGrid()->horizontalHeader()->height(), 2 * grid->RowHeight());
    EXPECT_DOUBLE_EQ(grid->HeadLines(), 2.0);
    EXPECT_EQ(grid->innerGrid()->verticalHeader()->width(), grid->RowHeight());
    // A larger font makes taller rows, and the header keeps its number of lines.
    const int before = grid->RowHeight();
    QFont big = grid->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    grid->setFont(big);
    EXPECT_GT(grid->RowHeight(), before);
    EXPECT_EQ(grid->innerGrid()->horizontalHeader()->height(), 2 * grid->RowHeight());
}

TEST(GridLayoutTest, SavedPropertiesDefaultsOrderAndNotices)
{
    QWidget form;
    auto* grid = new DataFlexGrid(&form);
    QSignalSpy notices(grid, &DataFlexGrid::propertyChanged);
    grid->ReadProperties(PropertyBag());
    EXPECT_EQ(grid->BackColor(), 0x80000018u);
    EXPECT_EQ(grid->ForeColor(), 0x80000008u);
    EXPECT_TRUE(grid->Enabled());
    EXPECT_EQ(grid->BorderStyle(), 1);
    EXPECT_EQ(grid->Appearance(), 1);
    EXPECT_DOUBLE_EQ(grid->HeadLines(), 1.0);
    EXPECT_EQ(grid->Recordset(), nullptr);
    EXPECT_EQ(grid->Font(), form.font());

    PropertyBag defaults;
    grid->WriteProperties(defaults);
    EXPECT_EQ(defaults.values().keys(), QStringList({"Recordset"}));
    EXPECT_FALSE(defaults.values().value("Recordset").isValid());

    notices.clear();
    grid->setBackColor(0xC0FFFF);
    grid->setHeadLines(1.5);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "BackColor");

    grid->setForeColor(0xFF);
    grid->setBorderStyle(0);
    grid->setAppearance(0);
    QFont f = form.font();
    f.setBold(true);
    grid->setFont(f);
    PropertyBag saved;
    grid->WriteProperties(saved);
    auto* copy = new DataFlexGrid(&form);
    copy->ReadProperties(saved);
    EXPECT_EQ(copy->BackColor(), 0xC0FFFFu);
    EXPECT_EQ(copy->ForeColor(), 0xFFu);
    EXPECT_EQ(copy->BorderStyle(), 0);
    EXPECT_EQ(copy->Appearance(), 0);
    EXPECT_TRUE(copy->Font().bold());
    EXPECT_DOUBLE_EQ(copy->HeadLines(), grid->HeadLines());
}

TEST(GridLayoutTest, LayoutButtonsFitsTheGridAboveTheStrip)
{
    QWidget owner;
    owner.resize(400, 300);
    auto* strip = new QWidget(&owner);
    strip->setObjectName("Buttons");
    strip->setGeometry(0, 260, 400, 40);
    auto* grid = new DataFlexGrid(&owner);
    struct Case {
        int left, top, width, height;
    };
    // The margin at the right and above the strip is the left offset, at most 20 pixels.
    const Case cases[] = {{10, 10, 380, 240}, {40, 40, 340, 200}, {0, 0, 400, 260}};
    for (const Case& c : cases) {
        grid->move(c.left, c.top);
        GridHelper::LayoutButtons(grid, &owner);
        EXPECT_EQ(grid->size(), QSize(c.width, c.height)) << c.left;
    }

    // Elements of a control array keep their own left offset, without the cap.
    QList<QWidget*> array;
    for (int i = 0; i < 2; ++i) {
        auto* element = new QWidget(&owner);
        element->setGeometry(8, 30, 50, 50);
        array << element;
    }
    array << nullptr;
    GridHelper::LayoutButtons(array, &owner);
    EXPECT_EQ(array[0]->size(), QSize(384, 300 - 30 - 40 - 8));
    EXPECT_EQ(array[1]->size(), QSize(384, 222));

    // Without a strip only the width follows.
    QWidget bare;
    bare.resize(400, 300);
    auto* lone = new QWidget(&bare);
    lone->setGeometry(10, 10, 50, 50);
    GridHelper::LayoutButtons(lone, &bare);
    EXPECT_EQ(lone->size(), QSize(380, 50));
}
