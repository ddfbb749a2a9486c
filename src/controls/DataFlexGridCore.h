#pragma once

#include "controls/ColumnDef.h"
#include "controls/DataFlexGridEvents.h"
#include "controls/GridEditor.h"
#include "controls/HeadlessGridEditor.h"
#include "controls/GridViewPort.h"
#include "controls/TypeAheadList.h"
#include "platform/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class DbError;

// The data-entry grid without its widgets: the rows shown for a recordset, the current cell,
// the overlay editor's life, value conversion, the cell and row commits and every event of the
// grid. The DataFlexGrid widget draws it and turns keys and the mouse into the operations of
// the second half of this class; tests drive those operations directly.
//
// Numbering: the public members use 0-based record indexes (Row) and column indexes (Col,
// Columns, ColumnValue). The "inner" operations use the rows and columns of the drawn grid:
// inner row 0 is the header row and inner row r the record at absolute position r; inner
// column 0 is the row margin and inner column c shows Columns(c - 1).
class DataFlexGridCore {
public:
    DataFlexGridCore();
    ~DataFlexGridCore();
    DataFlexGridCore(const DataFlexGridCore&) = delete;
    DataFlexGridCore& operator=(const DataFlexGridCore&) = delete;

    DataFlexGridEvents& events() { return m_events; }
    // The editor and the view are not owned; nullptr gives back the headless editor / no view.
    void setEditor(GridEditor* editor);
    GridEditor& editor() { return *m_editor; }
    void setView(GridViewPort* view);

    // ---- Public members of the grid -------------------------------------------------------
    int TopRow() const;
    bool ContinuousEntry() const { return m_continuousEntry; }
    void setContinuousEntry(bool on) { m_continuousEntry = on; }
    // Enter goes one row down in the same column and Shift+Enter one row up, while Tab and
    // Shift+Tab go on along the row (a day sheet filled in down its columns). Off: Enter moves as
    // Tab does.
    bool EnterMovesDown() const { return m_enterMovesDown; }
    void setEnterMovesDown(bool on) { m_enterMovesDown = on; }
    QString MarginText() const;
    void setMarginText(const QString& text);
    QString CornerText() const { return m_cornerText; }
    void setCornerText(const QString& text);
    int Row() const { return m_row - 1; }
    void setRow(int row);
    int Col() const { return m_col - 1; }
    void setCol(int col);
    QList<int> SelRows() const { return m_selRows; }
    // Marks a row (1-based record position) / removes the index-th mark (1-based), as the
    // collection's Add and Remove.
    void SelRowsAdd(int position);
    void SelRowsRemove(int index);
    QString Text() const;
    void setText(const QString& text);
    int SelLength() const;
    void setSelLength(int length);
    int SelStart() const;
    void setSelStart(int start);
    QVariant Value() const;
    void setValue(const QVariant& value);
    // The current row's value of a column, converted for its field's type. An unbound column
    // gives its text.
    QVariant ColumnValue(int ColIndex) const;
    void setColumnValue(int ColIndex, const QVariant& value);
    void Refresh();
    ::Recordset* Recordset() const { return m_rs; }
    void setRecordset(::Recordset* recordset); // not owned; nothing else happens until Populate
    std::unique_ptr<::Recordset> RecordsetClone() const;
    int Cols() const { return m_cols; }
    void setCols(int count);
    ColumnDef& Columns(int Index);
    const ColumnDef& Columns(int Index) const;
    void setColumns(int Index, const ColumnDef& def);
    void DeleteWhere(const QString& Condition);
    bool Find(const QString& Condition);
    void Delete();
    void AddNew();
    void Populate();
    // Empties the grid, blank row included, when there is nothing to show (no recordset).
    void Clear();
    // Accepts the open cell and saves the current row; true when nothing is pending afterwards.
    // A failed save raises the database's DbError to the caller, with the row still modified.
    bool Commit();
    // The current row counts as changed, so the next commit stores it (a write held for it
    // that no cell shows).
    void MarkRowChanged();
    // Called from BeforeUpdate as it refuses the row (Response 1) for the value of column
    // ColIndex: once the save has given up, that cell shows what its record stores (a new row,
    // which stores nothing yet, shows newRowValue), as the refused date of a record's box shows
    // the stored date again; the next save writes the row's other cells with it, never the value
    // refused, and a stored row with nothing else changed has nothing left to write.
    void ShowStoredOnRefusal(int ColIndex, const QVariant& newRowValue = QVariant());
    void PopulateRow(int Row);
    // Puts the recordset on the record drawn in inner row `row`, found by its key wherever the
    // recordset's order now has it (a Find or a save may have read the rows again in their sorted
    // order); a row without a record yet, by its position. A DbError when the record has gone.
    void MoveToRow(int row);

