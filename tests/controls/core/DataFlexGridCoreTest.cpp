#include "GridTestSupport.h"

#include "controls/GridCellValue.h"

#include <QDate>
#include <limits>

// The grid core over a real recordset, driven the way its view drives it.
class GridCoreTest : public GridDbFixture {
protected:
    void populate(int items)
    {
        addItems(items);
        open();
        grid.setRecordset(rs.get());
        defineColumns(grid);
        grid.Populate();
    }
    // Clicks a data cell (inner numbering) and types into the editor that opens.
    void type(int row, int col, const QString& text)
    {
        grid.mousePressCell(row, col, 1, 0, 0, 0);
        grid.mouseRelease(false, false, 1, 0, 0, 0);
        grid.click();
        ASSERT_TRUE(grid.isEditing());
        grid.editor().setText(text);
    }
    void enter(int shift = 0) { grid.editorKeyDown(13, shift); }

    DataFlexGridCore grid;
    EventLog log;
};

TEST_F(GridCoreTest, PopulateRaisesCurrentPerRecordInOrder)
{
    addItems(3);
    open();
    grid.setRecordset(rs.get());
    defineColumns(grid);
    QList<int> numbers;
    QList<quint32> colours;
    grid.events().Current = [&](Recordset& row, QString& margin, quint32& colour, QString&) {
        numbers << row.Value("Number").toInt();
        colours << colour;
        margin = QStringLiteral("m%1").arg(row.Value("Number").toInt());
        if (row.Value("Number").toInt() == 2) colour = 0xFF;
        row.MoveLast(); // a handler that moves the recordset does not upset the filling
    };
    int rowChanges = 0;
    grid.events().RowChange = [&] { ++rowChanges; };
    grid.Populate();

    EXPECT_EQ(numbers, QList<int>({1, 2, 3}));
    EXPECT_EQ(colours, QList<quint32>({0, 0, 0}));
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.marginCellText(2), "m2");
    EXPECT_EQ(grid.cellBackColour(2, 2), 0xFFu);
    EXPECT_EQ(grid.cellBackColour(1, 2), 0u);
    EXPECT_GE(rowChanges, 1);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_FALSE(grid.HasBlankRow());
    EXPECT_FALSE(grid.isEditing());
}

