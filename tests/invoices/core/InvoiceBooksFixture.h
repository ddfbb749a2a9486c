#pragma once

#include "DataFileFixture.h"

#include "platform/Db.h"

// A new data file with helpers that write clients, invoices with their lines, and invoice
// payments as the payment posting leaves them: a parent cashbook row on the bank for the whole
// amount, a child row per paid line on the line's account, an allocation row per child and the
// line's StillDue lowered.
class InvoiceBooksFixture : public DataFileFixture {
protected:
    void client(const QString& code, const QString& name, const QVariant& term = QVariant())
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Term) VALUES (?, ?, ?)", {code, name, term});
    }
    void invoice(const QString& ledger, qint64 number, const QString& date, const QString& clientCode,
                 const QString& reference = QString(), double freight = 0, double freightTax = 0)
    {
        Db::exec(db(),
                 QStringLiteral("INSERT INTO %1Invoices ([Number], [Date], Client, ReferenceNumber, Freight, FreightTax) "
                                "VALUES (?, ?, ?, ?, ?, ?)")
                     .arg(ledger),
                 {number, date, clientCode, reference, freight, freightTax});
    }
    // A line of quantity x price at the tax rate, fully unpaid; returns its number.
    qint64 line(const QString& ledger, qint64 invoiceNumber, const QString& date, const QString& description,
                const QString& account, double quantity, double price, double tax = 0.1)
    {
        const qint64 number = ++m_line;
        const double total = quantity * price * (1 + tax);
        Db::exec(db(),
                 QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, "
                                "Account, Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(ledger),
                 {number, invoiceNumber, date, date, description, account, quantity, price, tax, price * tax, total, total});
        return number;
    }
    // Pays what is still due on every line of the invoice on that day, reconciled that day.
    void payInFull(const QString& ledger, qint64 invoiceNumber, const QString& date, bool reconciled = true)
    {
        const bool payment = ledger == QLatin1String("C");
        const double total = Db::scalar(db(), QStringLiteral("SELECT SUM(StillDue) FROM %1InvoiceLines WHERE InvoiceNumber = ?").arg(ledger),
                                        {invoiceNumber})
                                 .toDouble();
        const qint64 parent = ++m_transaction;
        writeRow(parent, 0, date, "5001", total, payment, ledger + "INV", true, reconciled);
        QSqlQuery lines = Db::exec(db(),
                                   QStringLiteral("SELECT LineNumber, Account, StillDue FROM %1InvoiceLines "
                                                  "WHERE InvoiceNumber = ? AND StillDue <> 0")
                                       .arg(ledger),
                                   {invoiceNumber});
        QList<QVariantList> paid;
        while (lines.next())
            paid.append({lines.value(0), lines.value(1), lines.value(2)});
        for (const QVariantList& l : paid) {
            const qint64 child = ++m_transaction;
            writeRow(child, parent, date, l[1].toString(), l[2].toDouble(), payment, ledger + "INVLINE", false, reconciled);
            Db::exec(db(), QStringLiteral("INSERT INTO %1InvoicePayments VALUES (?, ?, ?, ?)").arg(ledger),
                     {l[0], child, invoiceNumber, l[2]});
            Db::exec(db(), QStringLiteral("UPDATE %1InvoiceLines SET StillDue = 0 WHERE LineNumber = ?").arg(ledger), {l[0]});
        }
    }

private:
    void writeRow(qint64 number, qint64 parent, const QString& date, const QString& account, double amount, bool payment,
                  const QString& code, bool hasChildren, bool reconciled)
    {
        Db::exec(db(),
                 "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, Details, Account, Amount, "
                 "AmountMultiplier, Payment, HasChildren, ReferenceCode, Reconciled, ReconciledDate) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {number, parent, date, date, QStringLiteral("Invoice payment"), account, amount, payment ? -1 : 1,
                  payment ? 1 : 0, hasChildren ? 1 : 0, code, reconciled ? 1 : 0, reconciled ? QVariant(date) : QVariant()});
    }
    qint64 m_line = 0;
    qint64 m_transaction = 0;
};
