/*
 * Wraps an inner QTableView, fed by DataFlexGridModel over m_core, into one control whose
 * behaviour m_core decides. The core counts rows and columns from 1 while the model counts from 0,
 * so indexes lose 1 on the way to the view and gain 1 on the way back. The core edits through
 * CellEditorSet and reports resets, row inserts, removals and current-cell moves back through the
 * view callbacks here. Mouse events on the header and margin viewports, and application-wide focus
 * changes, are turned into core calls in the grid's own coordinates. Work done through Commit
 * raises m_busy, so onFocusChanged ignores the focus moves it causes.
 */
#include "controls/widgets/DataFlexGrid.h"

#include "controls/widgets/CellEditorSet.h"
#include "controls/widgets/DataFlexGridModel.h"
#include "controls/widgets/GridHeaderView.h"
#include "controls/widgets/GridKeys.h"
#include "controls/widgets/GridStyle.h"
#include "controls/widgets/InnerGridView.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include "ColourValue.h"
#include "PropertyBag.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr quint32 kDefaultBackColor = 0x80000018u; // tooltip background
constexpr quint32 kDefaultForeColor = 0x80000008u; // window text
constexpr quint32 kButtonFace = 0x8000000Fu;
constexpr quint32 kButtonShadow = 0x80000010u;
constexpr quint32 kHighlight3d = 0x80000014u;

} // namespace

DataFlexGrid::DataFlexGrid(QWidget* parent)
    : QWidget(parent)
{
    m_core.setDoubleClickTime(QApplication::doubleClickInterval());

    m_table = new InnerGridView(this);
    m_model = new DataFlexGridModel(m_core, this);
    // The style is parented to the grid so it is deleted with it, because the table uses it
    // without owning it.
    m_style = new GridStyle();
    m_style->setParent(this);
    m_table->setStyle(m_style);
    m_table->setHorizontalHeader(new GridHeaderView(Qt::Horizontal, m_table));
    m_table->setVerticalHeader(new GridHeaderView(Qt::Vertical, m_table));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setAutoScroll(true);
    QHeaderView* h = m_table->horizontalHeader();
    QHeaderView* v = m_table->verticalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setMinimumSectionSize(1);
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMinimumSectionSize(1);
    h->viewport()->installEventFilter(this);
    v->viewport()->installEventFilter(this);
    // The table's corner button is found as a child button; when none is found, the corner keeps
    // its default painting and clicks.
    m_corner = m_table->findChild<QAbstractButton*>();
    if (m_corner) m_corner->installEventFilter(this);
    // Focus given to the grid itself goes on to the table.
    setFocusProxy(m_table);

    // The editors ask for a cell in the core's 1-based terms, so row 1, column 1 maps to model
    // index (0, 0).
    m_editors = new CellEditorSet(this, m_table->viewport(), [this](int row, int col) {
        return m_table->visualRect(m_model->index(row - 1, col - 1));
    });
    m_core.setEditor(m_editors);
    m_core.setView(this);

    connect(qApp, &QApplication::focusChanged, this, &DataFlexGrid::onFocusChanged);
    applyColours();
    applyFrame();
    applyFont();
    resize(300, 200);
}

DataFlexGrid::~DataFlexGrid()
{
    // Focus changes during teardown must not reach a core whose view and editor are being taken
    // away.
    disconnect(qApp, &QApplication::focusChanged, this, &DataFlexGrid::onFocusChanged);
    m_core.setView(nullptr);
    m_core.setEditor(nullptr);
    // The editors' connections go before the core they report to.
    delete m_editors;
    m_editors = nullptr;
}

QTableView* DataFlexGrid::innerGrid() const { return m_table; }
QWidget* DataFlexGrid::editorWidget() const { return m_editors->container(); }

// The header height is rowHeight times lines, converted by vb::CLng; for example, row height 20
// and 1.5 lines give 30.
int DataFlexGrid::HeaderHeight(int rowHeight, double lines) { return int(vb::CLng(double(rowHeight) * lines)); }

