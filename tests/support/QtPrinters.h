#pragma once

// Lets test messages and failure output print Qt values. Included into every test file.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << "{\"" << l.join("\", \"").toStdString() << "\"}"; }
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.toString().toStdString(); }
