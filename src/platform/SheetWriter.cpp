#include "platform/SheetWriter.h"

SheetError::SheetError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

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