TEST_F(GridCoreTest, EmptyRecordsetShowsOneBlankRowThatNeverEdits)
{
    populate(0);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(grid.HasBlankRow());
    int currents = 0;
    grid.events().Current = [&](Recordset&, QString&, quint32&, QString&) { ++currents; };
    log.attach(grid.events());
    grid.Populate();
    EXPECT_EQ(currents, 0);
    EXPECT_EQ(log.lines, QStringList({"RowChange"}));

    grid.mousePressCell(1, 2, 1, 0, 0, 0);
    EXPECT_FALSE(grid.isEditing());
    log.clear();
    grid.Delete(); // nothing to delete: no event
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(GridCoreTest, CellTextsFollowStyleAndFormat)
{
    addItems(2);
    Db::exec(db, "UPDATE GridItems SET Due = NULL, Paid = NULL, Note = NULL WHERE Number = 2");
    open();
    grid.setRecordset(rs.get());
    defineColumns(grid);
    std::vector<ColumnDef> defs;
    for (int i = 0; i < 6; ++i) defs.push_back(grid.Columns(i));
    grid.setCols(8);
    for (int i = 0; i < 6; ++i) grid.setColumns(i, defs[size_t(i)]);
    grid.setColumns(6, GridHelper::NewColumnDef("Note", "Note", "", 0.1, 0, false, 1, false, true, 0xC0FFFF));
    grid.setColumns(7, GridHelper::NewColumnDef("Missing", "NoSuchField", "", 0.1, 0, false, 1, false, true, 0));
    grid.events().Current = [](Recordset&, QString&, quint32& colour, QString&) { colour = 0xFF; };
    grid.Populate();

    EXPECT_EQ(grid.cellText(1, 1), "1");
    EXPECT_EQ(grid.cellText(1, 3), "$10.50");
    EXPECT_EQ(grid.cellText(1, 4), "1%");
    EXPECT_EQ(grid.cellText(1, 5), "01/03/2024");
    EXPECT_EQ(grid.cellText(1, 6), "Yes");
    EXPECT_EQ(grid.cellText(2, 5), "");    // Null date
    EXPECT_EQ(grid.cellText(2, 6), "No");  // Null check box
    EXPECT_EQ(grid.cellText(2, 7), "");    // Null text
    EXPECT_EQ(grid.cellBackColour(1, 7), 0xC0FFFFu); // the column's colour beats the row's
    EXPECT_EQ(grid.cellBackColour(1, 1), 0xFFu);
    // A field the recordset lacks leaves the column unbound, empty and never written.
    EXPECT_EQ(grid.fieldOrdinal(8), -1);
    EXPECT_EQ(grid.cellText(1, 8), "");
    type(1, 8, "screen only");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(grid.cellText(1, 8), "screen only");
}

TEST_F(GridCoreTest, ColumnWidthsShareTheUsableWidthHalvesToEven)
{
    EXPECT_EQ(DataFlexGridCore::ColumnWidth(10000, 240, 0.65), 6188);
    EXPECT_EQ(DataFlexGridCore::ColumnWidth(10000, 240, 0.35), 3332);
    EXPECT_EQ(DataFlexGridCore::ColumnWidth(105, 0, 0.5), 52); // 52.5 goes to the even 52
    EXPECT_EQ(DataFlexGridCore::ColumnWidth(107, 0, 0.5), 54); // 53.5 goes to 54
}

TEST_F(GridCoreTest, UnchangedValuesRaiseNothing)
{
    populate(3);
    log.attach(grid.events());
    struct Case {
        int col;
        QString text;
    };
    // Row 1 holds 1, $10.50, 1%, 01/03/2024 and a ticked box: texts that convert to the same
    // values are no change.
    const Case cases[] = {{1, "1.0"}, {1, "1"}, {3, "10.5"}, {3, "$10.50"}, {4, "1%"}, {4, "1"}, {5, "1/3/2024"}, {6, "Yes"}};
    for (const Case& c : cases) {
        type(1, c.col, c.text);
        enter();
        for (const QString& line : log.lines) EXPECT_FALSE(line.startsWith("BeforeColUpdate")) << c.text;
    }
    EXPECT_FALSE(grid.isModified());
}

TEST_F(GridCoreTest, EmptyDateIsOfferedAsItsRawTextAndStoredAsNull)
{
    populate(2);
    QVariant offered = QStringLiteral("untouched");
    grid.events().BeforeColUpdate = [&](int&, QVariant&, QVariant& n, int&) { offered = n; };
    type(1, 5, "");
    enter();
    EXPECT_EQ(offered.typeId(), QMetaType::QString);
    EXPECT_EQ(offered.toString(), "");
    EXPECT_TRUE(grid.Commit());
    EXPECT_TRUE(stored(1, "Due").isNull());
}

TEST_F(GridCoreTest, TypedValuesAreStoredConvertedAndRedisplayed)
{
    populate(3);
    type(2, 4, "15%");
    enter();
    type(2, 3, "1250");
    enter();
    type(2, 5, "7/4/24");
    enter();
    EXPECT_TRUE(grid.isModified());
    EXPECT_EQ(grid.cellText(2, 3), "$1,250.00");
    EXPECT_TRUE(grid.Commit());
    EXPECT_FALSE(grid.isModified());
    EXPECT_DOUBLE_EQ(stored(2, "Rate").toDouble(), 0.15);
    EXPECT_DOUBLE_EQ(stored(2, "Amount").toDouble(), 1250.0);
    EXPECT_EQ(stored(2, "Due").toString(), "2024-04-07");
    EXPECT_EQ(grid.cellText(2, 5), "07/04/2024");

    // "15" in a "0%" column is a fraction too.
    type(3, 4, "15");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_DOUBLE_EQ(stored(3, "Rate").toDouble(), 0.15);
    // Text that is no number in a double column is refused in the cell, naming the column; it is
    // never stored as 0. An empty cell stores 0.
    grid.setColumns(3, GridHelper::NewColumnDef("Rate", "Rate", "", 0.1, 0, false, 7, false, true, 0));
    for (const char* typed : {"abc", "12abc", "1,2,3", "1e309", "NaN", "inf"}) {
        SCOPED_TRACE(typed);
        const int before = int(prompt.messages.size());
        type(3, 4, typed);
        enter();
        ASSERT_EQ(prompt.messages.size(), before + 1);
        EXPECT_TRUE(prompt.messages.last().text.contains("\"Rate\""));
        EXPECT_TRUE(grid.isEditing());
        grid.editor().setText("");
        enter();
    }
    EXPECT_TRUE(grid.Commit());
    EXPECT_DOUBLE_EQ(stored(3, "Rate").toDouble(), 0.0);
}

// The screens work a line out in AfterColUpdate from the cells' values: the cell just typed reads
// as it is stored, a rate typed into a "0%" column as its fraction.
TEST_F(GridCoreTest, AfterColUpdateReadsTheTypedCellAsStored)
{
    populate(3);
    QVariant seen;
    grid.events().AfterColUpdate = [&](int& col, QVariant&, QVariant&) { seen = grid.ColumnValue(col); };
    for (const char* typed : {"15", "15%", "0.5%"}) {
        type(2, 4, typed);
        enter();
        EXPECT_DOUBLE_EQ(seen.toDouble(), QString(typed) == "0.5%" ? 0.005 : 0.15) << typed;
    }
    type(2, 3, "1250");
    enter();
    EXPECT_DOUBLE_EQ(seen.toDouble(), 1250.0);
}

TEST_F(GridCoreTest, BeforeColUpdateReplacesRefusesOrUndoes)
{
    populate(3);
    int response = 0;
    QVariant replacement;
    grid.events().BeforeColUpdate = [&](int&, QVariant&, QVariant& n, int& r) {
        if (replacement.isValid()) n = replacement;
        r = response;
    };

    // A handler that replaces newValue gets its value stored.
    replacement = QStringLiteral("Replaced");
    type(1, 2, "typed");
    enter();
    EXPECT_EQ(grid.cellText(1, 2), "Replaced");
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(stored(1, "Description").toString(), "Replaced");
    replacement = QVariant();

    // Response 1 keeps the user in the cell with the text.
    response = 1;
    type(2, 2, "refused");
    enter();
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.editor().text(), "refused");
    EXPECT_EQ(grid.currentCol(), 2);
    EXPECT_EQ(grid.cellText(2, 2), "Item 2");

    // Response 2 undoes the whole row, other accepted cells included.
    response = 0;
    grid.editor().setText("accepted");
    enter();
    EXPECT_EQ(grid.cellText(2, 2), "accepted");
    response = 2;
    type(2, 3, "99");
    enter();
    EXPECT_EQ(grid.cellText(2, 2), "Item 2");
    EXPECT_EQ(grid.cellText(2, 3), "$21.00");
    EXPECT_FALSE(grid.isModified());
}

TEST_F(GridCoreTest, BeforeUpdateResponses)
{
    populate(3);
    int response = 0;
    int afterUpdates = 0;
    grid.events().BeforeUpdate = [&](Recordset&, int& r) { r = response; };
    grid.events().AfterUpdate = [&](Recordset&) { ++afterUpdates; };

    // 1: the commit fails, the row keeps its texts and stays modified.
    response = 1;
    type(1, 2, "Kept");
    enter();
    EXPECT_FALSE(grid.Commit());
    EXPECT_TRUE(grid.isModified());
    EXPECT_EQ(grid.cellText(1, 2), "Kept");
    EXPECT_EQ(stored(1, "Description").toString(), "Item 1");
    EXPECT_EQ(afterUpdates, 0);
    EXPECT_EQ(rs->Mode(), EditMode::None);

    // 2: the stored values come back and the commit succeeds.
    response = 2;
    EXPECT_TRUE(grid.Commit());
    EXPECT_FALSE(grid.isModified());
    EXPECT_EQ(grid.cellText(1, 2), "Item 1");
    EXPECT_EQ(afterUpdates, 0);

    // 0: written, AfterUpdate raised; an answer other than 0, 1 or 2 counts as 0.
    for (int answer : {0, 7, -1}) {
        response = answer;
        const QString text = QStringLiteral("Saved %1").arg(answer);
        type(1, 2, text);
        enter();
        EXPECT_TRUE(grid.Commit()) << answer;
        EXPECT_EQ(stored(1, "Description").toString(), text);
        EXPECT_FALSE(grid.isModified());
    }
    EXPECT_EQ(afterUpdates, 3);
}

