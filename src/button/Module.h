#pragma once

#include "ButtonExport.h"

// Conversion between red, green and blue and hue, saturation and lightness, so that the button
// can make lighter and darker shades of one colour. Hue runs in sixths of the colour circle from
// -1 to 5 (0 red, 2 green, 4 blue); saturation and lightness run from 0 to 1. Every intermediate
// value is single precision, as the shades depend on it.
namespace Module {

BUTTON_EXPORT void RgbToHsl(int red, int green, int blue, float& H, float& S, float& L);
BUTTON_EXPORT void HslToRgb(float H, float S, float L, int& red, int& green, int& blue);
BUTTON_EXPORT float MaxOf3(float a, float b, float c);
BUTTON_EXPORT float MinOf3(float a, float b, float c);

} // namespace Module
