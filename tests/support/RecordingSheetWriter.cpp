/*
 * Holds an in-memory workbook: sheets are kept in the order AddSheet adds them. Every write goes
 * through current, which throws SheetError once Close has run, before any sheet exists, or for a
 * row or column below 1. It then writes to the last sheet added. Cells are keyed by (row, column),
 * so a second write to a cell replaces the first. Tests read the result back through sheet and
 * cell.
 */
#include "RecordingSheetWriter.h"

#include <QRegularExpression>

int RecordingSheetWriter::Sheet::lastRow() const
{
    // The keys sort by row first, so the last key holds the highest row written; an empty sheet
    // gives 0.
    return cells.isEmpty() ? 0 : cells.lastKey().first;
}

RecordingSheetWriter::Sheet& RecordingSheetWriter::current(int row, int col)
{
    if (closed) throw SheetError(QStringLiteral("The workbook is already closed."));
    if (sheets.isEmpty()) throw SheetError(QStringLiteral("No sheet has been added."));
    if (row < 1 || col < 1) throw SheetError(QStringLiteral("Cell row %1 column %2 is outside the sheet.").arg(row).arg(col));
    // Writes always go to the newest sheet, so an earlier sheet cannot be changed once another is
    // added.
    return sheets.last();
}

void RecordingSheetWriter::AddSheet(const QString& name)
{
    if (closed) throw SheetError(QStringLiteral("The workbook is already closed."));
    // Names clash regardless of case ("Totals" after "totals" throws), though sheet() below
    // matches case exactly.
    for (const Sheet& s : sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            throw SheetError(QStringLiteral("Sheet name \"%1\" is already in use.").arg(name));
    sheets.append(Sheet{name, {}, {}, {}});
}

void RecordingSheetWriter::WriteText(int row, int col, const QString& text, const CellStyle& style)
{
    current(row, col).cells[{row, col}] = Cell{Cell::Text, text, {}, style};
}

void RecordingSheetWriter::WriteNumber(int row, int col, double value, const CellStyle& style)
{
    current(row, col).cells[{row, col}] = Cell{Cell::Number, value, {}, style};
}

void RecordingSheetWriter::WriteDate(int row, int col, const QDate& date, const CellStyle& style)
{
    current(row, col).cells[{row, col}] = Cell{Cell::Date, date, {}, style};
}

void RecordingSheetWriter::WriteFormula(int row, int col, const QString& formula, double result, const CellStyle& style)
{
    // The length is checked before current, so an overlong formula is reported even on a closed
    // workbook. The cell keeps the result as its value and the formula text beside it.
    if (formula.size() > MaxFormulaLength)
        throw SheetError(QStringLiteral("The formula of cell %1 is too long.").arg(CellAddress(row, col)));
    current(row, col).cells[{row, col}] = Cell{Cell::Formula, result, formula, style};
}

void RecordingSheetWriter::SetRow(int row, double height, const CellStyle& style)
{
    // Column 1 only satisfies current's bounds check; the row itself is checked.
    current(row, 1).rows[row] = Row{height, style};
}

void RecordingSheetWriter::SetColumnWidth(int col, double width)
{
    current(1, col).widths[col] = width;
}

void RecordingSheetWriter::Close()
{
    if (closed) throw SheetError(QStringLiteral("The workbook is already closed."));
    closed = true;
}

QStringList RecordingSheetWriter::sheetNames() const
{
    QStringList names;
    for (const Sheet& s : sheets) names << s.name;
    return names;
}

const RecordingSheetWriter::Sheet* RecordingSheetWriter::sheet(const QString& name) const
{
    for (const Sheet& s : sheets)
        if (s.name == name) return &s;
    return nullptr;
}

const RecordingSheetWriter::Cell* RecordingSheetWriter::cell(const QString& sheetName, const QString& address) const
{
    // Accepts optional $ signs; lowercase letters do not match, and give null.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Z]+)\\$?([0-9]+)$"));
    const Sheet* s = sheet(sheetName);
    auto m = re.match(address);
    if (!s || !m.hasMatch()) return nullptr;
    int col = 0;
    // Letters read as base 26 with A as 1: "AB" gives 1, then 1*26+2 = 28.
    for (QChar c : m.captured(1)) col = col * 26 + (c.unicode() - 'A' + 1);
    auto it = s->cells.constFind({m.captured(2).toInt(), col});
    return it == s->cells.constEnd() ? nullptr : &it.value();
}