TEST_F(GridCoreTest, ColumnThatIsNotUpdateableIsNeverWritten)
{
    populate(2);
    ColumnDef d = grid.Columns(1);
    d.Updateable = false;
    grid.setColumns(1, d);
    type(1, 2, "Screen only");
    enter();
    type(1, 3, "5");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(stored(1, "Description").toString(), "Item 1");
    EXPECT_DOUBLE_EQ(stored(1, "Amount").toDouble(), 5.0);
    EXPECT_EQ(grid.cellText(1, 2), "Screen only"); // kept until the next population
}

TEST_F(GridCoreTest, CommitInsideBeforeUpdateFailsAndWritesOnce)
{
    populate(2);
    QList<bool> nested;
    int writes = 0;
    grid.events().BeforeUpdate = [&](Recordset&, int&) { nested << grid.Commit(); };
    grid.events().AfterUpdate = [&](Recordset&) { ++writes; };
    type(1, 2, "Once");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(nested, QList<bool>({false}));
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(grid.isCommitInProgress());
    EXPECT_EQ(stored(1, "Description").toString(), "Once");
}

TEST_F(GridCoreTest, FailedSaveOfAGridCommitIsShownAndKeepsTheRow)
{
    populate(3);
    // Number 2 already exists: the save breaks the key.
    type(1, 1, "2");
    enter();
    EXPECT_TRUE(grid.isModified());

    // Leaving the row by the mouse.
    grid.mousePressCell(3, 2, 1, 0, 0, 0);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("UNIQUE", Qt::CaseInsensitive)) << prompt.messages[0].text;
    EXPECT_EQ(prompt.messages[0].flags, MsgBox::Critical);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_TRUE(grid.isModified());
    EXPECT_FALSE(grid.isCommitInProgress());
    EXPECT_EQ(rs->Mode(), EditMode::None);

    // Enter at the end of the row.
    grid.setCol(5);
    grid.BeginCellEdit();
    enter();
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentCol(), 6);
    EXPECT_TRUE(grid.isEditing());

    // The focus leaving the grid.
    grid.controlFocusOut();
    EXPECT_EQ(prompt.messages.size(), 3);
    EXPECT_TRUE(grid.isModified());

    // A screen's own Commit hears of it as the database's error; the row stays as it was.
    EXPECT_THROW(grid.Commit(), DbError);
    EXPECT_FALSE(grid.isCommitInProgress());
    EXPECT_TRUE(grid.isModified());

    // Put right, the row saves.
    grid.setCol(0);
    grid.BeginCellEdit();
    grid.editor().setText("9");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(stored(9, "Description").toString(), "Item 1");
    EXPECT_EQ(count(), 3);
}

TEST_F(GridCoreTest, ValueTheFieldRefusesFailsTheCommitNamingTheColumn)
{
    populate(2);
    type(1, 2, "A description far longer than twenty characters");
    enter();
    EXPECT_FALSE(grid.Commit());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("\"Description\"")) << prompt.messages[0].text;
    EXPECT_EQ(stored(1, "Description").toString(), "Item 1"); // not Null, not cut
    EXPECT_TRUE(grid.isModified());
    EXPECT_EQ(rs->Mode(), EditMode::None);
    grid.setCol(1);
    grid.editor().setText("Short");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(stored(1, "Description").toString(), "Short");

    // A date column's text that is no date is refused the same way, not stored as Null.
    type(2, 5, "someday");
    enter();
    EXPECT_FALSE(grid.Commit());
    EXPECT_TRUE(prompt.messages.last().text.contains("\"Due\"")) << prompt.messages.last().text;
    EXPECT_EQ(stored(2, "Due").toString(), "2024-03-02");

    // A currency text that is no amount is refused in the cell already.
    const int before = int(prompt.messages.size());
    type(2, 3, "lots");
    enter();
    EXPECT_EQ(prompt.messages.size(), before + 1);
    EXPECT_TRUE(prompt.messages.last().text.contains("\"Amount\""));
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.editor().text(), "lots");
    grid.editor().setText("0");
    enter();

    // A refused text of any length is quoted by its first 40 characters only.
    type(1, 2, QString(10000, QLatin1Char('x')));
    enter();
    EXPECT_FALSE(grid.Commit());
    EXPECT_TRUE(prompt.messages.last().text.contains("\"" + QString(40, QLatin1Char('x')) + "...\""))
        << prompt.messages.last().text.left(200).toStdString();
    EXPECT_LT(prompt.messages.last().text.size(), 200);
}

