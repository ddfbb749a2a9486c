/*
 * Tests the helpers of the vb namespace: reading numbers with Val, IsNumeric and ToNumber,
 * half-to-even rounding, day-first date parsing, pattern-driven date and number formatting, Nz and
 * conversion to code page 1252. Most tests run a table of cases and stream the input into the
 * failure message so a failing row names itself.
 */
#include "platform/Vb.h"

#include <gtest/gtest.h>

using namespace vb;

TEST(Vb, ValTakesTheLeadingNumber)
{
    struct Case { const char* text; double value; };
    // Val reads as far as a number goes: spaces inside are skipped, so "1 2 3" gives 123; "30-I"
    // stops at the minus; "1e" keeps 1 because the exponent has no digits; "1.2.3" stops at the
    // second point; &H and &O read hex and octal, so &H1F is 31; a leading $ gives 0.
    const Case cases[] = {
        {"", 0}, {"abc", 0}, {"12abc", 12}, {"  -3.5x", -3.5}, {"1 2 3", 123}, {"30-I", 30},
        {"0.3", 0.3}, {"1e3", 1000}, {"1e", 1}, {"&H1F", 31}, {"&O17", 15}, {".5", 0.5}, {"+7", 7},
        {"1.2.3", 1.2}, {"$5", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
}

TEST(Vb, IsNumericAcceptsMoneyForms)
{
    // Currency signs, thousands groups of three and brackets are accepted; "1,00" fails on its
    // short group, and 1e309, beyond the range of a double, is refused like NaN and inf.
    for (const char* yes : {"1", " 12.50 ", "-3", "$1,234.56", "1,000", "(25.00)", "1e5", ".5", "-$5"})
        EXPECT_TRUE(IsNumeric(yes)) << yes;
    for (const char* no : {"", "abc", "12abc", "1,00", "1.2.3", "--1", "$", ".", "1,2,3", "1e309", "-1e309", "NaN", "inf"})
        EXPECT_FALSE(IsNumeric(no)) << no;
    EXPECT_DOUBLE_EQ(ToNumber("$1,234.56"), 1234.56);
    // Brackets make a value negative, so (25.00) becomes -25.
    EXPECT_DOUBLE_EQ(ToNumber("(25.00)"), -25.0);
}

TEST(Vb, RoundsHalvesToEven)
{
    // Ties go to the even neighbour: 2.5 and -2.5 lose their half while 3.5 and 427.5 gain it.
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CLng(3.5), 4);
    EXPECT_EQ(CLng(-2.5), -2);
    EXPECT_EQ(CLng(427.5), 428);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.675, 2), 2.68); // 267.5 -> 268
    // Once scaled by 100, 2.665 and 1.005 land on halves whose even neighbours are 266 and 100, so
    // they round down to 2.66 and 1.00.
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.665, 2), 2.66);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.005, 2), 1.0);
}

TEST(Vb, ParsesDatesDayFirst)
{
    struct Case { const char* text; QDate date; };
    // Day comes before month in slashed and dashed forms, while year-first and month-name forms
    // are also read; a two-digit 30 goes to 1930 but 29 and 03 go to the 2000s.
    const Case cases[] = {
        {"03/07/2003", QDate(2003, 7, 3)}, {"3/7/03", QDate(2003, 7, 3)}, {"31-12-1999", QDate(1999, 12, 31)},
        {"2024-06-30", QDate(2024, 6, 30)}, {"5 Mar 2004", QDate(2004, 3, 5)}, {"5 March 2004", QDate(2004, 3, 5)},
        {"1/1/30", QDate(1930, 1, 1)}, {"1/1/29", QDate(2029, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text), c.date) << c.text;
    // Impossible dates such as 31/02 and month 13 are rejected rather than rolled over, and a
    // fourth part makes the text invalid.
    for (const char* bad : {"", "31/02/2003", "13/13/2003", "abc", "12abc", "1/2/3/4"}) EXPECT_FALSE(IsDate(bad)) << bad;
}

TEST(Vb, FormatsDatesWithEnglishNames)
{
    const QDateTime t(QDate(2004, 3, 5), QTime(14, 7, 9));
    // mm means minutes right after hh, as in hh:mm, and the month elsewhere; nn is minutes; HH and
    // hh both give 24-hour time; mmm, mmmm and dddd give English names; other characters are
    // copied as they are.
    EXPECT_EQ(FormatDate(t, "(dd mmm yyyy, HH-nn-ss)"), "(05 Mar 2004, 14-07-09)");
    EXPECT_EQ(FormatDate(t, "_yyyymmdd_hhnn_ss"), "_20040305_1407_09");
    EXPECT_EQ(FormatDate(t, "dd/mm/yyyy"), "05/03/2004");
    EXPECT_EQ(FormatDate(t, "mm/dd/yyyy"), "03/05/2004");
    EXPECT_EQ(FormatDate(t, "mmmm yyyy"), "March 2004");
    EXPECT_EQ(FormatDate(t, "d mmmm yyyy"), "5 March 2004");
    EXPECT_EQ(FormatDate(t, "hh:mm"), "14:07");
    EXPECT_EQ(FormatDate(t, "dddd"), "Friday");
    // An invalid date formats as an empty string.
    EXPECT_EQ(FormatDate(QDate(), "dd/mm/yyyy"), "");
}

TEST(Vb, FormatsNumbersBySections)
{
    struct Case { double value; const char* pattern; const char* text; };
    // Semicolons split a pattern into positive, negative and zero sections; with one section a
    // negative value gets a minus before the $ sign, a section of one space prints a space, and
    // values that round to 0.00 print without a minus.
    const Case cases[] = {
        {1234.5, "$#,##0.00", "$1,234.50"}, {-1234.5, "$#,##0.00", "-$1,234.50"}, {0.15, "0%", "15%"},
        {0.155, "0.00%", "15.50%"}, {12.5, "0.00", "12.50"}, {-12.5, "0.00", "-12.50"}, {2.5, "0", "2"},
        {3.5, "0", "4"}, {1234567, "#,##0", "1,234,567"}, {5, "0 \"days\"; ; ", "5 days"}, {0, "0 \"days\"; ; ", " "},
        {-5, "0 \"days\"; ; ", " "}, {-3, "Currency", "-$3.00"}, {0.1, "Percent", "10.00%"}, {0.004, "0.00", "0.00"},
        {-0.004, "0.00", "0.00"},
        // Flags shown by letters: true (-1) and 1 show the letter, 0 the blank.
        {-1, "R;R; ", "R"}, {1, "R;R; ", "R"}, {0, "R;R; ", " "}, {-1, "\"D\";\"D\"; ", "D"}, {0, "A;A; ", " "},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.pattern).toStdString(), c.text) << c.pattern << " " << c.value;
}

TEST(Vb, NzAndCodePage)
{
    // Nz replaces a null variant with its second argument, an empty string when none is given; a
    // typed null int counts as null, and a non-null value passes through.
    EXPECT_EQ(Nz(QVariant()).toString(), "");
    EXPECT_EQ(Nz(QVariant(QMetaType::fromType<int>()), 5).toInt(), 5);
    EXPECT_EQ(Nz(3, 5).toInt(), 3);
    // A character with no code page 1252 byte becomes a question mark.
    EXPECT_EQ(ToCp1252(QString::fromUtf8("é€a")), QByteArray("\xE9\x80" "a"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("漢")), QByteArray("?"));
}
