#pragma once

// A user's mouse on a data-entry grid and on the account list it drops down: clicks on a cell of
// the inner grid's viewport, on the open editor's drop-down button, and a double click on a row of
// the account list after scrolling it.

#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/aAccountList.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace GridClicks {

// The visible rectangle of a cell (row and column of the grid's columns, from 0).
inline QRect cellRect(DataFlexGrid* g, int row, int col)
{
    QTableView* t = g->innerGrid();
    return t->visualRect(t->model()->index(row, col));
}

// A click at a point of the grid's viewport lands on what is shown there: the cell, or the editor
// laid over it.
inline void clickAt(DataFlexGrid* g, QPoint at)
{
    QWidget* viewport = g->innerGrid()->viewport();
    QWidget* target = viewport->childAt(at);
    if (!target) target = viewport;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(viewport, at));
}

inline void clickCell(DataFlexGrid* g, int row, int col) { clickAt(g, cellRect(g, row, col).center()); }

// The drop-down button of the editor open over the current cell.
inline QWidget* dropDownButton(DataFlexGrid* g)
{
    for (QWidget* w : g->findChildren<QWidget*>(QStringLiteral("DropdownButton")))
        if (w->isVisible()) return w;
    return nullptr;
}

// A double click as the window system reports one: press, release, the second press as a double
// click, release (QTest::mouseDClick alone sends only the double click).
inline void doubleClick(QWidget* w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Clicks the cell, then its drop-down button; false when the cell shows no drop-down button.
inline bool dropDownCell(DataFlexGrid* g, int row, int col)
{
    clickCell(g, row, col);
    QWidget* button = dropDownButton(g);
    if (!button) return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    return true;
}

// With the account list open: scrolls it to `scroll` (0 top, 1 bottom of its range), then double
// clicks the first account that can be chosen at or below `fraction` of the list's visible height.
// Returns the account of the row double clicked, empty when no such row is shown.
inline QString doubleClickAccount(double scroll, double fraction)
{
    auto* list = GetPicker()->findChild<aAccountList*>(QStringLiteral("listAccounts"));
    if (!list || !list->isVisible()) return {};
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->minimum() + int((bar->maximum() - bar->minimum()) * scroll));
    QTest::qWait(1);
    const int height = list->viewport()->height();
    for (int y = int(height * fraction); y < height; y += 2) {
        QTreeWidgetItem* item = list->itemAt(QPoint(30, y));
        if (!item || !(item->flags() & Qt::ItemIsSelectable)) continue;
        const QRect rect = list->visualItemRect(item);
        if (rect.bottom() >= height) break;
        const QString account = item->data(0, Qt::UserRole).toString();
        doubleClick(list->viewport(), QPoint(30, rect.center().y()));
        return account;
    }
    return {};
}

// A picture of a window with a pop-up of it drawn where the pop-up stands on the screen.
inline QImage withPopup(QWidget* window, QWidget* popup)
{
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(popup->geometry().topLeft() - window->geometry().topLeft(), popup->grab());
    return image;
}

} // namespace GridClicks
