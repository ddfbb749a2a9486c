/*
 * Keeps a vertical stack of DataFlexGrids in m_grids, with element 0 on top and all of them in one
 * layout. Start clears the stack and makes element 0. MoreDetail commits the deepest grid, shrinks
 * and disables it, and appends a new element for its current row. CloseTop commits, asks
 * LeavingLevel, calls ClosingLevel, removes the deepest element and restores the one above. The
 * event filter on each grid and its children turns a press or a focus on an upper element into
 * CloseTo, and m_closing blocks re-entry while it runs.
 */
#include "controls/widgets/DrillDownGrids.h"

#include "controls/widgets/DataFlexGrid.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

DrillDownGrids::DrillDownGrids(QWidget* parent, const QString& name, const QString& cornerPattern)
    : QWidget(parent), m_name(name), m_cornerPattern(cornerPattern)
{
    setObjectName(name);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QString DrillDownGrids::OpenMark() { return QString(QChar(0x2013)); }
QString DrillDownGrids::ClosedMark() { return QStringLiteral("+"); }

// An out-of-range index, a negative one included, gives null.
DataFlexGrid* DrillDownGrids::grid(int index) const { return index >= 0 && index < Count() ? m_grids[index] : nullptr; }
DataFlexGrid* DrillDownGrids::Deepest() const { return m_grids.isEmpty() ? nullptr : m_grids.last(); }

DataFlexGrid* DrillDownGrids::makeGrid(int index)
{
    auto* g = new DataFlexGrid(this);
    g->setObjectName(QStringLiteral("%1_%2").arg(m_name).arg(index));
    if (!m_grids.isEmpty()) g->setFont(m_grids.first()->font()); // the design of element 0
    m_layout->addWidget(g, 1);
    m_grids << g;
    // Presses on a disabled upper level reach this widget through its children.
    g->installEventFilter(this);
    // Only the children that exist at this moment get the filter; widgets the grid makes
    // afterwards are not watched.
    for (QWidget* child : g->findChildren<QWidget*>()) child->installEventFilter(this);
    return g;
}

DataFlexGrid* DrillDownGrids::Start(double HeadLines)
{
    while (!m_grids.isEmpty()) delete m_grids.takeLast();
    DataFlexGrid* g = makeGrid(0);
    g->setHeadLines(HeadLines);
    if (OpenLevel) OpenLevel(0, g);
    return g;
}

bool DrillDownGrids::CommitTop()
{
    DataFlexGrid* g = Deepest();
    // An empty stack has nothing pending, so it counts as committed.
    if (!g) return true;
    bool saved = false;
    // A failure caught by Guarded::Run returns false; otherwise the result is whatever Commit
    // returned.
    if (!Guarded::Run(window()->windowTitle(), [&] { saved = g->Commit(); }, QString(), MsgBox::Critical)) return false;
    return saved;
}

void DrillDownGrids::shrink(DataFlexGrid* g)
{
    // The header and the chosen row, with the grid's frame.
    const int height = DataFlexGrid::HeaderHeight(g->RowHeight(), g->HeadLines()) + g->RowHeight() + 4;
    // For example, if HeaderHeight gives 40 and RowHeight is 18, the grid is fixed at 40 + 18 + 4
    // = 62 pixels.
    g->setFixedHeight(height);
    g->innerGrid()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Stretch 0 lets the new deepest element, added with stretch 1, take all the remaining height.
    m_layout->setStretchFactor(g, 0);
}

void DrillDownGrids::restore(DataFlexGrid* g)
{
    // These lines undo setFixedHeight, which had set both the minimum and the maximum height.
    g->setMinimumHeight(0);
    g->setMaximumHeight(QWIDGETSIZE_MAX);
    g->innerGrid()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_layout->setStretchFactor(g, 1);
}

bool DrillDownGrids::MoreDetail()
{
    if (!CommitTop()) return false;
    DataFlexGrid* g = Deepest();
    if (!g || !g->Recordset() || g->Row() < 0) return false;
    // The lines open under the record of the row shown, found by its key: a save or a search may
    // have read the level's rows again in their sorted order.
    try {
        g->core().MoveToRow(g->core().currentRow());
    } catch (const DbError&) {
        // A failed move leaves the stack unchanged.
        return false;
    }
    // EOF or BOF after the move means the row's record was not found, so no level opens.
    if (g->Recordset()->isEOF() || g->Recordset()->isBOF()) return false;
    g->core().EndCellEdit(); // committed: the disabled level shows no open editor
    shrink(g);
    g->ScrollRowToTop();
    g->SelRowsAdd(g->Row() + 1);
    g->setEnabled(false);

    // The count taken before makeGrid is the new index. With two elements open, the new one is
    // element 2, and the pattern "%1." gives the corner text "2.".
    const int index = Count();
    DataFlexGrid* child = makeGrid(index);
    child->setCornerText(m_cornerPattern.arg(index));
    child->setHeadLines(0.25);
    if (OpenLevel) OpenLevel(index, child);
    child->setEnabled(true);
    child->show();
    child->raise();
    child->SetFocus();
    emit levelsChanged();
    return true;
}

void DrillDownGrids::RowClicked(int Index, bool hasChildren)
{
    DataFlexGrid* g = grid(Index);
    // Only a click on the deepest element opens a level; clicks on upper elements go through the
    // event filter instead.
    if (!g || !hasChildren || Index != DeepestIndex()) return;
    Recordset* rs = g->Recordset();
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    // The mark is set before MoreDetail, so it stays even if the commit is refused.
    g->setMarginText(OpenMark());
    MoreDetail();
}

bool DrillDownGrids::CloseTop()
{
    if (!CommitTop()) return false;
    // With only element 0 left, the commit and the refocus still happen and true is returned, but
    // nothing is removed.
    if (Count() > 1) {
        const int index = DeepestIndex();
        if (LeavingLevel) {
            bool leave = false;
            if (!Guarded::Run(window()->windowTitle(), [&] { leave = LeavingLevel(index); }, QString(), MsgBox::Critical))
                leave = false;
            if (!leave) {
                // A refusal also emits levelsChanged, so listeners refresh even though the count
                // is unchanged.
                if (Deepest()->isVisible()) Deepest()->SetFocus();
                emit levelsChanged();
                return false;
            }
        }
        if (ClosingLevel) ClosingLevel(index);
        DataFlexGrid* gone = m_grids.takeLast();
        // The recordset is detached and the grid hidden straight away, but deletion waits for the
        // event loop, because this can run from the event filter inside one of the grids' own
        // events.
        gone->setRecordset(nullptr);
        gone->hide();
        gone->deleteLater();
        DataFlexGrid* g = Deepest();
        restore(g);
        g->SelRowsRemove(1);
        g->setEnabled(true);
        g->setMarginText(ClosedMark());
    }
    if (Deepest()->isVisible()) Deepest()->SetFocus();
    emit levelsChanged();
    return true;
}

void DrillDownGrids::CloseTo(int index)
{
    // A call made while closing is already under way does nothing, as does a negative index or one
    // at or below the deepest element.
    if (m_closing || index < 0 || index >= DeepestIndex()) return;
    m_closing = true;
    prompt().busy(true);
    try {
        // Each round closes one level. A refusal ends the loop, leaving the refusing level as the
        // deepest.
        while (DeepestIndex() > index)
            if (!CloseTop()) break;
    } catch (...) {
        // Closing on a change of focus is best effort.
    }
    prompt().busy(false);
    m_closing = false;
}

// Walks up from object through its parents, stopping at this widget, so an event on any child of a
// grid maps to that grid. An object outside every grid gives -1.
int DrillDownGrids::indexOf(const QObject* object) const
{
    for (int i = 0; i < Count(); ++i) {
        const QObject* o = object;
        while (o && o != this) {
            if (o == m_grids[i]) return i;
            o = o->parent();
        }
    }
    return -1;
}

bool DrillDownGrids::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::FocusIn) {
        const int index = indexOf(watched);
        // Events on the deepest element pass through untouched.
        if (index >= 0 && index < DeepestIndex()) {
            CloseTo(index);
            // The press is consumed after closing, so it does not also act as a click in the grid;
            // a focus-in carries on to the grid.
            return t == QEvent::MouseButtonPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}
