#pragma once

#include <QDate>
#include <QStringList>
#include <functional>

// Fills the current data file with random test records: cashbook payments and receipts with
// their audit rows, and debtor and creditor invoices with one to seven lines each. Every
// statement is committed on its own, so an interruption keeps the records written so far.
// A failing statement or counter raises DbError and stops the run at that record.
class Generator {
public:
    // A uniform random number in [0, 1).
    using RandomSource = std::function<double()>;

    // Seeds its own random source from the clock.
    Generator();
    // Draws from the given source (tests).
    explicit Generator(RandomSource random, std::function<QDate()> today = {});

    // Adds HowMany cashbook rows, each with one audit row.
    void GenerateTransactions(qint32 HowMany);
    // Adds the four companies as clients when they are not there yet, then HowMany invoices with
    // their lines.
    void GenerateInvoices(qint32 HowMany);

    // The Progress event: the fraction of the work done, 0 first and 1 last.
    std::function<void(double Percent)> Progress;

    const QStringList& paymentAccounts() const { return m_paymentAccounts; }
    const QStringList& receiptAccounts() const { return m_receiptAccounts; }
    const QStringList& companies() const { return m_companies; }

    // The draws, from one random number each (pure; tests use them directly).
    static int PickIndex(double r, int count);      // 0-based
    static double Amount(double r);                  // 10.00 to 1009.99, whole cents, rounded down
    static int LineCount(double r);                  // 1 to 7
    static QDate CashbookDay(const QDate& today, double r1, double r2);
    static QDate InvoiceDay(const QDate& today, double r);

private:
    // Calls Progress after record i when the threshold rule says so.
    class Reporter;
    double draw();

    RandomSource m_random;
    std::function<QDate()> m_today;
    QStringList m_paymentAccounts{"3000", "4001", "4003", "4003.1"};
    QStringList m_receiptAccounts{"1001", "1001.1", "1001.2", "1004"};
    QStringList m_companies{"Company A", "Company B", "Company c", "Company D"};
};