TEST_F(GridCoreTest, WholeNumbersBeyondALongAreRefusedNamingTheColumn)
{
    // Number is a long (32-bit) field. A value is stored exactly as it reads, or refused in the
    // cell with the column's message; never stored as another number.
    struct Case {
        const char* typed;
        qint64 stored; // 0: refused
    };
    const Case cases[] = {{"2147483647", 2147483647LL}, {"-2147483648", -2147483648LL}, {"2147483648", 0},
                          {"-2147483649", 0},          {"99999999999999999999", 0},     {"1e3", 1000},
                          {"12abc", 12}};
    populate(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.messages.clear();
        type(1, 1, c.typed);
        enter();
        if (c.stored != 0) {
            EXPECT_TRUE(prompt.messages.isEmpty());
            EXPECT_TRUE(grid.Commit());
            EXPECT_EQ(stored(int(c.stored), "Number").toLongLong(), c.stored);
        } else {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages[0].text,
                      QStringLiteral("\"%1\" is not a valid value for the column \"Number\".").arg(c.typed));
            EXPECT_TRUE(grid.isEditing());
            EXPECT_EQ(grid.editor().text(), c.typed);
            grid.editorKeyDown(27, 0); // Escape: the cell's own text comes back
            EXPECT_TRUE(grid.Commit());
        }
        EXPECT_EQ(count(), 1);
        EXPECT_NE(Db::scalar(db, "SELECT Number FROM GridItems").toLongLong(), std::numeric_limits<qint64>::min());
    }
    // The recordset itself takes no such number either.
    rs->MoveFirst();
    for (const QVariant& v : {QVariant(1e20), QVariant(qint64(1) << 40), QVariant(QStringLiteral("-3000000000"))})
        EXPECT_THROW(rs->setValue("Number", v), DbError) << v.toString().toStdString();
    rs->CancelUpdate();
}

TEST_F(GridCoreTest, AmountsBeyondACurrencyAreRefusedInTheCellWithTheirOwnMessage)
{
    populate(1);
    const double before = stored(1, "Amount").toDouble();
    for (const char* typed : {"1e308", "1e309", "-9e15", "$1,000,000,000,000,000"}) {
        SCOPED_TRACE(typed);
        prompt.messages.clear();
        type(1, 3, typed);
        enter();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text,
                  QStringLiteral("\"%1\" is larger than the amounts the column \"Amount\" can hold.").arg(typed));
        EXPECT_EQ(prompt.messages[0].title, "Validation");
        EXPECT_TRUE(grid.isEditing());
        grid.editorKeyDown(27, 0);
        EXPECT_TRUE(grid.Commit());
        EXPECT_DOUBLE_EQ(stored(1, "Amount").toDouble(), before);
    }
    prompt.messages.clear();
    type(1, 3, "900000000000000");
    enter();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(grid.Commit());
    EXPECT_DOUBLE_EQ(stored(1, "Amount").toDouble(), 9e14);
}

TEST_F(GridCoreTest, RowsAnotherUserChangedAreShownAndNeverWrittenOver)
{
    populate(3);
    QSqlDatabase other = Db::open(connection + "-other", dir.filePath("grid.qvdata"));
    auto change = [&](int number, const QString& sql) {
        Db::exec(other, QStringLiteral("UPDATE GridItems SET %1 WHERE Number = ?").arg(sql), {number});
    };

    // Reloading a row, the current row or every row shows what is stored now.
    change(1, "Description = 'Elsewhere 1'");
    grid.PopulateRow(1);
    EXPECT_EQ(grid.cellText(1, 2), "Elsewhere 1");
    change(2, "Description = 'Elsewhere 2'");
    grid.setRow(1);
    grid.Refresh();
    EXPECT_EQ(grid.cellText(2, 2), "Elsewhere 2");
    change(3, "Description = 'Elsewhere 3'");
    grid.Populate();
    EXPECT_EQ(grid.cellText(3, 2), "Elsewhere 3");
    EXPECT_EQ(rs->Value("Description").toString(), "Elsewhere 1");

    // A row changed after it was shown is not written over: leaving it says why and shows the
    // stored values again.
    const QString conflict = "Another user has changed this row since it was shown here. Your changes were not "
                             "saved; the row now shows what is stored.";
    type(2, 2, "Mine");
    enter();
    change(2, "Amount = 99");
    grid.mousePressCell(3, 2, 1, 0, 0, 0);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, conflict);
    EXPECT_EQ(stored(2, "Amount").toDouble(), 99.0);
    EXPECT_EQ(stored(2, "Description").toString(), "Elsewhere 2");
    EXPECT_EQ(grid.cellText(2, 2), "Elsewhere 2");
    EXPECT_EQ(grid.cellText(2, 3), "$99.00");
    EXPECT_FALSE(grid.isModified());

    // A screen's own Commit hears it as the error; afterwards the row saves as usual.
    type(2, 2, "Mine again");
    enter();
    change(2, "Description = 'Elsewhere again'");
    try {
        grid.Commit();
        ADD_FAILURE() << "a changed row was written over";
    } catch (const DbError& e) {
        EXPECT_EQ(e.description(), conflict);
    }
    EXPECT_EQ(stored(2, "Description").toString(), "Elsewhere again");
    EXPECT_EQ(grid.cellText(2, 2), "Elsewhere again");
    EXPECT_TRUE(grid.Commit());
    type(2, 2, "Mine at last");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(stored(2, "Description").toString(), "Mine at last");
    EXPECT_EQ(stored(2, "Amount").toDouble(), 99.0);

    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection + "-other");
}

