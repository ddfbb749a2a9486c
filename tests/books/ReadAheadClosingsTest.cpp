#include "EveryWriterBooks.h"

#include "ledger/TotalsCarry.h"
#include "ledger/TotalsReadAhead.h"

#include <QCoreApplication>
#include <sqlite3.h>

using namespace BookFigures;

// The closings a login's read-ahead works out a part at a time (TotalsCarry::Parts), against the
// closings a report works out whole, on books written by the program's writers over three
// periods.
class ReadAheadClosingsTest : public EveryWriterBooks {
protected:
    void TearDown() override
    {
        TotalsReadAhead::Stop();
        TotalsReadAhead::SetSmallestParts(false);
        TotalsReadAhead::SetTurnBudget(30);
        EveryWriterBooks::TearDown();
    }

    // The figures of one set that are not those of the other (to a millionth of a cent), as text.
    static QStringList differences(const QMap<QString, double>& parts, const QMap<QString, double>& whole)
    {
        QStringList out;
        QStringList names = parts.keys() + whole.keys();
        names.removeDuplicates();
        names.sort();
        const auto shown = [](const QMap<QString, double>& m, const QString& name) {
            return m.contains(name) ? QString::number(m.value(name), 'f', 8) : QStringLiteral("(none)");
        };
        for (const QString& name : names)
            if (!parts.contains(name) || !whole.contains(name) || std::abs(parts.value(name) - whole.value(name)) >= 1e-8)
                out << QStringLiteral("%1: in parts %2, whole %3").arg(name, shown(parts, name), shown(whole, name));
        return out;
    }

    // The report of the active year on a connection of its own (the closings it works out kept in
    // the file); with forget, the file's kept closings emptied first, so they are worked out from
    // the rows alone. How many closings the report set out to work out (each begins by finding the
    // period before), and the closings the file then keeps.
    QMap<QString, double> reportedOn(const QString& name, bool forget, bool readAhead, int* workedOut)
    {
        QMap<QString, double> figures;
        {
            QSqlDatabase on = Db::open(name, env().ConnectionString());
            if (forget) Db::exec(on, "DELETE FROM ZCarriedClosings");
            if (readAhead) {
                TotalsReadAhead::Start(on, env().UserName(), kThirdYear.from, kThirdYear.to);
                for (int turns = 0; TotalsReadAhead::TurnsLeft() > 0 && turns < 200000; ++turns) QCoreApplication::processEvents();
                EXPECT_EQ(TotalsReadAhead::TurnsLeft(), 0);
            }
            QStringList sent;
            sqlite3* h = Db::handleOf(on);
            sqlite3_trace_v2(h, SQLITE_TRACE_STMT, [](unsigned, void* context, void* statement, void*) -> int {
                static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
                return 0;
            }, &sent);
            BalanceSheetReport().Build(dates(kThirdYear.from, kThirdYear.to), on);
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
            *workedOut = int(sent.filter("SELECT substr(PeriodStart, 1, 10) FROM UPeriods WHERE PeriodStart <").size());
            figures = storedFigures(on);
            on.close();
        }
        QSqlDatabase::removeDatabase(name);
        return figures;
    }
};

// The three years every writer writes (writeThreeYears), in either model: among them, on one
// expense account and one income account, several spread rows reaching past each year end, each to
// a day of its own, so that a login's read-ahead reads an account's spread rows in several parts. A
// login's read-ahead, its parts as small as parts get (a day of the rows' reach, an account, a
// line, a payment), works out every closing the active year needs; its first report keeps them in
// the file. Each, figure by figure (every account's closing and written-down value, not only what
// the statements print), is the closing a report on a connection that kept nothing works out whole
// from the rows.
TEST_F(ReadAheadClosingsTest, ClosingsGatheredInTheSmallestPartsAreTheClosingsWorkedOutWhole)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        writeThreeYears(model);
        // Spread rows of one account reaching past a year end, each to a day of its own.
        EXPECT_GE(count("SELECT COUNT(DISTINCT max(AccruedTo, [Date])) FROM BTransactions WHERE Accrued <> 0 "
                        "AND Account = '4009' AND AccruedTo > '2025-07-01'"),
                  3);

        int workedOut = 0;
        const QMap<QString, double> whole = reportedOn("ClosingsWhole", true, false, &workedOut);
        // The first period's (the written-down values of the day before it) and the next two.
        EXPECT_EQ(workedOut, 3);
        EXPECT_EQ(TotalsCarry::StoredClosings(db()).size(), 3);
        EXPECT_GT(whole.size(), 10);

        TotalsReadAhead::SetSmallestParts(true);
        // No turn is cut off at its budget, however busy the machine: every closing is the
        // read-ahead's, none left to the report.
        TotalsReadAhead::SetTurnBudget(600000);
        const QMap<QString, double> parts = reportedOn("ClosingsInParts", true, true, &workedOut);
        TotalsReadAhead::SetSmallestParts(false);
        TotalsReadAhead::SetTurnBudget(30);
        EXPECT_EQ(workedOut, 0);
        const QStringList differ = differences(parts, whole);
        EXPECT_TRUE(differ.isEmpty()) << differ.join("\n").toStdString();
    }
}
