#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Small text procedures shared by the screens and the statement import.
namespace modCommon {

// Cuts a fixed-width line into one field per width, in order.
QStringList SplitFixedWidth(const QString& line, const QList<int>& widths);

// Tabs and CR LF pairs become blanks, runs of blanks one blank, and the ends are trimmed.
QString CollapseWhitespace(const QString& text);

} // namespace modCommon
