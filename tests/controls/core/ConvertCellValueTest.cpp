/*
 * Tests GridCellValue's three helpers. ConvertCellValue turns typed cell text into the value
 * stored for a field type and display format and reports failure through its ok pointer. CellText
 * renders a stored value by type, style and format, and MatchListItem finds the list item that
 * typed text selects. Each test runs a table of cases in a loop, so a new case is one more row.
 */
#include "controls/GridCellValue.h"
#include "platform/Recordset.h"

#include <QDate>
#include <gtest/gtest.h>

using GridCellValue::ConvertCellValue;

namespace {
// Null expected: an invalid QVariant.
struct ConversionCase {
    // Text as typed in the cell; it is passed with type and format.
    QString text;
    int type;
    QString format;
    // An invalid QVariant here means the result must be Null. A double here makes the check
    // compare type and value with tolerance.
    QVariant expected;
    // Expected ok flag, true unless a case says otherwise.
    bool ok = true;
};
} // namespace

TEST(ConvertCellValueTest, TypedTextBecomesTheFieldsValue)
{
    // A "%" in the text or in the format divides the number by 100, so "12.5%" gives 0.125. Text
    // that is not a finite number, or that lies outside the currency range at either sign, is
    // refused with ok false and a Null value, never stored as 0. Whole-number fields take the
    // leading number and read "abc" as 0. Dates are day first, and an impossible day is Null. For
    // booleans only "No", "False", "Off" in that exact case, zero and blank text are false.
    const ConversionCase cases[] = {
        // Percentages: a "%" in the text or in the format makes a typed number a fraction.
        {"15%", FieldType::Double, "0%", 0.15},
        {"15", FieldType::Double, "0%", 0.15},
        {"15%", FieldType::Double, "", 0.15},
        {"12.5%", FieldType::Double, "0.00%", 0.125},
        {"abc", FieldType::Double, "0%", QVariant(), false},
        {"abc%", FieldType::Double, "0%", QVariant(), false},
        // Doubles: the regional numeric test; an empty cell is 0, text that is no finite number
        // is refused (never stored as 0).
        {"abc", FieldType::Double, "", QVariant(), false},
        {"12abc", FieldType::Double, "", QVariant(), false},
        {"1,2,3", FieldType::Double, "", QVariant(), false},
        {"1e309", FieldType::Double, "", QVariant(), false},
        {"NaN", FieldType::Double, "", QVariant(), false},
        {"inf", FieldType::Double, "", QVariant(), false},
        {"-inf", FieldType::Currency, "$#,##0.00", QVariant(), false},
        {"1e309", FieldType::Currency, "$#,##0.00", QVariant(), false},
        {"1e308", FieldType::Currency, "$#,##0.00", QVariant(), false},
        {"-922337203685478", FieldType::Currency, "$#,##0.00", QVariant(), false},
        {"922337203685477", FieldType::Currency, "$#,##0.00", 922337203685477.0},
        {"1e308", FieldType::Double, "", 1e308},
        {"", FieldType::Double, "", 0.0},
        {"1,234.5", FieldType::Double, "", 1234.5},
        {"$12.50", FieldType::Double, "$#,##0.00", 12.5},
        // Whole numbers: the leading number of the text.
        {"12.0", FieldType::Long, "", 12.0},
        {"  42 apples", FieldType::Long, "", 42.0},
        {"abc", FieldType::Long, "", 0.0},
        // Currency: empty is 0; text that is no amount cannot be converted.
        {"", FieldType::Currency, "$#,##0.00", 0.0},
        {"$1,250.555", FieldType::Currency, "$#,##0.00", 1250.555},
        {"abc", FieldType::Currency, "$#,##0.00", QVariant(), false},
        // Dates: day first; anything else Null.
        {"5/3/2024", FieldType::Date, "dd/mm/yyyy", QDate(2024, 3, 5)},
        {"31/12/24", FieldType::Date, "dd/mm/yyyy", QDate(2024, 12, 31)},
        {"", FieldType::Date, "dd/mm/yyyy", QVariant()},
        {"31/02/2024", FieldType::Date, "dd/mm/yyyy", QVariant()},
        {"tomorrow", FieldType::Date, "", QVariant()},
        // Booleans: only "No", "False", "Off" in that case, zero and blanks are false.
        {"Off", FieldType::Boolean, "", false},
        {"No", FieldType::Boolean, "", false},
        {"False", FieldType::Boolean, "", false},
        {"0", FieldType::Boolean, "", false},
        {"", FieldType::Boolean, "", false},
        {"   ", FieldType::Boolean, "", false},
        {"off", FieldType::Boolean, "", true},
        {"Yes", FieldType::Boolean, "", true},
        {"1", FieldType::Boolean, "", true},
        {"-1", FieldType::Boolean, "", true},
        {"x", FieldType::Boolean, "", true},
        // Texts stay texts.
        {"O'Brien & Sons", FieldType::Text, "", QStringLiteral("O'Brien & Sons")},
        {"", FieldType::Memo, "", QStringLiteral("")},
    };
    for (const ConversionCase& c : cases) {
        // Starts at the opposite of the expected flag, so a conversion that never writes ok fails
        // the check.
        bool ok = !c.ok;
        const QVariant v = ConvertCellValue(c.text, c.type, c.format, &ok);
        SCOPED_TRACE(QStringLiteral("\"%1\" type %2 format \"%3\"").arg(c.text).arg(c.type).arg(c.format).toStdString());
        EXPECT_EQ(ok, c.ok);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::Double) {
            ASSERT_EQ(v.typeId(), QMetaType::Double);
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        } else {
            EXPECT_EQ(v, c.expected);
        }
    }
}