void DataFlexGrid::reportFailure(const QString& description)
{
    prompt().msgBox(this, description, MsgBox::Critical, QStringLiteral("Data entry error"));
}

// ---- public members -------------------------------------------------------------------------

void DataFlexGrid::SetFocus()
{
    // An open editor takes the focus so typing goes on in the cell; otherwise the table takes it.
    if (m_editors->isOpen()) m_editors->takeFocus();
    else m_table->setFocus(Qt::OtherFocusReason);
}

int DataFlexGrid::TopRow() const { return m_core.TopRow(); }

void DataFlexGrid::setRow(int row) { m_core.setRow(row); }
void DataFlexGrid::setCol(int col) { m_core.setCol(col); }

int DataFlexGrid::CellTop() const
{
    // The cell's rectangle is in viewport coordinates, and adding the viewport's position gives it
    // in the inner table's coordinates, not counting the table's 1-pixel inset in the grid.
    const QRect r = m_table->visualRect(m_model->index(m_core.currentRow() - 1, m_core.currentCol() - 1));
    return r.top() + m_table->viewport()->y();
}

int DataFlexGrid::CellLeft() const
{
    const QRect r = m_table->visualRect(m_model->index(m_core.currentRow() - 1, m_core.currentCol() - 1));
    return r.left() + m_table->viewport()->x();
}

int DataFlexGrid::CellHeight() const { return m_table->rowHeight(m_core.currentRow() - 1); }
int DataFlexGrid::CellWidth() const { return m_table->columnWidth(m_core.currentCol() - 1); }
// Col is used as a 0-based view column as it stands, unlike CellWidth, which shifts the current
// column by 1.
int DataFlexGrid::ColumnWidth(int Col) const { return m_table->columnWidth(Col); }

