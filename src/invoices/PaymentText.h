#pragma once

// Small value rules shared by the postings of invoice and template payments: money as the
// payment messages show it, optional text for a cashbook field and the line of a
// payment dialog's entry key.

#include "platform/Vb.h"

#include <QString>
#include <QVariant>

#include <cmath>

namespace PaymentText {

inline QString currency(double value) { return vb::FormatNumber(value, QStringLiteral("Currency")); }

inline QVariant textOrNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The number at the start of a key "<LineNumber>:"; 0 for a key of no line (the freight).
inline qint64 lineOfKey(const QString& key)
{
    const int colon = key.indexOf(QLatin1Char(':'));
    if (colon <= 0) return 0;
    bool ok = false;
    const qint64 n = key.left(colon).toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace PaymentText
