/*
 * Factory functions that create each screen control with its parent and objectName, and form,
 * which fills a grid layout from rows of Cell values. form reuses the host's grid layout when
 * there is one and appends below its rows. It turns caption-only cells into labels and collects
 * every Tab-focusable widget, going into nested layouts through tabStopsOf, row by row and left to
 * right. tabOrder then chains that list. escapePresses and reachByShortcut connect keys to
 * buttons.
 */
#include "controls/widgets/ScreenKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QToolButton>
#include <QWindow>

namespace Kit {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Auto-default is turned off so that focusing the button inside a dialog does not make Enter
    // press it.
    b->setAutoDefault(false);
    return b;
}

QPushButton* toggle(QWidget* parent, const QString& name, const QString& caption)
{
    QPushButton* b = button(parent, name, caption);
    b->setCheckable(true);
    return b;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(entries);
    return c;
}

QLineEdit* box(QWidget* parent, const QString& name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    return t;
}

void escapePresses(QWidget* window, QAbstractButton* cancel)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, cancel, [cancel] {
        // Esc pressed in an open list closes the list alone, its choice unchanged (the list may
        // have closed on the key already: the key was still typed in its window).
        if (QWidget* popup = QApplication::activePopupWidget()) {
            // When the active popup belongs to a combo box, the combo box hides it, so its current
            // item is unchanged. Any other popup is simply closed.
            if (auto* list = qobject_cast<QComboBox*>(popup->parentWidget())) list->hidePopup();
            else popup->close();
            return;
        }
        // A focused popup window with no active popup widget means the key was typed in a list
        // that has already closed, so the cancel button is not clicked.
        if (const QWindow* typedIn = QGuiApplication::focusWindow(); typedIn && typedIn->type() == Qt::Popup) return;
        // A disabled or hidden cancel button makes Esc do nothing.
        if (cancel->isEnabled() && cancel->isVisible()) cancel->click();
    });
}

void reachByShortcut(QAbstractButton* button, const QString& what, const QKeySequence& shortcut, bool handled)
{
    // An existing tooltip is kept. Otherwise what and the key are joined, for example "Next
    // record" and Alt+Right become "Next record (Alt+Right)" in the platform's native key text.
    if (button->toolTip().isEmpty())
        button->setToolTip(what + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + u')');
    button->setAccessibleName(what);
    // When handled is true, the key is stored as a portable string in a property and no button
    // shortcut is set. This leaves the window's own key handling as the only thing that reacts to
    // the key.
    if (handled)
        button->setProperty("shortcutHandled", shortcut.toString());
    else
        button->setShortcut(shortcut);
}

QToolButton* dateDropDown(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("cboDate"));
    b->setArrowType(Qt::DownArrow);
    // NoFocus keeps Tab from stopping on the arrow and keeps focus in the date box when the arrow
    // is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(QStringLiteral("Choose a date"));
    b->setAccessibleName(QStringLiteral("Choose a date"));
    return b;
}

QLabel* label(QWidget* parent, const QString& text, bool top)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | (top ? Qt::AlignTop : Qt::AlignVCenter));
    // A top-aligned caption is pushed down 4 pixels from the top of its cell.
    if (top) l->setContentsMargins(0, 4, 0, 0);
    return l;
}

QFrame* panel(QWidget* parent, const QString& name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

QWidget* noRecords(QWidget* parent, const QString& name, const QString& heading, const QString& hint)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* none = new QLabel(heading, w);
    QFont big = none->font();
    big.setBold(true);
    none->setFont(big);
    none->setAlignment(Qt::AlignCenter);
    auto* more = new QLabel(hint, w);
    more->setWordWrap(true);
    more->setAlignment(Qt::AlignCenter);
    auto* empty = new QVBoxLayout(w);
    empty->setContentsMargins(40, 20, 40, 20);
    empty->addStretch();
    empty->addWidget(none);
    empty->addWidget(more);
    // A stretch of 1 above and 2 below places the heading and hint a third of the way down the
    // spare height.
    empty->addStretch(2);
    w->hide();
    return w;
}

Cell span(Cell cell, int n)
{
    cell.span = n;
    return cell;
}

Cell top(const QString& caption)
{
    Cell cell(caption);
    cell.top = true;
    return cell;
}

Cell indent(Cell cell, int pixels)
{
    cell.indent = pixels;
    return cell;
}

QLayout* row(const QList<QWidget*>& widgets, bool stretch)
{
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    for (QWidget* w : widgets) {
        // A null entry becomes a 16-pixel gap.
        if (w) h->addWidget(w);
        else h->addSpacing(16);
    }
    if (stretch) h->addStretch();
    return h;
}

void tabOrder(const QList<QWidget*>& widgets)
{
    // Each widget is chained to the one after it. A list with fewer than two widgets changes
    // nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

namespace {

// The widgets of a layout that Tab stops at, in the order they stand.
void tabStopsOf(QLayout* layout, QList<QWidget*>& stops)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A Tab-focusable widget is taken as it is. Only nested layouts are searched further.
        if (QWidget* w = item->widget(); w && (w->focusPolicy() & Qt::TabFocus)) stops << w;
        else if (item->layout()) tabStopsOf(item->layout(), stops);
    }
}

} // namespace

QGridLayout* form(QWidget* host, const QList<QList<Cell>>& rows, const QList<int>& stretch, QMargins margins, bool fill)
{
    QList<QWidget*> stops;
    auto* grid = qobject_cast<QGridLayout*>(host->layout());
    if (!grid) {
        grid = new QGridLayout(host);
        grid->setContentsMargins(margins);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
    }
    // An empty new QGridLayout reports one row, so rows start at 0. A grid that already has
    // content gets the new rows appended after its existing row count.
    int r = grid->rowCount() == 1 && grid->count() == 0 ? 0 : grid->rowCount();
    for (const QList<Cell>& cells : rows) {
        int column = 0;
        for (const Cell& cell : cells) {
            QWidget* w = cell.widget;
            // A cell with neither a widget nor a layout becomes a label made from its caption.
            if (!w && !cell.layout) w = label(host, cell.caption, cell.top);
            if (cell.indent > 0 && w) w->setContentsMargins(cell.indent, 0, 0, 0);
            if (w) {
                grid->addWidget(w, r, column, 1, cell.span);
                // Labels and other widgets without Tab focus are left out of the Tab chain.
                if (w->focusPolicy() & Qt::TabFocus) stops << w;
            } else {
                // The Tab stops inside a layout cell are gathered in the order they stand in that
                // layout.
                tabStopsOf(cell.layout, stops);
                if (cell.indent > 0) cell.layout->setContentsMargins(cell.indent, 0, 0, 0);
                grid->addLayout(cell.layout, r, column, 1, cell.span);
            }
            // The column advances by the span, so cells with spans 1, 2 and 1 take columns 0, 1–2
            // and 3.
            column += cell.span;
        }
        ++r;
    }
    // Only the widgets placed by this call are chained, so rows added by an earlier form call are
    // not linked to these.
    tabOrder(stops);
    // Each listed column gets stretch 1. The default {1} is the column just after the captions.
    for (int c : stretch) grid->setColumnStretch(c, 1);
    // The row after the last filled one takes the spare height, which keeps the form's rows at the
    // top.
    if (fill) grid->setRowStretch(r, 1);
    return grid;
}

} // namespace Kit