void DataFlexGrid::setBackColor(quint32 colour)
{
    // Each appearance setter stores its value, applies it to the inner widgets and reports the
    // property by name.
    m_backColor = colour;
    applyColours();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void DataFlexGrid::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    applyColours();
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void DataFlexGrid::setBorderStyle(int style)
{
    m_borderStyle = style;
    applyFrame();
    emit propertyChanged(QStringLiteral("BorderStyle"));
}

void DataFlexGrid::setAppearance(int appearance)
{
    m_appearance = appearance;
    applyFrame();
    emit propertyChanged(QStringLiteral("Appearance"));
}

void DataFlexGrid::Refresh()
{
    // The core refreshes first, then the viewport repaints with what it now holds.
    m_core.Refresh();
    m_table->viewport()->update();
}

void DataFlexGrid::setRecordset(::Recordset* recordset)
{
    m_core.setRecordset(recordset);
    emit propertyChanged(QStringLiteral("Recordset"));
}

void DataFlexGrid::setCols(int count)
{
    m_core.setCols(count);
    // Widths and hidden columns follow the core's new column list.
    layoutColumns();
}

void DataFlexGrid::setColumns(int Index, const ColumnDef& def)
{
    m_core.setColumns(Index, def);
    layoutColumns();
}

void DataFlexGrid::setColumnSet(const QList<ColumnDef>& columns)
{
    // The count is set before any definition so each index from 0 up exists when it is filled.
    m_core.setCols(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) m_core.setColumns(i, columns[i]);
    layoutColumns();
}

void DataFlexGrid::Populate()
{
    m_core.Populate();
    layoutColumns();
}

bool DataFlexGrid::ReadAgain()
{
    // Nothing is reread while the pending edit cannot be stored.
    if (!Commit()) return false;
    const int row = Row();
    const int col = Col();
    Populate();
    // The row is put back only while it is less than the new record count, and the column is
    // always put back.
    if (row < Recordset()->RecordCount()) setRow(row);
    setCol(col);
    return true;
}

bool DataFlexGrid::Commit()
{
    // While the count is above zero, onFocusChanged ignores focus moves; the scope guard lowers it
    // on every way out of the commit.
    ++m_busy;
    const auto done = qScopeGuard([this] { --m_busy; });
    return m_core.Commit();
}

void DataFlexGrid::EditActive()
{
    run([this] {
        // An edit is started when none is running, and the editor gets focus only when editing is
        // on after that attempt, with the caret at the start and nothing selected.
        if (!m_core.isEditing() && !m_core.BeginCellEdit()) return;
        if (!m_core.isEditing()) return;
        m_core.setSelStart(0);
        m_core.setSelLength(0);
        m_editors->takeFocus();
    });
}

void DataFlexGrid::ContextMenuAtCell()
{
    const int row = m_core.currentRow(), col = m_core.currentCol();
    // The point is the centre of the current cell, or the viewport's centre when there is no
    // current cell, shifted into the table's coordinates.
    QPoint at(m_table->viewport()->width() / 2, m_table->viewport()->height() / 2);
    if (row >= 1 && col >= 1) at = m_table->visualRect(m_model->index(row - 1, col - 1)).center();
    at += m_table->viewport()->pos();
    run([&] {
        int button = 2, shift = 0;
        float x = float(at.x()), y = float(at.y());
        // The core's MouseUp handler, when one is set, gets button code 2 and shift 0 at that
        // point.
        if (m_core.events().MouseUp) m_core.events().MouseUp(button, shift, x, y);
    });
}

void DataFlexGrid::FocusOut(bool forward)
{
    // The walk starts at the focused widget when it is inside the grid, else at the table.
    QWidget* const start = isInside(QApplication::focusWidget()) ? QApplication::focusWidget() : m_table;
    QWidget* w = start;
    while (true) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return;
        // Widgets inside the grid, in another window, or with a focus proxy are passed over; the
        // first one taking Tab focus that is enabled and visible gets the focus, and a full circle
        // or a null link leaves the focus where it is.
        if (isInside(w) || w->window() != window() || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window())) break;
    }
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void DataFlexGrid::ScrollRowToTop()
{
    // Pending events are handled before the current row is scrolled to the top.
    QCoreApplication::processEvents();
    scrollRowToTop(m_core.currentRow());
}

void DataFlexGrid::Resize()
{
    // The table is inset 1 pixel at the left, top and right and 2 at the bottom, leaving room for
    // the border lines paintEvent draws; a 300 by 200 grid gives a table at (1, 1) of 298 by 197.
    // Sizes too small for a positive table leave it as it is.
    if (width() > 2 && height() > 3) m_table->setGeometry(1, 1, width() - 2, height() - 3);
    layoutColumns();
    m_editors->reposition();
}

// The line count comes from the stored pixel heights, so a 30-pixel header over 20-pixel rows
// gives 1.5; a row height of zero gives 1.0.
double DataFlexGrid::HeadLines() const { return m_rowHeight > 0 ? double(m_headerHeight) / m_rowHeight : 1.0; }

void DataFlexGrid::setHeadLines(double lines)
{
    // The requested count is kept so applyFont can recompute the header's pixels when the row
    // height changes.
    m_headLines = lines;
    m_headerHeight = HeaderHeight(m_rowHeight, lines);
    m_table->horizontalHeader()->setFixedHeight(m_headerHeight);
}

// ---- saved properties -----------------------------------------------------------------------

