#include "platform/TextFold.h"

namespace TextFold {

QString Fold(const QString& text)
{
    // Qt's own folding is one character for one: upper case first gives the expansions ("ß" and
    // "ﬁ" to "SS" and "FI"), the capital sharp s folds to "ß", which is spelt out here.
    QString folded = text.toUpper().toCaseFolded();
    folded.replace(QChar(0x00DF), QLatin1String("ss"));
    return folded;
}

QString Sql(const QString& expression) { return QLatin1String(SqlFunction) + QLatin1Char('(') + expression + QLatin1Char(')'); }

QString SqlContains(const QString& expression)
{
    return QLatin1String(SqlContainsFunction) + QLatin1Char('(') + expression + QLatin1String(", ?)");
}

bool Contains(const QString& text, const QString& word) { return Fold(text).contains(Fold(word)); }

qsizetype MatchedPrefix(const QString& text, const QString& typed)
{
    const QString wanted = Fold(typed);
    if (wanted.isEmpty()) return 0;
    if (!Fold(text).startsWith(wanted)) return -1;
    // The shortest start of text whose folding covers what was typed.
    for (qsizetype n = 1; n <= text.size(); ++n) {
        if (n < text.size() && text[n].isLowSurrogate()) continue;
        if (Fold(text.left(n)).size() >= wanted.size()) return n;
    }
    return text.size();
}

} // namespace TextFold
