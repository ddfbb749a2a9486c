#include "platform/Money.h"

#include <gtest/gtest.h>

// The two roundings keep their own rules: to the cent halves go away from zero, to four places
// halves go to the even digit. A double stored just below a half (1.005) stays below it.
TEST(Money, CentsAndFourKeepTheirRules)
{
    struct Case { double value; double cents; double four; };
    const Case cases[] = {
        {0.125, 0.13, 0.125},       {-0.125, -0.13, -0.125},  {0.135, 0.14, 0.135},
        {2.675, 2.68, 2.675},       {1.005, 1.0, 1.005},      {-1.005, -1.0, -1.005},
        {0.005, 0.01, 0.005},       {-0.005, -0.01, -0.005},  {0.015, 0.02, 0.015},
        {12.5, 12.5, 12.5},         {0.00005, 0.0, 0.0},      {0.00015, 0.0, 0.0002},
        {0.00025, 0.0, 0.0002},     {-0.00035, -0.0, -0.0004}, {1.23456, 1.23, 1.2346},
        {1000.995, 1001.0, 1000.995}, {0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Money::Cents(c.value), c.cents) << c.value;
        EXPECT_DOUBLE_EQ(Money::Four(c.value), c.four) << c.value;
    }
}
