#pragma once

#include <QTableView>

class DataFlexGrid;

// The inner grid of a DataFlexGrid: draws the rows and passes the user's mouse and keys to the
// grid's core instead of moving its own current cell or editing.
class InnerGridView : public QTableView {
public:
    explicit InnerGridView(DataFlexGrid* grid);

    // Moves the current cell by a key: Up and Down a row, Page Up and Page Down a page, Ctrl+Up
    // and Ctrl+Down to the first and last row, Left and Right to the next shown column (columns
    // Enter and Tab pass over included), Ctrl+Home and Ctrl+End to the first and last cell, and
    // with no editor open Home and End to the first and last column. False for any other key.
    bool moveByKey(int key, Qt::KeyboardModifiers modifiers, bool editorOpen);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    QPointF innerPos(const QPointF& viewportPos) const;

    DataFlexGrid* m_grid;
    bool m_pressedInCells = false;
    QModelIndex m_pressedCell;
};
