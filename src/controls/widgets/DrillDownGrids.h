#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DataFlexGrid;
class QVBoxLayout;

// A drill-down of data-entry grids: a control array of DataFlexGrid whose element 0 lists the
// top level and each further element the children of the current row of the element above. Only
// the deepest element is enabled; the ones above it are shrunk to their header and chosen row.
//
//     stack = new DrillDownGrids(this, "dgAccounts", "%1.");   // corner text "1.", "2." ...
//     stack->OpenLevel = [this](int Index, DataFlexGrid* grid) { /* events, recordset, columns, Populate */ };
//     stack->ClosingLevel = [this](int Index) { /* before element Index goes */ };
//     stack->MoreDetail();    // opens a level under the deepest grid's current row
//
// Every change of level first commits the deepest grid's pending edit; a refused commit changes
// nothing. A mouse press on an upper (disabled) level closes the levels below it, as the focus
// reaching that level does. Elements are named "<name>_<index>".
class DrillDownGrids : public QWidget {
    Q_OBJECT
public:
    // cornerPattern: the corner text of element n (n >= 1), "%1" standing for n.
    DrillDownGrids(QWidget* parent, const QString& name, const QString& cornerPattern);

    // The screen's part in a new element (index >= 0; element 0 when Start is called): events,
    // recordset, columns and Populate. Corner text and HeadLines 0.25 are set for index >= 1
    // before it is called.
    std::function<void(int Index, DataFlexGrid* grid)> OpenLevel;
    // Before element Index (>= 1) is removed, after its pending edit was committed.
    std::function<void(int Index)> ClosingLevel;
    // Asked before ClosingLevel whether element Index (>= 1) may go; false keeps it open (a
    // failure raised is shown and keeps it too).
    std::function<bool(int Index)> LeavingLevel;

    // Creates element 0 (HeadLines: its header height in text lines).
    DataFlexGrid* Start(double HeadLines);

    DataFlexGrid* grid(int index) const;
    int Count() const { return int(m_grids.size()); }
    int DeepestIndex() const { return Count() - 1; }
    DataFlexGrid* Deepest() const;

    // The deepest grid's Commit (a failure of the write is shown and counts as refused).
    bool CommitTop();
    // Opens a level under the deepest grid's current row; false when the commit was refused or
    // there is no current row.
    bool MoreDetail();
    // The margin of the row clicked gets the open mark "–" and its level opens, when the row has
    // children.
    void RowClicked(int Index, bool hasChildren);
    // Closes the deepest level (the level above gets its height, is enabled, loses its row mark
    // and shows "+" on its row); false when the commit or LeavingLevel refused. Element 0 stays.
    bool CloseTop();
    // Closes levels until element index is the deepest, stopping at a refusal.
    void CloseTo(int index);

    static QString OpenMark();   // "–" (U+2013)
    static QString ClosedMark(); // "+"

signals:
    // The levels changed (a level opened or closed).
    void levelsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataFlexGrid* makeGrid(int index);
    void shrink(DataFlexGrid* grid);
    void restore(DataFlexGrid* grid);
    int indexOf(const QObject* object) const;

    QString m_name;
    QString m_cornerPattern;
    QVBoxLayout* m_layout = nullptr;
    QList<DataFlexGrid*> m_grids;
    bool m_closing = false;
};
