/*
 * Builds three reports as ReportModels, each with a title and one Detail section, and registers
 * them by name. Each builder reads its date parameter first and returns a model with only the
 * headings (and, for the bank slip, the settings fields) when the date is invalid. Days are
 * queried as half-open ranges from the day up to the next one, so any time on that day is included
 * and the next midnight is not.
 */
#include "medical/AppointmentReports.h"

#include "medical/BillRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/ReferenceCodes.h"
#include "platform/ReportBuilder.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QHash>

namespace AppointmentReports {

namespace {

using K = Report::Kind;
using S = Report::Style;

// The rows of alias dated on one day (two values: the day and the next).
QString dayOf(const char* alias) { return QStringLiteral("%1.[Date] >= ? AND %1.[Date] < ?").arg(QLatin1String(alias)); }

// Lists one row per filled practitioner cell of the timesheet lines dated from StartDate to
// EndDate inclusive, with a caption row before each new day.
ReportModel Schedule(const ReportParameters& p, QSqlDatabase db)
{
    ReportModel m;
    m.title = QStringLiteral("Appointment Schedule");
    Report::Section& s = m.addSection(QStringLiteral("Detail"), {{QStringLiteral("Time"), K::Text},
                                                                  {QStringLiteral("Practitioner"), K::Text},
                                                                  {QStringLiteral("Patient"), K::Text}});
    s.heading = true;
    const QDate from = p.date(QStringLiteral("StartDate")), to = p.date(QStringLiteral("EndDate"));
    if (!from.isValid() || !to.isValid()) return m;
    struct Practitioner {
        QString name;
        QString field;
    };
    QList<Practitioner> practitioners;
    QSqlQuery o = Db::exec(db, QStringLiteral("SELECT [Name], BoundColumn FROM MOperators ORDER BY BoundColumn, [Number]"));
    while (o.next()) {
        // Only BoundColumn 0 to 15 maps to a Client_N column; an operator with BoundColumn 3 reads
        // l.[Client_3], others are dropped.
        const int column = o.value(1).toInt();
        if (column < 0 || column > 15) continue;
        practitioners << Practitioner{o.value(0).toString(), Db::identifier(QStringLiteral("Client_%1").arg(column))};
    }
    // With no practitioners the query would have no patient columns, so the report stays empty.
    if (practitioners.isEmpty()) return m;
    QStringList fields;
    for (const Practitioner& pr : practitioners) fields << QStringLiteral("l.[%1]").arg(pr.field);
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT s.[Date], l.[Time], %1 FROM MTimesheetLines AS l "
                                          "INNER JOIN MTimesheets AS s ON s.[Number] = l.SheetNumber "
                                          "WHERE s.[Date] >= ? AND s.[Date] < ? ORDER BY s.[Date], s.[Number], l.[Time]")
                               .arg(fields.join(QStringLiteral(", "))),
                           {vb::SqlDate(from), vb::SqlDate(to.addDays(1))});
    // shown starts as a null date that no real day equals, so the first filled cell gets a
    // caption; a day whose cells are all empty gets none.
    QDate shown;
    while (q.next()) {
        const QDate day = vb::DateFromSql(q.value(0));
        for (int i = 0; i < practitioners.size(); ++i) {
            // Patient columns start at index 2, after date and time.
            const QString patient = q.value(2 + i).toString().trimmed();
            if (patient.isEmpty()) continue;
            if (day != shown) {
                s.rows << Report::Row{{vb::FormatDate(day, QStringLiteral("dddd, d mmmm yyyy")), QVariant(), QVariant()}, S::Caption};
                shown = day;
            }
            // Only the first five characters of the time are shown, so 09:30:00 appears as 09:30.
            s.rows << Report::Row{{q.value(1).toString().left(5), practitioners[i].name, patient}};
        }
    }
    return m;
}

