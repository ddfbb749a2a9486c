/*
 * Builds the aged summary, the overdue summary and the GST report as ReportModels. Both ageing
 * reports call agedByClient, which rebuilds the aged rows for the current user and the report day,
 * then reads them back grouped by client code. Per-client sums are rounded to cents before they go
 * into the grand totals, and part() leaves near-zero amounts blank. The GST report runs one
 * grouped query per ledger, using the accruals or the cash SQL as the AccountingModel setting
 * says. It adds a row per invoice and a total row per ledger, then writes the net GST into two
 * summary fields.
 */
#include "invoices/LedgerReports.h"

#include "invoices/InvoiceAgeing.h"
#include "invoices/InvoiceReports.h"
#include "ledger/InvoiceFreight.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QMap>
#include <QSqlQuery>
#include <array>
#include <cmath>

namespace LedgerReports {

namespace {

using K = Report::Kind;

// The invoices of a ledger aged afresh for the current user, grouped by client code in order.
QMap<QString, QList<InvoiceAgeing::AgedInvoice>> agedByClient(const ReportParameters& parameters, QSqlDatabase db)
{
    const QString user = env().UserName();
    // RebuildAged must run before ReadAged, and both take the same user name, so the read returns
    // the rows aged for this report's day.
    InvoiceAgeing::RebuildAged(db, user, InvoiceAgeing::LedgerOf(parameters.text(QStringLiteral("Spec"))),
                               ReportDay(parameters));
    // QMap keeps its keys sorted, so the client rows come out in order of client code.
    QMap<QString, QList<InvoiceAgeing::AgedInvoice>> out;
    for (const InvoiceAgeing::AgedInvoice& a : InvoiceAgeing::ReadAged(db, user))
        out[a.Client].append(a);
    return out;
}

// A part of what is owed: left empty when there is none.
QVariant part(double v) { return std::abs(v) < 0.005 ? QVariant() : QVariant(Money::Cents(v)); }

} // namespace

QDate ReportDay(const ReportParameters& parameters)
{
    const QDate day = vb::DateFromSql(parameters.value(QStringLiteral("ReportDate")));
    // A missing or unparseable ReportDate gives an invalid date, and then today is used.
    return day.isValid() ? day : services().today();
}

ReportModel AgedSummary::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Aged Summary");
    Report::Section& s = model.addSection(
        QStringLiteral("Detail"),
        {{QStringLiteral("Number"), K::Text}, {QStringLiteral("Name"), K::Text}, {QStringLiteral("Total owed"), K::Money},
         {QStringLiteral("Not due yet"), K::Money}, {QStringLiteral("Current balance"), K::Money},
         {QStringLiteral("30 days balance"), K::Money}, {QStringLiteral("60 days balance"), K::Money},
         {QStringLiteral("90 days balance"), K::Money}, {QStringLiteral("120+ days balance"), K::Money}});
    const auto clients = agedByClient(parameters, db);
    // With no aged invoices the model keeps its empty section and gets no total row.
    if (clients.isEmpty())
        return model;
    // Index 0 holds the total owed and index 1 + bucket holds each ageing bucket, matching the
    // column order after Number and Name.
    std::array<double, 1 + InvoiceAgeing::BucketCount> all{};
    for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
        std::array<double, 1 + InvoiceAgeing::BucketCount> sums{};
        for (const InvoiceAgeing::AgedInvoice& a : it.value()) {
            sums[0] += a.Balance;
            sums[1 + int(InvoiceAgeing::BucketOf(a.DaysOverdue))] += a.Balance;
        }
        Report::Row row;
        row.cells = {it.key(), InvoiceReports::ClientName(db, it.key())};
        for (size_t i = 0; i < sums.size(); ++i) {
            // The total owed column always shows a value, even 0.00; the bucket columns are blank
            // when near zero.
            row.cells << (i == 0 ? QVariant(Money::Cents(sums[i])) : part(sums[i]));
            // The grand total adds the rounded cents of each client, so it equals the sum of the
            // shown rows. Two clients of 10.004 each show 10.00 each and total 20.00.
            all[i] += Money::Cents(sums[i]);
        }
        s.rows.append(row);
    }
    Report::Row total;
    total.style = Report::Style::GrandTotal;
    total.cells = {QVariant(), QStringLiteral("Total")};
    for (size_t i = 0; i < all.size(); ++i)
        total.cells << (i == 0 ? QVariant(all[i]) : part(all[i]));
    s.rows.append(total);
    return model;
}

