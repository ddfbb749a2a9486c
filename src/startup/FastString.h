#pragma once

#include <QString>
#include <QVector>

// A text built from many pieces: the pieces are collected in an array that doubles when full,
// and joined once at the end.
class FastString {
public:
    FastString();

    FastString& Append(const QString& piece); // returns the builder, so calls can be chained
    FastString& Clear();                      // back to a new builder's state
    QString Concat();                         // all pieces joined; the array shrinks to its use

    int Count() const { return m_count; }
    int LastIndex() const { return m_pieces.size() - 1; } // the array's last index

private:
    QVector<QString> m_pieces;
    int m_count = 0;
};