void DataFlexGrid::ReadProperties(const PropertyBag& bag)
{
    m_backColor = bag.ReadProperty("BackColor", kDefaultBackColor).toUInt();
    m_backColor = bag.ReadProperty("BackColor", kDefaultBackColor).toUInt(); // the area beyond the cells
    m_foreColor = bag.ReadProperty("ForeColor", kDefaultForeColor).toUInt();
    applyColours();
    setEnabled(bag.ReadProperty("Enabled", true).toBool());
    // The parent's font, or the application's without a parent, is the default for reading and for
    // writing.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    setFont(bag.ReadProperty("Font", ambient).value<QFont>());
    m_borderStyle = bag.ReadProperty("BorderStyle", 1).toInt();
    m_appearance = bag.ReadProperty("Appearance", 1).toInt();
    applyFrame();
    setHeadLines(bag.ReadProperty("HeadLines", 1.0).toDouble());
    const QVariant recordset = bag.ReadProperty("Recordset");
    // A stored recordset is used only when it converts to a pointer; otherwise the core gets none.
    m_core.setRecordset(recordset.canConvert<void*>() ? static_cast<::Recordset*>(recordset.value<void*>()) : nullptr);
}

void DataFlexGrid::WriteProperties(PropertyBag& bag) const
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.WriteProperty("BackColor", m_backColor, kDefaultBackColor);
    bag.WriteProperty("ForeColor", m_foreColor, kDefaultForeColor);
    bag.WriteProperty("Enabled", isEnabled(), true);
    bag.WriteProperty("Font", font(), ambient);
    bag.WriteProperty("BorderStyle", m_borderStyle, 1);
    bag.WriteProperty("Appearance", m_appearance, 1);
    bag.WriteProperty("Recordset", QVariant()); // the bound recordset is never stored
    bag.WriteProperty("HeadLines", HeadLines(), 1.0);
}

// ---- layout, painting, fonts ----------------------------------------------------------------

void DataFlexGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void DataFlexGrid::paintEvent(QPaintEvent*)
{
    // The grid's own border around the table has shadow lines top and left, highlight lines bottom
    // and right, and a button-face line just inside the bottom.
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.setPen(ColourValue::ToQColor(kButtonShadow));
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, 0, 0, h);
    p.setPen(ColourValue::ToQColor(kHighlight3d));
    p.drawLine(w - 1, h - 1, w - 1, 0);
    p.drawLine(w - 1, h - 1, 0, h - 1);
    p.setPen(ColourValue::ToQColor(kButtonFace));
    p.drawLine(w - 2, h - 2, 0, h - 2);
}

void DataFlexGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes the row height, the header height and every column's width through
        // applyFont.
        applyFont();
        emit propertyChanged(QStringLiteral("Font"));
    } else if (event->type() == QEvent::EnabledChange) {
        emit propertyChanged(QStringLiteral("Enabled"));
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyColours();
    }
}

void DataFlexGrid::applyFont()
{
    const QFont f = font();
    m_table->setFont(f);
    m_table->horizontalHeader()->setFont(f);
    m_table->verticalHeader()->setFont(f);
    m_editors->applyFont(f);
    // The row height is the larger of the editor's text height and the font's height plus 4; for
    // example, a 16-pixel font with a 22-pixel text field gives 22.
    m_rowHeight = qMax(m_editors->textFieldHeight(), QFontMetrics(f).height() + 4);
    m_table->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    m_editors->setRowHeight(m_rowHeight);
    // The header is recomputed from the stored line count, so it keeps its number of lines at the
    // new row height.
    setHeadLines(m_headLines);
    layoutColumns();
}

void DataFlexGrid::layoutColumns()
{
    QHeaderView* v = m_table->verticalHeader();
    // The margin is as wide as a row is tall.
    v->setFixedWidth(m_rowHeight);
    const int inner = m_table->width();
    for (int c = 0; c < m_core.Cols(); ++c) {
        const ColumnDef& d = m_core.Columns(c);
        // A column with a width of zero or less is hidden rather than sized.
        if (d.Width <= 0) {
            m_table->setColumnHidden(c, true);
            continue;
        }
        m_table->setColumnHidden(c, false);
        // The pixel width comes from the table's width, the row height and the column's Width, and
        // is never below 1.
        m_table->setColumnWidth(c, qMax(1, DataFlexGridCore::ColumnWidth(inner, m_rowHeight, d.Width)));
    }
    m_model->headerChanged();
    // The open editor follows its cell to the new column widths.
    m_editors->reposition();
}

