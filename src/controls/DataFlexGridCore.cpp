/*
 * Loads a recordset's records into 1-based grid rows, lets the user edit one cell at a time
 * through a GridEditor, and writes changed rows back to the recordset, telling a GridViewPort what
 * to repaint. Populate keeps each row's raw field values, and ensureTexts formats them when a cell
 * is first read. BeginCellEdit opens the editor, CommitCell accepts its text into the cell and
 * marks the row modified, and commitRow writes the changed cells and calls Update. Moving the
 * current cell goes through setCurrent and cellChangeHandling, which save the previous row when it
 * is modified. Shared state includes m_row/m_col (the current cell), m_modified and m_newRow (a
 * pending row edit), and m_suppress, which stops cell-change handling while rows are rebuilt or
 * saved. Data rows run from 1 to rowCount() - 1.
 */
#include "controls/DataFlexGridCore.h"

#include "controls/GridCellValue.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <utility>

namespace {

// Key codes compared with editorKeyDown's keyCode; kEnter is also compared with the character code
// in editorKeyPress and gridKeyPress.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr int kDelete = 46;
constexpr int kDown = 40;
// Bits of the shift argument: kShiftMask makes Enter move backwards, and kAltMask with Down opens
// a drop-down.
constexpr int kShiftMask = 1;
constexpr int kAltMask = 4;

// The texts a check-box cell holds; a cell counts as checked only when its text is exactly kYes.
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// The colour query of a cell with its "{0}" (field value) and "{1}" (column number) bound.
// A placeholder written inside quotes ('{0}') is taken as the bare placeholder.
QString bindPlaceholders(const QString& criteria, const QVariant& fieldValue, int column, QVariantList* values)
{
    QString sql;
    const int n = criteria.size();
    // Scans left to right, trying {0} and then {1} at each position, each first in single quotes,
    // then in double quotes, then bare. A quoted placeholder is consumed with its quotes and
    // becomes one parameter. E.g. "SELECT c FROM t WHERE f='{0}' AND n={1}" with value "A" and
    // column 3 gives "SELECT c FROM t WHERE f=? AND n=?" and values ["A", 3].
    for (int i = 0; i < n;) {
        auto at = [&](const QString& token) { return criteria.mid(i, token.size()) == token; };
        bool matched = false;
        for (int which = 0; which < 2 && !matched; ++which) {
            const QString bare = which == 0 ? QStringLiteral("{0}") : QStringLiteral("{1}");
            const QVariant value = which == 0 ? fieldValue : QVariant(column);
            for (const QString& token : {"'" + bare + "'", "\"" + bare + "\"", bare}) {
                if (at(token)) {
                    sql += '?';
                    values->append(value);
                    i += token.size();
                    matched = true;
                    break;
                }
            }
        }
        // Any other character is copied as is, so "{2}" or a lone brace stays literal in the
        // query.
        if (!matched) sql += criteria[i++];
    }
    return sql;
}

} // namespace

// ---- set-up ---------------------------------------------------------------------------------

DataFlexGridCore::DataFlexGridCore()
{
    m_editor = &m_headless;
    m_headless.setOwner(this);
    m_view = &m_noView;
    m_defs.resize(1);
}

DataFlexGridCore::~DataFlexGridCore() = default;

void DataFlexGridCore::setEditor(GridEditor* editor)
{
    // A null editor falls back to the headless one. The owner is set on each call so the editor's
    // callbacks reach this core.
    m_editor = editor ? editor : &m_headless;
    m_editor->setOwner(this);
}

// A null view falls back to m_noView, so notifications need no null check.
void DataFlexGridCore::setView(GridViewPort* view) { m_view = view ? view : &m_noView; }

// Milliseconds since midnight, used only as a difference against m_editStartTime. When m_clock is
// set, its value is used instead.
int DataFlexGridCore::now() const
{
    if (m_clock) return m_clock();
    return QTime::currentTime().msecsSinceStartOfDay();
}

void DataFlexGridCore::notifyCurrent() { m_view->currentChanged(); }

void DataFlexGridCore::notifyRow(int row)
{
    // Only data rows reach the view, so callers may pass row 0, a stale m_lastRow or a removed row
    // without checking it first.
    if (row >= 1 && row < rowCount()) m_view->rowChanged(row);
}

// ---- rows and columns -----------------------------------------------------------------------

DataFlexGridCore::GridRow& DataFlexGridCore::gridRow(int row) { return m_rows[size_t(row - 1)]; }
// Rows are 1-based and row 1 sits at index 0 of m_rows. There is no range check: callers test the
// row against rowCount() first.
const DataFlexGridCore::GridRow& DataFlexGridCore::gridRow(int row) const { return m_rows[size_t(row - 1)]; }

const ColumnDef* DataFlexGridCore::columnDef(int col) const
{
    // Checks both m_cols and the size of m_defs, so a column count and a definition list that are
    // out of step give nullptr instead of an out-of-range read.
    if (col < 1 || col > m_cols || size_t(col - 1) >= m_defs.size()) return nullptr;
    return &m_defs[size_t(col - 1)];
}

int DataFlexGridCore::fieldOrdinal(int col) const
{
    // -1 means the column has no recordset field. Populate fills m_ordinals from each
    // ColumnDef::Field.
    if (col < 1 || size_t(col - 1) >= m_ordinals.size()) return -1;
    return m_ordinals[size_t(col - 1)];
}

int DataFlexGridCore::fieldType(int col) const
{
    // An unbound or unknown column reads as text.
    if (col < 1 || size_t(col - 1) >= m_types.size()) return FieldType::Text;
    return m_types[size_t(col - 1)];
}

bool DataFlexGridCore::canStopAt(int col) const
{
    // Enter stops only at a visible column (Width > 0) that is not marked SkipFocus; a column
    // number with no definition is never a stop.
    const ColumnDef* d = columnDef(col);
    return d && d->Width > 0 && !d->SkipFocus;
}

void DataFlexGridCore::ensureTexts(int row) const
{
    // Rows filled by Populate hold raw field values and no texts. The first read formats each
    // bound cell by its field type, style and format, then drops the values, so the conversion
    // runs once per row.
    GridRow& r = m_rows[size_t(row - 1)];
    // Keeps texts at least m_cols long so indexing by column never runs past its end.
    if (r.texts.size() < size_t(m_cols)) r.texts.resize(size_t(m_cols));
    // Nothing to convert: the row was already formatted, or it was never read from the recordset
    // (a blank or new row).
    if (r.values.empty()) return;
    for (int c = 1; c <= m_cols && size_t(c - 1) < r.values.size(); ++c) {
        // Unbound columns keep their text; their value slots hold invalid QVariants.
        if (!isBound(c)) continue;
        const ColumnDef& d = m_defs[size_t(c - 1)];
        r.texts[size_t(c - 1)] = GridCellValue::CellText(r.values[size_t(c - 1)], fieldType(c), int(d.Style), d.Format);
    }
    r.values.clear();
}

QString DataFlexGridCore::cellText(int row, int col) const
{
    // Row 0, the rowCount() row and out-of-range columns give an empty text.
    if (row < 1 || row >= rowCount() || col < 1 || col > m_cols) return {};
    ensureTexts(row);
    return m_rows[size_t(row - 1)].texts[size_t(col - 1)];
}

void DataFlexGridCore::setCellText(int row, int col, const QString& text)
{
    if (row < 1 || row >= rowCount() || col < 1 || col > m_cols) return;
    ensureTexts(row);
    GridRow& r = gridRow(row);
    r.texts[size_t(col - 1)] = text;
    // The new text replaces the one the row save refused, so isCellUnstorable no longer reports
    // this column.
    if (r.refused == col) r.refused = 0;
    // changed and exact are grown together here, so a changed slot always has an exact slot beside
    // it.
    if (r.changed.size() < size_t(m_cols)) {
        r.changed.resize(size_t(m_cols), 0);
        r.exact.resize(size_t(m_cols));
    }
    // commitRow writes the cells marked here, and leaves unmarked cells of a stored row as they
    // were read.
    r.changed[size_t(col - 1)] = 1;
    // The text now decides the stored value until keepExactValue records one.
    r.exact[size_t(col - 1)] = QVariant();
    notifyRow(row);
}

void DataFlexGridCore::keepExactValue(int row, int col, const QVariant& value)
{
    // Keeps the value given, so commitRow stores it unrounded instead of parsing the formatted
    // text again; e.g. 1.2345 shown as "$1.23" under "$#,##0.00" is stored as 1.2345. Null, string
    // and bool values are not kept; their cell's text is converted instead. It must follow
    // setCellText, which clears the slot.
    if (row < 1 || row >= rowCount() || col < 1 || col > m_cols || !isBound(col)) return;
    const int type = value.typeId();
    if (vb::IsNull(value) || type == QMetaType::QString || type == QMetaType::Bool) return;
    GridRow& r = gridRow(row);
    // The value is dropped when setCellText has not yet sized exact for this row.
    if (size_t(col - 1) < r.exact.size()) r.exact[size_t(col - 1)] = value;
}