    // ---- State the view draws --------------------------------------------------------------
    int rowCount() const { return int(m_rows.size()) + 1; } // inner rows, header included
    int currentRow() const { return m_row; }
    int currentCol() const { return m_col; }
    int selectionEndRow() const { return m_selEndRow; }
    int selectionEndCol() const { return m_selEndCol; }
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text); // the drawn text only: no event, no state
    // 0 when the cell has no colour of its own (the grid's back colour shows).
    quint32 cellBackColour(int row, int col) const;
    QString marginCellText(int row) const;
    bool marginLit() const { return m_marginLit; } // the current row's margin is white
    bool isRowSelected(int row) const { return m_selRows.contains(row); }
    int fieldOrdinal(int col) const;                // the column data: field ordinal, or -1
    bool HasBlankRow() const { return m_blankRow; }
    bool isEditing() const { return m_editing; }
    // The open editor holds text typed into it that its cell does not show yet.
    bool isCellTyped() const;
    // The open cell of a stored row holds a text given it since the row was read that its field
    // cannot take (no date in a date column, or a value the row's save refused): Escape gives it
    // back the stored value.
    bool isCellUnstorable() const;
    // Escape has nothing of the grid's to undo: no new row, and the open cell shows what it holds,
    // a value its field takes. Such an Escape is the window's (it closes the window).
    bool isEscapeIdle() const;
    bool isModified() const { return m_modified; }
    bool isNewRow() const { return m_newRow; }
    bool isDropDownPending() const { return m_dropDownPending; }
    bool isCommitInProgress() const { return m_commitInProgress; }
    // The inner row a commit is saving, while its BeforeUpdate and StoreRow run (0 outside a
    // commit): not always the current row, as a row left for another is saved with the other
    // current already.
    int savingRow() const { return m_savingRow; }
    // Column widths for a usable width: share x (inner width - 2 x margin width), halves to even.
    static int ColumnWidth(int innerWidth, int marginWidth, double share);

    // ---- What the view reports (the inner grid's events and the editor's) -----------------
    // The user pressed a mouse button on data cell (row, col): the open cell is accepted (a
    // refused cell keeps the user where they are), the current cell moves, the editor opens
    // and MouseDown is raised.
    void mousePressCell(int row, int col, int button, int shift, float x, float y);
    // The same on the margin of a row: the row is selected and no editor opens.
    void mousePressMargin(int row, int button, int shift, float x, float y);
    // The same on a column header (col 0: outside the cells, or another button): nothing moves;
    // on a header the open cell is accepted and its editor closed.
    void mousePressHeader(int col, int button, int shift, float x, float y);
    // A drag with the button down reached (row, col); col 0 is the margin.
    void extendSelection(int row, int col);
    // Button released over the header row or the margin, then Click.
    void mouseRelease(bool overHeader, bool overMargin, int button, int shift, float x, float y);
    void click();
    void doubleClick();
    void mouseMove(int button, int shift, float x, float y);
    // The user moved the current cell with the keyboard while no editor was open.
    void keyMoveTo(int row, int col);
    void scrolled();
    void innerGridFocusIn();
    void controlFocusIn();
    // The focus left the grid: the open cell and the row are saved. False when either was refused
    // (the grid takes the focus back while it is shown).
    bool controlFocusOut();

    // Keys inside an open editor: the grid's own handling (Enter, Shift+Enter, Alt+Down,
    // Backspace, Delete, Escape); returns the possibly changed KeyCode after KeyDown was raised.
    // Tab and Shift+Tab arrive as Enter and Shift+Enter.
    // tab: the key was Tab or Shift+Tab, which the editors pass on as Enter and Shift+Enter.
    int editorKeyDown(int keyCode, int shift, bool tab = false);
    // A character typed in the open editor; returns KeyAscii after KeyPress (0 swallows it).
    int editorKeyPress(int keyAscii);
    bool editorMouseDown();   // the double-click test; true when it raised DblClick
    void editorDoubleClick();
    void editorContentChanged();
    void checkBoxClicked();
    void dropDownButtonPressed();
    // Keys in the inner grid while no editor is open. Enter or a character there opens the
    // current cell's editor (with the character typed in).
    int gridKeyDown(int keyCode, int shift);
    int gridKeyPress(int keyAscii);
    int gridKeyUp(int keyCode, int shift);

    // The system double-click time in milliseconds and the clock the double-click test reads
    // (milliseconds since midnight); tests set both.
    void setDoubleClickTime(int ms) { m_doubleClickTime = ms; }
    void setClock(std::function<int()> clock) { m_clock = std::move(clock); }

    // ---- The grid's own procedures, public for the view and for tests --------------------
    bool BeginCellEdit();
    bool EndCellEdit();
    bool CommitCell();

    // The grid's back colour (PopulateRow offers it as the initial BgColour).
    void setBackColour(quint32 colour) { m_backColour = colour; }

    // ---- The type-ahead of the open cell ---------------------------------------------------
    // The completion list read for the edit open now from source (a statement on a connection),
    // or null: none was kept for this edit, or it came from another source. Every opening of a
    // cell's editor starts an edit with none, so a list read again then holds what was saved
    // meanwhile; the keys typed into one edit read it once.
    const TypeAheadList* typeAheadList(const QString& source) const;
    // Keeps list for the open edit (nothing is kept while no editor is open).
    const TypeAheadList& keepTypeAheadList(const QString& source, TypeAheadList list);

