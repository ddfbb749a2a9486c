/*
 * Presents a grid core's rows to a QTableView as a read-only table model, turning the view's
 * 0-based indexes into the core's 1-based rows and columns. Each data or header call reads the
 * core afresh: cell text, check state, background, alignment and margin text. The owning grid sets
 * the selection and margin colours and forwards the core's change notices through the begin/end,
 * rowChanged and headerChanged methods.
 */
#include "controls/widgets/DataFlexGridModel.h"

#include "controls/DataFlexGridCore.h"
#include "platform/Vb.h"

#include <ColourValue.h>

DataFlexGridModel::DataFlexGridModel(const DataFlexGridCore& core, QObject* parent)
    : QAbstractTableModel(parent), m_core(core)
{
}

int DataFlexGridModel::rowCount(const QModelIndex& parent) const
{
    // The model shows one row fewer than the core counts, since model row r is core row r + 1.
    return parent.isValid() ? 0 : m_core.rowCount() - 1;
}

int DataFlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_core.Cols(); }

Qt::Alignment DataFlexGridModel::alignment(int code, const QString& text)
{
    Qt::Alignment vertical = Qt::AlignVCenter;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (code >= 0 && code <= 8) {
        // Code / 3 picks the horizontal side and code % 3 the vertical one: code 7 gives 7 / 3 =
        // 2, right, and 7 % 3 = 1, centred.
        horizontal = code / 3 == 0 ? Qt::AlignLeft : (code / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        vertical = code % 3 == 0 ? Qt::AlignTop : (code % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    } else {
        // Any code outside 0-8 aligns by content: numeric text right, anything else left, centred
        // vertically.
        horizontal = vb::IsNumeric(text) ? Qt::AlignRight : Qt::AlignLeft;
    }
    return horizontal | vertical;
}

bool DataFlexGridModel::checkColumn(int col) const
{
    // Columns is indexed from 0, hence col - 1.
    return col >= 1 && col <= m_core.Cols() && m_core.Columns(col - 1).Style == ColumnStyle::CheckBox;
}

QVariant DataFlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column shows its box, never the "Yes"/"No" behind it.
        if (checkColumn(col)) return {};
        return m_core.cellText(row, col);
    case Qt::CheckStateRole:
        if (!checkColumn(col)) return {};
        // Only the exact text "Yes" checks the box; anything else, empty included, leaves it
        // unchecked.
        return m_core.cellText(row, col) == QLatin1String("Yes") ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        return m_core.cellText(row, col);
    case Qt::BackgroundRole: {
        // A selected row's colours override any per-cell colour.
        if (m_core.isRowSelected(row)) return m_selectionBack;
        const quint32 colour = m_core.cellBackColour(row, col);
        // Zero stands for no colour of the cell's own, so the view's default background shows.
        if (colour == 0) return {};
        return ColourValue::ToQColor(colour);
    }
    case Qt::ForegroundRole:
        if (m_core.isRowSelected(row)) return m_selectionText;
        return {};
    case Qt::TextAlignmentRole:
        return int(alignment(int(m_core.Columns(col - 1).Align), m_core.cellText(row, col)));
    default:
        return {};
    }
}

QVariant DataFlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_core.Cols()) return {};
        const ColumnDef& d = m_core.Columns(section);
        if (role == Qt::DisplayRole) return d.Caption;
        // With no text to test, a code outside 0-8 aligns the caption left.
        if (role == Qt::TextAlignmentRole) return int(alignment(int(d.Align), QString()));
        return {};
    }
    const int row = section + 1;
    if (role == Qt::DisplayRole) return m_core.marginCellText(row);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role == Qt::BackgroundRole) {
        // The current row's margin is lit only while the core says so; otherwise the plain colour
        // is used, or the default when none is set.
        if (row == m_core.currentRow() && m_core.marginLit()) return m_marginLit;
        return m_marginPlain.isValid() ? QVariant(m_marginPlain) : QVariant();
    }
    return {};
}

Qt::ItemFlags DataFlexGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

void DataFlexGridModel::setSelectionColours(const QColor& background, const QColor& text)
{
    m_selectionBack = background;
    m_selectionText = text;
}

void DataFlexGridModel::setMarginColours(const QColor& lit, const QColor& plain)
{
    m_marginLit = lit;
    m_marginPlain = plain;
}

void DataFlexGridModel::rowChanged(int row)
{
    // Row is 1-based; an out-of-range row or an empty column set is ignored, since it would yield
    // invalid indexes.
    if (row < 1 || row > rowCount() || columnCount() == 0) return;
    emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
}

void DataFlexGridModel::headerChanged()
{
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