ReportModel OverdueSummary::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Overdue Summary");
    Report::Section& s = model.addSection(
        QStringLiteral("Detail"),
        {{QStringLiteral("Number"), K::Text}, {QStringLiteral("Name"), K::Text}, {QStringLiteral("Total owed"), K::Money},
         {QStringLiteral("Not due yet"), K::Money}, {QStringLiteral("Overdue amount"), K::Money},
         {QStringLiteral("Days overdue"), K::Number}});
    const auto clients = agedByClient(parameters, db);
    double owed = 0, notDue = 0, overdue = 0;
    for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
        double clientOwed = 0, clientNotDue = 0, clientOverdue = 0;
        // days ends up as the largest DaysOverdue among the client's overdue invoices, which is
        // the oldest late one.
        int days = 0;
        for (const InvoiceAgeing::AgedInvoice& a : it.value()) {
            clientOwed += a.Balance;
            if (a.DaysOverdue > 0) {
                clientOverdue += a.Balance;
                days = std::max(days, a.DaysOverdue);
            } else {
                clientNotDue += a.Balance;
            }
        }
        // days stays 0 only when no invoice has DaysOverdue above 0, so such a client gets no row
        // and adds nothing to the totals.
        if (days == 0)
            continue; // nothing of this client is overdue
        s.rows.append({{it.key(), InvoiceReports::ClientName(db, it.key()), Money::Cents(clientOwed), part(clientNotDue), part(clientOverdue), days}});
        owed += Money::Cents(clientOwed);
        notDue += Money::Cents(clientNotDue);
        overdue += Money::Cents(clientOverdue);
    }
    // No total row is added when no client has anything overdue.
    if (!s.rows.isEmpty())
        s.rows.append({{QVariant(), QStringLiteral("Total"), owed, part(notDue), part(overdue), QVariant()}, Report::Style::GrandTotal});
    return model;
}

