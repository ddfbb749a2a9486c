#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The standard texts of UTemplates as the template editor edits them: line breaks stored as
// "<br>", the markup of the style buttons and the tags of the tag menu.
namespace TemplateText {

// "<br>" becomes a line break.
QString Shown(const QString& stored);
// Blanks and empty lines around the text removed, again and again until nothing changes;
// empty lines inside the text stay.
QString Cleaned(const QString& text);
// The cleaned text with every line break as "<br>".
QString Stored(const QString& shown);

// "<tag>" + selection + "</tag>".
QString Wrapped(const QString& tag, const QString& selection);

struct Tag {
    QString caption;
    QString name; // inserted in braces
};
const QList<Tag>& Tags();

struct Row {
    bool found = false;
    QString name;
    QString text; // as shown
};
// The row of that Type (names compare without case). Raises DbError.
Row Load(QSqlDatabase db, const QString& key);
// Stores the shown text in the row of that Type; false when there is no such row. Raises DbError.
bool Save(QSqlDatabase db, const QString& key, const QString& shown);

} // namespace TemplateText