quint32 DataFlexGridCore::cellBackColour(int row, int col) const
{
    // Precedence: the column's BackColor, then the cell's colour from the colour query, then the
    // row colour from the Current event. A 0 at any level falls through to the next one.
    if (const ColumnDef* d = columnDef(col); d && d->BackColor != 0) return d->BackColor;
    if (row < 1 || row >= rowCount()) return 0;
    const GridRow& r = gridRow(row);
    if (size_t(col - 1) < r.cellColours.size() && r.cellColours[size_t(col - 1)] != 0) return r.cellColours[size_t(col - 1)];
    return r.colour;
}

QString DataFlexGridCore::marginCellText(int row) const
{
    if (row < 1 || row >= rowCount()) return {};
    return gridRow(row).margin;
}

int DataFlexGridCore::ColumnWidth(int innerWidth, int marginWidth, double share)
{
    // The share applies to the inner width less two margin widths. E.g. innerWidth 1000,
    // marginWidth 20 and share 0.25 give (1000 - 40) * 0.25 = 240.
    return int(vb::CLng(double(innerWidth - 2 * marginWidth) * share));
}

// ---- public members -------------------------------------------------------------------------

int DataFlexGridCore::TopRow() const { return m_view->firstVisibleRow() - 1; }

// Margin text of the current row; empty when m_row is out of range.
QString DataFlexGridCore::MarginText() const { return marginCellText(m_row); }

void DataFlexGridCore::setMarginText(const QString& text)
{
    if (m_row < 1 || m_row >= rowCount()) return;
    gridRow(m_row).margin = text;
    notifyRow(m_row);
}

void DataFlexGridCore::SelRowsAdd(int position)
{
    // Adds each row at most once; the header, the rowCount() row and any row already listed are
    // ignored.
    if (position < 1 || position >= rowCount() || m_selRows.contains(position)) return;
    m_selRows.append(position);
    notifyRow(position);
}

void DataFlexGridCore::SelRowsRemove(int index)
{
    // index is a 1-based position in the selection list, not a row number; the row it held is
    // repainted.
    if (index < 1 || index > m_selRows.size()) return;
    const int row = m_selRows.takeAt(index - 1);
    notifyRow(row);
}

void DataFlexGridCore::setCornerText(const QString& text)
{
    m_cornerText = text;
    m_view->headerChanged();
}

void DataFlexGridCore::setRow(int row)
{
    // row is 0-based over the data rows and leaves out the blank placeholder. With 5 rows and no
    // placeholder (rowCount() 6), row 0..4 becomes grid row 1..5. With only the placeholder,
    // dataRows is 0 and every row is rejected.
    const int dataRows = rowCount() - 1 - (m_blankRow ? 1 : 0);
    if (row > dataRows - 1 || row < 0) return;
    // The editor closes before the move and reopens after it, so it opens on the new cell with
    // that cell's text.
    const bool wasEditing = m_editing;
    EndCellEdit();
    // report is false, so setCurrent only notifies the view. The full cell-change handling (saving
    // the previous row, RowChange) runs on the next line even when the cell did not change.
    setCurrent(row + 1, m_col, false);
    cellChangeHandling();
    if (wasEditing) BeginCellEdit();
}

void DataFlexGridCore::setCol(int col)
{
    const bool wasEditing = m_editing;
    EndCellEdit();
    // col is 0-based and unchecked here. An invalid column makes columnDef return null, so
    // BeginCellEdit opens nothing.
    setCurrent(m_row, col + 1, false);
    cellChangeHandling();
    if (wasEditing) BeginCellEdit();
}

QVariant DataFlexGridCore::Value() const
{
    // While editing, reads the editor: 1 or 0 for a check box (not Yes/No), its text otherwise.
    if (m_editing) {
        if (GridEditor::isCheckBoxStyle(m_editor->style())) return m_editor->isChecked() ? 1 : 0;
        return m_editor->text();
    }
    return cellText(m_row, m_col);
}

void DataFlexGridCore::setValue(const QVariant& value)
{
    // While editing, only the editor changes; the cell keeps its text until CommitCell accepts it.
    if (m_editing) {
        if (GridEditor::isCheckBoxStyle(m_editor->style()))
            m_editor->setChecked(GridCellValue::ConvertCellValue(value, FieldType::Boolean, QString()).toBool());
        else
            m_editor->setText(GridCellValue::ValueText(value));
        return;
    }
    // Outside an edit, the cell text is replaced and marked changed, but m_modified is left as it
    // is.
    setCellText(m_row, m_col, GridCellValue::ValueText(value));
}

QString DataFlexGridCore::Text() const { return GridCellValue::ValueText(Value()); }

void DataFlexGridCore::setText(const QString& text) { setValue(text); }

// Selection exists only in an open editor: the getters give 0 without one, and the setters do
// nothing.
int DataFlexGridCore::SelLength() const { return m_editing ? m_editor->selLength() : 0; }
void DataFlexGridCore::setSelLength(int length)
{
    if (m_editing) m_editor->setSelLength(length);
}
int DataFlexGridCore::SelStart() const { return m_editing ? m_editor->selStart() : 0; }
void DataFlexGridCore::setSelStart(int start)
{
    if (m_editing) m_editor->setSelStart(start);
}

QVariant DataFlexGridCore::ColumnValue(int ColIndex) const
{
    // ColIndex is 0-based, and the row read is always the current one.
    const int col = ColIndex + 1;
    QString text;
    // The open editor supplies the current column's text, with a check box read as "Yes" or "No".
    if (col == m_col && m_editing) {
        text = GridEditor::isCheckBoxStyle(m_editor->style()) ? (m_editor->isChecked() ? kYes : kNo) : m_editor->text();
    } else {
        text = cellText(m_row, col);
    }
    const ColumnDef* d = columnDef(col);
    // Unbound columns return their text. Bound ones are converted back to the field type through
    // the column's format.
    if (!d || fieldOrdinal(col) < 0) return text;
    return GridCellValue::ConvertCellValue(text, fieldType(col), d->Format);
}

void DataFlexGridCore::setColumnValue(int ColIndex, const QVariant& value)
{
    const int col = ColIndex + 1;
    const ColumnDef* d = columnDef(col);
    if (!d) return;
    // A cell not shown in the open editor gets its text at once and marks the row modified, so the
    // next row change or commit saves it.
    if (col != m_col || !m_editing) {
        const QString plain = GridCellValue::ValueText(value);
        // Texts over 255 characters are stored unformatted.
        const QString s = plain.size() > 255 ? plain : GridCellValue::FormatValue(value, d->Format);
        // Setting a cell to the text it already shows marks nothing, so m_modified stays as it
        // was.
        if (s != cellText(m_row, col)) {
            setCellText(m_row, col, s);
            // keepExactValue comes after setCellText, which clears the exact slot.
            keepExactValue(m_row, col, value);
            m_modified = true;
        }
        return;
    }
    // The open editor gets the formatted value. The cell and m_modified wait for CommitCell.
    if (GridEditor::isCheckBoxStyle(m_editor->style()))
        m_editor->setChecked(GridCellValue::ConvertCellValue(value, FieldType::Boolean, QString()).toBool());
    else
        m_editor->setText(GridCellValue::FormatValue(value, d->Format));
}

void DataFlexGridCore::Refresh()
{
    // Rereads the current row from its stored record, dropping that row's unsaved cell texts.
    PopulateRow(m_row);
    notifyRow(m_row);
}

// Only the pointer is kept; nothing is read until Populate runs.
void DataFlexGridCore::setRecordset(::Recordset* recordset) { m_rs = recordset; }

std::unique_ptr<::Recordset> DataFlexGridCore::RecordsetClone() const
{
    // Null when no recordset is set.
    if (!m_rs) return nullptr;
    return m_rs->Clone();
}

void DataFlexGridCore::setCols(int count)
{
    m_view->beginReset();
    // A negative count becomes 0. Every definition, field binding and row text is reset, and the
    // rows stay but are emptied until Populate refills them.
    m_cols = qMax(0, count);
    m_defs.assign(size_t(m_cols) + 1, ColumnDef());
    m_ordinals.assign(size_t(m_cols), -1);
    m_types.assign(size_t(m_cols), FieldType::Text);
    for (GridRow& r : m_rows) {
        r.texts.assign(size_t(m_cols), QString());
        r.values.clear();
        r.cellColours.clear();
    }
    m_view->endReset();
}

ColumnDef& DataFlexGridCore::Columns(int Index)
{
    // Index is 0-based into m_defs, and the extra definition at Index m_cols is reachable here
    // even though columnDef rejects it. An out-of-range index returns one shared default record,
    // reset on each such call, so writes to it never reach the grid.
    if (Index < 0 || size_t(Index) >= m_defs.size()) {
        static ColumnDef none;
        none = ColumnDef();
        return none;
    }
    return m_defs[size_t(Index)];
}

const ColumnDef& DataFlexGridCore::Columns(int Index) const
{
    // Goes through the non-const overload so both overloads share the fallback record.
    return const_cast<DataFlexGridCore*>(this)->Columns(Index);
}

void DataFlexGridCore::setColumns(int Index, const ColumnDef& def)
{
    if (Index < 0 || size_t(Index) >= m_defs.size()) return;
    // The definition is replaced and the header repainted, but the field is not bound again:
    // Populate reads Field afresh.
    m_defs[size_t(Index)] = def;
    m_view->headerChanged();
}