void DataFlexGrid::applyColours()
{
    QPalette p = m_table->palette();
    const QColor back = ColourValue::ToQColor(m_backColor);
    // The back colour fills both the cells and the area beyond them, in the table and in its
    // viewport.
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Text, ColourValue::ToQColor(m_foreColor));
    m_table->setPalette(p);
    m_table->viewport()->setPalette(p);
    QPalette header = palette();
    // The headers take the grid's own palette, not the cell colours.
    m_table->horizontalHeader()->setPalette(header);
    m_table->verticalHeader()->setPalette(header);
    m_core.setBackColour(m_backColor);
    const QPalette app = QApplication::palette();
    m_model->setSelectionColours(app.color(QPalette::Highlight), app.color(QPalette::HighlightedText));
    m_model->setMarginColours(Qt::white, ColourValue::ToQColor(kButtonFace));
    // This comes last because the grid lines' colour depends on the back colour when the blank row
    // shows.
    gridLinesChanged();
}

void DataFlexGrid::applyFrame()
{
    // A BorderStyle of 0 means no frame whatever the Appearance; otherwise Appearance 0 gives a
    // flat 1-pixel box and any other value a sunken panel.
    if (m_borderStyle == 0) {
        m_table->setFrameStyle(QFrame::NoFrame);
    } else if (m_appearance == 0) {
        m_table->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_table->setLineWidth(1);
    } else {
        m_table->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    }
}

void DataFlexGrid::paintCorner(QAbstractButton* corner)
{
    QPainter p(corner);
    const QRect r = corner->rect();
    p.fillRect(r, ColourValue::ToQColor(kButtonFace));
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    // The corner text is drawn only when there is some and the corner is at least half a font
    // height tall; a 16-pixel font needs at least 8 pixels.
    if (!m_core.CornerText().isEmpty() && r.height() * 2 >= QFontMetrics(font()).height()) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignCenter, m_core.CornerText());
    }
}

// ---- what the core tells the view -----------------------------------------------------------

void DataFlexGrid::beginReset() { m_model->beginReset(); }

void DataFlexGrid::endReset()
{
    m_model->endReset();
    // The reset may change the column count, so widths and hidden columns are applied again.
    layoutColumns();
}

// The core's 1-based row becomes the model's 0-based row.
void DataFlexGrid::beginInsertRow(int row) { m_model->beginInsert(row - 1); }
void DataFlexGrid::endInsertRow() { m_model->endInsert(); }
void DataFlexGrid::beginRemoveRow(int row) { m_model->beginRemove(row - 1); }
void DataFlexGrid::endRemoveRow() { m_model->endRemove(); }
void DataFlexGrid::rowChanged(int row) { m_model->rowChanged(row); }

void DataFlexGrid::headerChanged()
{
    m_model->headerChanged();
    if (m_corner) m_corner->update();
}

void DataFlexGrid::currentChanged()
{
    syncCurrent();
    // The viewport and the margin repaint so the markers of the old and new current rows both
    // redraw.
    m_table->viewport()->update();
    m_table->verticalHeader()->viewport()->update();
}

