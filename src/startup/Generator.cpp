/*
 * Fills the data file with random cashbook rows and invoices through the posting classes, taking
 * every value from one random source that draw keeps inside [0, 1). The static helpers turn single
 * draws into indexes, amounts, line counts and dates, so a test can inject a fixed source and day
 * and predict every record. Reporter calls Progress with 0 first, then about every hundredth
 * record, then 1. Each record opens its own posting on a connection fetched for it and commits it
 * before the next record starts.
 */
#include "Generator.h"

#include "cashbook/CashbookPosting.h"
#include "cashbook/ClientStore.h"
#include "cashbook/InvoicePosting.h"
#include "ledger/AccountAmount.h"
#include "platform/AppEnvironment.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>
#include <memory>

class Generator::Reporter {
public:
    Reporter(const Generator& g, qint32 howMany)
        : m_g(g), m_howMany(howMany), m_step(vb::CLng(double(howMany) / 100.0)), m_threshold(m_step)
    {
        report(0.0);
    }
    void recordWritten(qint32 i)
    {
        // With 1000 records the step is 10: reports follow records 11, 21, 31 and so on, because
        // the threshold rises by 10 after each report.
        if (i > m_threshold) {
            report(double(i) / double(m_howMany));
            m_threshold += m_step;
        }
    }
    void finished() { report(1.0); }

private:
    void report(double fraction) const
    {
        if (m_g.Progress) m_g.Progress(fraction);
    }
    const Generator& m_g;
    qint32 m_howMany;
    qint64 m_step;
    qint64 m_threshold;
};

Generator::Generator()
{
    // The generator sits behind a shared pointer, so every copy of m_random advances one state;
    // the clock's milliseconds are cut to 32 bits as the seed.
    auto rng = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    m_random = [rng] { return rng->generateDouble(); };
}

Generator::Generator(RandomSource random, std::function<QDate()> today)
    : m_random(std::move(random)), m_today(std::move(today))
{
}