// ---- population -----------------------------------------------------------------------------

void DataFlexGridCore::Clear()
{
    // m_suppress keeps cellChangeHandling from saving a row or raising RowChange during the reset.
    // The guard clears it on every exit.
    m_suppress = true;
    auto unsuppress = qScopeGuard([this] { m_suppress = false; });
    m_selRows.clear();
    EndCellEdit();
    m_view->beginReset();
    // No data rows remain. m_row is set to 1 below though no row 1 exists until rows are added;
    // cell accessors return empty texts for it meanwhile.
    m_rows.clear();
    setBlankRow(false);
    m_modified = false;
    m_newRow = false;
    m_row = m_selEndRow = m_lastRow = 1;
    m_view->endReset();
}

void DataFlexGridCore::Populate()
{
    // Same suppression as in Clear, released by the guard on any exit, an exception included.
    m_suppress = true;
    auto unsuppress = qScopeGuard([this] { m_suppress = false; });
    m_selRows.clear();
    EndCellEdit();

    // beginReset must be matched by exactly one endReset. The guard ends it when an exception
    // leaves early, and resetEnded stops a second endReset after the explicit one below.
    m_view->beginReset();
    bool resetEnded = false;
    auto endReset = qScopeGuard([&] {
        if (!resetEnded) m_view->endReset();
    });
    m_rows.clear();
    // Bindings are rebuilt from each column's Field on every call; a name the recordset lacks
    // gives ordinal -1 and type Text.
    m_ordinals.assign(size_t(m_cols), -1);
    m_types.assign(size_t(m_cols), FieldType::Text);
    // Thrown after the rows are cleared, so without a recordset the grid is left with no rows.
    if (!m_rs) throw DbError(3704, QStringLiteral("The grid has no recordset."));
    for (int c = 1; c <= m_cols; ++c) {
        const int ordinal = m_rs->FieldIndex(m_defs[size_t(c - 1)].Field);
        m_ordinals[size_t(c - 1)] = ordinal;
        if (ordinal >= 0) m_types[size_t(c - 1)] = m_rs->Field(ordinal).type;
    }

    // The rows as stored now, not as this recordset read them before.
    m_rs->Resync(true);
    const int count = m_rs->RecordCount();
    // An empty recordset leaves one placeholder row flagged blank. A non-empty one reserves a row
    // for each reported record.
    if (count <= 0) {
        m_rows.resize(1);
        m_rows[0].texts.resize(size_t(m_cols));
        setBlankRow(true);
    } else {
        setBlankRow(false);
        m_rows.reserve(size_t(count));
    }

    int r = 0;
    // The loop runs until EOF, not for the count, so a RecordCount that differs from the records
    // read changes only the reservation.
    if (count >= 1) {
        m_rs->MoveFirst();
        while (!m_rs->isEOF()) {
            ++r;
            m_rows.emplace_back();
            // m_row points at the row being read while Current runs, and is set again afterwards
            // in case the handler changed it.
            m_row = r;
            QString margin, criteria;
            quint32 colour = 0;
            // The bookmark is taken before Current, and the recordset goes back to it if the
            // handler moved, so the values and MoveNext continue from this record.
            const QVariant bookmark = m_rs->Bookmark();
            if (m_events.Current) {
                m_events.Current(*m_rs, margin, colour, criteria);
                if (m_rs->Bookmark() != bookmark) m_rs->setBookmark(bookmark);
            }
            m_row = r;
            GridRow& row = m_rows.back();
            row.bookmark = bookmark;
            row.margin = margin;
            row.colour = colour;
            row.texts.resize(size_t(m_cols));
            // Raw values are kept and formatted on first read by ensureTexts, so cells that are
            // never shown are never formatted.
            row.values.resize(size_t(m_cols));
            for (int c = 1; c <= m_cols; ++c) {
                const int ordinal = m_ordinals[size_t(c - 1)];
                if (ordinal >= 0) row.values[size_t(c - 1)] = m_rs->Value(ordinal);
            }
            // A non-empty criteria from Current runs the colour query for each column of this row,
            // with the row colour as its fallback.
            if (!criteria.isEmpty()) applyColourQuery(r, criteria, colour);
            m_rs->MoveNext();
        }
    }

    // Also covers a positive RecordCount that produced no records.
    if (m_rows.empty()) {
        m_rows.resize(1);
        m_rows[0].texts.resize(size_t(m_cols));
        setBlankRow(true);
    }
    // Cleared before the guard would clear it, so setCol and setRow below run their full
    // cell-change handling.
    m_suppress = false;
    // A pending edit of the rows just replaced is dropped with them.
    m_modified = false;
    m_newRow = false;
    // m_row was left on the last row read. It and m_lastRow are clamped into the new rows; e.g.
    // with 3 rows, an m_lastRow of 7 becomes 3.
    m_row = qBound(1, m_row, rowCount() - 1);
    m_selEndRow = m_row;
    m_lastRow = qBound(1, m_lastRow, rowCount() - 1);
    // The view ends its reset before the current cell moves, so it already has the new rows when
    // it is told of the move.
    resetEnded = true;
    m_view->endReset();
    // Puts the current cell at row 1, column 1, moving the recordset there and raising RowChange;
    // with only the placeholder row, setRow(0) does nothing.
    setCol(0);
    setRow(0);
    // Cleared again in case a handler run by the moves set them.
    m_modified = false;
    m_newRow = false;
}

void DataFlexGridCore::applyColourQuery(int row, const QString& criteria, quint32 bgColour)
{
    GridRow& r = gridRow(row);
    // Runs criteria once per column. {0} is bound to the cell's field value (through vb::Nz, with
    // dates through vb::SqlDate) and {1} to c - 2, so column 1 passes -1 and column 3 passes 1.
    // The first value of the first result row is the cell's colour.
    r.cellColours.assign(size_t(m_cols), 0);
    for (int c = 1; c <= m_cols; ++c) {
        QVariant value;
        const int ordinal = fieldOrdinal(c);
        if (ordinal >= 0) {
            // Uses the row's raw value while ensureTexts has not consumed it. Otherwise it reads
            // the recordset's current record, which the caller must have on this row.
            value = size_t(c - 1) < r.values.size() ? r.values[size_t(c - 1)] : m_rs->Value(ordinal);
            if (value.typeId() == QMetaType::QDate) value = vb::SqlDate(value.toDate());
        }
        QVariantList values;
        const QString sql = bindPlaceholders(criteria, vb::Nz(value), c - 2, &values);
        QSqlQuery q = Db::exec(m_rs->Connection(), sql, values);
        quint32 colour = 0;
        if (q.next()) {
            const QVariant v = q.value(0);
            // A null result gives the fallback colour; any other value is cut to 32 bits.
            colour = vb::IsNull(v) ? bgColour : quint32(v.toLongLong());
        } else if (bgColour != 0) {
            colour = bgColour;
        }
        r.cellColours[size_t(c - 1)] = colour;
    }
}

void DataFlexGridCore::fillRowFromRecord(int row, bool raiseCurrent, quint32 initialColour)
{
    // Rebuilds a row from the recordset's current record: margin, colour and criteria from
    // Current, the bookmark, cleared change marks, the bound texts and the cell colours. Unbound
    // cells keep their text.
    GridRow& r = gridRow(row);
    // Pending raw values are converted first; left in place, a later ensureTexts would overwrite
    // the texts written below.
    ensureTexts(row);
    QString margin, criteria;
    quint32 colour = initialColour;
    // Without the event, or when raiseCurrent is false, the margin is cleared and the row colour
    // is initialColour.
    if (raiseCurrent && m_events.Current) {
        const QVariant bookmark = m_rs->Bookmark();
        m_events.Current(*m_rs, margin, colour, criteria);
        if (m_rs->Bookmark() != bookmark) m_rs->setBookmark(bookmark);
    }
    r.margin = margin;
    r.colour = colour;
    r.bookmark = m_rs->Bookmark();
    r.clearChanges();
    for (int c = 1; c <= m_cols; ++c) {
        const int ordinal = fieldOrdinal(c);
        if (ordinal < 0) continue;
        const ColumnDef& d = m_defs[size_t(c - 1)];
        r.texts[size_t(c - 1)] = GridCellValue::CellText(m_rs->Value(ordinal), fieldType(c), int(d.Style), d.Format);
    }
    r.cellColours.clear();
    if (!criteria.isEmpty()) applyColourQuery(row, criteria, colour);
}

void DataFlexGridCore::PopulateRow(int Row)
{
    // Errors are reported to the user and not thrown.
    if (!m_rs || Row < 1 || Row >= rowCount()) return;
    auto report = [](const QString& description) {
        prompt().msgBox(nullptr, description, MsgBox::Critical, QStringLiteral("Error occured updating row"));
    };
    QVariant saved;
    // The record is reached and resynced before anything changes, so a failure there leaves the
    // row untouched.
    try {
        saved = m_rs->Bookmark();
        MoveToRow(Row);
        m_rs->Resync(); // the record as stored now
    } catch (const DbError& e) {
        report(e.description());
        return;
    }
    // Events raised by the fill run suppressed; the earlier state is then restored rather than
    // cleared, so a call from inside a suppressed section stays suppressed.
    const bool wasSuppressed = m_suppress;
    m_suppress = true;
    try {
        fillRowFromRecord(Row, true, m_backColour);
    } catch (const DbError& e) {
        report(e.description());
    }
    m_suppress = wasSuppressed;
    try {
        // An invalid saved bookmark (no current record before the call) leaves the recordset on
        // Row.
        if (saved.isValid()) m_rs->setBookmark(saved);
    } catch (const DbError& e) {
        report(e.description());
    }
    notifyRow(Row);
}