// Another user changes the row being saved or deleted, writes it again (deleted and inserted under
// the same key, so under another rowid) or deletes it. Nothing of this user's is written over
// theirs; after the message the row shows what is stored (theirs, or nothing where the row is
// gone) and nothing of it is pending, so the user moves on, and a Delete from there deletes what
// the row shows. In a table known by every column a changed value counts as well.
TEST_F(GridCoreTest, ARefusedSaveOrDeleteShowsWhatIsStoredAndLeavesNothingPending)
{
    const QString changed = "Another user has changed this row since it was shown here. Your changes were not saved; "
                            "the row now shows what is stored.";
    const QString kept = "Another user has changed this row since it was shown here. It was not deleted; the row now "
                         "shows what is stored.";
    const QString unsaved = "The row cannot be saved: it has been deleted since it was read.";
    const QString undeleted = "The row cannot be deleted: it has been deleted since it was read.";
    const char* change = "UPDATE GridItems SET Amount = 99 WHERE Number = 2";
    const char* replace = "DELETE FROM GridItems WHERE Number = 2; "
                          "INSERT INTO GridItems (Number, Description, Amount) VALUES (2, 'Theirs', 99)";
    const char* remove = "DELETE FROM GridItems WHERE Number = 2";
    struct Case {
        const char* name;
        bool keyed;         // the table has a key, else it is known by every column
        const char* other;  // what the other user does to item 2
        bool deleting;      // a Delete, else a save of a typed description
        QString message;
        const char* shows;  // the description row 2 shows afterwards; nullptr: the row has gone
    };
    const Case cases[] = {
        {"a save of a changed row", true, change, false, changed, "Item 2"},
        {"a save of a row written again", true, replace, false, unsaved, "Theirs"},
        {"a save of a deleted row", true, remove, false, unsaved, nullptr},
        {"a delete of a row written again", true, replace, true, undeleted, "Theirs"},
        {"a delete of a deleted row", true, remove, true, undeleted, nullptr},
        {"a save of a changed row without a key", false, change, false, changed, "Item 2"},
        {"a delete of a changed row without a key", false, change, true, kept, "Item 2"},
        {"a delete of a row without a key written again", false, replace, true, undeleted, nullptr},
        {"a delete of a deleted row without a key", false, remove, true, undeleted, nullptr},
    };
    QSqlDatabase other = Db::open(connection + "-other", dir.filePath("grid.qvdata"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.messages.clear();
        Db::exec(db, "DROP TABLE GridItems");
        Db::exec(db, QStringLiteral("CREATE TABLE GridItems (Number LONG NOT NULL%1, Description TEXT(20) NOT NULL, "
                                    "Amount CURRENCY, Rate DOUBLE, Due DATETIME, Paid YESNO DEFAULT 0, Note TEXT(50))")
                         .arg(c.keyed ? " PRIMARY KEY" : ""));
        populate(3);
        QString message;
        if (c.deleting) {
            type(2, 2, "Item 2");
            for (const QString& sql : QString::fromLatin1(c.other).split("; ")) Db::exec(other, sql);
            try {
                grid.Delete();
                ADD_FAILURE() << "deleted";
            } catch (const DbError& e) {
                message = e.description();
            }
        } else {
            type(2, 2, "Mine");
            enter();
            for (const QString& sql : QString::fromLatin1(c.other).split("; ")) Db::exec(other, sql);
            grid.mousePressCell(3, 2, 1, 0, 0, 0);
            ASSERT_EQ(prompt.messages.size(), 1);
            message = prompt.messages[0].text;
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM GridItems WHERE Description = 'Mine'").toInt(), 0);
        EXPECT_FALSE(grid.isModified());
        EXPECT_EQ(grid.rowCount() - 1, c.shows ? 3 : 2);
        EXPECT_EQ(grid.cellText(2, 2), c.shows ? c.shows : "Item 3");
        if (c.shows) {
            EXPECT_EQ(grid.cellText(2, 3), "$99.00");
        }

        // The user moves on and back, and a Delete deletes what the row shows.
        prompt.messages.clear();
        grid.mousePressCell(1, 2, 1, 0, 0, 0);
        EXPECT_TRUE(prompt.messages.isEmpty());
        EXPECT_EQ(grid.currentRow(), 1);
        grid.mousePressCell(2, 2, 1, 0, 0, 0);
        const QString shown = grid.cellText(2, 2);
        const int before = count();
        grid.Delete();
        EXPECT_EQ(count(), before - 1);
        EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM GridItems WHERE Description = ?", {shown}).toInt(), 0);
        if (c.shows) {
            EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM GridItems WHERE Amount = 99").toInt(), 0);
        }
        EXPECT_TRUE(prompt.messages.isEmpty());
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection + "-other");
}

TEST_F(GridCoreTest, EnterWalksTheRowAndCommitsAtItsEnd)
{
    populate(3);
    log.attach(grid.events());
    type(1, 6, "");
    grid.editor().setChecked(false);
    log.clear();
    enter();
    EXPECT_EQ(log.lines, QStringList({"BeforeColUpdate 5 true -> false", "AfterColUpdate 5 No", "BeforeUpdate",
                                      "AfterUpdate", "RowChange", "BeforeColEdit 1", "KeyDown 13"}));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentCol(), 1);
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(stored(1, "Paid").toInt(), 0);

    // A refused row commit keeps the user in the last column.
    grid.events().BeforeUpdate = [](Recordset&, int& r) { r = 1; };
    grid.editor().setText("20");
    enter();
    grid.setCol(5);
    grid.editor().setChecked(true);
    enter();
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentCol(), 6);
    EXPECT_TRUE(grid.isEditing());
    EXPECT_TRUE(grid.isModified());
}

TEST_F(GridCoreTest, ContinuousEntryAddsARowAtTheEnd)
{
    populate(2);
    log.attach(grid.events());
    type(2, 6, "");
    log.clear();
    enter(); // off: column 1 of the same row
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentCol(), 1);
    EXPECT_EQ(log.count("BeforeInsert"), 0);

    grid.setContinuousEntry(true);
    grid.setCol(5);
    grid.BeginCellEdit();
    log.clear();
    enter();
    EXPECT_EQ(log.count("BeforeInsert"), 1);
    EXPECT_EQ(log.count("AfterInsert"), 1);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.currentCol(), 1);
    EXPECT_TRUE(grid.isNewRow());
    EXPECT_TRUE(grid.isEditing());

    // The new row is written only when it is committed.
    EXPECT_EQ(count(), 2);
    grid.editor().setText("3");
    enter();
    grid.editor().setText("Third");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(stored(3, "Description").toString(), "Third");
    EXPECT_FALSE(grid.isNewRow());

    // BeforeInsert may refuse.
    grid.events().BeforeInsert = [](int& cancel) { cancel = -1; };
    grid.setCol(5);
    grid.BeginCellEdit();
    enter();
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.currentCol(), 1);
    EXPECT_FALSE(grid.isNewRow());
}

