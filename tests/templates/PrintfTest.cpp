/*
 * Checks modPrintf::Printf against a table of formats and values, each row run as its own named
 * test, and against a table of formats that must throw a ResourceError with a given number and,
 * where given, a given description. The formatting rows cover width, precision, flags that are
 * read but change nothing, literal percent pairs, and backslash escapes, which are applied to
 * substituted values as well as to the format. Three plain tests call the helpers directly:
 * UnescapeString's length limit and its rewrite of the string it is given, and FormatArgument's
 * shortening of the conversion text it is passed.
 */
#include "ResourceError.h"
#include "modPrintf.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// One row of the formatting table. The args are taken in order by the conversions, and any left
// over are ignored, as the "more values than conversions" row shows.
struct FormatCase {
    const char* name;
    QString format;
    QVariantList args;
    QString expected;
};

// gtest prints a failing parameter through PrintTo. Printing only the name keeps the QString and
// QVariantList members out of the output, which gtest would otherwise show as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PrintfFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PrintfFormats, GivesTheExpectedText)
{
    const FormatCase& c = GetParam();
    // The name is streamed again so that a failure in the log points to its row, even though the
    // generated test name has lost its punctuation.
    EXPECT_EQ(modPrintf::Printf(c.format, c.args), c.expected) << c.name;
}

