// The client form's delete of a client nothing names, on the upgraded layout: every place that
// may name a client is asked before the question, and again inside the delete's transaction once
// it is answered. The data file holds 100,000 or 1,000,000 invoice lines (the argument), half of
// them debtors' and half creditors', five to an invoice of one of 500 clients, beside invoice
// templates and their lines, quotations with cost lines, purchase orders, loans and patient bills.
// Cases: the records that name the client asked alone; the delete answered "No"; the delete
// answered "Yes" (rolled back, the client kept for the next round). Each place is read once per
// asking: the unindexed template clients of the invoice lines make it grow with the lines.

#include "BenchDataFile.h"
#include "invoices/ClientRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int kClients = 500;
constexpr int kLinesPerInvoice = 5;
const QString kUnused = QStringLiteral("UNUSED");

ScriptedPrompt* g_prompt = nullptr;

QString clientCode(int n) { return QStringLiteral("C%1").arg(n % kClients, 4, 10, QLatin1Char('0')); }

void exec(QSqlQuery& q)
{
    if (!q.exec()) qFatal("insert failed");
}

void writeBooks(QSqlDatabase db, int lines)
{
    Transaction t(db);
    QSqlQuery client(db);
    client.prepare("INSERT INTO BClients ([Number], [Name]) VALUES (?, ?)");
    for (int c = 0; c < kClients; ++c) {
        client.addBindValue(clientCode(c));
        client.addBindValue(QStringLiteral("Client %1 Pty Ltd").arg(c));
        exec(client);
    }
    client.addBindValue(kUnused);
    client.addBindValue(QStringLiteral("Unused Pty Ltd"));
    exec(client);
    Db::exec(db, "INSERT OR IGNORE INTO UUsers (Username) VALUES ('Bench')");
    Db::exec(db, "UPDATE UUsers SET AllowDeletes = 1 WHERE Username = 'Bench'");

    const QDate start(2015, 7, 1);
    const int invoices = lines / kLinesPerInvoice;
    qint64 lineNumber = 0;
    for (const char* ledger : {"D", "C"}) {
        QSqlQuery invoice(db), line(db);
        invoice.prepare(QStringLiteral("INSERT INTO %1Invoices ([Number], [Date], Client) VALUES (?, ?, ?)").arg(ledger));
        line.prepare(QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Description, "
                                    "Account, Quantity, Price, Tax, TaxAmount, TotalDue, StillDue) "
                                    "VALUES (?, ?, ?, ?, 'Goods', '1001', 1, 100, 0.1, 10, 110, ?)")
                         .arg(ledger));
        for (int n = 1; n <= invoices / 2; ++n) {
            const QString date = start.addDays(int(qint64(n) * 3650 / (invoices / 2))).toString(Qt::ISODate);
            invoice.addBindValue(n);
            invoice.addBindValue(date);
            invoice.addBindValue(clientCode(n));
            exec(invoice);
            for (int i = 0; i < kLinesPerInvoice; ++i) {
                line.addBindValue(++lineNumber);
                line.addBindValue(n);
                line.addBindValue(date);
                line.addBindValue(date);
                line.addBindValue(n % 7 == 0 ? 110.0 : 0.0);
                exec(line);
            }
        }
        // Twenty templates with two lines each, half of them for a client of their own.
        for (int n = 1; n <= 20; ++n) {
            Db::exec(db, QStringLiteral("INSERT INTO %1InvoiceTemplates ([Number], Description, DefaultClient) VALUES (?, ?, ?)")
                             .arg(ledger),
                     {n, QStringLiteral("Template %1").arg(n), clientCode(n)});
            for (int i = 0; i < 2; ++i)
                Db::exec(db,
                         QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, TemplateNumber, TemplateClient, "
                                        "Description, Account, TotalDue, StillDue) VALUES (?, 0, ?, ?, 'Monthly', '1001', 110, 0)")
                             .arg(ledger),
                         {++lineNumber, n, n % 2 ? QVariant(clientCode(n)) : QVariant()});
        }
    }
    for (int n = 1; n <= 2000; ++n) {
        Db::exec(db, "INSERT INTO DQuotes ([Number], [Date], Client) VALUES (?, '2025-06-01', ?)", {n, clientCode(n)});
        Db::exec(db, "INSERT INTO DQuoteCostLines (CostLineNumber, QuoteNumber, Supplier) VALUES (?, ?, ?)",
                 {n, n, clientCode(n + 1)});
        Db::exec(db, "INSERT INTO CPurchaseOrders ([Number], [Date], Client) VALUES (?, '2025-06-01', ?)", {n, clientCode(n)});
        Db::exec(db, "INSERT INTO MBills ([Number], Client) VALUES (?, ?)", {n, clientCode(n)});
    }
    for (int n = 1; n <= 10; ++n)
        Db::exec(db, "INSERT INTO CLoanSchedules ([Number], Description, Client) VALUES (?, ?, ?)",
                 {n, QStringLiteral("Loan %1").arg(n), clientCode(n)});
    t.commit();
    Db::exec(db, "ANALYZE").finish();
}

void useFile(const benchmark::State& state)
{
    UseBenchFile(int(state.range(0)), writeBooks);
    env().setUserName("Bench");
}

void BM_UnusedClientReferencedBy(benchmark::State& state)
{
    useFile(state);
    QSqlDatabase db = env().Connection();
    for (auto _ : state)
        if (!ClientRules::ReferencedBy(db, kUnused).isEmpty()) state.SkipWithError("the client is named");
}
BENCHMARK(BM_UnusedClientReferencedBy)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UnusedClientDeleteAnsweredNo(benchmark::State& state)
{
    useFile(state);
    QSqlDatabase db = env().Connection();
    for (auto _ : state) {
        g_prompt->answers = {MsgBox::No};
        if (ClientRules::Delete(db, kUnused, true, "Client") != ClientRules::DeleteOutcome::NotConfirmed)
            state.SkipWithError("the question was not asked");
        g_prompt->messages.clear();
    }
}
BENCHMARK(BM_UnusedClientDeleteAnsweredNo)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UnusedClientDeleteAnsweredYes(benchmark::State& state)
{
    useFile(state);
    QSqlDatabase db = env().Connection();
    for (auto _ : state) {
        Transaction kept(db);
        g_prompt->answers = {MsgBox::Yes};
        if (ClientRules::Delete(db, kUnused, true, "Client") != ClientRules::DeleteOutcome::Deleted)
            state.SkipWithError("the client was not deleted");
        g_prompt->messages.clear();
        state.PauseTiming();
        kept.rollback();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnusedClientDeleteAnsweredYes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedPrompt prompt;
    Services services;
    services.prompt = &prompt;
    ServicesScope installed(services);
    g_prompt = &prompt;
    return RunBenchmarks(argc, argv);
}
