#pragma once

// What the grid core tells its screen view and asks of it. Rows and columns are inner numbers:
// row 0 is the header row, column 0 the row margin. A core without a view uses these defaults.
class GridViewPort {
public:
    virtual ~GridViewPort() = default;

    // Rows, columns and header are rebuilt between these two.
    virtual void beginReset() {}
    virtual void endReset() {}
    // Inner row `row` is added (appended) or removed between each pair.
    virtual void beginInsertRow(int row) {}
    virtual void endInsertRow() {}
    virtual void beginRemoveRow(int row) {}
    virtual void endRemoveRow() {}
    virtual void rowChanged(int row) {}               // texts, colours or margin of one row
    virtual void headerChanged() {}                   // captions or corner text
    virtual void currentChanged() {}                  // current cell, selection or margin marking
    virtual void gridLinesChanged() {}                // the blank row state changed

    virtual bool controlHasFocus() const { return false; }
    virtual bool controlVisible() const { return false; }
    virtual void takeFocusBack() {}                   // a refused cell or row keeps the focus in the grid
    virtual void processPendingEvents() {}
    virtual void scrollRowToTop(int row) {}
    virtual int firstVisibleRow() const { return 1; }
};
