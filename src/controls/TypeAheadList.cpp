#include "controls/TypeAheadList.h"

#include "platform/Db.h"
#include "platform/TextFold.h"

#include <QSqlQuery>

TypeAheadList TypeAheadList::Read(QSqlDatabase db, const QString& sql)
{
    TypeAheadList list;
    QSqlQuery q = Db::exec(db, sql);
    while (q.next()) list.m_texts.append(q.value(0).toString());
    return list;
}

TypeAheadList::Match TypeAheadList::FirstOf(QSqlDatabase db, const QString& sql, const QString& typed)
{
    // The candidate is read to the end of the look-up before anyone changes the text: what the
    // change sets going (a window writing the name's record at once) reads and writes the data
    // file as it is stored then, not through the look-up's reading of it.
    QSqlQuery q = Db::exec(db, sql);
    while (q.next()) {
        const QString candidate = q.value(0).toString();
        if (const qsizetype matched = TextFold::MatchedPrefix(candidate, typed); matched >= 0) return {candidate, matched};
    }
    return {};
}

TypeAheadList::Match TypeAheadList::Complete(const QString& typed) const
{
    const QString wanted = TextFold::Fold(typed);
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        if (size_t(i) == m_folded.size()) m_folded.push_back(TextFold::Fold(m_texts[i]));
        if (m_folded[size_t(i)].startsWith(wanted)) return {m_texts[i], TextFold::MatchedPrefix(m_texts[i], typed)};
    }
    return {};
}
