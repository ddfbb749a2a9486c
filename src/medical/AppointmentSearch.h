#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The search of the appointment book: every slot of every sheet whose practitioner columns hold a
// name containing all the typed words.
namespace AppointmentSearch {

struct Hit {
    qint64 LineNumber = 0;
    QDate Date;
    QString Time; // "HH:mm"
    QString Name;
    // "John Smith (5/03/24 09:15)"
    QString Text() const;
};

// The hits for the typed text, latest first; nothing (the list stays as it is) when the text is
// shorter than three characters. The words are bound and %, _ and \ match themselves. Raises DbError.
std::optional<QList<Hit>> Find(QSqlDatabase db, const QString& text);

} // namespace AppointmentSearch