// ---- the editor -----------------------------------------------------------------------------

bool DataFlexGridCore::BeginCellEdit()
{
    // The time is stamped even when no editor opens; editorMouseDown measures from it.
    m_editStartTime = now();
    if (m_row < 1 || m_row >= rowCount()) return false;
    const ColumnDef* d = columnDef(m_col);
    if (!d || d->Width <= 0) return false;
    int colIndex = m_col;
    int response = 0;
    // BeforeColEdit receives the 1-based column. An answer of 1 cancels the edit but still reports
    // success.
    if (m_events.BeforeColEdit) m_events.BeforeColEdit(colIndex, response);
    if (response == 1) return true;
    m_dropDownPending = false;
    // After a header or margin click, or with more than one cell selected, the call succeeds
    // without opening an editor.
    if (m_headerClickCol != 0 || m_marginClickRow != 0) return true;
    if (m_selEndRow != m_row || m_selEndCol != m_col) return true;
    // The blank placeholder row is never edited.
    if (m_row == rowCount() - 1 && m_blankRow) return true;
    if (m_editor->isOpen()) m_editor->close();
    m_editing = true;
    // m_editNumber identifies this edit, so a type-ahead list kept during an earlier edit is not
    // reused.
    ++m_editNumber;
    m_typeAhead = {}; // the last edit's list goes
    // Locked makes a text editor read-only; a locked check box opens as usual, and CommitCell
    // ignores locked columns.
    m_editor->open(int(d->Style), m_row, m_col, cellText(m_row, m_col), d->Locked && !GridEditor::isCheckBoxStyle(int(d->Style)));
    return true;
}

const TypeAheadList* DataFlexGridCore::typeAheadList(const QString& source) const
{
    // A kept list is returned only during the edit that kept it and for the same source; otherwise
    // null, and the caller builds a new one.
    const bool kept = m_editing && m_typeAhead.edit == m_editNumber && m_typeAhead.source == source;
    return kept ? &m_typeAhead.list : nullptr;
}

const TypeAheadList& DataFlexGridCore::keepTypeAheadList(const QString& source, TypeAheadList list)
{
    // A list kept outside an edit is tagged -1, and typeAheadList returns a list only while
    // editing.
    m_typeAhead = {m_editing ? m_editNumber : -1, source, std::move(list)};
    return m_typeAhead.list;
}

bool DataFlexGridCore::isCellTyped() const
{
    // True when an open text editor differs from the stored cell text; a check box never counts as
    // typed.
    if (!m_editing || !m_editor->isOpen() || GridEditor::isCheckBoxStyle(m_editor->style())) return false;
    return m_editor->text() != cellText(m_row, m_col);
}

bool DataFlexGridCore::valueToStore(int row, int col, QVariant* value) const
{
    // The value commitRow writes: the exact value kept by keepExactValue, or else the cell text
    // converted by field type and format. False when the conversion fails or turns non-blank text
    // into null; e.g. "abc" in a date column is false, while "" gives null and true.
    const GridRow& r = gridRow(row);
    const QVariant exact = size_t(col - 1) < r.exact.size() ? r.exact[size_t(col - 1)] : QVariant();
    if (exact.isValid()) {
        *value = exact;
        return true;
    }
    const QString text = cellText(row, col);
    bool ok = true;
    *value = GridCellValue::ConvertCellValue(text, fieldType(col), m_defs[size_t(col - 1)].Format, &ok);
    // A text that gives nothing (no date in a date column) is no value either.
    return ok && !(vb::IsNull(*value) && !text.trimmed().isEmpty());
}

bool DataFlexGridCore::isCellUnstorable() const
{
    // Applies only to the open cell of a stored (not new) row when the cell is bound and changed.
    // It is true when the last row save refused this column or the text no longer converts.
    if (!m_editing || m_newRow || m_row < 1 || m_row >= rowCount() || !isBound(m_col)) return false;
    const GridRow& r = gridRow(m_row);
    if (size_t(m_col - 1) >= r.changed.size() || !r.changed[size_t(m_col - 1)]) return false;
    QVariant value;
    return r.refused == m_col || !valueToStore(m_row, m_col, &value);
}

bool DataFlexGridCore::editorShowsCell() const
{
    // A check box shows the cell when its checked state equals the cell reading "Yes".
    if (m_editing && m_editor->isOpen() && GridEditor::isCheckBoxStyle(m_editor->style()))
        return m_editor->isChecked() == (cellText(m_row, m_col) == kYes);
    // A text editor shows the cell when its text equals the cell text; a closed editor counts as
    // showing it.
    return !isCellTyped();
}

// True when Escape has nothing to take back: not a new row, no unstorable cell, and the editor
// shows the cell.
bool DataFlexGridCore::isEscapeIdle() const { return !m_newRow && !isCellUnstorable() && editorShowsCell(); }

void DataFlexGridCore::restoreCellFromRecord(int row, int col)
{
    // A row being saved keeps its record where it is.
    if (!m_rs || m_rs->Mode() != EditMode::None) return;
    // Callers pass bound columns only (isCellUnstorable and showStoredAfterRefusal check isBound),
    // so the ordinal is used unchecked.
    const int ordinal = fieldOrdinal(col);
    GridRow& r = gridRow(row);
    try {
        MoveToRow(row);
        const ColumnDef& d = m_defs[size_t(col - 1)];
        const QString text = GridCellValue::CellText(m_rs->Value(ordinal), fieldType(col), int(d.Style), d.Format);
        ensureTexts(row);
        r.texts[size_t(col - 1)] = text;
    } catch (const DbError&) {
        return;
    }
    if (size_t(col - 1) < r.changed.size()) {
        r.changed[size_t(col - 1)] = 0;
        r.exact[size_t(col - 1)] = QVariant();
    }
    r.refused = 0;
    // A row with nothing left to write is no longer modified.
    if (!r.held && std::find(r.changed.begin(), r.changed.end(), 1) == r.changed.end()) m_modified = false;
    notifyRow(row);
}

void DataFlexGridCore::ShowStoredOnRefusal(int ColIndex, const QVariant& newRowValue)
{
    // Asks showStoredAfterRefusal to reset one cell (0-based ColIndex) when BeforeUpdate refuses
    // the save: a stored row's cell gets its stored value back, a new row's cell gets newRowValue.
    // It must be called from inside BeforeUpdate, because commitRow clears the request just before
    // and just after raising it.
    m_storedOnRefusal = ColIndex + 1;
    m_newRowValueOnRefusal = newRowValue;
}

void DataFlexGridCore::showStoredAfterRefusal(int row)
{
    // std::exchange consumes the request so it acts once. With none armed, col is 0 and columnDef
    // returns null.
    const int col = std::exchange(m_storedOnRefusal, 0);
    const QVariant given = std::exchange(m_newRowValueOnRefusal, QVariant());
    const ColumnDef* d = columnDef(col);
    if (!d || !isBound(col) || row < 1 || row >= rowCount()) return;
    if (m_newRow) {
        setCellText(row, col, GridCellValue::FormatValue(given, d->Format));
        keepExactValue(row, col, given);
    } else {
        restoreCellFromRecord(row, col);
    }
    // The open editor on that cell takes the reset text, so it no longer shows the refused one.
    if (m_editing && row == m_row && col == m_col && !GridEditor::isCheckBoxStyle(m_editor->style()))
        m_editor->setText(cellText(row, col));
}

bool DataFlexGridCore::EndCellEdit()
{
    // With no current cell the editor is left as it is. Both paths return true.
    if (m_row == 0 || m_col == 0) return true;
    if (m_editor->isOpen()) m_editor->close();
    m_editing = false;
    return true;
}

QString DataFlexGridCore::editorTextOf(const ColumnDef* d, const QString& typed, const QVariant& value) const
{
    // Under a "%" format a plain number reads as a percentage ("15" is 0.15): the open editor keeps
    // the text that reads back as the value, so the cell reads as stored while it stays open.
    if (!d->Format.contains(QLatin1Char('%')) || !isBound(m_col)) return GridCellValue::ValueText(value);
    // E.g. under "0%" the typed "15" converts to 0.15. If the committed value is 0.15, the editor
    // keeps "15"; otherwise it shows the value times 100 followed by "%".
    bool ok = true;
    const QVariant again = GridCellValue::ConvertCellValue(typed, fieldType(m_col), d->Format, &ok);
    if (ok && GridCellValue::SameValue(again, value)) return typed;
    return GridCellValue::ValueText(value.toDouble() * 100) + QLatin1Char('%');
}

