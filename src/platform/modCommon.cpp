/*
 * Shared text helpers: splitting a line into fixed-width fields and collapsing runs of blanks.
 */
#include "modCommon.h"

namespace modCommon {

QStringList SplitFixedWidth(const QString& line, const QList<int>& widths)
{
    QStringList fields;
    int start = 0;
    for (int w : widths) {
        // A field starting past the line's end is empty, and a negative width counts as zero:
        // widths {3,-1,2} on "abcde" give "abc", "" and "de".
        fields << (start < line.size() ? line.mid(start, qMax(0, w)) : QString());
        start += qMax(0, w);
    }
    return fields;
}

QString CollapseWhitespace(const QString& text)
{
    QString s = text;
    s.replace('\t', ' ');
    s.replace("\r\n", " ");
    while (s.contains("  ")) s.replace("  ", " ");
    // After the collapse, each end holds at most one blank.
    if (s.startsWith(' ')) s.remove(0, 1);
    if (s.endsWith(' ')) s.chop(1);
    return s;
}

} // namespace modCommon