TEST_F(GridCoreTest, EscapeRemovesANewRowOrRestoresTheCell)
{
    populate(2);
    log.attach(grid.events());
    grid.AddNew();
    EXPECT_EQ(log.lines, QStringList({"BeforeInsert", "RowChange", "AfterInsert", "BeforeColEdit 1"}));
    grid.editor().setText("7");
    enter();
    grid.editor().setText("Abandoned");
    log.clear();
    EXPECT_EQ(grid.editorKeyDown(27, 0), 0);
    // The new row is no record: undoing it deletes nothing and asks nothing.
    EXPECT_EQ(log.lines, QStringList({"AfterDelete", "KeyDown 0"}));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_FALSE(grid.isNewRow());
    EXPECT_FALSE(grid.isModified());
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(count(), 2);

    // In a saved row only the current cell goes back.
    type(1, 2, "First change");
    enter();
    grid.editor().setText("Second change");
    grid.editorKeyDown(27, 0);
    EXPECT_EQ(grid.editor().text(), "$10.50");
    EXPECT_EQ(grid.cellText(1, 2), "First change");
    EXPECT_TRUE(grid.isModified());
}

TEST_F(GridCoreTest, ANewRowThatIsUndoneGoesEvenWhenTheScreenRefusesDeletions)
{
    // A screen that refuses to delete this row (as the users screen refuses for the user's own
    // name): a new row is no record, so undoing it is no deletion and is not asked about.
    populate(2);
    int asked = 0;
    grid.events().BeforeDelete = [&](bool& cancel) {
        ++asked;
        cancel = true;
    };
    int response = 1;
    grid.events().BeforeUpdate = [&](Recordset&, int& r) { r = response; };
    auto addRow = [&] {
        grid.AddNew();
        grid.editor().setText("7");
        enter();
        grid.editor().setText("Refused");
        EXPECT_FALSE(grid.Commit()); // the screen says Retry
        EXPECT_TRUE(grid.isNewRow());
    };
    auto expectClean = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(grid.rowCount(), 3);
        EXPECT_FALSE(grid.isNewRow());
        EXPECT_FALSE(grid.isModified());
        EXPECT_EQ(count(), 2);
        // Every row left has its record, so the grid saves again.
        type(2, 2, "Still saved");
        enter();
        response = 0;
        EXPECT_TRUE(grid.Commit());
        EXPECT_EQ(stored(2, "Description").toString(), "Still saved");
        response = 1;
    };

    addRow();
    EXPECT_EQ(grid.editorKeyDown(27, 0), 0); // Escape
    expectClean("Escape");

    addRow();
    response = 2; // the screen says Cancel
    EXPECT_TRUE(grid.Commit());
    expectClean("Cancel of the row");

    addRow();
    grid.events().BeforeColUpdate = [](int&, QVariant&, QVariant&, int& r) { r = 2; };
    grid.editor().setText("Undo the row");
    EXPECT_FALSE(grid.CommitCell());
    grid.events().BeforeColUpdate = nullptr;
    expectClean("Undo from a cell");

    // Deleting a new row is still the screen's to refuse, and then everything stays as it was.
    addRow();
    grid.Delete();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_TRUE(grid.isNewRow());
    EXPECT_TRUE(grid.isModified());
    EXPECT_EQ(grid.cellText(3, 2), "Refused");
}

TEST_F(GridCoreTest, SkippedAndHiddenColumnsArePassedBothWays)
{
    populate(2);
    ColumnDef skip = grid.Columns(1);
    skip.SkipFocus = true;
    grid.setColumns(1, skip);
    ColumnDef hidden = grid.Columns(2);
    hidden.Width = 0;
    grid.setColumns(2, hidden);
    log.attach(grid.events());

    type(1, 1, "1");
    enter();
    EXPECT_EQ(grid.currentCol(), 4);
    grid.editorKeyDown(13, 1);
    EXPECT_EQ(grid.currentCol(), 1);
    // Shift+Enter in column 1 of row 1 commits and goes to the last column of row 1.
    grid.editorKeyDown(13, 1);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentCol(), 6);
    // A hidden column never opens an editor nor asks BeforeColEdit.
    log.clear();
    grid.setCol(2);
    grid.BeginCellEdit();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(log.count("BeforeColEdit 3"), 0);
}

