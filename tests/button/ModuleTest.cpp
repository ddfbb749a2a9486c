/*
 * Checks Module's colour conversions against fixed values. A table of RGB colours gives the hue,
 * saturation and lightness that RgbToHsl must return, and HslToRgb must turn each back into the
 * same integers. Further tests cover every grey, the rounding of exact halves, one hue in each
 * sextant, and the three-way max and min helpers. The expected values measure hue in sextant
 * units, with yellow at 1, cyan at 3 and magenta at -1, and saturation and lightness run from 0 to
 * 1.
 */
#include "Module.h"

#include <gtest/gtest.h>

namespace {

struct HslCase
{
    int red, green, blue;
    float H, S, L;
};

class RgbToHslTable : public ::testing::TestWithParam<HslCase> {};

TEST_P(RgbToHslTable, ConvertsAndComesBack)
{
    const HslCase& c = GetParam();
    // Outputs start at a value no conversion yields, so an output the call never writes fails the
    // checks.
    float H = -9, S = -9, L = -9;
    Module::RgbToHsl(c.red, c.green, c.blue, H, S, L);
    EXPECT_NEAR(H, c.H, 1e-6f);
    EXPECT_NEAR(S, c.S, 1e-6f);
    EXPECT_NEAR(L, c.L, 1e-6f);
    int r = -1, g = -1, b = -1;
    Module::HslToRgb(H, S, L, r, g, b);
    EXPECT_EQ(r, c.red);
    EXPECT_EQ(g, c.green);
    EXPECT_EQ(b, c.blue);
}

// For 0, 128, 255, blue is the maximum and the spread is 255, so the hue is 4 + (0 - 128) / 255
// and the lightness is (255 + 0) / 2 / 255 = 0.5.
INSTANTIATE_TEST_SUITE_P(Colours, RgbToHslTable,
    ::testing::Values(HslCase{0, 128, 255, 4.0f - 128.0f / 255.0f, 1.0f, 0.5f},
                      HslCase{100, 150, 50, 1.5f, 0.5f, 100.0f / 255.0f},
                      // Red and blue tie at the maximum: the tie goes to red.
                      HslCase{255, 0, 255, -1.0f, 1.0f, 0.5f},
                      HslCase{255, 255, 0, 1.0f, 1.0f, 0.5f},
                      HslCase{0, 255, 255, 3.0f, 1.0f, 0.5f},
                      HslCase{255, 255, 255, 0.0f, 0.0f, 1.0f},
                      HslCase{0, 0, 0, 0.0f, 0.0f, 0.0f},
                      HslCase{1, 1, 1, 0.0f, 0.0f, 1.0f / 255.0f},
                      HslCase{127, 127, 127, 0.0f, 0.0f, 127.0f / 255.0f},
                      HslCase{128, 128, 128, 0.0f, 0.0f, 128.0f / 255.0f},
                      HslCase{254, 254, 254, 0.0f, 0.0f, 254.0f / 255.0f}));

TEST(HslToRgb, EveryGreyComesBack)
{
    for (int k = 0; k <= 255; ++k) {
        float H, S, L;
        Module::RgbToHsl(k, k, k, H, S, L);
        ASSERT_EQ(S, 0.0f) << k;
        int r, g, b;
        Module::HslToRgb(H, S, L, r, g, b);
        ASSERT_EQ(r, k);
        ASSERT_EQ(g, k);
        ASSERT_EQ(b, k);
    }
}

TEST(HslToRgb, HalvesGoToTheEvenNeighbour)
{
    // Lightness values whose component times 255 is exactly a half in single precision.
    const struct { float halfway; int expected; } cases[] = {
        {0.5f, 0}, {2.5f, 2}, {3.5f, 4}, {126.5f, 126}, {127.5f, 128}, {254.5f, 254},
    };
    for (const auto& c : cases) {
        const float L = c.halfway / 255.0f;
        // The product must equal the half exactly, not just come near it, so that only the
        // rounding rule decides the result.
        ASSERT_EQ(L * 255.0f, c.halfway);
        int r, g, b;
        Module::HslToRgb(0.0f, 0.0f, L, r, g, b);
        EXPECT_EQ(r, c.expected) << c.halfway;
        EXPECT_EQ(g, c.expected) << c.halfway;
        EXPECT_EQ(b, c.expected) << c.halfway;
    }
}

TEST(HslToRgb, EachHueSextantGivesItsColour)
{
    // Each hue sits mid-sextant at full saturation and half lightness, so the middle component is
    // 127.5 before rounding and comes out as 128.
    const struct { float H; int r, g, b; } cases[] = {
        {-0.5f, 255, 0, 128}, {0.5f, 255, 128, 0}, {1.5f, 128, 255, 0},
        {2.5f, 0, 255, 128},  {3.5f, 0, 128, 255}, {4.5f, 128, 0, 255},
    };
    for (const auto& c : cases) {
        int r, g, b;
        Module::HslToRgb(c.H, 1.0f, 0.5f, r, g, b);
        EXPECT_EQ(r, c.r) << c.H;
        EXPECT_EQ(g, c.g) << c.H;
        EXPECT_EQ(b, c.b) << c.H;
    }
}

TEST(MaxMinOf3, PickTheExtremeOfAnyPosition)
{
    EXPECT_EQ(Module::MaxOf3(3, 1, 2), 3.0f);
    EXPECT_EQ(Module::MaxOf3(1, 3, 2), 3.0f);
    EXPECT_EQ(Module::MaxOf3(1, 2, 3), 3.0f);
    EXPECT_EQ(Module::MinOf3(-1, 1, 2), -1.0f);
    EXPECT_EQ(Module::MinOf3(1, -1, 2), -1.0f);
    EXPECT_EQ(Module::MinOf3(1, 2, -1), -1.0f);
}

} // namespace
