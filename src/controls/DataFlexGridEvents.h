#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class Recordset;

// The events of a DataFlexGrid, as callbacks a screen assigns. Every argument is passed by
// reference; the grid reads back Cancel, Response, the newValue of BeforeColUpdate, KeyCode,
// KeyAscii, MarginText, BgColour and BgColourCriteria after the handler returns. An event
// without a handler is simply not raised. Handlers run synchronously inside the grid's own
// handling and may call back into the grid (ColumnValue, Commit, Refresh, Populate).
//
// A screen with several grids in an array captures the element's index in its lambdas:
//     grid->events().BeforeColEdit = [this, Index](int& ColIndex, int& Response) { ... };
//
// Column numbers are 0-based column indexes, except BeforeColEdit's ColIndex, which is the
// column index + 1.
struct DataFlexGridEvents {
    std::function<void()> Click;
    std::function<void()> DblClick;
    // KeyCode: Windows-style virtual key codes (13 Enter, 27 Escape, 40 Down, ...);
    // Shift: 1 Shift, 2 Ctrl, 4 Alt. KeyCode 0 after the handler swallows the key.
    std::function<void(int& KeyCode, int& Shift)> KeyDown;
    // KeyAscii: the character code; 0 swallows it, another code replaces it.
    std::function<void(int& KeyAscii)> KeyPress;
    std::function<void(int& KeyCode, int& Shift)> KeyUp;
    // Button 1 left, 2 right, 4 middle; x and y in pixels of the inner grid.
    std::function<void(int& Button, int& Shift, float& x, float& y)> MouseDown;
    std::function<void(int& Button, int& Shift, float& x, float& y)> MouseMove;
    std::function<void(int& Button, int& Shift, float& x, float& y)> MouseUp;
    // Any Cancel other than 0 stops the insertion.
    std::function<void(int& Cancel)> BeforeInsert;
    std::function<void()> AfterInsert;
    // Cancel true stops the removal.
    std::function<void(bool& Cancel)> BeforeDelete;
    std::function<void()> AfterDelete;
    // Response 1 refuses the cell and keeps the user's text; 2 refuses and undoes the whole row;
    // any other value accepts newValue (which the handler may replace).
    std::function<void(int& ColIndex, QVariant& OldValue, QVariant& newValue, int& Response)> BeforeColUpdate;
    std::function<void(int& ColIndex, QVariant& OldValue, QVariant& newValue)> AfterColUpdate;
    // The row's values are in Row's edit buffer. Response 0 saves; 1 keeps the row modified and
    // fails the commit (a cell the handler named by DataFlexGridCore::ShowStoredOnRefusal shows
    // its stored value again); 2 undoes the row (the commit succeeds); any other value counts as 0.
    std::function<void(Recordset& Row, int& Response)> BeforeUpdate;
    // Ours: when set, the store of a saved row runs through it. It must call Store (the record's
    // write) and may write beside it in one transaction; a DbError it raises fails the save as a
    // failed write does.
    std::function<void(Recordset& Row, const std::function<void()>& Store)> StoreRow;
    std::function<void(Recordset& Row)> AfterUpdate;
    // Only Response 1 keeps the editor closed.
    std::function<void(int& ColIndex, int& Response)> BeforeColEdit;
    std::function<void(int& ColIndex)> AfterColEdit;    // declared, never raised
    std::function<void(Recordset& Row)> RowClick;
    std::function<void(Recordset& Row, int& ColIndex)> DropDown;
    std::function<void(Recordset& Row, int& ColIndex, QObject* List)> ListDropDown; // declared, never raised
    // Once per record while rows are filled, with Row on that record. BgColour and the colour
    // query's result are colours in the program's 32-bit form. BgColourCriteria is a SELECT
    // whose first field gives a cell's colour: "{0}" stands for the cell's field value and
    // "{1}" for the cell's column index - 1; both are bound as parameters, so write them bare
    // (Code = {0}), never inside quotes.
    std::function<void(Recordset& Row, QString& MarginText, quint32& BgColour, QString& BgColourCriteria)> Current;
    std::function<void()> RowChange;
    std::function<void()> CellChange;
};
