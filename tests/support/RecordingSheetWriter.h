#pragma once

#include "platform/SheetWriter.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QVariant>

// A sheet writer for tests: keeps every sheet, cell, row and column setting in memory.
class RecordingSheetWriter : public SheetWriter {
public:
    struct Cell {
        enum Kind { Text, Number, Date, Formula } kind = Text;
        QVariant value;   // the text, number or date; a formula's result
        QString formula;  // formulas only
        CellStyle style;
    };
    struct Row {
        double height = 0;
        CellStyle style;
    };
    struct Sheet {
        QString name;
        QMap<QPair<int, int>, Cell> cells; // (row, column)
        QMap<int, Row> rows;
        QMap<int, double> widths;
        // The last row holding a cell (0 when empty).
        int lastRow() const;
    };

    void AddSheet(const QString& name) override;
    void WriteText(int row, int col, const QString& text, const CellStyle& style) override;
    void WriteNumber(int row, int col, double value, const CellStyle& style) override;
    void WriteDate(int row, int col, const QDate& date, const CellStyle& style) override;
    void WriteFormula(int row, int col, const QString& formula, double result, const CellStyle& style) override;
    void SetRow(int row, double height, const CellStyle& style) override;
    void SetColumnWidth(int col, double width) override;
    void Close() override;

    QList<Sheet> sheets;
    bool closed = false;

    QStringList sheetNames() const;
    const Sheet* sheet(const QString& name) const;
    // The cell at an address such as "E6" of the named sheet, or nullptr when nothing was written.
    const Cell* cell(const QString& sheetName, const QString& address) const;

private:
    Sheet& current(int row, int col);
};