private:
    // One data row as drawn: its record's bookmark, margin text, row colour and cell texts.
    // Field values read by Populate are kept as they are and made into texts when first needed.
    struct GridRow {
        QVariant bookmark;
        QString margin;
        quint32 colour = 0;                // the row's BgColour; 0 none
        std::vector<quint32> cellColours;  // from a colour query; empty when none
        std::vector<QString> texts;        // per data column
        std::vector<QVariant> values;      // field values not yet made into texts
        // Cells changed since the row was read, per data column: a changed cell is written when
        // the row is saved, from its exact value where one was given (a typed or set number keeps
        // its places beyond what the column's format shows), else from its text. Empty: none.
        std::vector<char> changed;
        std::vector<QVariant> exact;
        bool held = false; // a write the screen holds for the row that no cell shows
        int refused = 0;   // the column whose value the row's save refused; 0 none
        void clearChanges()
        {
            changed.clear();
            exact.clear();
            held = false;
            refused = 0;
        }
    };
    enum class Origin { Grid, Caller };

    GridRow& gridRow(int row);
    const GridRow& gridRow(int row) const;
    void ensureTexts(int row) const;
    // Keeps value as the exact value of a cell just set from it (numbers and dates; a text has
    // nothing beyond its text).
    void keepExactValue(int row, int col, const QVariant& value);
    // The open editor's text after value was committed from typed in the current cell.
    QString editorTextOf(const ColumnDef* d, const QString& typed, const QVariant& value) const;
    int fieldType(int col) const;
    bool isBound(int col) const { return fieldOrdinal(col) >= 0; }
    const ColumnDef* columnDef(int col) const; // definition of inner column col, or null
    bool canStopAt(int col) const;

    bool commitRow(int row, Origin origin);
    // The open editor shows the current cell's text: nothing typed or ticked since.
    bool editorShowsCell() const;
    // Cell (row, col) shows its record's stored value again; the row is no longer modified when
    // nothing else of it waits to be written.
    void restoreCellFromRecord(int row, int col);
    // After BeforeUpdate refused row: the cell ShowStoredOnRefusal named shows the stored value
    // (the open editor too).
    void showStoredAfterRefusal(int row);
    // The value a changed cell of row gives its field: its exact value where it has one, else its
    // text converted. False when the text is no value of the field.
    bool valueToStore(int row, int col, QVariant* value) const;
    // The row's save refuses the value of column col: the user hears why and goes to that cell.
    bool refuseRowValue(int row, int col, const QString& text, const QString& reason);
    // Every bound column of row shows its record's value again (the open editor too), failures
    // ignored.
    void restoreRowFromRecord(int row);
    // A save or a delete the recordset refused because another user changed, replaced or deleted
    // the record since it was read.
    static bool refusedForAnotherUser(const DbError& e);
    // After such a refusal the row shows the record as stored now: read again, or the record
    // another user wrote in its place; without either the row goes (nothing is deleted).
    void showStoredRecord(int row);
    void fillRowFromRecord(int row, bool raiseCurrent, quint32 initialColour);
    void applyColourQuery(int row, const QString& criteria, quint32 bgColour);
    bool leaveCell();
    void keyboardTakesOver();
    void setCurrent(int row, int col, bool report);
    void cellChangeHandling();
    void selectionHandling(bool runCellChange);
    void handleEnter(bool backwards);
    void handleEnterDown(bool backwards);
    void dropDown();
    // Removes inner row `row` (and its record). ask: the screen's BeforeDelete decides; a new row,
    // which has no record, is undone without asking when ask is false. The current row removed
    // takes its pending edit along, a refused one too. False when nothing was removed.
    bool removeRow(int row, bool ask);
    // Takes inner row `row` out of the grid (its record, if any, is already gone or stays): the
    // row before it becomes current, and an emptied grid shows its blank row.
    void takeRowOut(int row);
    void setBlankRow(bool on);
    bool findFirst(const QString& condition, QVariant* bookmark);
    // The inner row that draws the recordset's current record (0: none).
    int rowOfRecord() const;
    int now() const;
    void notifyCurrent();
    void notifyRow(int row);

    DataFlexGridEvents m_events;
    HeadlessGridEditor m_headless;
    GridEditor* m_editor = nullptr;
    GridViewPort m_noView;
    GridViewPort* m_view = nullptr;

    ::Recordset* m_rs = nullptr;
    int m_cols = 0;
    std::vector<ColumnDef> m_defs;
    std::vector<int> m_ordinals; // per data column (index col - 1)
    std::vector<int> m_types;
    QString m_cornerText;
    bool m_continuousEntry = false;
    bool m_enterMovesDown = false;
    QList<int> m_selRows;
    mutable std::vector<GridRow> m_rows; // index row - 1

    int m_row = 1, m_col = 1;
    int m_selEndRow = 1, m_selEndCol = 1;
    bool m_editing = false;
    bool m_modified = false;
    bool m_newRow = false;
    bool m_blankRow = false;
    bool m_dropDownPending = false;
    int m_editStartTime = 0;
    int m_editNumber = 0; // counts the openings of the editor: which edit is open
    struct KeptTypeAhead {
        int edit = -1;
        QString source;
        TypeAheadList list;
    } m_typeAhead;
    int m_doubleClickTime = 500;
    int m_lastRow = 1;
    int m_headerClickCol = 0;
    int m_marginClickRow = 0;
    int m_failedRow = 0, m_failedCol = 0;
    bool m_suppress = false;
    bool m_commitInProgress = false;
    int m_savingRow = 0;
    bool m_marginLit = false;
    bool m_pressRefused = false;
    int m_storedOnRefusal = 0; // the column ShowStoredOnRefusal named during BeforeUpdate; 0 none
    QVariant m_newRowValueOnRefusal;
    quint32 m_backColour = 0x80000018u;
    std::function<int()> m_clock;
};