bool DataFlexGridCore::CommitCell()
{
    // Accepts the open editor's text into the current cell. True when there is nothing to accept
    // (no editor, a locked column, the same value) or the value was taken; false when the text
    // does not convert or BeforeColUpdate answers 1 or 2.
    if (m_row <= 0 || m_col <= 0 || !m_editing || m_row >= rowCount()) return true;
    const ColumnDef* d = columnDef(m_col);
    if (!d || d->Locked) return true;
    const bool checkBox = GridEditor::isCheckBoxStyle(m_editor->style());
    const QString cell = cellText(m_row, m_col);
    const QString typed = m_editor->text();

    QVariant oldValue, newValue;
    if (isBound(m_col)) {
        const int type = fieldType(m_col);
        bool ok = true;
        oldValue = GridCellValue::ConvertCellValue(cell, type, d->Format, &ok);
        // An old text that does not convert is compared as text.
        if (!ok) oldValue = cell;
        if (checkBox) {
            newValue = m_editor->isChecked();
        } else {
            newValue = GridCellValue::ConvertCellValue(typed, type, d->Format, &ok);
            if (!ok) {
                // The user is told why and the editor keeps focus with the refused text in it.
                prompt().msgBox(nullptr, GridCellValue::RefusalText(typed, type, d->Caption), MsgBox::Exclamation,
                                QStringLiteral("Validation"));
                m_editor->takeFocus();
                return false;
            }
            // A typed text that converts to null, such as a blank, is kept as the text itself.
            if (vb::IsNull(newValue)) newValue = typed;
        }
    } else if (checkBox) {
        oldValue = cell == kYes;
        newValue = m_editor->isChecked();
    } else {
        oldValue = cell;
        newValue = typed;
    }
    // Unchanged text raises no events; for check boxes only the values are compared.
    if ((!checkBox && typed == cell) || GridCellValue::SameValue(oldValue, newValue)) return true;

    // Column update events receive the 0-based column.
    int colIndex = m_col - 1;
    int response = 0;
    if (m_events.BeforeColUpdate) m_events.BeforeColUpdate(colIndex, oldValue, newValue, response);
    if (response == 1) return false;
    // 2 takes the edit back: a new row is removed without asking, and a stored row is reread with
    // the editor reset to it. The row is no longer modified.
    if (response == 2) {
        if (m_newRow) {
            // If the new row cannot be removed, it stays new and pending.
            if (!removeRow(m_row, false)) return false;
            m_newRow = false;
        } else {
            PopulateRow(m_row);
            if (m_editing) {
                if (checkBox) m_editor->setChecked(cellText(m_row, m_col) == kYes);
                else m_editor->setText(cellText(m_row, m_col));
            }
        }
        m_modified = false;
        return false;
    }

    // Set before the cell text changes, so the next row change or commit saves the row.
    m_modified = true;
    if (checkBox) {
        const bool on = GridCellValue::ConvertCellValue(newValue, FieldType::Boolean, QString()).toBool();
        setCellText(m_row, m_col, on ? kYes : kNo);
        m_editor->setChecked(on);
    } else {
        // An empty format stores the value's plain text, any other format the formatted text.
        setCellText(m_row, m_col, d->Format.isEmpty() ? GridCellValue::ValueText(newValue)
                                                      : GridCellValue::FormatValue(newValue, d->Format));
        keepExactValue(m_row, m_col, newValue);
        // The editor stays open, showing the text editorTextOf gives.
        m_editor->setText(editorTextOf(d, typed, newValue));
    }
    if (m_events.AfterColUpdate) {
        // AfterColUpdate receives the editor's text as the new value, not the converted value.
        QVariant now = m_editor->text();
        m_events.AfterColUpdate(colIndex, oldValue, now);
    }
    return true;
}

// ---- the row commit -------------------------------------------------------------------------

bool DataFlexGridCore::Commit() { return commitRow(m_row, Origin::Caller); }

void DataFlexGridCore::MarkRowChanged()
{
    // Marks the row pending without changing a cell. held keeps restoreCellFromRecord from
    // clearing m_modified when the row's cells are restored.
    m_modified = true;
    if (m_row >= 1 && m_row < rowCount()) gridRow(m_row).held = true;
}

bool DataFlexGridCore::refuseRowValue(int row, int col, const QString& text, const QString& reason)
{
    // Ends a failed row save. The refused column is recorded for isCellUnstorable and Escape, the
    // pending update is cancelled with its errors ignored, the user is told, and the refused cell
    // becomes current. Returns false so commitRow can return its result.
    gridRow(row).refused = col;
    try {
        m_rs->CancelUpdate();
    } catch (const DbError&) {
    }
    const ColumnDef& d = m_defs[size_t(col - 1)];
    QString message = QStringLiteral("The value \"%1\" of the column \"%2\" cannot be saved.").arg(GridCellValue::Shown(text), d.Caption);
    if (!reason.isEmpty()) message += QStringLiteral("\r\n\r\n") + reason;
    prompt().msgBox(nullptr, message, MsgBox::Exclamation, QStringLiteral("Validation"));
    // The user goes to the cell refused, where the value can be typed again or given back (Esc).
    if (d.Width > 0 && col != m_col) {
        // During a suppressed save started by cellChangeHandling, that method puts m_row back on
        // the refused row itself, so only the column is set here.
        if (m_suppress) {
            // Moving to another row: the row refused becomes current again, at this cell.
            m_col = m_selEndCol = col;
        } else {
            setCol(col - 1);
        }
    }
    return false;
}

bool DataFlexGridCore::commitRow(int row, Origin origin)
{
    // Saves one row: accept the open cell, position the recordset, write each updateable bound
    // field, raise BeforeUpdate, then Update and reread the written columns. A commit requested
    // while one runs returns false. Origin::Caller lets a DbError from positioning or Update
    // propagate; Origin::Grid shows it instead.
    if (m_commitInProgress) return false;
    m_commitInProgress = true;
    m_savingRow = row;
    auto release = qScopeGuard([this] {
        m_commitInProgress = false;
        m_savingRow = 0;
    });

    // A cell the screen refused keeps the user's text in its editor: the grid has not accepted its
    // pending edit, so the commit fails (an undone cell shows the stored text again).
    if (!CommitCell() && m_editing && m_row > 0 && m_row < rowCount() && m_editor->text() != cellText(m_row, m_col))
        return false;
    // Nothing pending: success without touching the recordset.
    if (!m_modified) return true;
    if (row <= 0 || row >= rowCount() || !m_rs) return false;

    try {
        // A new row appends a record; a stored row is reached by its bookmark or its position.
        if (m_newRow) m_rs->AddNew();
        else MoveToRow(row);
    } catch (const DbError& e) {
        // The record cannot be reached (gone, or a recordset that takes no new rows): the row
        // stays modified and the user hears why.
        if (origin == Origin::Caller) throw;
        prompt().msgBox(nullptr, e.description(), MsgBox::Critical, QStringLiteral("Error saving row"));
        return false;
    }
    // A stored row whose record cannot be stood on writes nothing, and the call returns true with
    // m_modified unchanged.
    if (!m_newRow && (m_rs->isBOF() || m_rs->isEOF())) return true;

    for (int c = 1; c <= m_cols; ++c) {
        const ColumnDef& d = m_defs[size_t(c - 1)];
        const int ordinal = fieldOrdinal(c);
        if (!d.Updateable || ordinal < 0 || !m_rs->Field(ordinal).updatable) continue;
        // A stored row's unchanged cells are written back as they were read, not from their
        // shown text (which the column's format may round); a changed cell from its exact value
        // where it has one.
        const GridRow& stored = gridRow(row);
        const bool changed = size_t(c - 1) < stored.changed.size() && stored.changed[size_t(c - 1)];
        const QString text = cellText(row, c);
        QVariant v;
        if (!m_newRow && !changed) v = m_rs->Value(ordinal);
        else if (!valueToStore(row, c, &v)) return refuseRowValue(row, c, text, QString());
        try {
            m_rs->setValue(ordinal, v);
        } catch (const DbError& e) {
            return refuseRowValue(row, c, text, e.description());
        }
    }

    int response = 0;
    // Cleared so that only a ShowStoredOnRefusal call made by this BeforeUpdate takes effect.
    m_storedOnRefusal = 0;
    if (m_events.BeforeUpdate) m_events.BeforeUpdate(*m_rs, response);
    // 1 refuses the save: the update is cancelled, the row stays modified, and a cell armed by the
    // handler shows its reset value.
    if (response == 1) {
        m_rs->CancelUpdate();
        showStoredAfterRefusal(row);
        return false;
    }
    m_storedOnRefusal = 0;
    // 2 takes the row's edits back: a new row is removed, a stored row is reread, and the call
    // reports success.
    if (response == 2) {
        m_rs->CancelUpdate();
        if (m_newRow) {
            if (!removeRow(row, false)) return false;
        } else {
            restoreRowFromRecord(row);
        }
        m_newRow = false;
        m_modified = false;
        return true;
    }

    // 0, and any answer that is neither 1 nor 2, saves.
    try {
        if (m_events.StoreRow) m_events.StoreRow(*m_rs, [this] { m_rs->Update(); });
        else m_rs->Update();
    } catch (const DbError& e) {
        // The failed update is cancelled and any error from cancelling is ignored, so the original
        // error is the one reported.
        try {
            m_rs->CancelUpdate();
        } catch (const DbError&) {
        }
        if (!m_newRow && refusedForAnotherUser(e)) {
            // Another user changed, replaced or deleted the record: the row shows what is stored
            // instead of the edits (or goes with the record), and nothing of it is pending.
            showStoredRecord(row);
            m_modified = false;
        }
        if (origin == Origin::Caller) throw;
        prompt().msgBox(nullptr, e.description(), MsgBox::Critical, QStringLiteral("Error saving row"));
        return false;
    }

    // The row takes the saved record's bookmark (a new record gets its own), its marks are
    // cleared, and updateable columns are reread to show what was stored. Errors while rereading
    // are ignored and the row still counts as saved.
    try {
        ensureTexts(row);
        GridRow& r = gridRow(row);
        r.bookmark = m_rs->Bookmark();
        r.clearChanges();
        for (int c = 1; c <= m_cols; ++c) {
            const ColumnDef& d = m_defs[size_t(c - 1)];
            const int ordinal = fieldOrdinal(c);
            if (ordinal < 0 || !d.Updateable) continue;
            r.texts[size_t(c - 1)] = GridCellValue::CellText(m_rs->Value(ordinal), fieldType(c), int(d.Style), d.Format);
        }
    } catch (const DbError&) {
    }
    notifyRow(row);
    m_newRow = false;
    m_modified = false;
    // AfterUpdate sees the recordset on the saved record. The recordset then returns to the
    // current row, which may differ from the row saved.
    if (m_events.AfterUpdate) m_events.AfterUpdate(*m_rs);
    try {
        if (m_row >= 1 && m_row < rowCount()) MoveToRow(m_row);
    } catch (const DbError&) {
    }
    return true;
}

