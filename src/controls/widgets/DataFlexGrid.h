#pragma once

#include <functional>

#include "controls/DataFlexGridCore.h"
#include "controls/GridViewPort.h"
#include "controls/widgets/HeldButton.h"
#include "platform/Db.h"

#include <QFont>
#include <QWidget>
#include <memory>

class CellEditorSet;
class DataFlexGridModel;
class GridStyle;
class InnerGridView;
class PropertyBag;
class QAbstractButton;
class QTableView;

// The data-entry grid of the record screens.
//
// A screen hands it a recordset and one ColumnDef per column, then calls Populate:
//
//     grid->setRecordset(rs.get());                       // not owned; keep it alive
//     grid->setColumnSet({
//         {.Caption = "Description", .Field = "Description", .Width = 0.65, .Align = ColumnAlign::Left,
//          .Updateable = true},
//         {.Caption = "Next Number", .Field = "NextNumber", .Width = 0.35, .Align = ColumnAlign::Right,
//          .Updateable = true},
//     });
//     grid->events().BeforeUpdate = [this](Recordset& Row, int& Response) {
//         if (Row.Value("Description").toString().isEmpty())
//             Response = GridHelper::AskRetryValidation("Enter a description.");
//     };
//     grid->Populate();
//
// The grid shows one row per record, edits cells in place through overlay editors chosen by
// the column's Style, and writes edited rows back into the recordset itself, asking the screen
// through the events at each step. Events are callbacks with by-reference arguments
// (DataFlexGridEvents): assign a lambda to the member of events() you want; the grid reads
// Cancel, Response, newValue, KeyCode, KeyAscii, MarginText, BgColour and BgColourCriteria back
// after the handler returns. A screen with a control array of grids captures the element's
// index in its lambdas.
//
// Numbering: Row is the 0-based record index, Col and the ColIndex of the events the 0-based
// column index (BeforeColEdit alone passes index + 1). PopulateRow and SelRows use 1-based
// record positions. Sizes (Top, RowHeight, CellTop..., ColumnWidth) are pixels. Colours are the
// program's 32-bit colour values (system colours with the top bit set).
//
// The font comes from QWidget::setFont (the control's font, given to the inner grid and every
// editor; it fixes the height of a data row). Enabled is QWidget's.
class DataFlexGrid : public QWidget, private GridViewPort {
    Q_OBJECT

public:
    explicit DataFlexGrid(QWidget* parent = nullptr);
    ~DataFlexGrid() override;

    DataFlexGridEvents& events() { return m_core.events(); }
    // What a click in the blank row of an empty grid does: the screen's own command that adds a
    // row (its Add button). Without one such a click does nothing.
    std::function<void()> AddRow;
    // Esc in an open cell with nothing typed closes the cell (the grid keeps the focus) rather than
    // going on to the window; the next Esc does. Off: such an Esc goes on to the window at once.
    bool EscapeClosesCell = false;
    // AddRow presses the screen's Add button, while it is shown and enabled.
    void AddRowByButton(QAbstractButton* button);
    DataFlexGridCore& core() { return m_core; }

