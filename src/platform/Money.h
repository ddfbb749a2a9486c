#pragma once

#include <cmath>

#include "platform/Vb.h"

// The roundings the books use, each with its own rule: every amount the program rounds is rounded
// by one of these.
namespace Money {

// An amount to the cent, halves away from zero (0.125 → 0.13, -0.125 → -0.13; 1.005 is held
// as 1.00499…, so it gives 1.00): how the reports add their lines and payments settle.
inline double Cents(double value) { return std::round(value * 100.0) / 100.0; }

// An amount to four places, halves to the even digit (0.00005 → 0.0, 0.00015 → 0.0002): the
// precision of a stored currency value.
inline double Four(double value) { return vb::RoundHalfEven(value, 4); }

// An amount to the cent, halves to the even digit, the sign kept (0.125 → 0.12, -0.125 → -0.12,
// -0.001 → -0.0): how an explanation prints its debits and credits.
inline double CentsHalfEven(double value) { return std::copysign(vb::RoundHalfEven(std::fabs(value), 2), value); }

// An amount to the cent as SQL's round(x, 2) gives it, where that can be told without asking the
// database: halves go away from zero, and SQL judges a value within a few units of the last place
// of a half by its printed digits, so those (and amounts of 20 million or more) are left to it:
// false then, and *rounded is not set. A zero keeps the sign SQL prints for it.
inline bool CentsAsSql(double value, double* rounded)
{
    const double t = value * 100.0;
    // Up to 2e9 cents the nearest double to k / 100 is what SQL reads back from the printed
    // digits (checked for every k); beyond that SQL decides.
    if (!(std::abs(t) < 2e9)) return false;
    const double below = std::floor(t);
    const double fraction = t - below;
    // value * 100 is off by half a unit of its last place at most, and SQL's printing adds a few
    // more: a fraction that close to a half is not decided here.
    const double unit = std::nextafter(std::abs(t), HUGE_VAL) - std::abs(t);
    if (std::abs(fraction - 0.5) <= 16 * unit) return false;
    const double k = fraction < 0.5 ? below : below + 1;
    *rounded = k == 0 ? (value < 0 ? -0.0 : 0.0) : k / 100.0;
    return true;
}

} // namespace Money