ReportModel TaxReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const QDate start = vb::DateFromSql(parameters.value(QStringLiteral("StartDate")));
    const QDate end = vb::DateFromSql(parameters.value(QStringLiteral("EndDate")));
    // Only the exact text "Accruals Accounting" selects the accruals query; any other setting, or
    // none, uses the cash query.
    const bool accruals = AppEnvironment::GetSetting(db, QStringLiteral("AccountingModel")) == QLatin1String("Accruals Accounting");
    // The end bound is the day after EndDate and the SQL uses "<", so everything dated on EndDate
    // itself is counted.
    const QVariantList period{vb::SqlDate(start), vb::SqlDate(end.addDays(1))};

    ReportModel model;
    model.title = QStringLiteral("GST Report");
    // gst[0] receives the debtor GST and gst[1] the creditor GST, following the order of the
    // ledger loop below.
    double gst[2] = {0, 0};
    int ledgerIndex = 0;
    for (const InvoiceLedger::Ledger ledger : {InvoiceLedger::Ledger::Debtors, InvoiceLedger::Ledger::Creditors}) {
        // Per invoice, template and scheduled ones alike: its date, reference, client, amount
        // including tax and the tax in it. A line's GST is what the rate of its account's tax code
        // gives, as the activity statement and the statements count it (a line stored at another
        // rate still prints its own), plus, on a creditor's line, the GST prepaid with it (less, on
        // a later instalment, what that one does not pay again); a payment carries its share of
        // it. The freight counts as one more line of its invoice.
        const QString extra = ledger == InvoiceLedger::Ledger::Creditors ? QStringLiteral("COALESCE(l.ExtraTax, 0)") : QStringLiteral("0");
        // %1 is the invoice table, %2 the extra-tax term, %3 the line source from
        // InvoiceFreight::Lines and %4 (cash only) the payment table. A missing tax code counts as
        // rate 0 and so gives no GST. Accruals example: TotalDue 110 at rate 0.1 gives 110 - 100 =
        // 10. Cash example: a payment of 55 on that line with ExtraTax 5 gives 55 - 50 + 5 * 55 /
        // 110 = 7.5. The CASE skips the share when TotalDue is 0, avoiding a division by zero.
        const QString sql =
            accruals
                ? QStringLiteral("SELECT i.[Number], i.[Date], i.ReferenceNumber, i.Client, SUM(l.TotalDue), "
                                 "SUM(l.TotalDue - l.TotalDue / (1 + COALESCE(c.Rate, 0)) + %2) "
                                 "FROM %1 AS i INNER JOIN %3 AS l ON l.InvoiceNumber = i.[Number] "
                                 "LEFT JOIN BAccounts AS a ON a.Account = l.Account LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
                                 "WHERE l.[Date] >= ? AND l.[Date] < ? "
                                 "GROUP BY i.[Number], i.[Date], i.ReferenceNumber, i.Client ORDER BY i.[Date], i.[Number]")
                : QStringLiteral("SELECT i.[Number], i.[Date], i.ReferenceNumber, i.Client, SUM(p.Amount), "
                                 "SUM(p.Amount - p.Amount / (1 + COALESCE(c.Rate, 0)) "
                                 "+ CASE WHEN l.TotalDue <> 0 THEN %2 * p.Amount / l.TotalDue ELSE 0 END) "
                                 "FROM %4 AS p INNER JOIN %3 AS l ON l.LineNumber = p.InvoiceLineNumber "
                                 "INNER JOIN %1 AS i ON i.[Number] = l.InvoiceNumber "
                                 "LEFT JOIN BAccounts AS a ON a.Account = l.Account LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
                                 "INNER JOIN BTransactions AS t ON t.[Number] = p.TransactionNumber "
                                 "WHERE t.[Date] >= ? AND t.[Date] < ? "
                                 "GROUP BY i.[Number], i.[Date], i.ReferenceNumber, i.Client ORDER BY i.[Date], i.[Number]");
        struct Invoice {
            qint64 number;
            QVariant date;
            QString reference;
            QString client;
            double total;
            double tax;
        };
        QList<Invoice> invoices;
        const QString invoiceTable = InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices);
        const QString paymentTable = InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments);
        // The two placeholders of either query take the period's start and its exclusive end.
        QSqlQuery q = Db::exec(db, accruals ? sql.arg(invoiceTable, extra, InvoiceFreight::Lines(ledger))
                                            : sql.arg(invoiceTable, extra, InvoiceFreight::Lines(ledger), paymentTable), period);
        while (q.next())
            invoices.append({q.value(0).toLongLong(), q.value(1), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toDouble(), q.value(5).toDouble()});
        const QString target = ledger == InvoiceLedger::Ledger::Debtors ? QStringLiteral("DebtorDetail") : QStringLiteral("CreditorDetail");
        Report::Section& s = model.addSection(target, {{QStringLiteral("Date"), K::Date}, {QStringLiteral("Invoice"), K::Text},
                                                       {QStringLiteral("Client"), K::Text}, {QStringLiteral("Total ex. GST"), K::Money},
                                                       {QStringLiteral("Total GST"), K::Money}, {QStringLiteral("Total inc. GST"), K::Money}});
        // Each invoice is shown to the cent; the totals, as the BAS's, are of the amounts themselves,
        // rounded once.
        double tax = 0, total = 0;
        for (const Invoice& i : std::as_const(invoices)) {
            const QString shown = InvoiceReports::ShownNumber(ledger, i.number, i.reference);
            // Ex-GST is the difference of the two rounded amounts, so the three columns always add
            // up across. A total of 110.004 with tax of 10.004 shows 110.00, 10.00 and 100.00.
            s.rows.append({{i.date, shown, InvoiceReports::ClientName(db, i.client), Money::Cents(i.total) - Money::Cents(i.tax),
                            Money::Cents(i.tax), Money::Cents(i.total)}});
            tax += i.tax;
            total += i.total;
        }
        if (!s.rows.isEmpty())
            s.rows.append({{QVariant(), QVariant(), QStringLiteral("Total"), Money::Cents(total) - Money::Cents(tax), Money::Cents(tax),
                            Money::Cents(total)},
                           Report::Style::Total});
        // The ledger's GST is kept rounded to cents, so the net summary is the difference of the
        // two shown totals.
        gst[ledgerIndex++] = Money::Cents(tax);
    }
    // The summary is only set when at least one ledger produced a row.
    if (model.rowCount() > 0) {
        model.setField(QStringLiteral("SummaryLabel"), QStringLiteral("Net GST (GST on sales less GST on purchases)"));
        model.setField(QStringLiteral("SummaryTotal"), gst[0] - gst[1], K::Money);
    }
    return model;
}

} // namespace LedgerReports
