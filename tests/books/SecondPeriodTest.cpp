#include "EveryWriterBooks.h"

#include "accounts/PeriodService.h"

// A file that reaches its second year: the menu's new period started after a year of rows, the
// new period's openings typed in one of two ways, then rows of the new year. The year 1 July
// 2024 to 30 June 2025 opens with 10,000 in the bank; a sale of 1,100 with GST on 1 May 2025
// leaves 11,100 in the bank, GST of 100 owed and funds of 11,000 at its end.
class SecondPeriodTest : public EveryWriterBooks {
protected:
    // The balance sheet of a day as the statements read it: each asset and liability account's
    // own figure as the balance sheet shows it (what a liability owes positive), by code; the
    // opening balances screen takes a liability with a minus sign (liabilities names them).
    QHash<QString, double> sheet(const QDate& day, QSet<QString>* liabilities = nullptr)
    {
        QHash<QString, double> out;
        const StatementTotals::Totals t
            = StatementTotals::Calculate(db(), env().UserName(), StatementTotals::YearStart(db(), day), day, false);
        for (const StatementTotals::Account& a : t.accounts)
            if ((a.reportRole == "A" || a.reportRole == "L") && Money::Cents(a.amount) != 0 && !a.code.contains(" - ")) {
                out.insert(a.code, Money::Cents(a.reportRole == "L" ? -a.amount : a.amount));
                if (liabilities && a.reportRole == "L") liabilities->insert(a.code);
            }
        return out;
    }
    double printedBank(const QDate& from, const QDate& to)
    {
        return BookFigures::printed(BalanceSheetReport().Build(BookFigures::dates(from, to), db()), "AssetDetail", "5001")
            .value_or(0);
    }
    double funds(const QDate& from, const QDate& to)
    {
        return BookFigures::field(BalanceSheetReport().Build(BookFigures::dates(from, to), db()), "ProprietorTotal");
    }
    // The menu's "Start a new accounting period", answered Yes.
    void startNewPeriod()
    {
        prompt.answers = {MsgBox::Yes};
        ASSERT_EQ(PeriodService::StartNewPeriod(db(), QDate(2025, 8, 1)), PeriodService::Outcome::Started);
    }
    qint64 activePeriod() { return Db::scalar(db(), "SELECT [Number] FROM UPeriods WHERE Active <> 0").toLongLong(); }
    void typeOpening(qint64 period, const QString& account, double amount)
    {
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = ? AND [Period] = ?",
                 {amount, account, period});
    }
};

TEST_F(SecondPeriodTest, TheNewPeriodOpensWhereTheOldClosedAndTheOldReadsTheSame)
{
    const QDate start(2024, 7, 1), lastDay(2025, 6, 30), firstDay(2025, 7, 1), july(2025, 7, 31);
    for (const char* model : kModels)
        for (const char* typing : {"nothing typed", "only the bank typed", "every closing typed"}) {
            SCOPED_TRACE(std::string(model) + ", " + typing);
            const bool bankTyped = std::string(typing) != "nothing typed";
            const bool everyClosingTyped = std::string(typing) == "every closing typed";
            freshFile();
            openBooks(model);
            row(QDate(2025, 5, 1), false, "1001.1", 1100, "Catering", QDate(2025, 5, 2));
            QSet<QString> liabilities;
            const QHash<QString, double> closing = sheet(lastDay, &liabilities);
            EXPECT_DOUBLE_EQ(closing.value("5001"), 11100);
            EXPECT_DOUBLE_EQ(funds(start, lastDay), 11000);

            startNewPeriod();
            const qint64 second = activePeriod();
            if (bankTyped) typeOpening(second, "5001", 11100);
            if (everyClosingTyped) {
                for (auto it = closing.cbegin(); it != closing.cend(); ++it)
                    typeOpening(second, it.key(), liabilities.contains(it.key()) ? -it.value() : it.value());
                typeOpening(second, "7001", 11000);
            }
            // The first day of the new period is the last day of the old, account by account.
            EXPECT_EQ(sheet(firstDay), closing);
            EXPECT_DOUBLE_EQ(funds(firstDay, firstDay), 11000);
            EXPECT_DOUBLE_EQ(Db::scalar(db(), "SELECT OpeningAmount FROM BOpeningBalances WHERE Account = '7001' AND [Period] = ?",
                                        {second}).toDouble(), 11000);
            // The cashbook report and the reconciliation open the new period with the same bank.
            EXPECT_DOUBLE_EQ(CashbookReports::Reconcile(db(), firstDay, firstDay).cashbook, 11100);

            // The GST paid to the tax office in July clears what was owed at the year end.
            row(QDate(2025, 7, 28), true, "6107", 100, "GST to the tax office", QDate(2025, 7, 29));
            const ReportModel bs = BalanceSheetReport().Build(BookFigures::dates(firstDay, july), db());
            EXPECT_DOUBLE_EQ(printedBank(firstDay, july), 11000);
            EXPECT_DOUBLE_EQ(CashbookReports::Reconcile(db(), firstDay, july).cashbook, 11000);
            EXPECT_NEAR(BookFigures::field(bs, "AssetTotal") - BookFigures::field(bs, "LiabilityTotal"),
                        BookFigures::field(bs, "ProprietorTotal"), 0.001);
            EXPECT_DOUBLE_EQ(BookFigures::field(bs, "ProprietorTotal"), 11000);

            // The old year reads as it did, the new period active or not.
            EXPECT_EQ(sheet(lastDay), closing);
            EXPECT_DOUBLE_EQ(printedBank(start, lastDay), 11100);
            EXPECT_DOUBLE_EQ(funds(start, lastDay), 11000);
        }
}