// Gives one row per posted bill on a timesheet dated StartDate: the bill's lines are split by
// BillRules::RouteOf into Medicare, Vet Affairs and patient parts, and the patient's payments
// dated that day are summed by payment type.
ReportModel Daybook(const ReportParameters& p, QSqlDatabase db)
{
    ReportModel m;
    m.title = QStringLiteral("Daybook Report");
    const QStringList money = {QStringLiteral("Billing"), QStringLiteral("Cash"), QStringLiteral("Cheque"), QStringLiteral("Credit"),
                               QStringLiteral("Account"), QStringLiteral("Medicare"), QStringLiteral("Vet Affairs"),
                               QStringLiteral("Workers Comp"), QStringLiteral("Total")};
    QList<Report::Column> columns{{QStringLiteral("Patient"), K::Text}};
    for (const QString& c : money) columns << Report::Column{c, K::Money};
    Report::Section& s = m.addSection(QStringLiteral("Detail"), columns);
    const QDate day = p.date(QStringLiteral("StartDate"));
    if (!day.isValid()) return m;
    const QVariantList dayValues{vb::SqlDate(day), vb::SqlDate(day.addDays(1))};

    QSqlQuery bills = Db::exec(db,
                               QStringLiteral("SELECT b.[Number], COALESCE(c.[Name], b.Client), b.InvoiceNumber "
                                              "FROM MBills AS b INNER JOIN MTimesheets AS s ON s.[Number] = b.SheetNumber "
                                              "LEFT JOIN BClients AS c ON c.[Number] = b.Client "
                                              "WHERE b.Posted <> 0 AND ") + dayOf("s") +
                                   QStringLiteral(" ORDER BY b.SheetLineNumber, b.BoundColumn, b.[Number]"),
                               dayValues);
    // totals has one entry per money column, in the same order as each row.
    QList<double> totals(money.size(), 0.0);
    while (bills.next()) {
        const qint64 bill = bills.value(0).toLongLong();
        double medicare = 0, repat = 0, patient = 0;
        // This query runs once per bill.
        QSqlQuery lines = Db::exec(db, QStringLiteral("SELECT BillCode, Fee, Medicare, Gap, Repat, Total FROM MBillLines "
                                                      "WHERE BillNumber = ?"),
                                   {bill});
        while (lines.next()) {
            BillRules::Line l;
            l.BillCode = lines.value(0).toString();
            l.Fee = lines.value(1).toDouble(), l.Medicare = lines.value(2).toDouble(), l.Gap = lines.value(3).toDouble();
            l.Repat = lines.value(4).toDouble(), l.Total = lines.value(5).toDouble();
            const BillRules::Route r = BillRules::RouteOf(l);
            medicare += r.MedicareAmount, repat += r.RepatAmount, patient += r.PatientAmount;
        }
        double cash = 0, cheque = 0, credit = 0;
        // Sums the bill's payments per payment type from the debtors payments table, dated by the
        // parent transaction t on the same day; the invoice number binds to the first ?, and
        // payments against invoice 0 are never counted.
        QSqlQuery paid = Db::exec(db,
                                  QStringLiteral("SELECT t.PaymentType, SUM(p.Amount) FROM %1 AS p "
                                                 "INNER JOIN BTransactions AS c ON c.[Number] = p.TransactionNumber "
                                                 "INNER JOIN BTransactions AS t ON t.[Number] = c.ParentNumber "
                                                 "WHERE p.InvoiceNumber = ? AND p.InvoiceNumber <> 0 AND ")
                                          .arg(InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Payments)) +
                                      dayOf("t") + QStringLiteral(" GROUP BY t.PaymentType"),
                                  {bills.value(2), dayValues[0], dayValues[1]});
        while (paid.next()) {
            const QString type = paid.value(0).toString();
            const double amount = paid.value(1).toDouble();
            // Cash and Cheque are matched by name in any case; every other payment type counts as
            // Credit.
            if (type.compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0) cash += amount;
            else if (type.compare(QLatin1String("Cheque"), Qt::CaseInsensitive) == 0) cheque += amount;
            else credit += amount;
        }
        // Account is what the patient still owes after that day's payments: a patient part of 50
        // with 20 paid in cash gives 30.
        const double account = Money::Cents(patient - cash - cheque - credit);
        // Workers Comp is always 0. Since cash, cheque, credit and account add back to the patient
        // part, Total matches Billing up to rounding: with Medicare 30 added to the example,
        // Billing and Total are both 80.
        const QList<double> row{Money::Cents(medicare + repat + patient), Money::Cents(cash), Money::Cents(cheque),
                                Money::Cents(credit), account, Money::Cents(medicare), Money::Cents(repat), 0,
                                Money::Cents(cash + cheque + credit + account + medicare + repat)};
        QVariantList cells{bills.value(1).toString()};
        for (int i = 0; i < row.size(); ++i) {
            cells << row[i];
            totals[i] += row[i];
        }
        s.rows << Report::Row{cells};
    }
    // No bills means no Total row.
    if (s.rows.isEmpty()) return m;
    QVariantList cells{QStringLiteral("Total")};
    // Totals are rounded again because adding doubles can leave fractions of a cent.
    for (double t : totals) cells << Money::Cents(t);
    s.rows << Report::Row{cells, S::Total};
    return m;
}

