/*
 * Converts between red, green and blue bytes and single-precision hue, saturation and lightness.
 * RgbToHsl scales the bytes to 0 to 1 and derives all three values from the largest and smallest
 * component. HslToRgb rebuilds those two extremes from saturation and lightness, places the third
 * component by the hue's sector, and rounds each component back to a byte through ToByte.
 */
#include "Module.h"

#include <cfenv>
#include <cmath>

namespace Module {

namespace {

// A component from 0 to 1 as a whole number from 0 to 255, a half going to the even neighbour.
int ToByte(float value)
{
    const float scaled = value * 255.0f;
    // nearbyint follows the current rounding mode, so the mode is forced to nearest here and the
    // caller's mode is put back afterwards; 0.5 scales to 127.5 and gives 128.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const int result = static_cast<int>(std::nearbyint(scaled));
    std::fesetround(previous);
    return result;
}

} // namespace

void RgbToHsl(int red, int green, int blue, float& H, float& S, float& L)
{
    const float r = static_cast<float>(red) / 255.0f;
    const float g = static_cast<float>(green) / 255.0f;
    const float b = static_cast<float>(blue) / 255.0f;
    const float max = MaxOf3(r, g, b);
    const float min = MinOf3(r, g, b);
    L = (max + min) / 2.0f;
    // For a grey, max equals min, and the division below would be by zero.
    if (max == min) {
        S = 0.0f;
        H = 0.0f;
        return;
    }
    S = L <= 0.5f ? (max - min) / (max + min) : (max - min) / (2.0f - max - min);
    const float delta = max - min;
    if (r == max)
        H = (g - b) / delta;
    else if (g == max)
        H = 2.0f + (b - r) / delta;
    else
        H = 4.0f + (r - g) / delta;
}

void HslToRgb(float H, float S, float L, int& red, int& green, int& blue)
{
    float r, g, b;
    if (S == 0.0f) {
        r = g = b = L;
    } else {
        const float min = L <= 0.5f ? L * (1.0f - S) : L - (1.0f - L) * S;
        // max is chosen so that (max + min) / 2 gives L again.
        const float max = 2.0f * L - min;
        const float delta = max - min;
        if (H < 0.0f) {
            r = max; g = min; b = min - H * delta;
        } else if (H < 1.0f) {
            r = max; g = min + H * delta; b = min;
        } else if (H < 2.0f) {
            r = min - (H - 2.0f) * delta; g = max; b = min;
        } else if (H < 3.0f) {
            r = min; g = max; b = min + (H - 2.0f) * delta;
        } else if (H < 4.0f) {
            r = min; g = min - (H - 4.0f) * delta; b = max;
        } else {
            r = min + (H - 4.0f) * delta; g = min; b = max;
        }
    }
    red = ToByte(r);
    green = ToByte(g);
    blue = ToByte(b);
}

float MaxOf3(float a, float b, float c)
{
    float result = a;
    if (b > result)
        result = b;
    if (c > result)
        result = c;
    return result;
}

float MinOf3(float a, float b, float c)
{
    float result = a;
    if (b < result)
        result = b;
    if (c < result)
        result = c;
    return result;
}

} // namespace Module