    // ---- Public members, in their order --------------------------------------------------
    void SetFocus();
    int TopRow() const;
    bool ContinuousEntry() const { return m_core.ContinuousEntry(); }
    void setContinuousEntry(bool on) { m_core.setContinuousEntry(on); }
    bool EnterMovesDown() const { return m_core.EnterMovesDown(); }
    void setEnterMovesDown(bool on) { m_core.setEnterMovesDown(on); }
    QString MarginText() const { return m_core.MarginText(); }
    void setMarginText(const QString& text) { m_core.setMarginText(text); }
    QString CornerText() const { return m_core.CornerText(); }
    void setCornerText(const QString& text) { m_core.setCornerText(text); }
    int Row() const { return m_core.Row(); }
    void setRow(int row);
    int Col() const { return m_core.Col(); }
    void setCol(int col);
    QList<int> SelRows() const { return m_core.SelRows(); }
    void SelRowsAdd(int position) { m_core.SelRowsAdd(position); }
    void SelRowsRemove(int index) { m_core.SelRowsRemove(index); }
    QString Text() const { return m_core.Text(); }
    void setText(const QString& text) { m_core.setText(text); }
    int SelLength() const { return m_core.SelLength(); }
    void setSelLength(int length) { m_core.setSelLength(length); }
    int SelStart() const { return m_core.SelStart(); }
    void setSelStart(int start) { m_core.setSelStart(start); }
    QVariant Value() const { return m_core.Value(); }
    void setValue(const QVariant& value) { m_core.setValue(value); }
    QVariant ColumnValue(int ColIndex) const { return m_core.ColumnValue(ColIndex); }
    void setColumnValue(int ColIndex, const QVariant& value) { m_core.setColumnValue(ColIndex, value); }
    int Top() const { return y(); }
    QWidget* Container() const { return parentWidget(); }
    int RowHeight() const { return m_rowHeight; }
    int CellTop() const;
    int CellLeft() const;
    int CellHeight() const;
    int CellWidth() const;
    int ColumnWidth(int Col) const;
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour);
    bool Enabled() const { return isEnabled(); }
    QFont Font() const { return font(); }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    void Refresh();
    int Appearance() const { return m_appearance; }
    void setAppearance(int appearance);
    ::Recordset* Recordset() const { return m_core.Recordset(); }
    void setRecordset(::Recordset* recordset);
    std::unique_ptr<::Recordset> RecordsetClone() const { return m_core.RecordsetClone(); }
    int Cols() const { return m_core.Cols(); }
    void setCols(int count);
    ColumnDef& Columns(int Index) { return m_core.Columns(Index); }
    void setColumns(int Index, const ColumnDef& def);
    // Every column at once, in order (Cols becomes their number).
    void setColumnSet(const QList<ColumnDef>& columns);
    void DeleteWhere(const QString& Condition) { m_core.DeleteWhere(Condition); }
    bool Find(const QString& Condition) { return m_core.Find(Condition); }
    void Delete() { m_core.Delete(); }
    void AddNew() { m_core.AddNew(); }
    void Populate();
    // The rows as stored now, a row being typed saved first, the cursor where it stood (on the last
    // row when there are fewer); false, nothing read again, when the row being typed is not saved.
    bool ReadAgain();
    void Clear() { m_core.Clear(); }
    void ScrollRowToTop();
    void Resize();
    double HeadLines() const;
    void setHeadLines(double lines);
    // Saves the open cell and the row. The messages of a refusal it shows do not count as the
    // focus leaving the grid, which would ask again: a refusal is told once.
    bool Commit();
    // Opens the current cell's editor with the caret at the start and nothing selected, as F2
    // does in a text box. Nothing happens on a cell that cannot be edited.
    void EditActive();
    void PopulateRow(int Row) { m_core.PopulateRow(Row); }
    // The popup menu from the keyboard: MouseUp is raised with the right button at the centre of
    // the current cell, as a right click there would raise it.
    void ContextMenuAtCell();
    // Moves the keyboard focus to the window's next (forward) or previous control outside the
    // grid, as Tab would if the grid did not keep it for its cells.
    void FocusOut(bool forward);

    // ---- Saved properties: "BackColor", "ForeColor", "Enabled", "Font", "BorderStyle",
    // "Appearance", "Recordset" (never stored) and "HeadLines".
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The inner grid (a QTableView over the rows) and the open editor's container, for tests.
    QTableView* innerGrid() const;
    QWidget* editorWidget() const;

    // The header height for a number of data-row heights, halves to the even.
    static int HeaderHeight(int rowHeight, double lines);

signals:
    // A saved property changed (its key).
    void propertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CellEditorSet;
    friend class InnerGridView;

    // GridViewPort
    void beginReset() override;
    void endReset() override;
    void beginInsertRow(int row) override;
    void endInsertRow() override;
    void beginRemoveRow(int row) override;
    void endRemoveRow() override;
    void rowChanged(int row) override;
    void headerChanged() override;
    void currentChanged() override;
    void gridLinesChanged() override;
    bool controlHasFocus() const override;
    bool controlVisible() const override;
    void takeFocusBack() override;
    void processPendingEvents() override;
    void scrollRowToTop(int row) override;
    int firstVisibleRow() const override;

    // Runs one piece of the core's handling started by the user: message boxes it shows do not
    // count as the focus leaving the grid, and a failure is shown instead of escaping the
    // event loop.
    template <typename F>
    void run(F&& f);
    void onFocusChanged(QWidget* old, QWidget* now);
    void applyFont();
    void layoutColumns();
    void syncCurrent();
    void applyColours();
    void applyFrame();
    bool marginEvent(QEvent* event);
    bool headerEvent(QEvent* event);
    void paintCorner(QAbstractButton* corner);
    bool isInside(const QWidget* widget) const;
    void parkFocus();
    void reportFailure(const QString& description);

    DataFlexGridCore m_core;
    InnerGridView* m_table = nullptr;
    DataFlexGridModel* m_model = nullptr;
    CellEditorSet* m_editors = nullptr;
    GridStyle* m_style = nullptr;
    QAbstractButton* m_corner = nullptr;

    quint32 m_backColor = 0x80000018u;
    quint32 m_foreColor = 0x80000008u;
    int m_borderStyle = 1;
    int m_appearance = 1;
    int m_rowHeight = 20;
    int m_headerHeight = 20;
    double m_headLines = 1.0;
    int m_busy = 0;
    bool m_syncing = false;
    bool m_quietFocus = false;
    bool m_marginDrag = false;
    // The button the focus went to when the grid refused to be left for it, keeping the user at
    // the edit refused: what took the focus there clicks nothing (the refusal was told once, and
    // the user is back in the cell).
    HeldButton m_held;
};

template <typename F>
void DataFlexGrid::run(F&& f)
{
    ++m_busy;
    try {
        f();
    } catch (const DbError& e) {
        reportFailure(e.description());
    } catch (const std::exception& e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
    --m_busy;
}
