/*
 * Writes range numbers as short decimal text and joins a start and end into an account code. Of
 * relies on NumberText to decide whether the two ends read alike, so 1000.1 and 1000.1000000000001
 * give one code.
 */
#include "accounts/AccountCode.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace AccountCode {

QString NumberText(double number)
{
    if (!std::isfinite(number)) return QString();
    if (number == 0) return QStringLiteral("0");
    // Fixed notation with as many decimals as leave 15 significant digits.
    const int magnitude = int(std::floor(std::log10(std::fabs(number))));
    // Example: 1000.2 has magnitude 3, so 11 decimals are printed before trimming; from 1e14 up
    // none are printed, and tiny numbers stop at 15.
    const int decimals = std::clamp(14 - magnitude, 0, 15);
    QString text = QLocale::c().toString(number, 'f', decimals);
    text.remove(QLatin1Char(','));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A tiny negative such as -1e-20 prints as zeros and trims to "-0", which is written as "0".
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QString Of(double StartRange, double EndRange)
{
    const QString start = NumberText(StartRange);
    const QString end = NumberText(EndRange);
    return start == end ? start : start + QStringLiteral(" - ") + end;
}

} // namespace AccountCode
