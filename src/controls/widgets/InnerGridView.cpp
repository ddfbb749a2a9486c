#include "controls/widgets/InnerGridView.h"

#include "controls/widgets/CellEditorSet.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/GridKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

InnerGridView::InnerGridView(DataFlexGrid* grid)
    : QTableView(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("InnerGrid"));
}

QPointF InnerGridView::innerPos(const QPointF& viewportPos) const { return viewportPos + viewport()->pos(); }

void InnerGridView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QPointF p = innerPos(event->position());
    const int button = GridKeys::buttonCode(event->button());
    const int shift = GridKeys::shiftMask(event->modifiers());
    DataFlexGridCore& core = m_grid->core();
    // The left button moves the current cell and drags a selection; the right button moves it
    // too, so the popup menu that follows acts on the row under the pointer. The middle button is
    // reported and changes nothing.
    m_pressedInCells = index.isValid() && event->button() == Qt::LeftButton;
    m_pressedCell = m_pressedInCells ? index : QModelIndex();
    if (index.isValid() && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        m_grid->run([&] { core.mousePressCell(index.row() + 1, index.column() + 1, button, shift, float(p.x()), float(p.y())); });
    else
        m_grid->run([&] { core.mousePressHeader(0, button, shift, float(p.x()), float(p.y())); });
    // A click on the blank area below the rows accepts the cell being edited, as leaving it does.
    if (!index.isValid() && event->button() == Qt::LeftButton && core.isEditing() &&
        event->position().y() > rowViewportPosition(model()->rowCount() - 1) + rowHeight(model()->rowCount() - 1))
        m_grid->run([&] {
            if (core.CommitCell()) core.EndCellEdit();
        });
}

void InnerGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = innerPos(event->position());
    DataFlexGridCore& core = m_grid->core();
    m_grid->run([&] {
        core.mouseMove(GridKeys::buttonCode(event->buttons()), GridKeys::shiftMask(event->modifiers()), float(p.x()),
                       float(p.y()));
    });
    if (m_pressedInCells && (event->buttons() & Qt::LeftButton)) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) m_grid->run([&] { core.extendSelection(index.row() + 1, index.column() + 1); });
    }
}

void InnerGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = innerPos(event->position());
    const int button = GridKeys::buttonCode(event->button());
    const int shift = GridKeys::shiftMask(event->modifiers());
    DataFlexGridCore& core = m_grid->core();
    m_pressedInCells = false;
    const QModelIndex pressed = std::exchange(m_pressedCell, QModelIndex());
    m_grid->run([&] { core.mouseRelease(false, false, button, shift, float(p.x()), float(p.y())); });
    m_grid->run([&] { core.click(); });
    // The click that opens a check box cell's editor also toggles it: one click anywhere in the cell.
    // A click in the blank row of an empty grid adds a row as the screen's Add does.
    if (pressed.isValid() && event->button() == Qt::LeftButton && core.HasBlankRow() && m_grid->AddRow &&
        pressed.row() + 1 == core.rowCount() - 1 && pressed == indexAt(event->position().toPoint())) {
        m_grid->AddRow();
        return;
    }
    CellEditorSet* editors = m_grid->m_editors;
    if (pressed.isValid() && event->button() == Qt::LeftButton && pressed == indexAt(event->position().toPoint()) &&
        editors->isOpen() && GridEditor::isCheckBoxStyle(editors->style()) && core.currentRow() == pressed.row() + 1 &&
        core.currentCol() == pressed.column() + 1)
        editors->setChecked(!editors->isChecked());
}

void InnerGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    DataFlexGridCore& core = m_grid->core();
    m_grid->run([&] { core.doubleClick(); });
}

void InnerGridView::keyPressEvent(QKeyEvent* event)
{
    // A key the open editor did not use comes on to here: the editor has already reported it. An
    // Escape with nothing to undo goes on to the window.
    if (m_grid->m_editors->isOpen() && m_grid->m_editors->contains(QApplication::focusWidget())) {
        if (event->key() == Qt::Key_Escape) event->ignore();
        return;
    }
    if (GridKeys::isMenuKey(event->key(), event->modifiers())) {
        m_grid->ContextMenuAtCell();
        return;
    }
    if (GridKeys::isLeavingTab(event->key(), event->modifiers())) {
        m_grid->FocusOut(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    DataFlexGridCore& core = m_grid->core();
    const int vk = GridKeys::keyCode(event->key());
    const int shift = GridKeys::shiftMask(event->modifiers());
    int code = vk;
    m_grid->run([&] { code = core.gridKeyDown(vk, shift); });
    if (code == 0) return;
    if (event->key() == Qt::Key_Escape) {
        event->ignore(); // no cell open: nothing of the grid's to undo, the window's Esc
        return;
    }
    if (moveByKey(event->key(), event->modifiers(), false)) return;
    if (GridKeys::isStrayAltKey(*event)) return;
    const QString text = event->text();
    if (!text.isEmpty()) {
        const int ascii = text.at(0).unicode();
        m_grid->run([&] { core.gridKeyPress(ascii); });
    }
}

bool InnerGridView::moveByKey(int key, Qt::KeyboardModifiers modifiers, bool editorOpen)
{
    Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!editorOpen) mods &= ~Qt::ShiftModifier; // Shift selects text only in an editor
    const bool ctrl = mods == Qt::ControlModifier;
    if (mods != Qt::NoModifier && !ctrl) return false;
    DataFlexGridCore& core = m_grid->core();
    int row = core.currentRow();
    int col = core.currentCol();
    const int lastRow = core.rowCount() - 1;
    if (lastRow < 1) return false;
    const int page = qMax(1, viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) - 1);
    auto visibleCol = [&](int from, int step) {
        for (int c = from; c >= 1 && c <= core.Cols(); c += step)
            if (!isColumnHidden(c - 1)) return c;
        return col;
    };
    switch (key) {
    case Qt::Key_Up: row = ctrl ? 1 : qMax(1, row - 1); break;
    case Qt::Key_Down: row = ctrl ? lastRow : qMin(lastRow, row + 1); break;
    case Qt::Key_PageUp: row = qMax(1, row - page); break;
    case Qt::Key_PageDown: row = qMin(lastRow, row + page); break;
    case Qt::Key_Left:
        if (ctrl) return false;
        col = visibleCol(col - 1, -1);
        break;
    case Qt::Key_Right:
        if (ctrl) return false;
        col = visibleCol(col + 1, 1);
        break;
    case Qt::Key_Home:
        if (editorOpen && !ctrl) return false;
        if (ctrl) row = 1;
        col = visibleCol(1, 1);
        break;
    case Qt::Key_End:
        if (editorOpen && !ctrl) return false;
        if (ctrl) row = lastRow;
        col = visibleCol(core.Cols(), -1);
        break;
    default: return false;
    }
    if (row != core.currentRow() || col != core.currentCol()) m_grid->run([&] { core.keyMoveTo(row, col); });
    return true;
}

void InnerGridView::keyReleaseEvent(QKeyEvent* event)
{
    DataFlexGridCore& core = m_grid->core();
    const int vk = GridKeys::keyCode(event->key());
    const int shift = GridKeys::shiftMask(event->modifiers());
    m_grid->run([&] { core.gridKeyUp(vk, shift); });
}

void InnerGridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (!m_grid->m_syncing) m_grid->run([this] { m_grid->core().scrolled(); });
}

bool InnerGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) { return false; }
