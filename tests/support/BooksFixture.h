#pragma once

#include "WrittenRows.h"

#include "platform/ReportModel.h"

#include <QStringList>
#include <cmath>

// A small business's year on the new data file's chart, written through the program's own
// writers: the year from 1 July 2024 as the active period, $10,000.00 at the bank and in the
// proprietors' opening balance, and a year of known rows: a sale, a purchase of stock, a split
// motor vehicle payment, an advertising payment, an office supplies payment and its reversal, an
// insurance premium accrued over twelve months, a wages group with PAYG withheld and superannuation
// (both paid the same day), a computer bought as a depreciating asset, and at the end of June
// a rent cheque and a receipt the bank has not yet presented. Every other row is presented.
class BooksFixture : public WrittenRows {
protected:
    void SetUp() override
    {
        WrittenRows::SetUp();
        env().SaveSetting("BusinessName", "Harbour Street Bakery");
        openYear("Cash Accounting");
        auto cheque = [](const char* number) { return QVariantMap{{"PaymentType", "Cheque"}, {"PaymentNumber", number}}; };
        auto type = [](const char* type, const char* number = nullptr) {
            QVariantMap m{{"PaymentType", type}};
            if (number)
                m.insert("PaymentNumber", number);
            return m;
        };
        row(QDate(2024, 7, 5), false, "1001.1", 11000, "Cafe Rialto catering", QDate(2024, 7, 6), type("EFT"));
        row(QDate(2024, 8, 1), true, "3000.1", 3300, "Northside Flour Mills", QDate(2024, 8, 5), cheque("100"));
        const qint64 fuel = row(QDate(2024, 8, 10), true, "4003", 330, "Fuel and service", QDate(2024, 8, 12),
                                {{"PaymentType", "Credit Card"}, {"HasChildren", 1}});
        line(fuel, QDate(2024, 8, 10), true, "4003.1", 220, "Fuel", QDate(2024, 8, 12), type("Credit Card"));
        line(fuel, QDate(2024, 8, 10), true, "4003.2", 110, "Service", QDate(2024, 8, 12), type("Credit Card"));
        row(QDate(2024, 9, 1), true, "4002", 550, "Radio advertising", QDate(2024, 9, 4), cheque("101"));
        const qint64 paper
            = row(QDate(2024, 9, 10), true, "4012", 165, "Paper and toner", QDate(2024, 9, 11), type("B-Pay", "5501"));
        reverse(paper, true, QDate(2024, 9, 12), QDate(2024, 9, 13));
        accrued(QDate(2024, 10, 1), "4009", 1200, QDate(2024, 10, 1), QDate(2025, 9, 30), "Shop insurance",
                QDate(2024, 10, 2));
        wages(QDate(2024, 11, 15), 1600, 400, "Wages J Smith", QDate(2024, 11, 15));
        row(QDate(2024, 11, 15), true, "6203", 400, "PAYG J Smith", QDate(2024, 11, 15));
        row(QDate(2024, 11, 15), true, "6003", 230, "Super J Smith", QDate(2024, 11, 16));
        buyAsset(QDate(2025, 1, 10), "5504", 3300, 3000, "25", QDate(2025, 1, 14), "Point of sale computer",
                 cheque("102"));
        row(QDate(2025, 6, 28), true, "4014", 1100, "Rent for July", QDate(), cheque("103"));
        row(QDate(2025, 6, 29), false, "1001.2", 2200, "Catering deposit", QDate(), type("EFT"));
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
