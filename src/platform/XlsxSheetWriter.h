#pragma once

#include "platform/SheetWriter.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes an .xlsx workbook. The file is built under a temporary name beside the target and
// moved into place by Close(), so a failed or abandoned export leaves an existing file as it was.
class XlsxSheetWriter : public SheetWriter {
public:
    // Raises SheetError when the temporary file cannot be created beside path.
    explicit XlsxSheetWriter(const QString& path, SheetRows rows = SheetRows::AnyOrder);
    ~XlsxSheetWriter() override;

    void AddSheet(const QString& name) override;
    void WriteText(int row, int col, const QString& text, const CellStyle& style) override;
    void WriteNumber(int row, int col, double value, const CellStyle& style) override;
    void WriteDate(int row, int col, const QDate& date, const CellStyle& style) override;
    void WriteFormula(int row, int col, const QString& formula, double result, const CellStyle& style) override;
    void SetRow(int row, double height, const CellStyle& style) override;
    void SetColumnWidth(int col, double width) override;
    void Close() override;

    QString path() const { return m_path; }

private:
    lxw_worksheet* sheet(int row, int col);
    lxw_format* format(const CellStyle& style);
    void check(int error, const QString& what);

    QString m_path;
    QString m_tempPath;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    bool m_topToBottom = false;
    int m_row = 0; // the lowest row written of the current sheet, written top to bottom
    QList<QPair<lxw_worksheet*, QMap<int, double>>> m_widths; // per sheet, applied by Close()
    QList<QPair<CellStyle, lxw_format*>> m_formats;
    qsizetype m_lastFormat = 0;
};
