#pragma once

#include <QString>
#include <QtGlobal>

// One column of a DataFlexGrid: what it shows, how it is edited and whether it is saved.
// A plain record: a new instance holds the empty text, 0 or false in every field.
struct ColumnDef {
    QString Caption;         // header text
    QString Field;           // recordset field shown; a name the recordset lacks leaves the column unbound
    int Style = 0;           // editor: 1 or 2 list, 3 text with a drop-down button, 4 check box ("Yes"/"No"),
                             // 5 text with an up-down control, anything else a text box
    double Width = 0;        // share of the usable grid width; 0 or less hides the column
    bool Locked = false;     // text editors open read-only and the cell is never accepted
    bool Visible = false;    // not used by the grid
    QString Format;          // display pattern ("$#,##0.00", "0%", "dd/mm/yyyy"); "%" makes a typed number a fraction
    int Align = 0;           // 0-8 left/centre/right by top/centre/bottom, 9 general (numbers right)
    quint32 ForeColor = 0;   // not used by the grid
    quint32 BackColor = 0;   // back colour of every data cell of the column; 0 means none
    bool SkipFocus = false;  // Enter and Tab pass over the column
    bool Updateable = false; // written into the record when the row is saved
};
