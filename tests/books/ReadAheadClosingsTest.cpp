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

    // Every figure of every closing the file keeps that a process would take, by closing and
    // figure: "2025-07-01 accruals: closing 5005", say.
    static QMap<QString, double> storedFigures(QSqlDatabase on)
    {
        QMap<QString, double> out;
        for (const TotalsCarry::StoredClosing& c : TotalsCarry::StoredClosings(on)) {
            const QString closing = c.periodStart + ' ' + c.model + ": ";
            out.insert(closing + "follows a period", c.followsPeriod ? 1 : 0);
            for (auto it = c.closing.cbegin(); it != c.closing.cend(); ++it)
                out.insert(closing + "closing " + QString::fromUtf8(it.key()), it.value());
            for (auto it = c.writtenDown.cbegin(); it != c.writtenDown.cend(); ++it)
                out.insert(closing + "written down " + QString::fromUtf8(it.key()), it.value());
        }
        return out;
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

    const Range kThirdYear{"the third year", QDate(2026, 7, 1), QDate(2027, 6, 30)};
};

// Three years, each a period of its own, written by the program's writers in either model: sales
// and purchases, an asset bought (its written-down value carried), invoices paid in the year after
// theirs or ahead of their date, an instalment with its GST prepaid across a year end, takings left
// in the drawer over a year end, and on one expense account and one income account several spread
// rows reaching past each year end, each to a day of its own, so that a login's read-ahead reads
// an account's spread rows in several parts. A login's read-ahead, its parts as small as parts
// get (a day of the rows' reach, an account, a line, a payment), works out every closing the
// active year needs; its first report keeps them in the file. Each, figure by figure (every
// account's closing and written-down value, not only what the statements print), is the closing
// a report on a connection that kept nothing works out whole from the rows.
TEST_F(ReadAheadClosingsTest, ClosingsGatheredInTheSmallestPartsAreTheClosingsWorkedOutWhole)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        openBooks(model);
        // The first year.
        buyAsset(QDate(2024, 7, 1), "5503", 1100, 1000, "20", QDate(2024, 7, 2));
        row(QDate(2024, 7, 5), false, "1001.1", 11000, "Catering", QDate(2024, 7, 6));
        row(QDate(2024, 8, 1), true, "3000.1", 3300, "Flour", QDate(2024, 8, 5));
        accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 10, 1), "Shop insurance", QDate(2024, 10, 2));
        accrued(QDate(2025, 2, 10), "4009", 660, QDate(2025, 1, 15), QDate(2025, 8, 15), "Fire cover", QDate(2025, 2, 11));
        accrued(QDate(2025, 5, 20), "4009", 333.33, QDate(2025, 6, 1), QDate(2026, 6, 1), "Public liability", QDate(2025, 5, 21));
        accrued(QDate(2025, 6, 15), "4009", 1000, QDate(2025, 3, 1), QDate(2025, 5, 1), "Cover paid late", QDate(2025, 6, 16));
        accrued(QDate(2025, 3, 3), "1001.1", 1100, QDate(2025, 3, 1), QDate(2025, 9, 1), "Catering contract", QDate(2025, 3, 4),
                false);
        accrued(QDate(2025, 6, 2), "1001.1", 550, QDate(2025, 6, 1), QDate(2025, 12, 1), "Catering deposit", QDate(2025, 6, 3),
                false);
        const qint64 sold = invoice("D", QDate(2025, 5, 1), {{"1001.2", 100, 0.1}, {"1001.2", 40, 0.1}});
        const qint64 half = invoice("D", QDate(2025, 5, 8), {{"1001.2", 200, 0.1}});
        payPart("D", half, lineOf("D", half, 0), 70, QDate(2025, 6, 10), QDate(2025, 6, 11));
        const qint64 ahead = invoice("C", QDate(2025, 8, 5), {{"3000.2", 300, 0.1}});
        pay("C", ahead, QDate(2025, 6, 20), QDate(2025, 6, 21));
        const ScheduledPayments::Created lease = schedule("100", 3, QDate(2025, 6, 15), true);
        instalment(lease.lines.first(), QDate(2025, 6, 16));
        drawer(QDate(2025, 6, 30), false, "Cash", 120, "1004");
        EXPECT_TRUE(startNextPeriod(Typing::OnlyTheBank).isEmpty());

        // The second year.
        bank(QDate(2025, 7, 2), 0, 0, 120);
        pay("D", sold, QDate(2025, 7, 10), QDate(2025, 7, 10));
        instalment(lease.lines[1], QDate(2025, 7, 16));
        row(QDate(2025, 9, 9), false, "1001.1", 2200, "Catering", QDate(2025, 9, 10));
        accrued(QDate(2025, 9, 1), "4009", 1500, QDate(2025, 9, 1), QDate(2026, 9, 1), "Shop insurance", QDate(2025, 9, 2));
        accrued(QDate(2026, 4, 1), "4009", 480, QDate(2026, 4, 1), QDate(2026, 10, 1), "Fire cover", QDate(2026, 4, 2));
        accrued(QDate(2026, 5, 5), "1001.1", 990, QDate(2026, 5, 1), QDate(2026, 11, 1), "Catering contract", QDate(2026, 5, 6),
                false);
        const qint64 late = invoice("D", QDate(2026, 6, 1), {{"1001.2", 500, 0.1}});
        EXPECT_TRUE(startNextPeriod(Typing::Nothing).isEmpty());

        // The third year, active.
        pay("D", late, QDate(2026, 7, 20), QDate(2026, 7, 21));
        row(QDate(2026, 8, 3), true, "3000.1", 440, "Flour", QDate(2026, 8, 4));
        ASSERT_EQ(PeriodService::ReportActivePeriod(db())->PeriodStart, kThirdYear.from);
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
