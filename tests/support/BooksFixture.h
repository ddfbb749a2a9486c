#pragma once

#include "DataFileFixture.h"

#include "platform/Db.h"
#include "platform/ReportModel.h"

#include <QStringList>
#include <cmath>

// A small business's year on the new data file's chart: the year from 1 July 2024 as the active
// period, $10,000.00 at the bank and in the proprietors' opening balance, and a year of known rows:
// a sale, a purchase of stock, a split motor vehicle payment, an advertising payment, an office
// supplies payment and its reversal, an insurance premium accrued over twelve months, wages with
// PAYG withheld and superannuation, a computer bought as a depreciating asset, and at the end of
// June a rent cheque and a receipt the bank has not yet presented. Every other row is presented.
class BooksFixture : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
        env().SaveSetting("AccountingModel", "Cash Accounting");
        Db::exec(db(), "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (1, '2024-07-01', "
                       "'2025-06-30', 1)");
        Db::exec(db(), "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) VALUES "
                       "('5001', 1, '2024-07-01', 10000), ('7001', 1, '2024-07-01', 10000)");
        // Number, parent, date, type, cheque, details, account, amount, payment, split, code, reference,
        // presented on.
        row(1, 0, "2024-07-05", "EFT", "", "Cafe Rialto catering", "1001.1", 11000, false, false, "", 0, "2024-07-06");
        row(2, 0, "2024-08-01", "Cheque", "100", "Northside Flour Mills", "3000.1", 3300, true, false, "", 0, "2024-08-05");
        row(3, 0, "2024-08-10", "Credit Card", "", "Fuel and service", "4003", 330, true, true, "", 0, "2024-08-12");
        row(4, 3, "2024-08-10", "Credit Card", "", "Fuel", "4003.1", 220, true, false, "", 0, "2024-08-12");
        row(5, 3, "2024-08-10", "Credit Card", "", "Service", "4003.2", 110, true, false, "", 0, "2024-08-12");
        row(6, 0, "2024-09-01", "Cheque", "101", "Radio advertising", "4002", 550, true, false, "", 0, "2024-09-04");
        row(7, 0, "2024-09-10", "B-Pay", "5501", "Paper and toner", "4012", 165, true, false, "", 0, "2024-09-11");
        row(8, 0, "2024-09-12", "B-Pay", "5502", "Paper and toner returned", "4012", -165, true, false, "REV", 7,
            "2024-09-13");
        row(9, 0, "2024-10-01", "EFT", "", "Shop insurance", "4009", 1200, true, false, "", 0, "2024-10-02");
        Db::exec(db(), "UPDATE BTransactions SET Accrued = 1, AccruedFrom = '2024-10-01', AccruedTo = '2025-09-30', "
                       "AccruedDaily = 1200.0 / 364 WHERE [Number] = 9");
        row(10, 0, "2024-11-15", "EFT", "", "Wages J Smith", "4020", 1600, true, false, "", 0, "2024-11-15");
        row(11, 0, "2024-11-15", "EFT", "", "PAYG J Smith", "6201", 400, true, false, "PAYG", 10, "2024-11-15");
        row(12, 0, "2024-11-15", "EFT", "", "Super J Smith", "4017", 230, true, false, "SUPER", 10, "2024-11-16");
        row(13, 0, "2025-01-10", "Cheque", "102", "Point of sale computer", "5504", 3300, true, false, "", 0,
            "2025-01-14");
        Db::exec(db(), "UPDATE BTransactions SET Depreciation = 1, DepreciationNumber = 1 WHERE [Number] = 13");
        Db::exec(db(), "INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount) VALUES "
                       "(1, '2025-01-10', 1, 25, 3000)");
        row(14, 0, "2025-06-28", "Cheque", "103", "Rent for July", "4014", 1100, true, false, "", 0, "");
        row(15, 0, "2025-06-29", "EFT", "", "Catering deposit", "1001.2", 2200, false, false, "", 0, "");
    }

    void row(int number, int parent, const QString& date, const QString& type, const QString& cheque,
             const QString& details, const QString& account, double amount, bool payment, bool split,
             const QString& code, int reference, const QString& presented)
    {
        Db::exec(db(),
                 "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber, "
                 "Details, Account, Amount, AmountMultiplier, Payment, HasChildren, ReferenceCode, ReferenceNumber, "
                 "Reconciled, ReconciledDate, ChequeName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {number, parent, date, date, type, cheque.isEmpty() ? QVariant() : QVariant(cheque), details, account,
                  amount, payment ? -1 : 1, payment ? 1 : 0, split ? 1 : 0, code.isEmpty() ? QVariant() : QVariant(code),
                  reference, presented.isEmpty() ? 0 : 1, presented.isEmpty() ? QVariant() : QVariant(presented),
                  type == QLatin1String("Cheque") ? QVariant(details) : QVariant()});
    }

    static ReportParameters period(const QString& start = "01/07/2024", const QString& end = "30/06/2025")
    {
        ReportParameters p;
        p.set("StartDate", start);
        p.set("EndDate", end);
        return p;
    }

    // The figures of a section's column, as numbers (empty cells as NaN), and the labels.
    static QList<double> numbers(const ReportModel& m, const QString& target, int column,
                                 Report::Style style = Report::Style::Detail)
    {
        QList<double> out;
        if (const Report::Section* s = m.section(target))
            for (const Report::Row& r : s->rows)
                if (r.style == style)
                    out << (column < r.cells.size() && !r.cells[column].isNull() && r.cells[column].isValid()
                                ? r.cells[column].toDouble()
                                : std::nan(""));
        return out;
    }
    static QStringList labels(const ReportModel& m, const QString& target, int column = 0)
    {
        QStringList out;
        if (const Report::Section* s = m.section(target))
            for (const Report::Row& r : s->rows)
                out << r.cells.value(column).toString().trimmed().replace(QChar(0x00A0), QString());
        return out;
    }
    static double field(const ReportModel& m, const QString& id)
    {
        const Report::Field* f = m.field(id);
        if (!f)
            return std::nan("");
        return f->value.typeId() == QMetaType::QVariantList ? f->value.toList().value(0).toDouble() : f->value.toDouble();
    }
    static double sum(const QList<double>& values)
    {
        double s = 0;
        for (double v : values)
            if (!std::isnan(v))
                s += v;
        return s;
    }
};
