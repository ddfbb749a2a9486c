#pragma once

#include <cmath>

#include "platform/Vb.h"

// The two roundings the books use, each with its own rule.
namespace Money {

// An amount to the cent, halves away from zero (0.125 → 0.13, -0.125 → -0.13; 1.005 is held
// as 1.00499…, so it gives 1.00): how the reports add their lines and payments settle.
inline double Cents(double value) { return std::round(value * 100.0) / 100.0; }

// An amount to four places, halves to the even digit (0.00005 → 0.0, 0.00015 → 0.0002): the
// precision of a stored currency value.
inline double Four(double value) { return vb::RoundHalfEven(value, 4); }

} // namespace Money
