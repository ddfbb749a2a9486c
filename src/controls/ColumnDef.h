#pragma once

#include <QString>
#include <QtGlobal>

// Editor of a column's cells. The grid stores the code as it is given: a code outside these
// values is a plain text box.
enum class ColumnStyle : qint32 {
    Text = 0,     // text box
    List = 1,     // list combo box
    ListAlso = 2, // list combo box, the same as List in the grid
    DropDown = 3, // text box with a drop-down button
    CheckBox = 4, // check box shown as "Yes"/"No"
    UpDown = 5,   // text box with an up-down control beside it
};

// Alignment of a column's data cells and header cell: left, centre or right by top, centre or
// bottom, or general (numbers right, other text left).
enum class ColumnAlign : qint32 {
    LeftTop = 0,
    Left = 1, // left, centred vertically
    LeftBottom = 2,
    CenterTop = 3,
    Center = 4,
    CenterBottom = 5,
    RightTop = 6,
    Right = 7, // right, centred vertically
    RightBottom = 8,
    General = 9,
};

// One column of a DataFlexGrid: what it shows, how it is edited and whether it is saved.
// A plain record: a new instance holds the empty text, 0 or false in every field, so a
// designated initializer names only the fields that differ.
struct ColumnDef {
    QString Caption{};                    // header text
    QString Field{};                      // recordset field shown; a name the recordset lacks leaves the column unbound
    ColumnStyle Style = ColumnStyle::Text; // editor
    double Width = 0;                     // share of the usable grid width; 0 or less hides the column
    bool Locked = false;                  // text editors open read-only and the cell is never accepted
    bool Visible = false;                 // not used by the grid
    QString Format{};                     // display pattern ("$#,##0.00", "0%", "dd/mm/yyyy"); "%" makes a typed number a fraction
    ColumnAlign Align = ColumnAlign::LeftTop; // data and header cells
    quint32 ForeColor = 0;                // not used by the grid
    quint32 BackColor = 0;                // back colour of every data cell of the column; 0 means none
    bool SkipFocus = false;               // Enter and Tab pass over the column
    bool Updateable = false;              // written into the record when the row is saved
};
