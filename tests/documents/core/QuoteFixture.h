/*
 * Gives tests a data file holding debtor quotations stored the way the quotation screen stores
 * them. quote() makes the quotation through QuoteStore::AddQuote and then names its client; line()
 * adds a line through the lines recordset, letting QuoteLineRules::BeforeUpdate number it before
 * Update and registering its category afterwards; costLine() does the same under a line with
 * QuoteCostRules. SetUp gives every user the delete right, so tests that remove quotations start
 * out allowed.
 */
#pragma once

#include "DataFileFixture.h"
#include "documents/QuoteCostRules.h"
#include "documents/QuoteLineRules.h"
#include "documents/QuoteStore.h"
#include "platform/Db.h"
#include "platform/Recordset.h"

#include <QDate>

// A data file with quotations written the way the quotation screen writes them: the quotation
// through QuoteStore, its lines and cost lines through the grids' recordsets with the rules'
// numbering, and the category rows after each line.
class QuoteFixture : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // OR IGNORE lets SetUp run whether or not the data file already holds this user.
        Db::exec(db(), "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Tester')");
        Db::exec(db(), "UPDATE UUsers SET AllowDeletes = 1");
    }

    qint64 quote(const QString& client = "ACME1")
    {
        const qint64 n = QuoteStore::AddQuote(db(), InvoiceLedger::Ledger::Debtors, QDate(2026, 5, 4));
        // AddQuote leaves the client as a placeholder, so the client is written in a separate
        // step.
        Db::exec(db(), "UPDATE DQuotes SET Client = ? WHERE [Number] = ?", {client, n});
        return n;
    }

    void client(const QString& code, const QString& name)
    {
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, Suburb, State, Postcode) VALUES (?, ?, '1 Long St', "
                       "'Parramatta', 'NSW', '2150')",
                 {code, name});
    }

    qint64 line(qint64 quoteNumber, const QString& category, const QString& description, double qty, double price,
                double tax = 0.1)
    {
        Recordset r;
        r.Open(db(), QuoteStore::LinesSql(InvoiceLedger::Ledger::Debtors), {quoteNumber});
        r.AddNew();
        r.setValue("Category", category);
        r.setValue("Description", description);
        r.setValue("Quantity", qty);
        r.setValue("Price", price);
        r.setValue("Tax", tax);
        // TaxAmount is one unit's GST while Total covers the whole quantity: 2 at 100 with 0.1
        // gives 10 and 220.
        r.setValue("TaxAmount", price * tax);
        r.setValue("Total", QuoteLineRules::LineTotal(qty, price, tax));
        // An empty string means no message. BeforeUpdate also numbers the row, which is why
        // LineNumber can be read back after Update.
        EXPECT_EQ(QuoteLineRules::BeforeUpdate(InvoiceLedger::Ledger::Debtors, r, quoteNumber), "");
        r.Update();
        QuoteStore::RegisterCategory(db(), InvoiceLedger::Ledger::Debtors, quoteNumber, category);
        return r.Value("LineNumber").toLongLong();
    }

    qint64 costLine(qint64 quoteNumber, qint64 lineNumber, double total, const QString& supplier = "SUPP1")
    {
        Recordset r;
        r.Open(db(), QuoteStore::CostLinesSql(InvoiceLedger::Ledger::Debtors), {lineNumber});
        r.AddNew();
        r.setValue("Supplier", supplier);
        r.setValue("Description", "Materials");
        r.setValue("Quantity", 1);
        r.setValue("Price", total);
        r.setValue("Tax", 0);
        r.setValue("Total", total);
        EXPECT_EQ(QuoteCostRules::BeforeUpdate(InvoiceLedger::Ledger::Debtors, r, lineNumber, quoteNumber), "");
        r.Update();
        return r.Value("CostLineNumber").toLongLong();
    }

    qint64 count(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values).toLongLong(); }
};
