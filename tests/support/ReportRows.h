#pragma once

#include "platform/ReportModel.h"

#include <QStringList>

// Every row of a model's sections, held or read from their streams, as text: style, level, cells
// (an empty cell as "-"). Two models that print alike give the same list.
inline QStringList rowsOf(const ReportModel& m)
{
    QStringList out;
    Report::Row r;
    for (const Report::Section& s : m.sections)
        for (Report::RowReader read = s.read(); read(r);) {
            QStringList cells;
            for (const QVariant& v : r.cells)
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            out << QStringLiteral("%1/%2: %3").arg(int(r.style)).arg(r.level).arg(cells.join(" | "));
        }
    return out;
}