void DataFlexGrid::syncCurrent()
{
    const int row = m_core.currentRow() - 1;
    const int col = m_core.currentCol() - 1;
    QModelIndex index;
    // The blank row is no record: it shows no current cell.
    if (row >= 0 && col >= 0 && row < m_model->rowCount() && col < m_model->columnCount() && !m_core.HasBlankRow())
        index = m_model->index(row, col);
    // Setting an equal index is skipped; m_syncing is true only while the table's current index is
    // set here, and NoUpdate leaves the selection as it is.
    if (m_table->currentIndex() == index) return;
    m_syncing = true;
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

void DataFlexGrid::gridLinesChanged()
{
    // With the blank row showing, grid lines take the back colour and so do not show; otherwise
    // they are light grey.
    m_style->setGridLineColour(m_core.HasBlankRow() ? ColourValue::ToQColor(m_backColor) : QColor(0xC0, 0xC0, 0xC0));
    m_table->viewport()->update();
}

bool DataFlexGrid::controlHasFocus() const { return isInside(QApplication::focusWidget()); }
bool DataFlexGrid::controlVisible() const { return isVisible(); }

void DataFlexGrid::takeFocusBack()
{
    // The zero-delay timer takes the focus back after the current event is finished.
    QTimer::singleShot(0, this, [this] { SetFocus(); });
}

void DataFlexGrid::processPendingEvents() { QCoreApplication::processEvents(); }

void DataFlexGrid::scrollRowToTop(int row)
{
    // Rows outside 1 to the model's count are ignored; for row 5, the bar goes to 4 when scrolling
    // by items, or to row 4's pixel position when scrolling by pixels.
    if (row < 1 || row > m_model->rowCount()) return;
    const int first = m_table->verticalHeader()->sectionPosition(row - 1);
    QScrollBar* bar = m_table->verticalScrollBar();
    if (m_table->verticalScrollMode() == QAbstractItemView::ScrollPerItem) bar->setValue(row - 1);
    else bar->setValue(first);
}

int DataFlexGrid::firstVisibleRow() const
{
    const int row = m_table->rowAt(0);
    // An empty view gives rowAt -1, which is reported as row 1.
    return row < 0 ? 1 : row + 1;
}

// ---- focus and mouse ------------------------------------------------------------------------

bool DataFlexGrid::isInside(const QWidget* widget) const { return widget && (widget == this || isAncestorOf(widget)); }

void DataFlexGrid::parkFocus()
{
    // m_quietFocus keeps onFocusChanged from calling innerGridFocusIn for this move only.
    m_quietFocus = true;
    m_table->setFocus(Qt::OtherFocusReason);
    m_quietFocus = false;
}

void DataFlexGrid::onFocusChanged(QWidget* old, QWidget* now)
{
    // Focus moves during a commit, and moves to no widget, are ignored.
    if (m_busy || !now) return;
    const bool wasIn = isInside(old);
    const bool nowIn = isInside(now);
    // Entering the grid tells the core the control has focus, and the inner grid has it too when
    // the table itself was reached by a move other than parkFocus.
    if (!wasIn && nowIn) {
        run([this] { m_core.controlFocusIn(); });
        if (now == m_table && !m_quietFocus) run([this] { m_core.innerGridFocusIn(); });
    } else if (wasIn && nowIn) {
        // Inside the grid, focus coming back to the table from anything other than the editors
        // counts as the inner grid gaining focus.
        if (now == m_table && !m_quietFocus && !m_editors->contains(old)) run([this] { m_core.innerGridFocusIn(); });
    } else if (wasIn && !nowIn) {
        bool left = false; // a failure the grid shows holds the button back too
        run([&] { left = m_core.controlFocusOut(); });
        // Refused, with the edit still waiting (not given up for what another user stored): the
        // user is kept at it, and what took the focus to a button clicks nothing.
        const bool kept = !left && (m_core.isModified() || m_core.isCellTyped());
        m_held.hold(kept ? now : nullptr);
    }
}

bool DataFlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The corner is painted here instead of by the style, and its mouse presses, releases and
    // double-clicks are eaten so clicking it does nothing.
    if (watched == m_corner) {
        if (event->type() == QEvent::Paint) {
            paintCorner(m_corner);
            return true;
        }
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
               event->type() == QEvent::MouseButtonDblClick;
    }
    if (watched == m_table->verticalHeader()->viewport()) return marginEvent(event);
    if (watched == m_table->horizontalHeader()->viewport()) return headerEvent(event);
    return QWidget::eventFilter(watched, event);
}

