#pragma once

#include <QString>

// Text compared without regard to case, for every letter: Cyrillic, Greek and accented Latin as
// much as A to Z, and the German sharp s as "ss" ("Straße" matches "STRASSE"). Every search and
// type-ahead that ignores case goes through Fold, in C++ or, inside a statement, through the SQL
// function the data file's connections carry (Sql).
namespace TextFold {

// The text with its case folded: what two texts equal but for case both fold to.
QString Fold(const QString& text);

// The SQL function a connection carries for Fold ("casefold(x)": Null stays Null).
inline constexpr const char* SqlFunction = "casefold";
// The folded value of an expression of a statement: "casefold(Details)".
QString Sql(const QString& expression);

// The SQL function a connection carries for Contains ("casefold_contains(text, word)": 1 or 0, Null
// for a Null text). An ASCII text (most of what a search reads) is lowered byte by byte, never
// converted; any other is folded as Fold does. The word is folded once per statement.
inline constexpr const char* SqlContainsFunction = "casefold_contains";
// The condition of a statement that expression holds the word bound to its "?", case folded:
// "casefold_contains(Details, ?)". Wildcards in the word match themselves only.
QString SqlContains(const QString& expression);

// Whether text holds word, case folded.
bool Contains(const QString& text, const QString& word);
// How many characters at the start of text match typed, case folded (typed "STRASS" takes the
// five of "Straße"); -1 when text does not start with typed. An empty typed matches 0.
qsizetype MatchedPrefix(const QString& text, const QString& typed);
inline bool StartsWith(const QString& text, const QString& typed) { return MatchedPrefix(text, typed) >= 0; }

} // namespace TextFold
