#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Small text and record procedures shared by the screens.
namespace modCommon {

// A client number not yet used: the name without blanks, its first six characters in capitals,
// followed by 1, 2, 3 ... while that code is taken. Writes nothing.
QString NewClientNumber(QSqlDatabase db, const QString& name);
QString NewClientNumber(const QString& name); // on the current data file

// Cuts a fixed-width line into one field per width, in order.
QStringList SplitFixedWidth(const QString& line, const QList<int>& widths);

// Tabs and CR LF pairs become blanks, runs of blanks one blank, and the ends are trimmed.
QString CollapseWhitespace(const QString& text);

// For text placed between single (double) quotes in SQL: quotes doubled. Applying it to a text
// already quoted this way changes nothing.
QString SqlQuote(const QString& text);
QString SqlQuoteDouble(const QString& text);

} // namespace modCommon