bool DataFlexGrid::marginEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QHeaderView* v = m_table->verticalHeader();
    // The point is moved from the margin viewport into the grid's coordinates before the core sees
    // it.
    const QPointF p = mouse->position() + v->viewport()->pos() + v->pos();
    const int shift = GridKeys::shiftMask(mouse->modifiers());
    const float x = float(p.x()), y = float(p.y());
    const int y0 = int(mouse->position().y());
    int row = v->logicalIndexAt(y0);
    switch (type) {
    case QEvent::MouseButtonPress: {
        const int button = GridKeys::buttonCode(mouse->button());
        // A press below the last row or with another button goes to the core as a header press on
        // column 0.
        if (row < 0 || mouse->button() != Qt::LeftButton) {
            run([&] { m_core.mousePressHeader(0, button, shift, x, y); });
            return true;
        }
        // Focus is parked on the table without the inner-grid focus notice, unless the table or an
        // open editor already has it.
        if (!m_table->hasFocus() && !m_editors->isOpen()) parkFocus();
        m_marginDrag = true;
        run([&] { m_core.mousePressMargin(row + 1, button, shift, x, y); });
        return true;
    }
    case QEvent::MouseMove:
        run([&] { m_core.mouseMove(GridKeys::buttonCode(mouse->buttons()), shift, x, y); });
        if (m_marginDrag && (mouse->buttons() & Qt::LeftButton)) {
            // Dragging above the margin uses the top visible row, and dragging below the last row
            // uses the last row, so the selection keeps growing.
            if (row < 0) row = y0 < 0 ? v->logicalIndexAt(0) : m_model->rowCount() - 1;
            if (row >= 0) run([&] { m_core.extendSelection(row + 1, 0); });
        }
        return true;
    case QEvent::MouseButtonRelease: {
        // The drag flag is cleared before the core hears of the release, which is followed by a
        // click.
        const bool dragged = m_marginDrag;
        m_marginDrag = false;
        const int button = GridKeys::buttonCode(mouse->button());
        run([&] { m_core.mouseRelease(false, dragged, button, shift, x, y); });
        run([this] { m_core.click(); });
        return true;
    }
    // The only remaining type here is a double-click.
    default:
        run([this] { m_core.doubleClick(); });
        return true;
    }
}

bool DataFlexGrid::headerEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QHeaderView* h = m_table->horizontalHeader();
    const QPointF p = mouse->position() + h->viewport()->pos() + h->pos();
    const int shift = GridKeys::shiftMask(mouse->modifiers());
    const float x = float(p.x()), y = float(p.y());
    switch (type) {
    case QEvent::MouseButtonPress: {
        const int col = h->logicalIndexAt(int(mouse->position().x()));
        const int button = GridKeys::buttonCode(mouse->button());
        // A press beside the last column gives -1, which reaches the core as column 0.
        run([&] { m_core.mousePressHeader(col + 1, button, shift, x, y); });
        return true;
    }
    case QEvent::MouseMove:
        run([&] { m_core.mouseMove(GridKeys::buttonCode(mouse->buttons()), shift, x, y); });
        return true;
    case QEvent::MouseButtonRelease: {
        const int button = GridKeys::buttonCode(mouse->button());
        run([&] { m_core.mouseRelease(true, false, button, shift, x, y); });
        run([this] { m_core.click(); });
        return true;
    }
    default:
        run([this] { m_core.doubleClick(); });
        return true;
    }
}

void DataFlexGrid::AddRowByButton(QAbstractButton* button)
{
    // The button is held through a QPointer, so once it is deleted AddRow does nothing; it is also
    // skipped while disabled or hidden.
    AddRow = [button = QPointer<QAbstractButton>(button)] {
        if (button && button->isEnabled() && button->isVisible()) button->click();
    };
}