// The recordset decides from the error number whether the record was changed by another user.
bool DataFlexGridCore::refusedForAnotherUser(const DbError& e) { return ::Recordset::RefusedForAnotherUser(e.number()); }

void DataFlexGridCore::showStoredRecord(int row)
{
    // The recordset stands on the record it refused.
    bool stored = false;
    try {
        stored = m_rs->ReadStoredRow();
    } catch (const DbError&) {
    }
    if (!stored) {
        takeRowOut(row);
        return;
    }
    gridRow(row).bookmark = m_rs->Bookmark();
    restoreRowFromRecord(row);
}

void DataFlexGridCore::restoreRowFromRecord(int row)
{
    // Rewrites every bound text from the record and clears the row's marks. An error stops the
    // rewrite partway, keeping the texts already written.
    try {
        MoveToRow(row);
        ensureTexts(row);
        gridRow(row).clearChanges();
        for (int c = 1; c <= m_cols; ++c) {
            const int ordinal = fieldOrdinal(c);
            if (ordinal < 0) continue;
            const ColumnDef& d = m_defs[size_t(c - 1)];
            gridRow(row).texts[size_t(c - 1)] = GridCellValue::CellText(m_rs->Value(ordinal), fieldType(c), int(d.Style), d.Format);
        }
    } catch (const DbError&) {
    }
    notifyRow(row);
    // An open editor on this row takes the current cell's restored text or checked state.
    if (m_editing && row == m_row) {
        if (GridEditor::isCheckBoxStyle(m_editor->style())) m_editor->setChecked(cellText(m_row, m_col) == kYes);
        else m_editor->setText(cellText(m_row, m_col));
    }
}

// ---- moving the current cell ----------------------------------------------------------------

void DataFlexGridCore::setCurrent(int row, int col, bool report)
{
    // Moves the current cell and collapses the selection onto it. Full cell-change handling runs
    // only when report is set, the cell really changed and nothing suppresses it; otherwise only
    // the view is told.
    const bool changed = row != m_row || col != m_col;
    m_row = row;
    m_col = col;
    m_selEndRow = row;
    m_selEndCol = col;
    if (report && changed && !m_suppress) cellChangeHandling();
    else notifyCurrent();
}

void DataFlexGridCore::cellChangeHandling()
{
    // Runs after the current cell moves: closes the editor without accepting its text, saves the
    // previous row if it is modified, moves the recordset to the new row and raises RowChange.
    if (m_lastRow == 0) m_lastRow = 1;
    if (m_editing || m_editor->isOpen()) {
        m_editor->close();
        m_editing = false;
    }
    if (m_suppress) return;
    if (m_row == 0 || m_row >= rowCount()) return;
    // A row change saves the old row with m_suppress set, so nothing started by the save re-enters
    // here. A refused save puts the current row back on the old one.
    if (m_row != m_lastRow) {
        m_suppress = true;
        if (m_modified && !commitRow(m_lastRow, Origin::Grid)) {
            m_row = m_lastRow;
            m_selEndRow = m_row;
        }
        m_suppress = false;
    }
    m_marginLit = true;
    const int previous = m_lastRow;
    m_lastRow = m_row;
    // A row being saved (a BeforeUpdate handler moving the cursor to the failing column) keeps
    // its record where it is: moving it would write the refused edit.
    if (m_rs && m_rs->Mode() == EditMode::None) {
        try {
            MoveToRow(m_row);
        } catch (const DbError&) {
        }
    }
    // The previous row is repainted because the margin mark moves off it.
    notifyRow(previous);
    notifyCurrent();
    if (m_events.RowChange) m_events.RowChange();
}

void DataFlexGridCore::selectionHandling(bool runCellChange)
{
    // Builds the selected-row list from the anchor (m_row) and the selection end. A single cell
    // selects no rows and opens an editor. Several columns on one row, or a margin click, select
    // that row. Several rows select each row between them in either direction, e.g. anchor 5 and
    // end 3 give 5, 4, 3.
    if (m_suppress) return;
    if (runCellChange) cellChangeHandling();
    if (m_failedRow != 0) {
        m_row = m_failedRow;
        m_col = m_failedCol;
    }
    m_selRows.clear();
    if (m_selEndRow == m_row) {
        if (m_selEndCol != m_col || m_marginClickRow != 0) m_selRows.append(m_row);
    } else {
        const int step = m_selEndRow > m_row ? 1 : -1;
        for (int r = m_row;; r += step) {
            m_selRows.append(r);
            if (r == m_selEndRow) break;
        }
        // Marks a row selection, so BeginCellEdit leaves the editor closed.
        m_marginClickRow = 1;
    }
    // With any row selected, the editor closes and the selection spans every column.
    if (!m_selRows.isEmpty()) {
        EndCellEdit();
        m_col = 1;
        m_selEndCol = m_cols;
        notifyCurrent();
    } else {
        notifyCurrent();
        BeginCellEdit();
    }
}

bool DataFlexGridCore::leaveCell()
{
    // True when the user may leave the current cell: no editor is open, or its text was accepted.
    if (!m_editing) {
        m_failedRow = m_failedCol = 0;
        return true;
    }
    if (CommitCell()) {
        EndCellEdit();
        m_failedRow = m_failedCol = 0;
        return true;
    }
    // The refused text stays in the editor and the user stays in the cell.
    if (m_editing) m_editor->takeFocus();
    // CommitCell may itself close the editor (taking back a new row removes it), and then leaving
    // is allowed.
    return !m_editing;
}

void DataFlexGridCore::mousePressCell(int row, int col, int button, int shift, float x, float y)
{
    // A press is refused when the open cell cannot be left. m_pressRefused then stops drag
    // selection and the click from opening an editor, while MouseDown is raised either way.
    m_pressRefused = false;
    m_headerClickCol = 0;
    m_marginClickRow = 0;
    m_selRows.clear();
    if (!leaveCell()) {
        m_pressRefused = true;
    } else {
        setCurrent(row, col, true);
        selectionHandling(false);
    }
    if (m_events.MouseDown) m_events.MouseDown(button, shift, x, y);
}

void DataFlexGridCore::mousePressMargin(int row, int button, int shift, float x, float y)
{
    m_pressRefused = false;
    m_headerClickCol = 0;
    m_marginClickRow = 0;
    m_selRows.clear();
    if (!leaveCell()) {
        m_pressRefused = true;
    } else {
        // Selects the whole row: the anchor is column 1 and the end is the last column of the same
        // row, so selectionHandling lists the row.
        setCurrent(row, 1, true);
        m_selEndRow = m_row;
        m_selEndCol = m_cols;
        selectionHandling(false);
    }
    if (m_events.MouseDown) m_events.MouseDown(button, shift, x, y);
}

void DataFlexGridCore::mousePressHeader(int col, int button, int shift, float x, float y)
{
    m_pressRefused = true; // a header click opens no editor
    m_headerClickCol = 0;
    m_marginClickRow = 0;
    // On a column's header the open cell is accepted and its editor closes (a refused cell keeps
    // it); the current cell stays current and the grid keeps the keys.
    if (col > 0) leaveCell();
    if (m_events.MouseDown) m_events.MouseDown(button, shift, x, y);
}

void DataFlexGridCore::extendSelection(int row, int col)
{
    // Moves the selection end during a drag, clamped to the data rows and columns. A column of 0
    // or less means the last column, which selects whole rows; a repeat of the same end is
    // skipped.
    if (m_pressRefused || m_suppress) return;
    row = qBound(1, row, rowCount() - 1);
    if (col <= 0) col = m_cols;
    col = qBound(1, col, qMax(1, m_cols));
    if (row == m_selEndRow && col == m_selEndCol) return;
    m_selEndRow = row;
    m_selEndCol = col;
    selectionHandling(false);
}