// Some rows depend on each other. "%d" with 3.7 gives "3.7" because a bare conversion does no
// rounding, while "%05d" with 41.5 rounds to "00042". "%8.2f" with 1.5 gives "1.50" with no
// padding, because a precision makes the width ineffective. In "%-05d" only the minus is taken as
// a flag, so "05" is read as a width of 5, and 42 is left-aligned with spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintfFormats,
    ::testing::Values(
        // width, alignment and padding
        FormatCase{"width right-aligns", "%5d|", {42}, "   42|"},
        FormatCase{"minus left-aligns text", "%-5s|", {"ab"}, "ab   |"},
        FormatCase{"zero pads", "%05d", {42}, "00042"},
        FormatCase{"zero pad rounds to whole", "%05d", {41.5}, "00042"},
        FormatCase{"zero pad keeps the sign", "%05d", {-42}, "-00042"},
        FormatCase{"longer text shown whole", "%3s|", {"abcdef"}, "abcdef|"},
        FormatCase{"left alignment wider than width", "%-2s|", {"abcd"}, "abcd|"},
        FormatCase{"width on text", "[%6s]", {"abc"}, "[   abc]"},
        // precision
        FormatCase{"precision on a real", "%.2f", {3.14159}, "3.14"},
        FormatCase{"no zero before the point", "%.2f", {0.5}, ".50"},
        FormatCase{"precision rounds half up on the decimals", "%.2f", {2.675}, "2.68"},
        FormatCase{"negative real", "%.1f", {-0.25}, "-.3"},
        FormatCase{"precision on a whole number pads", "%.3d", {7}, "007"},
        FormatCase{"precision on a long", "%.4ld", {12}, "0012"},
        FormatCase{"precision makes the width ineffective", "%8.2f", {1.5}, "1.50"},
        FormatCase{"precision on text keeps that many characters", "%.3s", {"abcdef"}, "abc"},
        // no width, no precision
        FormatCase{"whole conversion does not round", "%d", {3.7}, "3.7"},
        FormatCase{"plain text", "Hello %s!", {"World"}, "Hello World!"},
        FormatCase{"all real letters", "%e %E %g %G %f", {1, 2, 3, 4, 5}, "1 2 3 4 5"},
        FormatCase{"all whole letters", "%d %i %u %ld %S", {1, 2, 3, 4, "x"}, "1 2 3 4 x"},
        FormatCase{"booleans read as words", "%s", {true}, "True"},
        FormatCase{"dates read day first", "%s", {QDate(2025, 7, 1)}, "01/07/2025"},
        FormatCase{"null values give nothing", "[%s]", {QVariant()}, "[]"},
        FormatCase{"large real keeps 15 digits", "%s", {123456789.125}, "123456789.125"},
        // flags that change nothing; only the first character is a flag
        FormatCase{"plus has no effect", "%+d", {5}, "5"},
        FormatCase{"blank has no effect", "% d", {5}, "5"},
        FormatCase{"hash has no effect", "%#d", {5}, "5"},
        FormatCase{"second flag is read as width", "%-05d|", {42}, "42   |"},
        // literal percent signs
        FormatCase{"percent pair without values", "100%%", {}, "100%"},
        FormatCase{"percent pair after a conversion", "%d%%", {5}, "5%"},
        FormatCase{"more values than conversions", "%s", {"x", "y"}, "x"},
        // escapes, also inside substituted values
        FormatCase{"tab escape", "a\\tb", {}, "a\tb"},
        FormatCase{"new line is CR LF", "a\\nb", {}, "a\r\nb"},
        FormatCase{"carriage return", "a\\rb", {}, "a\rb"},
        FormatCase{"backslash pair", "a\\\\nb", {}, "a\\nb"},
        FormatCase{"other escapes keep the character", "\\q\\z", {}, "qz"},
        FormatCase{"escapes act on values", "%s", {"C:\\temp"}, "C:\temp"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        // gtest accepts only letters, digits and underscores in a test name, so each other
        // character becomes an underscore: "width right-aligns" becomes "width_right_aligns". The
        // row names must stay distinct once this is done.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// One row of the error table. The number is compared against ResourceError::number().
struct ErrorCase {
    const char* name;
    QString format;
    QVariantList args;
    int number;
    QString description;   // empty: not compared
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class PrintfErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PrintfErrors, RaisesTheNumberedError)
{
    const ErrorCase& c = GetParam();
    // If Printf returns, the failure shows the text it produced. An exception of any type other
    // than ResourceError is not caught here, and gtest reports it as uncaught.
    try {
        const QString result = modPrintf::Printf(c.format, c.args);
        ADD_FAILURE() << c.name << ": no error, gave " << result.toStdString();
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.number(), c.number) << c.name;
        // Only the trailing-backslash-in-the-format row leaves the description empty, so for that
        // row only the number is checked.
        if (!c.description.isEmpty()) {
            EXPECT_EQ(e.description(), c.description) << c.name;
        }
    }
}

// The two "50%" rows show the order of the checks. With no values, the count mismatch (450) is
// raised. With one value, the same format fails as invalid (93). So the value count is checked
// before the format is read. A lone "%" or an unfinished "%5" still counts as one conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintfErrors,
    ::testing::Values(
        ErrorCase{"too few values", "%s and %s", {"x"}, 450,
                  "Mismatch of parameters for string '%s and %s'. Expected 2 but received 1."},
        ErrorCase{"a percent at the end", "50%", {1}, 93, "Invalid format in '50%'"},
        ErrorCase{"too few values comes first", "50%", {}, 450,
                  "Mismatch of parameters for string '50%'. Expected 1 but received 0."},
        ErrorCase{"conversion runs past the end", "%5", {1}, 93, "Invalid format in '%5'"},
        ErrorCase{"l not followed by d", "%lx", {1}, 93, "Unrecognized pattern %lx in %lx"},
        ErrorCase{"trailing backslash in a value", "%s", {"C:\\"}, 5, "Invalid procedure call or argument"},
        ErrorCase{"trailing backslash in the format", "end\\", {}, 5, ""},
        ErrorCase{"format too long", QString(32768, QLatin1Char('a')), {}, 6, "Overflow"},
        ErrorCase{"width too large", "%99999d", {1}, 6, "Overflow"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
        // The same renaming as the formatting table, so that these test names are also valid for
        // gtest.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A text of 32,769 characters that ends in an escape throws Overflow. One of 32,767 characters,
// ending in the same escape, is unescaped normally.
TEST(Printf, BackslashBeyondTheLimitOverflows)
{
    QString text = QString(32767, QLatin1Char('a')) + QStringLiteral("\\t");
    try {
        modPrintf::UnescapeString(text);
        ADD_FAILURE() << "no error";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.number(), ResourceError::Overflow);
    }
    QString inside = QString(32765, QLatin1Char('a')) + QStringLiteral("\\t");
    // The text is 32,765 letters plus "\t". Unescaping leaves the last letter followed by a real
    // tab, so the last two characters are "a" and a tab.
    EXPECT_EQ(modPrintf::UnescapeString(inside).right(2), QStringLiteral("a\t"));
}

// FormatArgument takes the conversion by reference. It strips the percent, the flag and the
// letter, so "%-8.3f" becomes "8.3". The value 2.0 comes out as "2.000", with precision 3 applied
// and the width of 8 adding no padding. A conversion of just "%" gives an empty string.
TEST(Printf, FormatArgumentReducesTheConversion)
{
    QString conversion = QStringLiteral("%-8.3f");
    EXPECT_EQ(modPrintf::FormatArgument(conversion, modPrintf::TypeReal, 2.0), QStringLiteral("2.000"));
    EXPECT_EQ(conversion, QStringLiteral("8.3"));
    QString tooShort = QStringLiteral("%");
    EXPECT_EQ(modPrintf::FormatArgument(tooShort, modPrintf::TypeWhole, 1), QString());
}

TEST(Printf, UnescapeRewritesInPlace)
{
    // The input is x, a backslash pair, "\t" and y. The pair becomes one backslash and "\t"
    // becomes a tab, and both the return value and the argument hold the result.
    QString text = QStringLiteral("x\\\\\\ty");
    EXPECT_EQ(modPrintf::UnescapeString(text), QStringLiteral("x\\\ty"));
    EXPECT_EQ(text, QStringLiteral("x\\\ty"));
}

} // namespace
