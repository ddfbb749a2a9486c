#pragma once

#include <QString>
#include <QStringList>

// Helpers the template tests share: a template's text, and its text as Qt lays it out.

// The text of a resource of the template library, found through its address.
QString templateHtml(const QString& name);

// The lines of text Qt's rich text engine shows for the page: one line per paragraph or table
// cell, a line break starting a new line, blanks trimmed, empty lines left out.
QStringList renderedLines(const QString& html);

// True when expected appears in lines in this order (other lines may stand between them).
// On failure, missing names the first caption not found.
bool containsInOrder(const QStringList& lines, const QStringList& expected, QString* missing);

// The content of the <title> element.
QString pageTitle(const QString& html);
