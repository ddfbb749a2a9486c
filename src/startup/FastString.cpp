#include "FastString.h"

namespace {
constexpr int kFirstLastIndex = 100;
}

FastString::FastString() { Clear(); }

FastString& FastString::Append(const QString& piece)
{
    if (m_count > LastIndex()) {
        // Twice the last index; an array of one slot (after Concat of an empty builder) must
        // still make room for the piece.
        m_pieces.resize(qMax(2 * LastIndex(), m_count) + 1);
    }
    m_pieces[m_count] = piece;
    ++m_count;
    return *this;
}

FastString& FastString::Clear()
{
    m_pieces = QVector<QString>(kFirstLastIndex + 1);
    m_count = 0;
    return *this;
}

QString FastString::Concat()
{
    m_pieces.resize(m_count + 1);
    QString out;
    qsizetype length = 0;
    for (const QString& p : m_pieces) length += p.size();
    out.reserve(length);
    for (const QString& p : m_pieces) out += p;
    return out;
}
