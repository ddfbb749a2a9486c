#include "ledger/Depreciation.h"

#include "ledger/RawStatement.h"
#include "platform/Db.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// A date from year, month and day as the schedule forms anniversaries: a day past the end of
// the month runs on into the next (29 February in a common year gives 1 March).
QDate dateSerial(int year, int month, int day) { return QDate(year, month, 1).addDays(day - 1); }

// The depreciation year k of an asset runs from anniversary k to anniversary k + 1.
QDate anniversary(const QDate& purchase, int k)
{
    return dateSerial(purchase.year() + k, purchase.month(), purchase.day());
}

double annualAmount(int method, double startingAmount, double wdv, double rate)
{
    if (method == 1) return startingAmount * rate / 100.0;
    if (method == 2) return wdv * rate / 100.0;
    return 0.0;
}

} // namespace

QDate EndOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1); }

namespace {

// The schedule of one asset as the rows it gives (six values each, appended to rows); returns
// the sum of their charges. *since (when given) gains the charges of the periods starting on
// or after sinceDate.
double schedule(qint64 number, const QString& account, const QVariant& purchaseDate, double startingAmount, int method,
    double rate, const QDate& fromDate, const QDate& toDate, QVariantList& rows, const QDate& sinceDate = QDate(),
    double* since = nullptr, const QDate& periodDate = QDate(), double* period = nullptr)
{
    const QDate purchase = vb::DateFromSql(purchaseDate);
    if (!purchase.isValid() || !toDate.isValid()) return 0.0;
    double result = 0.0;
    int year = 0; // the depreciation year the schedule is in
    double wdv = startingAmount;
    double annual = annualAmount(method, startingAmount, wdv, rate);
    double yearLength = anniversary(purchase, 0).daysTo(anniversary(purchase, 1));
    QDate start = purchase;
    while (start < toDate) {
        const QDate end = std::min(EndOfMonth(start).addDays(1), toDate);
        const QDate next = anniversary(purchase, year + 1);
        // A period holding an anniversary is split at it; a period starting on one belongs
        // wholly to the new year.
        const qint64 days = start.daysTo(end);
        const qint64 oldDays = (next >= start && next < end) ? start.daysTo(next) : days;
        const qint64 newDays = days - oldDays;

        double charge = std::min(annual / yearLength * double(oldDays), wdv);
        wdv -= charge;
        if (newDays >= 1) {
            ++year;
            yearLength = anniversary(purchase, year).daysTo(anniversary(purchase, year + 1));
            annual = annualAmount(method, startingAmount, wdv, rate);
            const double more = std::min(annual / yearLength * double(newDays), wdv);
            wdv -= more;
            charge += more;
        }
        if (start >= fromDate) {
            rows << number << account << start.year() << start.month() << charge << wdv;
            result += charge;
            if (since && start >= sinceDate) *since += charge;
            if (period && start >= periodDate) *period += charge;
        }
        if (wdv < 1.0) break;
        start = end;
    }
    return result;
}

[[noreturn]] void failed(const QSqlQuery& q)
{
    throw DbError(q.lastError().nativeErrorCode().toInt(),
        q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
}

// Writes schedule rows into ZDepreciation through one prepared statement.
void writeSchedule(QSqlDatabase db, const QVariantList& rows)
{
    if (rows.isEmpty()) return;
    RawStatement q(RawStatement::handleOf(db),
        "INSERT INTO ZDepreciation ([Number], Account, [Year], [Month], AmountDepreciated, WDVRemaining) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    for (qsizetype first = 0; first + 6 <= rows.size(); first += 6) {
        for (int i = 0; i < 6; ++i) q.bind(1 + i, rows[first + i]);
        q.execute();
    }
}

} // namespace

double CalculateAssetDepreciation(QSqlDatabase db, qint64 Number, const QString& Account, const QVariant& PurchaseDate,
    double StartingAmount, int Method, double Rate, const QDate& FromDate, const QDate& ToDate)
{
    Transaction tx(db);
    Db::exec(db, "DELETE FROM ZDepreciation WHERE [Number] = ?", {Number}).finish();
    QVariantList rows;
    const double result = schedule(Number, Account, PurchaseDate, StartingAmount, Method, Rate, FromDate, ToDate, rows);
    writeSchedule(db, rows);
    tx.commit();
    return result;
}

double CalculateDepreciation(QSqlDatabase db, const QString& Username, const QDate& FromDate, const QDate& ToDate,
    bool WithTotals, const QDate& SinceDate, double* Since, const QDate& PeriodStart, double* Period,
    QList<SaleGain>* Gains)
{
    Transaction tx(db);
    Db::exec(db, "DELETE FROM ZDepreciation").finish();
    if (WithTotals) Db::exec(db, "DELETE FROM ZDepreciationTotals WHERE Username = ?", {Username}).finish();

    struct Asset {
        qint64 number;
        QString account;
        QVariant date;
        double cost;
        int method;
        double rate;
        QDate sellDate;
        double proceeds;
    };
    QList<Asset> assets;
    {
        QSqlQuery q = Db::exec(db,
            "SELECT [Number], Account, [Date], COALESCE(StartingAmount, 0), COALESCE(Method, 0), "
            "COALESCE(Rate, 0), SellDate, (SELECT TOTAL(s.Amount / (1 + COALESCE(c.Rate, 0))) FROM BTransactions AS s "
            "LEFT JOIN BAccounts AS a ON a.Account = s.Account LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
            "WHERE s.DepreciationNumber = q.[Number] AND s.Depreciation <> 0 AND s.Payment = 0) "
            "FROM QDepreciation AS q ORDER BY [Number]");
        while (q.next())
            assets.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2), q.value(3).toDouble(),
                q.value(4).toInt(), q.value(5).toDouble(), vb::DateFromSql(q.value(6)), q.value(7).toDouble()});
    }

    // An asset's depreciation to a day, its proceeds and its gain are money: each to the cent.
    const auto cents = Money::Cents;
    double total = 0.0;
    double since = 0.0;
    double period = 0.0;
    QVariantList rows;
    // The statements of the assets' totals, each prepared once for all the assets.
    QSqlQuery gainOnSale(db), sold(db), held(db);
    const auto run = [](QSqlQuery& q, const char* sql, const QVariantList& values) {
        if (q.lastQuery().isEmpty() && !q.prepare(QString::fromLatin1(sql))) failed(q);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) failed(q);
        q.finish();
    };
    for (const Asset& a : assets) {
        // An asset bought after the range is not held in it.
        if (WithTotals && vb::DateFromSql(a.date).isValid() && vb::DateFromSql(a.date) >= ToDate) continue;
        const QDate end = a.sellDate.isValid() ? std::min(a.sellDate, ToDate) : ToDate;
        const double dep = schedule(a.number, a.account, a.date, a.cost, a.method, a.rate, FromDate, end, rows,
            SinceDate, Since ? &since : nullptr, PeriodStart, Period ? &period : nullptr);
        total += dep;
        if (!WithTotals) continue;
        // ToDate is the day after the range: an asset sold on it is still held in the range.
        if (a.sellDate.isValid() && a.sellDate < ToDate) {
            // Sold: its gain or loss on the proceeds without GST is booked, in the year to date when
            // sold since SinceDate and in the period when sold since PeriodStart (with neither
            // date, in the period figure), and it leaves its account's written-down value.
            const double gain = cents(a.proceeds) - (a.cost - cents(dep));
            const bool inYear = !SinceDate.isValid() || a.sellDate >= SinceDate;
            const bool inPeriod = !PeriodStart.isValid() || a.sellDate >= PeriodStart;
            const QString role = gain > 0 ? SystemRole::ProfitOnSale : SystemRole::LossOnSale;
            if (Gains) {
                Gains->append({inPeriod ? gain : 0.0, inYear && SinceDate.isValid() ? gain : 0.0, role});
            } else {
                run(gainOnSale,
                    "UPDATE ZAccountTotals SET Amount = COALESCE(Amount, 0) + ?, YTD = COALESCE(YTD, 0) + ? "
                    "WHERE Username = ? AND Account IN (SELECT Account FROM BAccounts WHERE SpecialRole = ?)",
                    {inPeriod ? gain : 0.0, inYear && SinceDate.isValid() ? gain : 0.0, Username, role});
            }
            run(sold,
                "INSERT INTO ZDepreciationTotals (Username, Account, Cost, Depreciation, [Remove]) "
                "VALUES (?, ?, 0, 0, 1) ON CONFLICT (Username, Account) DO NOTHING",
                {Username, a.account});
        } else {
            // Held: its cost and depreciation count, and its account is not to be cleared.
            run(held,
                "INSERT INTO ZDepreciationTotals (Username, Account, Cost, Depreciation, [Remove]) "
                "VALUES (?, ?, ?, ?, 0) ON CONFLICT (Username, Account) DO UPDATE SET "
                "Cost = COALESCE(Cost, 0) + excluded.Cost, Depreciation = COALESCE(Depreciation, 0) + "
                "excluded.Depreciation, [Remove] = 0",
                {Username, a.account, a.cost, cents(dep)});
        }
    }
    writeSchedule(db, rows);
    tx.commit();
    if (Since) *Since = -since;
    if (Period) *Period = -period;
    return -total;
}
