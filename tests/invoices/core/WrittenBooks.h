#pragma once

#include "WrittenRows.h"

#include "invoices/InvoicePayment.h"
#include "invoices/InvoiceStore.h"

// Books written the way the program writes them (see WrittenRows), with invoices through the
// invoice store with lines as the line grid stores them and their payments through the payment
// posting.
class WrittenBooks : public WrittenRows {
protected:
    // An invoice of the ledger with lines of (account, amount without GST, GST rate) on date.
    qint64 invoice(const QString& letter, const QDate& date, const QList<std::tuple<QString, double, double>>& lines)
    {
        const qint64 number = InvoiceStore::AddInvoice(db(), letter, QString(), date, env().UserName(), now());
        Db::exec(db(), QStringLiteral("UPDATE %1 SET [Date] = ? WHERE [Number] = ?").arg(InvoiceStore::InvoiceTable(letter)),
                 {vb::SqlDate(date), number});
        for (const auto& [account, price, rate] : lines) {
            const qint64 n = env().NextNumber(InvoiceStore::LineCounter(letter));
            const double total = std::round(price * (1 + rate) * 100.0) / 100.0;
            Db::exec(db(),
                     QStringLiteral("INSERT INTO %1 (LineNumber, InvoiceNumber, [Date], SortDate, Description, Account, "
                                    "Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) VALUES (?, ?, ?, ?, ?, ?, 1, ?, "
                                    "?, ?, ?, ?)")
                         .arg(InvoiceStore::LineTable(letter)),
                     {n, number, vb::SqlDate(date), vb::SqlDate(date), "Goods", account, price, rate, price * rate, total,
                      total});
        }
        return number;
    }
    // Pays the invoice (the whole of it, or the lines given) to the bank; reconciled when
    // presented is valid. Returns the parent row.
    qint64 pay(const QString& letter, qint64 number, const QDate& date, const QDate& presented,
               const QList<qint64>& onlyLines = {})
    {
        double amount = 0;
        QStringList keys;
        for (const auto& l : InvoicePayment::ReadLines(db(), letter, number))
            if (onlyLines.isEmpty() || onlyLines.contains(l.LineNumber)) {
                amount += l.StillDue;
                keys << QStringLiteral("%1:").arg(l.LineNumber);
            }
        InvoicePayment::Request r;
        r.letter = letter;
        r.invoiceNumber = number;
        r.invoiceText = QString::number(number);
        r.amountText = QString::number(amount, 'f', 2);
        r.dateText = date.toString("dd/MM/yyyy");
        r.type = "EFT";
        r.details = "Client";
        r.account = "5001";
        r.option = onlyLines.isEmpty() ? 1 : 0;
        r.tickedKeys = keys;
        const auto result = InvoicePayment::Post(db(), r, 0, env().UserName(), now());
        EXPECT_EQ(result.outcome, InvoicePayment::Outcome::Posted) << result.text.toStdString();
        if (presented.isValid())
            Db::exec(db(), "UPDATE BTransactions SET Reconciled = 1, ReconciledDate = ? WHERE [Number] = ? OR ParentNumber = ?",
                     {vb::SqlDate(presented), result.parent, result.parent});
        return result.parent;
    }
    qint64 lineOf(const QString& letter, qint64 invoice, int index)
    {
        return InvoicePayment::ReadLines(db(), letter, invoice).value(index).LineNumber;
    }
    // The books of one year: sales and purchases with and without GST, a split, a wages group
    // with its PAYG remitted later, an insurance premium accrued over twelve months, an
    // unpresented cheque and deposit, debtor invoices unpaid, half paid and paid, a creditor
    // invoice half paid, an invoice payment reversed, an asset of an earlier year carried at its
    // written-down value, and an asset bought and sold in the year.
    void writeYear(const QString& model)
    {
        openYear(model);
        // The earlier year's computer, 1,000 ex GST at 20 % prime cost: 800 written down, carried
        // in the funds.
        opening("7002", 800);
        buyAsset(QDate(2023, 7, 1), "5504", 1100, 1000, "20", QDate(2023, 7, 2));

        const QDate q1(2024, 7, 5);
        row(q1, false, "1001.1", 11000, "Catering", q1.addDays(1));
        row(QDate(2024, 7, 20), false, "1002", 500, "GST-free sale", QDate(2024, 7, 21));
        row(QDate(2024, 8, 1), true, "3000.1", 3300, "Flour", QDate(2024, 8, 5));
        row(QDate(2024, 8, 31), true, "4004", 20, "Bank fees", QDate(2024, 8, 31));
        split(QDate(2024, 8, 10), true, "4003", {{"4003.1", 220}, {"4003.2", 110}}, "Fuel and service",
              QDate(2024, 8, 12));
        // A row returned: reversed in full.
        const qint64 supplies = row(QDate(2024, 9, 10), true, "4012", 165, "Paper", QDate(2024, 9, 11));
        reverse(supplies, true, QDate(2024, 9, 12), QDate(2024, 9, 13));

        wages(QDate(2024, 11, 15), 1600, 400, "Wages J Smith", QDate(2024, 11, 15));
        row(QDate(2025, 1, 21), true, "6203", 400, "PAYG remitted", QDate(2025, 1, 22));

        accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 9, 30), "Shop insurance",
                QDate(2024, 10, 2));

        // Invoices of 110 each: unpaid, half paid, paid; a fourth paid then its payment reversed.
        const double gst = 0.1;
        invoice("D", QDate(2024, 9, 2), {{"1001.2", 100, gst}});
        const qint64 half = invoice("D", QDate(2024, 9, 3), {{"1001.2", 50, gst}, {"1001.2", 50, gst}});
        pay("D", half, QDate(2024, 9, 20), QDate(2024, 9, 21), {lineOf("D", half, 0)});
        const qint64 paid = invoice("D", QDate(2024, 9, 4), {{"1001.2", 100, gst}});
        pay("D", paid, QDate(2024, 9, 25), QDate(2024, 9, 26));
        const qint64 undone = invoice("D", QDate(2025, 2, 3), {{"1001.2", 100, gst}});
        const qint64 payment = pay("D", undone, QDate(2025, 2, 10), QDate(2025, 2, 11));
        reverse(payment, false, QDate(2025, 2, 14), QDate(2025, 2, 15));
        const qint64 bill = invoice("C", QDate(2024, 10, 7), {{"3000.2", 200, gst}, {"3000.2", 200, gst}});
        pay("C", bill, QDate(2024, 10, 30), QDate(2024, 10, 31), {lineOf("C", bill, 0)});

        // An asset of the year: bought with GST and sold with GST.
        const qint64 asset = buyAsset(QDate(2024, 7, 1), "5503", 1100, 1000, "20", QDate(2024, 7, 2));
        sellAsset(asset, QDate(2025, 1, 1), 1100, QDate(2025, 1, 2));

        // At the year end: a cheque and a deposit the bank has not presented.
        row(QDate(2025, 6, 28), true, "4014", 1100, "Rent for July", QDate(), {{"PaymentType", "Cheque"},
                                                                               {"PaymentNumber", "103"}});
        row(QDate(2025, 6, 29), false, "1001.2", 2200, "Catering deposit", QDate());
    }
};