TEST_F(GridCoreTest, LockedColumnsOpenReadOnlyAndAreNeverAccepted)
{
    populate(2);
    ColumnDef locked = grid.Columns(1);
    locked.Locked = true;
    grid.setColumns(1, locked);
    log.attach(grid.events());
    type(1, 2, "Not taken");
    auto* editor = dynamic_cast<HeadlessGridEditor*>(&grid.editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    enter();
    EXPECT_EQ(grid.currentCol(), 3);
    EXPECT_EQ(grid.cellText(1, 2), "Item 1");
    EXPECT_FALSE(grid.isModified());
    for (const QString& line : log.lines) EXPECT_FALSE(line.startsWith("BeforeColUpdate"));
}

TEST_F(GridCoreTest, BeforeColEditOnlyOneKeepsTheEditorClosed)
{
    populate(2);
    int answer = 0;
    int asked = 0;
    grid.events().BeforeColEdit = [&](int& col, int& r) {
        asked = col;
        r = answer;
    };
    int dropped = -1;
    grid.events().DropDown = [&](Recordset&, int& col) { dropped = col; };
    answer = -1;
    grid.mousePressCell(1, 5, 1, 0, 0, 0);
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(asked, 5);
    grid.dropDownButtonPressed();
    EXPECT_EQ(dropped, 4);
    EXPECT_TRUE(grid.isDropDownPending());
    // The pending drop-down keeps the cell open while the screen's pop-up has the focus.
    grid.controlFocusOut();
    EXPECT_TRUE(grid.isEditing());

    answer = 1;
    grid.EndCellEdit();
    EXPECT_TRUE(grid.BeginCellEdit());
    EXPECT_FALSE(grid.isEditing());
}

TEST_F(GridCoreTest, DoubleClickTestUsesTheEditorsOpeningTime)
{
    populate(2);
    int clock = 1000;
    grid.setClock([&] { return clock; });
    grid.setDoubleClickTime(500);
    int doubles = 0;
    grid.events().DblClick = [&] { ++doubles; };
    grid.mousePressCell(1, 2, 1, 0, 0, 0);
    clock = 1400;
    grid.editorMouseDown();
    EXPECT_EQ(doubles, 1);
    grid.BeginCellEdit();
    clock = 2000;
    grid.editorMouseDown();
    EXPECT_EQ(doubles, 1);
}

TEST_F(GridCoreTest, MarginSelectsRowsInTheirOrder)
{
    populate(5);
    log.attach(grid.events());
    grid.mousePressMargin(2, 1, 0, 0, 0);
    grid.extendSelection(3, 0);
    grid.extendSelection(4, 0);
    grid.mouseRelease(false, true, 1, 0, 0, 0);
    grid.click();
    EXPECT_EQ(grid.SelRows(), QList<int>({2, 3, 4}));
    EXPECT_FALSE(grid.isEditing());

    grid.mousePressMargin(4, 1, 0, 0, 0);
    grid.extendSelection(2, 0);
    grid.mouseRelease(false, true, 1, 0, 0, 0);
    EXPECT_EQ(grid.SelRows(), QList<int>({4, 3, 2}));

    // A single click raises RowClick with the recordset on the row and opens no editor.
    log.clear();
    grid.mousePressMargin(3, 1, 0, 0, 0);
    grid.mouseRelease(false, true, 1, 0, 0, 0);
    grid.click();
    EXPECT_EQ(grid.SelRows(), QList<int>({3}));
    EXPECT_FALSE(grid.isEditing());
    EXPECT_TRUE(log.lines.contains("RowClick 3")) << log.lines.join(", ");
    EXPECT_LT(log.lines.indexOf("RowClick 3"), log.lines.indexOf("MouseUp"));
}

TEST_F(GridCoreTest, ClickOnACellInAnotherRowCommitsInOrder)
{
    populate(3);
    type(1, 2, "Changed");
    log.attach(grid.events());
    grid.mousePressCell(3, 3, 1, 0, 0, 0);
    grid.mouseRelease(false, false, 1, 0, 0, 0);
    grid.click();
    EXPECT_EQ(log.lines,
              QStringList({"BeforeColUpdate 1 Item 1 -> Changed", "AfterColUpdate 1 Changed", "BeforeUpdate",
                           "AfterUpdate", "RowChange", "BeforeColEdit 3", "MouseDown", "MouseUp", "BeforeColEdit 3",
                           "Click"}));
    EXPECT_EQ(stored(1, "Description").toString(), "Changed");

    // A refused row commit puts the cursor back on the modified row.
    grid.events().BeforeUpdate = [](Recordset&, int& r) { r = 1; };
    grid.editor().setText("77");
    grid.mousePressCell(1, 3, 1, 0, 0, 0);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_TRUE(grid.isModified());
}

TEST_F(GridCoreTest, DeleteFindAndDeleteWhere)
{
    populate(5);
    log.attach(grid.events());
    grid.setRow(2);
    grid.Delete();
    EXPECT_EQ(log.lines.mid(log.lines.indexOf("BeforeDelete")), QStringList({"BeforeDelete", "AfterDelete"}));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(rs->Value("Number").toInt(), 2);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.cellText(3, 1), "4");

    // Find with no match keeps the position.
    grid.setRow(2);
    EXPECT_FALSE(grid.Find("Number = 99"));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(rs->Value("Number").toInt(), 4);
    EXPECT_TRUE(grid.Find("Description = 'Item 5'"));
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(rs->Value("Number").toInt(), 5);

    // DeleteWhere removes only the first match.
    EXPECT_EQ(count(), 4);
    grid.DeleteWhere("Number >= 4");
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(stored(4, "Number").isNull() || !stored(4, "Number").isValid());
    EXPECT_EQ(stored(5, "Number").toInt(), 5);

    // BeforeDelete may refuse.
    grid.events().BeforeDelete = [](bool& cancel) { cancel = true; };
    grid.Delete();
    EXPECT_EQ(count(), 3);
}

// A row added that sorts before the others stays where it was typed, while a Find reads the rows
// again in their sorted order: every row still reaches the record it draws, to be found, shown
// again, saved and deleted.
TEST_F(GridCoreTest, AfterAFindReadsTheRowsInTheirOrderEachRowKeepsItsOwnRecord)
{
    populate(3);
    grid.AddNew();
    grid.editor().setText("0");
    enter();
    grid.editor().setText("First");
    ASSERT_TRUE(grid.Commit());
    ASSERT_EQ(grid.cellText(4, 1), "0");

    ASSERT_TRUE(grid.Find("Number = 2"));
    EXPECT_EQ(grid.cellText(grid.currentRow(), 2), "Item 2");
    EXPECT_EQ(rs->Value("Number").toInt(), 2);
    ASSERT_TRUE(grid.Find("Number = 0"));
    EXPECT_EQ(grid.currentRow(), 4);

    type(4, 2, "Changed");
    ASSERT_TRUE(grid.Commit());
    EXPECT_EQ(stored(0, "Description").toString(), "Changed");
    EXPECT_EQ(stored(3, "Description").toString(), "Item 3");
    grid.PopulateRow(3);
    EXPECT_EQ(grid.cellText(3, 2), "Item 3");

    grid.Delete();
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(stored(0, "Number").isValid());
    EXPECT_EQ(stored(3, "Number").toInt(), 3);
}

TEST_F(GridCoreTest, DeletingTheOnlyRecordLeavesTheBlankRowWhichAddNewReuses)
{
    populate(1);
    grid.Delete();
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(grid.HasBlankRow());
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cellText(1, 2), "");

    grid.AddNew();
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_FALSE(grid.HasBlankRow());
    EXPECT_TRUE(grid.isNewRow());
    EXPECT_TRUE(grid.isModified());
    grid.editor().setText("4");
    enter();
    grid.editor().setText("Fresh");
    enter();
    EXPECT_TRUE(grid.Commit());
    EXPECT_EQ(count(), 1);

    // Deleting a new row deletes no record.
    grid.AddNew();
    grid.Delete();
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(grid.isNewRow());
    EXPECT_FALSE(grid.isModified());
    EXPECT_EQ(grid.rowCount(), 2);
}

