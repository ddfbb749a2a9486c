#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// The candidates of a type-ahead completion: the first column of a statement's rows, in the
// statement's order, and the first of them that begins with what was typed, case folded
// (TextFold::MatchedPrefix). A list read once answers every key typed into one cell, so the keys
// of an edit ask the data file once, however many rows the statement reads.
class TypeAheadList {
public:
    struct Match {
        QString text;            // the candidate that completes what was typed
        qsizetype matched = -1;  // how many of its characters the typed text covers; -1: none begins with it
        bool found() const { return matched >= 0; }
    };

    // Every row of the statement (a Null reads as empty text). Raises DbError.
    static TypeAheadList Read(QSqlDatabase db, const QString& sql);
    // The first row of the statement that begins with typed, the statement read no further than it.
    // Raises DbError.
    static Match FirstOf(QSqlDatabase db, const QString& sql, const QString& typed);

    // The first candidate that begins with typed (an empty typed: the first candidate).
    Match Complete(const QString& typed) const;
    int size() const { return int(m_texts.size()); }

private:
    QStringList m_texts;
    // The folded texts, made as far as a look-up has gone: a key that matches early folds few.
    mutable std::vector<QString> m_folded;
};
