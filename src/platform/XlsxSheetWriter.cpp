/*
 * Writes workbook sheets through libxlsxwriter into a temporary file beside the destination, and
 * renames that file into place only when Close succeeds. AddSheet must come before any cell is
 * written, and each cell goes to the latest sheet. Rows and columns count from 1 here and are
 * shifted to the library's 0 at each call. A format is made once per distinct CellStyle and
 * reused. Column widths are collected per sheet and applied at Close, and every library error
 * becomes a SheetError. In top-to-bottom mode a row above the last one written is refused.
 */
#include "platform/XlsxSheetWriter.h"

#include "platform/Services.h"
#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

XlsxSheetWriter::XlsxSheetWriter(const QString& path, SheetRows rows)
    : m_path(path), m_topToBottom(rows == SheetRows::TopToBottom)
{
    // The workbook is written beside its destination under a name of the program's temporary
    // files, so one left by a killed export is swept away by the next export to that folder.
    TempFiles::RemoveStale(QFileInfo(path).absolutePath());
    m_tempPath = TempFiles::PathFor(path);
    // Written top to bottom, each row goes out to a temporary file of the library's as the next
    // one starts, instead of every cell staying in memory until the workbook is closed.
    lxw_workbook_options options{};
    options.constant_memory = m_topToBottom ? LXW_TRUE : LXW_FALSE;
    m_book = workbook_new_opt(QFile::encodeName(m_tempPath).constData(), &options);
    // When the constructor throws, the destructor never runs, so the temporary file is removed
    // here instead.
    if (!m_book) {
        QFile::remove(m_tempPath);
        throw SheetError(QStringLiteral("The workbook %1 cannot be started.").arg(path));
    }
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    // m_book is null after Close, so a closed writer leaves its renamed file alone.
    if (m_book) {
        // Abandoned: finish the library's work and drop the half-made file.
        workbook_close(m_book);
        QFile::remove(m_tempPath);
    }
}

// Turns a library error code into a SheetError carrying what and the library's message;
// LXW_NO_ERROR passes.
void XlsxSheetWriter::check(int error, const QString& what)
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxSheetWriter::AddSheet(const QString& name)
{
    if (!m_book) throw SheetError(QStringLiteral("The workbook is already closed."));
    QByteArray utf8 = name.toUtf8();
    // The name is validated first, so an unusable name reports the library's reason rather than
    // only a failed add.
    check(workbook_validate_sheet_name(m_book, utf8.constData()), QStringLiteral("Sheet name \"%1\"").arg(name));
    m_sheet = workbook_add_worksheet(m_book, utf8.constData());
    // Each sheet begins its own row order, so top-to-bottom checking starts again from row 0.
    m_row = 0;
    if (!m_sheet) throw SheetError(QStringLiteral("The sheet \"%1\" cannot be added.").arg(name));
    // Widths are kept per sheet for Close to apply; SetColumnWidth writes into the last entry,
    // which belongs to the current sheet.
    m_widths.append(qMakePair(m_sheet, QMap<int, double>()));
}

// The common check for every write: a sheet exists, row and column are at least 1, and in
// top-to-bottom mode the row is not above m_row. Writing the same row again is allowed.
lxw_worksheet* XlsxSheetWriter::sheet(int row, int col)
{
    if (!m_sheet) throw SheetError(QStringLiteral("No sheet has been added."));
    if (row < 1 || col < 1) throw SheetError(QStringLiteral("Cell row %1 column %2 is outside the sheet.").arg(row).arg(col));
    if (m_topToBottom) {
        if (row < m_row)
            throw SheetError(QStringLiteral("Row %1 cannot be written after row %2: the sheet is written top to bottom.")
                                 .arg(row)
                                 .arg(m_row));
        m_row = row;
    }
    return m_sheet;
}

lxw_format* XlsxSheetWriter::format(const CellStyle& style)
{
    // A sheet uses a handful of styles: a short list searched from the last hit is quickest.
    for (qsizetype i = 0; i < m_formats.size(); ++i) {
        // Starting from m_lastFormat, a run of cells in one style is matched on the first
        // comparison; the list grows by one for each new style.
        qsizetype at = (m_lastFormat + i) % m_formats.size();
        if (m_formats[at].first == style) {
            m_lastFormat = at;
            return m_formats[at].second;
        }
    }
    lxw_format* f = workbook_add_format(m_book);
    format_set_font_name(f, style.fontName.toUtf8().constData());
    format_set_font_size(f, style.fontSize);
    if (style.bold) format_set_bold(f);
    if (style.italic) format_set_italic(f);
    // Only the low 24 bits of the colour reach the library.
    if (style.colour != CellStyle::Automatic) format_set_font_color(f, lxw_color_t(style.colour & 0xFFFFFFu));
    if (!style.numberFormat.isEmpty()) format_set_num_format(f, style.numberFormat.toUtf8().constData());
    if (style.align == CellStyle::Left) format_set_align(f, LXW_ALIGN_LEFT);
    if (style.align == CellStyle::Right) format_set_align(f, LXW_ALIGN_RIGHT);
    if (style.wrap) format_set_text_wrap(f);
    m_formats.append({style, f});
    m_lastFormat = m_formats.size() - 1;
    return f;
}