// A stored row whose save was refused (a value its field cannot take, or the screen's BeforeUpdate)
// and that is then deleted takes the refused edit along: nothing is pending afterwards, so the next
// commit and the next move save nothing and say nothing, and the rows left stay as stored.
TEST_F(GridCoreTest, DeletingARowWhoseSaveWasRefusedGivesItsEditUp)
{
    const struct {
        const char* name;
        int items;
        int row, col;
        const char* typed;
        bool byScreen; // the screen's BeforeUpdate refuses the row, else the field refuses the value
    } cases[] = {
        {"the only row, a date that is no date", 1, 1, 5, "31/02/2026", false},
        {"the first of three, a date that is no date", 3, 1, 5, "31/02/2026", false},
        {"the last of three, a description too long", 3, 3, 2, "A description far longer than twenty", false},
        {"the second of three, refused by the screen", 3, 2, 2, "Mine", true},
    };
    // The rows stored, but for item `except`.
    const auto rows = [this](int except) {
        return Db::scalar(db, "SELECT GROUP_CONCAT(Number || ' ' || Description || ' ' || Amount || ' ' || Due, ', ') "
                              "FROM (SELECT * FROM GridItems WHERE Number <> ? ORDER BY Number)",
                          {except})
            .toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db::exec(db, "DELETE FROM GridItems");
        grid.events() = DataFlexGridEvents();
        populate(c.items);
        if (c.byScreen) grid.events().BeforeUpdate = [](Recordset&, int& response) { response = 1; };
        prompt.messages.clear();
        type(c.row, c.col, c.typed);
        enter();
        EXPECT_FALSE(grid.Commit());
        EXPECT_EQ(prompt.messages.size(), c.byScreen ? 0 : 1);
        ASSERT_TRUE(grid.isModified());
        ASSERT_EQ(grid.currentRow(), c.row);
        const QString left = rows(c.row);

        log.attach(grid.events());
        prompt.messages.clear();
        grid.Delete();
        EXPECT_EQ(log.lines, QStringList({"BeforeDelete", "AfterDelete"}));
        EXPECT_EQ(rows(0), left);
        EXPECT_FALSE(grid.isModified());
        EXPECT_EQ(grid.HasBlankRow(), c.items == 1);

        // The next commit and the next move find nothing to save.
        bool committed = false;
        EXPECT_NO_THROW(committed = grid.Commit());
        EXPECT_TRUE(committed);
        if (c.items > 1) grid.mousePressCell(grid.currentRow() == 1 ? 2 : 1, 2, 1, 0, 0, 0);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        EXPECT_EQ(log.count("BeforeUpdate"), 0);
        EXPECT_FALSE(grid.isModified());
        EXPECT_EQ(rows(0), left);
        log.clear();
    }
}

TEST_F(GridCoreTest, ColumnValueReadsTypedAndWritesFormatted)
{
    populate(2);
    EXPECT_DOUBLE_EQ(grid.ColumnValue(2).toDouble(), 10.5);
    EXPECT_EQ(grid.ColumnValue(4).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(grid.ColumnValue(5), QVariant(true));
    grid.setColumnValue(2, "5");
    EXPECT_EQ(grid.cellText(1, 3), "$5.00");
    EXPECT_TRUE(grid.isModified());
    EXPECT_TRUE(grid.Commit());
    EXPECT_DOUBLE_EQ(stored(1, "Amount").toDouble(), 5.0);
    grid.setColumnValue(2, "5");
    EXPECT_FALSE(grid.isModified());

    // The open editor takes the value; the row changes when the cell is accepted.
    type(1, 2, "x");
    grid.setColumnValue(1, "From the pop-up");
    EXPECT_EQ(grid.editor().text(), "From the pop-up");
    EXPECT_EQ(grid.ColumnValue(1).toString(), "From the pop-up");
    EXPECT_FALSE(grid.isModified());
}

TEST_F(GridCoreTest, ColourQueryBindsTheCellsValue)
{
    addItems(2);
    Db::exec(db, "UPDATE GridItems SET Description = 'O''Brien' WHERE Number = 2");
    Db::exec(db, "CREATE TABLE Colours (Description TEXT, Colour LONG)");
    Db::exec(db, "INSERT INTO Colours VALUES ('O''Brien', 255)");
    open();
    grid.setRecordset(rs.get());
    defineColumns(grid);
    grid.events().Current = [](Recordset&, QString&, quint32& colour, QString& criteria) {
        colour = 0x00FF00;
        criteria = "SELECT Colour FROM Colours WHERE Description = '{0}' AND {1} = 0";
    };
    grid.Populate();
    EXPECT_EQ(grid.cellBackColour(2, 2), 255u);     // column 2: "{1}" is 0
    EXPECT_EQ(grid.cellBackColour(1, 2), 0x00FF00u); // no row: the row colour
    EXPECT_EQ(grid.cellBackColour(2, 3), 0x00FF00u);
}

TEST_F(GridCoreTest, ARowIsSavedWithItsExactFiguresNotTheRoundedTextTheColumnsShow)
{
    populate(2);
    Db::exec(db, "UPDATE GridItems SET Amount = 3.2877, Rate = 0.126 WHERE Number = 1");
    grid.Populate();
    ASSERT_EQ(grid.cellText(1, 3), "$3.29");
    ASSERT_EQ(grid.cellText(1, 4), "13%");

    // Another cell of the row changes: the figures read stay as they are.
    type(1, 2, "Renamed");
    enter();
    ASSERT_TRUE(grid.Commit());
    EXPECT_EQ(stored(1, "Description").toString(), "Renamed");
    EXPECT_DOUBLE_EQ(stored(1, "Amount").toDouble(), 3.2877);
    EXPECT_DOUBLE_EQ(stored(1, "Rate").toDouble(), 0.126);

    // A typed rate and a figure set by the program keep their places beyond the format's.
    type(2, 4, "12.6");
    enter();
    grid.setColumnValue(2, 7.0125);
    ASSERT_TRUE(grid.Commit());
    EXPECT_DOUBLE_EQ(stored(2, "Rate").toDouble(), 0.126);
    EXPECT_DOUBLE_EQ(stored(2, "Amount").toDouble(), 7.0125);
}
