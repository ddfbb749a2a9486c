#include "LedgerFixture.h"

using namespace TotalsOptions;

// The scratch rows a run leaves: its user's rows replaced, everyone else's kept.
class TotalsScratchRowsTest : public LedgerFixture {
public:
    int count(const QString& table, const QString& where, const QVariantList& values = {})
    {
        return Db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
    }
};

TEST_F(TotalsScratchRowsTest, ARunReplacesItsUsersRowsAndKeepsEveryoneElses)
{
    row("2025-03-05", "1001", 11);
    row("2025-02-05", "4001", 7);
    const int chart = Db::scalar(db(), "SELECT COUNT(*) FROM BAccounts").toInt();
    totals("2025-03-01", "2025-03-31", 0, "2025-01-01", "Anna");
    const QStringList alone = dump("ZAccountTotals", "Anna");
    const QStringList aloneStaging = dump("ZAccountTotalsYTD", "Anna");
    ASSERT_EQ(alone.size(), chart);
    ASSERT_FALSE(aloneStaging.isEmpty());

    // The user alone: a second run gives the same rows.
    totals("2025-03-01", "2025-03-31", 0, "2025-01-01", "Anna");
    EXPECT_EQ(dump("ZAccountTotals", "Anna"), alone);
    EXPECT_EQ(dump("ZAccountTotalsYTD", "Anna"), aloneStaging);

    // Rows of another user, whatever the name sorts as, stay; the user's own, under any spelling of
    // the name, go.
    const QVariant others[] = {QVariant(), QStringLiteral("Aaron"), QStringLiteral("Zoe"), QVariant(42)};
    for (const QVariant& other : others) {
        SCOPED_TRACE(other.toString().toStdString());
        for (const char* table : {"ZAccountTotals", "ZAccountTotalsYTD"})
            Db::exec(db(),
                QStringLiteral("INSERT INTO %1 (Username, Account, Amount) VALUES (?, '1001', 5), ('ANNA', '1001', 5)")
                    .arg(table),
                {other});
        totals("2025-03-01", "2025-03-31", 0, "2025-01-01", "Anna");
        EXPECT_EQ(dump("ZAccountTotals", "Anna"), alone);
        EXPECT_EQ(dump("ZAccountTotalsYTD", "Anna"), aloneStaging);
        for (const char* table : {"ZAccountTotals", "ZAccountTotalsYTD"}) {
            SCOPED_TRACE(table);
            EXPECT_EQ(count(table, "Username IS NOT ? OR Username IS NULL", {QStringLiteral("Anna")}), 1);
            EXPECT_EQ(count(table, "Username = 'ANNA' COLLATE BINARY"), 0);
            Db::exec(db(), QStringLiteral("DELETE FROM %1 WHERE Username IS NOT 'Anna' OR Username IS NULL").arg(table));
        }
    }
    // And another user's run, beside the user's rows.
    totals("2025-03-01", "2025-03-31", KeepTaxInclusive, "2025-01-01", "Ben");
    const QStringList ben = dump("ZAccountTotals", "Ben");
    totals("2025-03-01", "2025-03-31", 0, "2025-01-01", "Anna");
    EXPECT_EQ(dump("ZAccountTotals", "Anna"), alone);
    EXPECT_EQ(dump("ZAccountTotals", "Ben"), ben);
}