void XlsxSheetWriter::WriteText(int row, int col, const QString& text, const CellStyle& style)
{
    lxw_worksheet* ws = sheet(row, col);
    check(worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), text.toUtf8().constData(), format(style)),
          QStringLiteral("Cell %1").arg(CellAddress(row, col)));
}

void XlsxSheetWriter::WriteNumber(int row, int col, double value, const CellStyle& style)
{
    lxw_worksheet* ws = sheet(row, col);
    check(worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), value, format(style)),
          QStringLiteral("Cell %1").arg(CellAddress(row, col)));
}

void XlsxSheetWriter::WriteDate(int row, int col, const QDate& date, const CellStyle& style)
{
    lxw_worksheet* ws = sheet(row, col);
    // An invalid date writes nothing, yet the row has already been checked and, in top-to-bottom
    // mode, recorded.
    if (!date.isValid()) return;
    // Only the day is written, at midnight.
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0.0};
    check(worksheet_write_datetime(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt, format(style)),
          QStringLiteral("Cell %1").arg(CellAddress(row, col)));
}

void XlsxSheetWriter::WriteFormula(int row, int col, const QString& formula, double result, const CellStyle& style)
{
    lxw_worksheet* ws = sheet(row, col);
    // MaxFormulaLength is compared with the QString's length in UTF-16 units, before the UTF-8
    // conversion.
    if (formula.size() > MaxFormulaLength)
        throw SheetError(QStringLiteral("The formula of cell %1 is too long.").arg(CellAddress(row, col)));
    // result is stored with the formula as its value until the formula is recalculated.
    check(worksheet_write_formula_num(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), formula.toUtf8().constData(),
                                      format(style), result),
          QStringLiteral("Cell %1").arg(CellAddress(row, col)));
}

void XlsxSheetWriter::SetRow(int row, double height, const CellStyle& style)
{
    // Passing column 1 runs the row through the same checks as a cell, so in top-to-bottom mode a
    // row's height must be set before any later row is written.
    lxw_worksheet* ws = sheet(row, 1);
    check(worksheet_set_row(ws, lxw_row_t(row - 1), height, format(style)), QStringLiteral("Row %1").arg(row));
}

void XlsxSheetWriter::SetColumnWidth(int col, double width)
{
    if (!m_sheet) throw SheetError(QStringLiteral("No sheet has been added."));
    if (col < 1) throw SheetError(QStringLiteral("Column %1 is outside the sheet.").arg(col));
    // A second width for the same column replaces the first; nothing reaches the library before
    // Close.
    m_widths.last().second.insert(col, width);
}

void XlsxSheetWriter::Close()
{
    if (!m_book) throw SheetError(QStringLiteral("The workbook is already closed."));
    // Each recorded width is applied to its single column, with no format.
    for (const auto& [ws, widths] : m_widths)
        for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
            worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr);
    lxw_error error = workbook_close(m_book);
    // Both pointers are cleared before the error test, so neither a second Close nor the
    // destructor closes the workbook again.
    m_book = nullptr;
    m_sheet = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_tempPath);
        throw SheetError(QStringLiteral("The workbook %1 cannot be written: %2")
                             .arg(m_path, QString::fromUtf8(lxw_strerror(error))));
    }
    // The finished file is moved onto the destination under its encoded names. On failure the
    // temporary file is removed and errno's text reported.
    if (std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(m_tempPath);
        throw SheetError(QStringLiteral("The workbook %1 cannot be written: %2").arg(m_path, reason));
    }
    // The workbook has the rights of every other file the user exports, as the umask gives them.
    TempFiles::GiveUsualPermissions(m_path);
}

std::unique_ptr<SheetWriter> NewSheetWriter(const QString& path, SheetRows rows)
{
    // A sheetWriter service, when set, takes over and receives only the path, not the row order.
    if (services().sheetWriter) return services().sheetWriter(path);
    return std::make_unique<XlsxSheetWriter>(path, rows);
}

// Builds the library's out-of-range message for a cell, prefixed with its address from
// SheetWriter::CellAddress.
SheetError CellOutOfRange(int row, int col)
{
    return SheetError(QStringLiteral("Cell %1: %2")
                          .arg(SheetWriter::CellAddress(row, col),
                               QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE))));
}