void DataFlexGridCore::mouseRelease(bool overHeader, bool overMargin, int button, int shift, float x, float y)
{
    m_headerClickCol = 0;
    m_marginClickRow = 0;
    // Header and margin releases are recorded so BeginCellEdit leaves the editor closed for the
    // click that follows.
    if (overHeader) m_headerClickCol = m_col;
    if (overMargin && !m_pressRefused) {
        m_marginClickRow = m_row;
        selectionHandling(false);
        // RowClick sees the recordset on the current row.
        if (m_rs && m_events.RowClick) {
            try {
                MoveToRow(m_row);
            } catch (const DbError&) {
            }
            m_events.RowClick(*m_rs);
        }
    }
    if (m_events.MouseUp) m_events.MouseUp(button, shift, x, y);
}

void DataFlexGridCore::click()
{
    // The refusal flag is consumed by this click.
    if (!m_pressRefused) BeginCellEdit();
    m_pressRefused = false;
    if (m_events.Click) m_events.Click();
}

void DataFlexGridCore::doubleClick()
{
    if (m_events.DblClick) m_events.DblClick();
}

void DataFlexGridCore::mouseMove(int button, int shift, float x, float y)
{
    if (m_events.MouseMove) m_events.MouseMove(button, shift, x, y);
}

void DataFlexGridCore::keyMoveTo(int row, int col)
{
    // Out-of-range targets and cells that cannot be left are ignored.
    if (row < 1 || row >= rowCount() || col < 1 || col > m_cols) return;
    if (!leaveCell()) return;
    setCurrent(row, col, true);
    selectionHandling(false);
}

void DataFlexGridCore::scrolled()
{
    // Scrolling accepts and closes the editor; a refused text keeps it open.
    if (m_editing && CommitCell()) EndCellEdit();
}

void DataFlexGridCore::innerGridFocusIn()
{
    if (!m_editing) BeginCellEdit();
}

void DataFlexGridCore::controlFocusIn()
{
    // Lights the margin of the current row when the control gains focus.
    m_marginLit = true;
    notifyRow(m_row);
}

bool DataFlexGridCore::controlFocusOut()
{
    // Leaving the control accepts the cell and saves the row; on failure the control takes focus
    // back while visible, and the call returns false. A pending drop-down skips both steps.
    m_editStartTime = 0;
    if (m_dropDownPending) return true;
    if (!CommitCell() || (m_modified && !commitRow(m_row, Origin::Grid))) {
        if (m_view->controlVisible()) m_view->takeFocusBack();
        return false;
    }
    EndCellEdit();
    m_marginLit = false;
    notifyRow(m_row);
    return true;
}

// ---- keys -----------------------------------------------------------------------------------

void DataFlexGridCore::handleEnter(bool backwards)
{
    // Moves to the next cell, or the previous one when backwards; past the row's last column it
    // wraps to the next row, saving the row first, and a refused save stops the move.
    bool moved = false;
    int steps = 0;
    do {
        const int last = rowCount() - 1;
        if (backwards) {
            if (m_col >= 2) {
                setCurrent(m_row, m_col - 1, true);
            } else {
                if (!commitRow(m_row, Origin::Grid)) break;
                setCurrent(m_row >= 2 ? m_row - 1 : m_row, m_cols, true);
            }
        } else {
            if (m_col < m_cols) {
                setCurrent(m_row, m_col + 1, true);
            } else {
                if (!commitRow(m_row, Origin::Grid)) break;
                if (m_row < last) {
                    setCurrent(m_row + 1, 1, true);
                } else {
                    setCurrent(m_row, 1, true);
                    // At the last column of the last row, continuous entry appends a new row.
                    if (m_continuousEntry) AddNew();
                }
            }
        }
        moved = true;
    } while (!canStopAt(m_col) && ++steps <= m_cols);
    // When the first save is refused nothing moves, but the cell-change steps still run on the
    // current cell.
    if (!moved) cellChangeHandling();
    // The editor reopens on whichever cell is current now.
    if (!m_editing) BeginCellEdit();
}

void DataFlexGridCore::handleEnterDown(bool backwards)
{
    // From a column Enter does not stop at, the row's next column it does stop at.
    if (!canStopAt(m_col)) {
        handleEnter(false);
        return;
    }
    // Moves up or down in the same column after saving the row. At the first or last row, or on a
    // refused save, the current cell stays.
    const int target = backwards ? m_row - 1 : m_row + 1;
    if (target >= 1 && target < rowCount() && commitRow(m_row, Origin::Grid)) setCurrent(target, m_col, true);
    else cellChangeHandling();
    if (!m_editing) BeginCellEdit();
}

int DataFlexGridCore::editorKeyDown(int keyCode, int shift, bool tab)
{
    // Returns the key code to pass on, or 0 when the key was consumed (Alt+Down on a drop-down
    // editor, Escape); KeyDown sees the code as returned.
    int code = keyCode;
    int sh = shift;
    keyboardTakesOver();
    // The tag is cleared on every key and set to "Backspaced" for Backspace or Delete.
    m_editor->setTag(QString());
    switch (code) {
    case kEnter:
        // Enter moves only once the cell is accepted. With tab set, Enter ignores the move-down
        // setting.
        if (CommitCell()) {
            EndCellEdit();
            if (m_enterMovesDown && !tab) handleEnterDown((sh & kShiftMask) != 0);
            else handleEnter((sh & kShiftMask) != 0);
        }
        break;
    case kDown:
        // Only a DropDown editor (style 3) opens its list on Alt+Down.
        if ((sh & kAltMask) && m_editor->style() == 3) {
            dropDown();
            code = 0;
        }
        break;
    case kBackspace:
    case kDelete:
        m_editor->setTag(QStringLiteral("Backspaced"));
        break;
    case kEscape:
        if (!m_newRow) {
            // The cell gets back its text; a cell whose text its field cannot take (a value the
            // row's save refused) gets back the stored value.
            if (editorShowsCell() && isCellUnstorable()) restoreCellFromRecord(m_row, m_col);
            if (GridEditor::isCheckBoxStyle(m_editor->style())) {
                m_editor->setChecked(cellText(m_row, m_col) == kYes);
            } else {
                m_editor->setText(cellText(m_row, m_col));
                m_editor->selectAll();
            }
        } else {
            // A new row is no record yet: it goes without asking the screen.
            if (removeRow(m_row, false)) {
                m_newRow = false;
                m_modified = false;
            }
            if (m_row == 0) m_row = 1;
            EndCellEdit();
        }
        code = 0;
        break;
    default:
        break;
    }
    if (m_events.KeyDown) m_events.KeyDown(code, sh);
    return code;
}

int DataFlexGridCore::editorKeyPress(int keyAscii)
{
    const int style = m_editor->style();
    // Check boxes and the UpDown style (5) pass characters on without raising KeyPress.
    if (GridEditor::isCheckBoxStyle(style) || style == 5) return keyAscii;
    // Enter is swallowed in editors other than lists; editorKeyDown has already acted on it.
    if (!GridEditor::isListStyle(style) && keyAscii == kEnter) return 0;
    int code = keyAscii;
    if (m_events.KeyPress) m_events.KeyPress(code);
    return code;
}

bool DataFlexGridCore::editorMouseDown()
{
    // A press within m_doubleClickTime milliseconds of the editor opening counts as the second
    // click of a double click on the cell: DblClick is raised and true returned.
    if (now() - m_editStartTime > m_doubleClickTime) return false;
    if (m_events.DblClick) m_events.DblClick();
    return true;
}

void DataFlexGridCore::editorDoubleClick()
{
    if (m_events.DblClick) m_events.DblClick();
}

void DataFlexGridCore::editorContentChanged()
{
    // Each change of the editor's content raises CellChange.
    if (m_events.CellChange) m_events.CellChange();
}

void DataFlexGridCore::checkBoxClicked()
{
    if (m_events.CellChange) m_events.CellChange();
}

void DataFlexGridCore::dropDownButtonPressed() { dropDown(); }

void DataFlexGridCore::dropDown()
{
    // The pending flag makes controlFocusOut skip its save while the DropDown handler runs. Only
    // BeginCellEdit clears it.
    m_dropDownPending = true;
    m_editor->takeFocus();
    int colIndex = m_col - 1;
    // The handler receives the 0-based column.
    if (m_rs && m_events.DropDown) m_events.DropDown(*m_rs, colIndex);
}

void DataFlexGridCore::keyboardTakesOver()
{
    // A click on a header or a margin keeps the editor closed for that click only.
    m_headerClickCol = 0;
    m_marginClickRow = 0;
}

int DataFlexGridCore::gridKeyDown(int keyCode, int shift)
{
    keyboardTakesOver();
    if (m_events.KeyDown) m_events.KeyDown(keyCode, shift);
    return keyCode;
}

