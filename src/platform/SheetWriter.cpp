/*
 * Spreadsheet helpers: column letters and cell addresses, the apostrophe guard for text fields of
 * delimited files, and the save dialog that proposes a dated workbook name.
 */
#include "platform/SheetWriter.h"

#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QFileInfo>


QString SheetWriter::ColumnName(int col)
{
    QString name;
    while (col > 0) {
        // Base 26 with no zero digit: 27 gives rest 0 ("A") and col 1, then "A" again, so "AA"; 26
        // gives rest 25 ("Z") and col 0. A col of 0 or less gives "".
        int rest = (col - 1) % 26;
        name.prepend(QChar('A' + rest));
        col = (col - 1) / 26;
    }
    return name;
}

QString SheetWriter::CellAddress(int row, int col, bool absolute)
{
    if (absolute) return QStringLiteral("$%1$%2").arg(ColumnName(col)).arg(row);
    return ColumnName(col) + QString::number(row);
}

QString SpreadsheetText(const QString& value)
{
    if (value.isEmpty()) return value;
    // A tab or carriage return counts only as the first character; spaces are skipped only while
    // looking for the formula signs, so " =1" gets the apostrophe but " \t" does not.
    if (value.front() == u'\t' || value.front() == u'\r') return u'\'' + value;
    for (QChar c : value) {
        if (c == u' ') continue;
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@') return u'\'' + value;
        break;
    }
    return value;
}

QString ProposedWorkbookName(const QString& name, const QDate& today)
{
    return name + QStringLiteral(" ") + vb::FormatDate(today, QStringLiteral("(dd mmm yyyy)")) + QStringLiteral(".xlsx");
}

QString AskWorkbookPath(const QString& Name, const QDate& today)
{
    QString path = prompt().saveFile(nullptr, QStringLiteral("Save file"), QStringLiteral("Excel spreadsheets|*.xlsx"),
                                     ProposedWorkbookName(Name, today), UserDocumentsFolder());
    // The file is always a .xlsx workbook; a name typed without any extension gets that one.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    return path;
}
