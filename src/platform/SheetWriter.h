#pragma once

#include "base/AppError.h"

#include <QDate>
#include <QString>
#include <memory>
#include <stdexcept>

// The look of one cell: font, colour, number format and alignment. Colours are 0xRRGGBB.
struct CellStyle {
    enum Align { General, Left, Right };
    static constexpr quint32 Automatic = 0xFFFFFFFFu;

    QString fontName = QStringLiteral("Verdana");
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    quint32 colour = Automatic;
    QString numberFormat;
    Align align = General;
    bool wrap = false;

    bool operator==(const CellStyle& other) const = default;
};

// A failure while writing a workbook (the file cannot be created, a cell is refused).
class SheetError : public AppError {
public:
    explicit SheetError(const QString& description) : AppError(description) {}
};

// Writes a workbook sheet by sheet, cell by cell. Rows and columns are numbered from 1
// (row 1 column 1 is A1). Sheets appear in the order they are added; cells go to the sheet added
// last. Nothing can be read back: the writer only writes. Failing calls raise SheetError.
class SheetWriter {
public:
    virtual ~SheetWriter() = default;

    virtual void AddSheet(const QString& name) = 0;
    virtual void WriteText(int row, int col, const QString& text, const CellStyle& style) = 0;
    virtual void WriteNumber(int row, int col, double value, const CellStyle& style) = 0;
    virtual void WriteDate(int row, int col, const QDate& date, const CellStyle& style) = 0;
    // formula starts with "="; result is the value the formula comes to, shown until the
    // spreadsheet program calculates it again.
    virtual void WriteFormula(int row, int col, const QString& formula, double result, const CellStyle& style) = 0;
    // Height in points and the style of the row's empty cells.
    virtual void SetRow(int row, double height, const CellStyle& style) = 0;
    // Width in characters; the last width given to a column holds.
    virtual void SetColumnWidth(int col, double width) = 0;
    // Finishes the workbook. Nothing may be written afterwards.
    virtual void Close() = 0;

    // "E6", or "$E$6" when absolute.
    static QString CellAddress(int row, int col, bool absolute = false);
    static QString ColumnName(int col);
    // A colour of the classic form (red in the low byte, blue in the third) as 0xRRGGBB.
    static constexpr quint32 FromVbColour(quint32 vb)
    {
        return ((vb & 0xFFu) << 16) | (vb & 0xFF00u) | ((vb >> 16) & 0xFFu);
    }
    // The classic RGB(): red in the low byte.
    static constexpr quint32 VbRgb(int red, int green, int blue)
    {
        return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
    }
    // The longest formula text a spreadsheet program accepts.
    static constexpr int MaxFormulaLength = 8192;
    // The most rows a sheet holds.
    static constexpr int MaxRows = 1048576;
    virtual int maxRows() const { return MaxRows; }
};

// The failure of a cell beyond the sheet's last row or column, as the writer reports it.
SheetError CellOutOfRange(int row, int col);

// How a workbook's rows are written: in any order (the writer holds every sheet until Close), or
// each sheet's rows top to bottom (a row once left is written out and cannot be written again,
// so a sheet of a million rows takes little memory; a write above it raises SheetError).
enum class SheetRows { AnyOrder, TopToBottom };

// A text field as a spreadsheet shows it as text: a value whose first character other than spaces
// is "=", "+", "-" or "@", or that starts with a tab or carriage return, gets a leading apostrophe
// so a spreadsheet opening the file never calculates it as a formula. Other values are unchanged.
// For text fields of a delimited file; amounts and dates are written as they are.
QString SpreadsheetText(const QString& value);

// "Cashbook (15 Jul 2003).xlsx" for the name "Cashbook" on that day.
QString ProposedWorkbookName(const QString& name, const QDate& today);
// The save dialog of a workbook export, proposing ProposedWorkbookName(Name, today); a name
// typed without an extension gets ".xlsx". "" when cancelled.
QString AskWorkbookPath(const QString& Name, const QDate& today = QDate::currentDate());

// A new workbook at path from the installed services' writer; by default the .xlsx writer.
// Raises SheetError when the file cannot be created.
std::unique_ptr<SheetWriter> NewSheetWriter(const QString& path, SheetRows rows = SheetRows::AnyOrder);