int DataFlexGridCore::gridKeyPress(int keyAscii)
{
    if (m_events.KeyPress) m_events.KeyPress(keyAscii);
    // Enter or a character while no editor is open (after a click on a header or a margin)
    // edits the current cell, with the character typed into its editor.
    if (m_editing || !(keyAscii == kEnter || keyAscii >= 32)) return keyAscii;
    keyboardTakesOver();
    // Collapsing the selection onto the current cell lets selectionHandling open the editor.
    m_selEndRow = m_row;
    m_selEndCol = m_col;
    selectionHandling(false);
    const ColumnDef* d = columnDef(m_col);
    // The first character replaces the editor's text; Enter only opens the editor. Locked and
    // check-box cells get no text.
    if (m_editing && keyAscii != kEnter && d && !d->Locked && !GridEditor::isCheckBoxStyle(m_editor->style()))
        m_editor->setText(QString(QChar(keyAscii)));
    return keyAscii;
}

int DataFlexGridCore::gridKeyUp(int keyCode, int shift)
{
    if (m_events.KeyUp) m_events.KeyUp(keyCode, shift);
    return keyCode;
}

// ---- adding, deleting, finding --------------------------------------------------------------

void DataFlexGridCore::setBlankRow(bool on)
{
    // The view hears only of a real change.
    if (m_blankRow == on) return;
    m_blankRow = on;
    m_view->gridLinesChanged();
}

void DataFlexGridCore::AddNew()
{
    // Adds an empty row and moves to it, saving the previous row first. When the blank placeholder
    // is there, it becomes the new row instead of a row being appended. A BeforeInsert answer
    // other than 0 cancels.
    keyboardTakesOver();
    int cancel = 0;
    if (m_events.BeforeInsert) m_events.BeforeInsert(cancel);
    if (cancel != 0) {
        m_newRow = false;
        return;
    }
    // The move runs suppressed so setCurrent only notifies; the full handling runs after
    // suppression ends, so the previous row is saved.
    m_suppress = true;
    bool appended = false;
    if (!m_blankRow) {
        GridRow row;
        row.texts.resize(size_t(m_cols));
        m_view->beginInsertRow(rowCount());
        m_rows.push_back(std::move(row));
        m_view->endInsertRow();
        appended = true;
    }
    const int newRow = rowCount() - 1;
    setCurrent(newRow, 1, false);
    m_suppress = false;
    cellChangeHandling();
    if (m_row != newRow) {
        // The row before refused its commit: the user stays there and no row is added.
        if (appended) {
            m_view->beginRemoveRow(newRow);
            m_rows.pop_back();
            m_view->endRemoveRow();
        }
        return;
    }
    // The new row counts as modified from the start, so leaving it saves it through AddNew on the
    // recordset.
    m_newRow = true;
    m_modified = true;
    setBlankRow(false);
    if (m_events.AfterInsert) m_events.AfterInsert();
    BeginCellEdit();
}

bool DataFlexGridCore::removeRow(int row, bool ask)
{
    // Deletes a row's record, unless it is the unsaved new row, and takes the row out. ask raises
    // BeforeDelete even for the new row, and the handler may cancel. A DbError from Delete
    // propagates after the row is refreshed.
    if (row <= 0 || row >= rowCount() || m_blankRow) return false;
    EndCellEdit();
    // Only the row added by AddNew has no record of its own.
    const bool removingNew = m_newRow && row == rowCount() - 1;
    bool cancel = false;
    // The handlers see the row being removed as the current one (DeleteWhere removes another).
    const int current = m_row;
    m_row = row;
    if ((ask || !removingNew) && m_events.BeforeDelete) m_events.BeforeDelete(cancel);
    if (cancel) {
        m_row = current;
        return false;
    }
    if (m_rs) {
        if (!removingNew) {
            MoveToRow(row);
            try {
                m_rs->Delete();
            } catch (const DbError& e) {
                // Not deleted: another user changed, replaced or deleted the record since it was
                // read, and the row shows what is stored before the user acts again.
                m_row = current;
                if (refusedForAnotherUser(e)) {
                    if (row == m_row) m_modified = false;
                    showStoredRecord(row);
                }
                throw;
            }
        }
        // Repositions the recordset after the removal: a requery when it is empty, else the
        // previous record, or the first one.
        if (m_rs->RecordCount() == 0) {
            m_rs->Requery();
        } else if (m_rs->isBOF()) {
            m_rs->MoveFirst();
        } else {
            m_rs->MovePrevious();
            if (m_rs->isBOF()) m_rs->MoveFirst();
        }
    }
    if (removingNew) m_newRow = false;
    // The edit pending on the row removed goes with it, one its save refused included: no later
    // commit tries to save a row that is gone (or writes the row now current in its place).
    if (removingNew || row == current) m_modified = false;
    takeRowOut(row);
    if (m_events.AfterDelete) m_events.AfterDelete();
    return true;
}

void DataFlexGridCore::takeRowOut(int row)
{
    // Removes a row from the grid only. The current cell becomes column 1 of the row above, or row
    // 1.
    EndCellEdit();
    const bool wasSuppressed = m_suppress;
    m_suppress = true;
    m_row = row - 1;
    m_col = 1;
    // E.g. removing row 1 gives 0 above, which becomes 1.
    if (m_row == 0) m_row = 1;
    m_selEndRow = m_row;
    m_selEndCol = m_col;
    m_selRows.clear();
    const bool empty = !m_rs || m_rs->RecordCount() == 0;
    // With an empty or absent recordset, a blank placeholder is appended before the removal, so
    // the grid keeps one row.
    if (empty) {
        setBlankRow(true);
        GridRow blank;
        blank.texts.resize(size_t(m_cols));
        m_view->beginInsertRow(rowCount());
        m_rows.push_back(std::move(blank));
        m_view->endInsertRow();
    }
    m_view->beginRemoveRow(row);
    m_rows.erase(m_rows.begin() + (row - 1));
    m_view->endRemoveRow();
    m_suppress = wasSuppressed;
    m_lastRow = m_row;
    // The record of the row now current, wherever the recordset's order has it.
    if (m_rs && !empty) {
        try {
            MoveToRow(m_row);
        } catch (const DbError&) {
        }
    }
    notifyCurrent();
}

// Deletes the current row, raising BeforeDelete.
void DataFlexGridCore::Delete() { removeRow(m_row, true); }

bool DataFlexGridCore::findFirst(const QString& condition, QVariant* bookmark)
{
    // Finds the first match through a temporary filter and clears the filter afterwards. The
    // caller must have a recordset.
    m_rs->setFilter(condition);
    bool found = false;
    if (m_rs->RecordCount() > 0) {
        m_rs->MoveFirst();
        *bookmark = m_rs->Bookmark();
        found = true;
    }
    m_rs->setFilter(QString());
    return found;
}

void DataFlexGridCore::DeleteWhere(const QString& Condition)
{
    // Removes only the first record matching Condition, then returns the recordset to where it
    // stood unless that was the record deleted.
    if (!m_rs) return;
    QVariant saved;
    const bool onRecord = !m_rs->isBOF() && !m_rs->isEOF();
    if (onRecord) saved = m_rs->Bookmark();
    QVariant first;
    const bool found = findFirst(Condition, &first);
    if (found) {
        m_rs->setBookmark(first);
        // A record shown in no row gives 0, and removeRow rejects it.
        removeRow(rowOfRecord(), true);
    }
    if (onRecord && (!found || saved != first)) {
        try {
            m_rs->setBookmark(saved);
        } catch (const DbError&) {
        }
    }
}

bool DataFlexGridCore::Find(const QString& Condition)
{
    // Moves the recordset to the first match, or back to where it stood. When the record it stands
    // on is shown in another row, that row becomes current with full cell-change handling. Returns
    // whether a match was found.
    if (!m_rs) return false;
    QVariant saved;
    const bool onRecord = !m_rs->isBOF() && !m_rs->isEOF();
    if (onRecord) saved = m_rs->Bookmark();
    QVariant first;
    const bool found = findFirst(Condition, &first);
    if (found) m_rs->setBookmark(first);
    else if (onRecord) m_rs->setBookmark(saved);
    if (!m_rs->isBOF() && !m_rs->isEOF()) {
        const int position = rowOfRecord();
        if (position >= 1 && position < rowCount() && position != m_row) setCurrent(position, m_col, true);
    }
    return found;
}

void DataFlexGridCore::MoveToRow(int row)
{
    // Positions the recordset on a grid row: by the row's bookmark when it has one, else row n
    // goes to absolute position n. Already standing there, nothing moves.
    const QVariant key = row >= 1 && row < rowCount() ? gridRow(row).bookmark : QVariant();
    if (key.isValid()) {
        if (m_rs->Bookmark() != key) m_rs->setBookmark(key);
    } else if (m_rs->AbsolutePosition() != row) {
        m_rs->setAbsolutePosition(row);
    }
}

int DataFlexGridCore::rowOfRecord() const
{
    // The grid row holding the recordset's current record, or 0 when none does. The record's
    // absolute position is tried first, then every row is scanned, e.g. after a removal shifted
    // the positions.
    const QVariant key = m_rs->Bookmark();
    if (!key.isValid()) return 0;
    // Where the recordset's order still is the grid's, the row at the record's position.
    const int at = m_rs->AbsolutePosition();
    if (at >= 1 && at < rowCount() && gridRow(at).bookmark == key) return at;
    for (int r = 1; r < rowCount(); ++r)
        if (gridRow(r).bookmark == key) return r;
    return 0;
}
