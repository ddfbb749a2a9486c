#pragma once

#include "ButtonExport.h"

#include <QColor>

// Colours as 32-bit values in the program's stored form: with the top bit set the low bits
// index a system colour (0x8000000F the button face, 0x80000012 the button text); otherwise red
// is the low byte, green the second and blue the third. System colours come from the
// application palette.
namespace ColourValue {

constexpr quint32 SystemFlag = 0x80000000u;
constexpr quint32 ButtonFace = 0x8000000Fu;
constexpr quint32 ButtonText = 0x80000012u;
constexpr quint32 ButtonShadow = 0x80000010u;
constexpr quint32 ButtonHighlight = 0x80000014u;

constexpr quint32 Rgb(int red, int green, int blue)
{
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

// The RGB value of a colour; a system colour is looked up (an unknown index gives black).
BUTTON_EXPORT quint32 Resolve(quint32 colour);
BUTTON_EXPORT QColor ToQColor(quint32 colour);
BUTTON_EXPORT quint32 FromQColor(const QColor& colour);

} // namespace ColourValue