TEST(ConvertCellValueTest, CellTextOfStoredValues)
{
    using GridCellValue::CellText;
    struct Case {
        QVariant stored;
        int type;
        int style;
        QString format;
        QString expected;
    };
    // Style 4 shows Yes or No, with any non-zero Long as Yes and Null as No. With style 0 a
    // boolean shows True. A date given as ISO text is parsed before it is formatted. Null shows as
    // empty, and text is shown as stored even under a number format.
    const Case cases[] = {
        {true, FieldType::Boolean, 4, "", "Yes"},
        {false, FieldType::Boolean, 4, "", "No"},
        {QVariant(), FieldType::Boolean, 4, "", "No"},
        {qlonglong(3), FieldType::Long, 4, "", "Yes"},
        {QDate(2024, 3, 5), FieldType::Date, 0, "dd/mm/yyyy", "05/03/2024"},
        {QStringLiteral("2024-03-05"), FieldType::Date, 0, "d mmm yyyy", "5 Mar 2024"},
        {QVariant(), FieldType::Date, 0, "dd/mm/yyyy", ""},
        {QVariant(), FieldType::Text, 0, "", ""},
        {1234.5, FieldType::Currency, 0, "$#,##0.00", "$1,234.50"},
        {0.15, FieldType::Double, 0, "0%", "15%"},
        {12.0, FieldType::Double, 0, "", "12"},
        {0.1, FieldType::Double, 0, "", "0.1"},
        {true, FieldType::Boolean, 0, "", "True"},
        {QStringLiteral("abc"), FieldType::Text, 0, "0.00", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellText(c.stored, c.type, c.style, c.format), c.expected) << c.stored.toString().toStdString();
}

TEST(ConvertCellValueTest, ListTypeAheadFindsTheFirstItemIgnoringCase)
{
    const QStringList items = {"Cheque", "Cash", "Credit card", "EFT"};
    // Matching is by prefix without regard to case, and the first item in list order wins, so "c"
    // picks the first item though two others also begin with it.
    EXPECT_EQ(GridCellValue::MatchListItem(items, "c"), 0);
    EXPECT_EQ(GridCellValue::MatchListItem(items, "CA"), 1);
    EXPECT_EQ(GridCellValue::MatchListItem(items, "cr"), 2);
    EXPECT_EQ(GridCellValue::MatchListItem(items, "x"), -1);
    // Empty text matches nothing rather than the first item, and an empty list gives -1 as well.
    EXPECT_EQ(GridCellValue::MatchListItem(items, ""), -1);
    EXPECT_EQ(GridCellValue::MatchListItem({}, "c"), -1);
}
