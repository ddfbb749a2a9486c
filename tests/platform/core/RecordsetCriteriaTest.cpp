/*
 * Checks that RecordsetCriteria::Translate turns a criteria string over the listed fields into an
 * SQL condition, with each literal replaced by a ? and collected, in order, in values. Any other
 * input must throw DbError. Each case compares the whole SQL text and the whole list of bound
 * values.
 */
#include "platform/Db.h"
#include "platform/RecordsetCriteria.h"

#include <gtest/gtest.h>

namespace {
// The fields a criteria may name. Matching ignores case ("number" gives "Number"), and the SQL
// quotes the name as listed here, so a bracketed name with a space works.
const QStringList kFields = {"Number", "Details", "Date", "Payment", "Account Name"};
}

TEST(RecordsetCriteriaTest, CriteriaBecomeConditionsWithBoundLiterals)
{
    struct Case {
        const char* criteria;
        const char* sql;
        // Bound in placeholder order: whole numbers as qint64, True and False as 1 and 0, dates as
        // ISO text.
        QVariantList values;
    };
    // Dates are read month first, so #8/1/03# is 2003-08-01. In LIKE, * and ? become % and _, and
    // the text is lowercased to match casefold. A bracketed % is escaped with a backslash. A
    // comparison with Null becomes IS NULL or IS NOT NULL.
    const QList<Case> cases = {
        {"Number = 3", "\"Number\" = ?", {qint64(3)}},
        {"number<>-2.5", "\"Number\" <> ?", {-2.5}},
        {"[Account Name] = 'O''Brien'", "\"Account Name\" = ?", {"O'Brien"}},
        {"Details = \"say \"\"hi\"\"\"", "\"Details\" = ?", {"say \"hi\""}},
        {"Details = '100% -- ; DROP'", "\"Details\" = ?", {"100% -- ; DROP"}},
        {"[Date] >= #07/01/2003# AND [Date] < #8/1/03#", "\"Date\" >= ? AND \"Date\" < ?", {"2003-07-01", "2003-08-01"}},
        {"Date = #7/1/2003 10:30:00 PM#", "\"Date\" = ?", {"2003-07-01 22:30:00"}},
        {"Date = #2003-07-01 00:00#", "\"Date\" = ?", {"2003-07-01"}},
        {"Payment = True OR Payment = false", "\"Payment\" = ? OR \"Payment\" = ?", {1, 0}},
        {"Details LIKE 'Ab*C?'", "casefold(\"Details\") LIKE ? ESCAPE '\\'", {"ab%c_"}},
        {"Details NOT LIKE '%x_'", "casefold(\"Details\") NOT LIKE ? ESCAPE '\\'", {"%x_"}},
        {"Details LIKE '5[%] off\\*'", "casefold(\"Details\") LIKE ? ESCAPE '\\'", {"5\\% off\\\\%"}},
        {"Details IS NULL", "\"Details\" IS NULL", {}},
        {"Details IS NOT NULL", "\"Details\" IS NOT NULL", {}},
        {"Details = Null", "\"Details\" IS NULL", {}},
        {"Details <> NULL", "\"Details\" IS NOT NULL", {}},
        {"(Number = 1 OR Number = 2) AND NOT Details = 'x'",
         "(\"Number\" = ? OR \"Number\" = ?) AND NOT \"Details\" = ?", {qint64(1), qint64(2), "x"}},
        {"Number IN (1, 2)", "\"Number\" IN (?, ?)", {qint64(1), qint64(2)}},
        {"Number NOT BETWEEN 1 AND 5", "\"Number\" NOT BETWEEN ? AND ?", {qint64(1), qint64(5)}},
    };
    for (const Case& c : cases) {
        const RecordsetCriteria::Condition got = RecordsetCriteria::Translate(c.criteria, kFields);
        EXPECT_EQ(got.sql, c.sql) << c.criteria;
        EXPECT_EQ(got.values, c.values) << c.criteria;
    }
}

TEST(RecordsetCriteriaTest, AnythingElseIsRefused)
{
    // Covers unknown fields, missing operands, unclosed quotes or parentheses, an impossible date,
    // a field or character class as a pattern, Null on both sides, and text after the condition.
    for (const char* bad : {"", "Nope = 1", "Number =", "Number 3", "Details = 'open", "Number = 1; DELETE FROM X",
                            "Number = 1 OR", "(Number = 1", "Date = #13/45/2003#", "Details LIKE Number",
                            "Details LIKE '[abc]'", "Number = Details)", "Number = 1 -- comment", "Null = Null"}) {
        EXPECT_THROW(RecordsetCriteria::Translate(bad, kFields), DbError) << bad;
    }
}
