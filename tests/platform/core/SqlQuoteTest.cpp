/*
 * Checks that `Db::SqlQuote` and `SqlQuoteDouble` double single quotes, keep quotes that are
 * already doubled, and leave other SQL characters unchanged.
 */
#include "platform/Db.h"

#include <gtest/gtest.h>

TEST(SharedText, SqlQuoteIsIdempotent)
{
    EXPECT_EQ(Db::SqlQuote("O'Brien"), "O''Brien");
    EXPECT_EQ(Db::SqlQuote("O''Brien"), "O''Brien");
    EXPECT_EQ(Db::SqlQuote(Db::SqlQuote("a'b'''c")), Db::SqlQuote("a'b'''c"));
    EXPECT_EQ(Db::SqlQuoteDouble("say \"hi\""), "say \"\"hi\"\"");
    EXPECT_EQ(Db::SqlQuoteDouble("say \"\"hi\"\""), "say \"\"hi\"\"");
    EXPECT_EQ(Db::SqlQuote("100% _x_; --"), "100% _x_; --");
}
