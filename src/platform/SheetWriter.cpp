#include "platform/SheetWriter.h"


QString SheetWriter::ColumnName(int col)
{
    QString name;
    while (col > 0) {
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