double Generator::draw()
{
    const double r = m_random();
    // Keep a faulty source inside [0, 1) rather than writing out-of-range values.
    if (!(r >= 0.0)) return 0.0;
    // A value of 1 or more becomes the largest double below 1, so PickIndex and the day helpers
    // never reach their upper bound.
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

// r = 0.99 with count 4 gives floor(3.96) = 3; the cap stops a product that rounds up to count
// from running off the end.
int Generator::PickIndex(double r, int count) { return std::min(int(std::floor(r * count)), count - 1); }

// r = 0.123456 gives (123.456 + 10) * 100 = 13345.6, floored to 13345, so 133.45.
double Generator::Amount(double r) { return std::floor((r * 1000.0 + 10.0) * 100.0) / 100.0; }

// r * 6 + 1 lies in [1, 7) before CLng turns it into a whole count.
int Generator::LineCount(double r) { return int(vb::CLng(r * 6.0 + 1.0)); }

QDate Generator::CashbookDay(const QDate& today, double r1, double r2)
{
    // The result runs from 365 days back to today: r1 = 0.5 and r2 = 0.3 give floor(0.3 - 182.5) =
    // -183, and r1 = 0 gives today.
    return today.addDays(qint64(std::floor(r2 - r1 * 365.0)));
}

// r = 0 gives today and r = 0.5 gives ceil(182.5) = 183 days back; the day is never later than
// today.
QDate Generator::InvoiceDay(const QDate& today, double r) { return today.addDays(-qint64(std::ceil(r * 365.0))); }

void Generator::GenerateTransactions(qint32 HowMany)
{
    AppEnvironment& e = env();
    Reporter progress(*this, HowMany);
    const QDate today = m_today ? m_today() : QDate::currentDate();
    // Each record takes six draws in this order: two for the day, then the amount, payment or
    // receipt, the account and the details; a fixed test sequence depends on this order.
    for (qint32 i = 1; i <= HowMany; ++i) {
        QSqlDatabase db = e.Connection();
        const double r1 = draw();
        const double r2 = draw();
        const QDate day = CashbookDay(today, r1, r2);
        const double amount = Amount(draw());
        const bool payment = draw() > 0.5;
        const QStringList& accounts = payment ? m_paymentAccounts : m_receiptAccounts;
        const QString account = accounts.at(PickIndex(draw(), int(accounts.size())));
        const QString details = m_companies.at(PickIndex(draw(), int(m_companies.size())));
        CashbookRow row;
        row.Date = day;
        row.Account = account;
        row.Details = details;
        row.Amount = amount;
        row.AmountMultiplier = payment ? -1 : 1;
        row.Payment = payment;
        if (payment) row.PaymentType = QStringLiteral("Cash");
        CashbookPosting posting(db, e.UserName());
        // The number Add returns becomes the audit row's record, and the audit goes through the
        // same posting before Commit.
        const qint64 number = posting.Add(row);
        AuditWriter::Entry audit;
        audit.action = AuditWriter::Added;
        audit.account = account;
        audit.amount = amount;
        audit.area = QStringLiteral("transactions");
        audit.record = number;
        // The generator's total runs to the row's own day.
        audit.newTotal = GetAccountAmount(db, account, QDate(1900, 1, 1), day);
        posting.Audit(audit);
        posting.Commit();
        progress.recordWritten(i);
    }
    progress.finished();
}

void Generator::GenerateInvoices(qint32 HowMany)
{
    AppEnvironment& e = env();
    QSqlDatabase db = e.Connection();
    for (const QString& company : m_companies) {
        try {
            // Each client's number is its company name in upper case, which the invoices below use
            // to find it.
            ClientStore::Add(db, {{QStringLiteral("Number"), company.toUpper()}, {QStringLiteral("Name"), company}});
        } catch (const DbError&) {
            // Already a client: left as it is.
        }
    }

    Reporter progress(*this, HowMany);
    const QDate today = m_today ? m_today() : QDate::currentDate();
    // Each invoice draws its day, client, ledger and line count in that order, then a price and an
    // account for each line.
    for (qint32 i = 1; i <= HowMany; ++i) {
        db = e.Connection();
        const QDate day = InvoiceDay(today, draw());
        // Upper-cased to match the client numbers added above, so Company c becomes COMPANY C.
        const QString client = m_companies.at(PickIndex(draw(), int(m_companies.size()))).toUpper();
        const bool creditor = draw() > 0.5;
        InvoicePosting posting(db, creditor ? InvoicePosting::Ledger::Creditors : InvoicePosting::Ledger::Debtors, e.UserName());
        InvoiceHeaderRow header{.Date = day, .Client = client};
        if (creditor) {
            // A creditor invoice carries its own number as the supplier's.
            header.Number = posting.NextInvoiceNumber();
            header.ReferenceNumber = QString::number(header.Number);
        }
        const qint64 invoice = posting.AddInvoice(header);
        const int lines = LineCount(draw());
        // Creditor invoices take payment accounts and debtor invoices take receipt accounts.
        const QStringList& accounts = creditor ? m_paymentAccounts : m_receiptAccounts;
        for (int k = 1; k <= lines; ++k) {
            const double price = Amount(draw());
            InvoiceLineRow line;
            line.Date = day;
            line.Description = QStringLiteral("Line %1").arg(k);
            line.Account = accounts.at(PickIndex(draw(), int(accounts.size())));
            // The line's GST is its account's, as the invoice screen gives it.
            const double rate = InvoicePosting::AccountTaxRate(db, line.Account);
            line.Price = price;
            // With a price of 100 and a rate of 0.15, TotalDue and StillDue are 115 and TaxAmount
            // is 15; Tax holds the rate itself.
            line.TotalDue = line.StillDue = price * (1 + rate);
            line.Tax = rate;
            line.TaxAmount = price * rate;
            posting.AddLine(invoice, line);
        }
        posting.Commit();
        progress.recordWritten(i);
    }
    progress.finished();
}