// Lists the cheques banked on Date under a cash-draw banking transaction, with cash gathered into
// one line and the bank details taken from settings.
ReportModel BankSummary(const ReportParameters& p, QSqlDatabase db)
{
    ReportModel m;
    m.title = QStringLiteral("Bank Summary Slip");
    const QDate day = p.date(QStringLiteral("Date"));
    auto setting = [&db](const char* name) { return AppEnvironment::GetSetting(db, QString::fromLatin1(name)).trimmed(); };
    m.setField(QStringLiteral("AccountName"), setting("BankAccount"));
    QStringList number;
    // Empty settings are left out of the account number, so BSB and number join as "BSB / number"
    // only when both are set.
    for (const char* name : {"BankBSB", "BankAccountNumber"})
        if (!setting(name).isEmpty()) number << setting(name);
    m.setField(QStringLiteral("AccountNumber"), number.join(QStringLiteral(" / ")));
    m.setField(QStringLiteral("BranchName"), setting("BankBranch"));
    m.setField(QStringLiteral("Date"), day.isValid() ? QVariant(day) : QVariant(), K::Date);
    Report::Section& s = m.addSection(QStringLiteral("Detail"), {{QStringLiteral("Drawer"), K::Text},
                                                                  {QStringLiteral("Bank"), K::Text},
                                                                  {QStringLiteral("A/C"), K::Text},
                                                                  {QStringLiteral("BSB"), K::Text},
                                                                  {QStringLiteral("Cheque No."), K::Text},
                                                                  {QStringLiteral("Amount"), K::Money}});
    // With no valid date the slip keeps its header fields but has no rows, not even Cash or Total.
    if (!day.isValid()) return m;
    // Rows are the children of banking transactions dated on the day; each amount is Amount times
    // AmountMultiplier, and the drawer falls back to Details when ChequeName is blank.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT c.PaymentType, COALESCE(NULLIF(TRIM(c.ChequeName), ''), c.Details), c.ChequeBank, "
                                          "c.ChequeAccount, c.ChequeBSB, c.PaymentNumber, c.Amount * c.AmountMultiplier "
                                          "FROM BTransactions AS c INNER JOIN BTransactions AS b ON c.ParentNumber = b.[Number] "
                                          "WHERE b.ReferenceCode = ") + ReferenceCode::Sql({ReferenceCode::CashDrawBanking}) + QStringLiteral(" AND ") +
                               dayOf("b") + QStringLiteral(" ORDER BY b.[Number], c.SortDate, c.[Number]"),
                           {vb::SqlDate(day), vb::SqlDate(day.addDays(1))});
    double cash = 0, total = 0;
    while (q.next()) {
        const double amount = Money::Cents(q.value(6).toDouble());
        // Total counts every row, cash included, while only non-cash rows are listed: a 100 cheque
        // and 40 cash give one cheque row, Cash 40 and Total 140.
        total += amount;
        if (q.value(0).toString().compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0) {
            cash += amount;
            continue;
        }
        s.rows << Report::Row{{q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), amount}};
    }
    s.rows << Report::Row{{QStringLiteral("Cash"), QVariant(), QVariant(), QVariant(), QVariant(), Money::Cents(cash)}};
    s.rows << Report::Row{{QStringLiteral("Total"), QVariant(), QVariant(), QVariant(), QVariant(), Money::Cents(total)}, S::GrandTotal};
    return m;
}

} // namespace

// The names are the keys the registry finds each builder by.
void Register(ReportBuilderRegistry& registry)
{
    registry.add(QStringLiteral("MedicalSchedule"), &Schedule);
    registry.add(QStringLiteral("Daybook"), &Daybook);
    registry.add(QStringLiteral("BankSummary"), &BankSummary);
}

} // namespace AppointmentReports
