#pragma once

// The data file of the totals benchmarks: 500 accounts with GST tax codes and posting rules and a
// three-year cashbook of g_rows rows (accruals, split rows, invoice payments, debtor and creditor
// invoice lines, depreciable assets, opening balances), on the upgraded layout or the lean one.
// The books balance: every split's lines make up their parent, the openings are the bank's and the
// proprietors' funds', an asset's cost is what was paid for it without GST, every invoice payment
// names a line of a debtor invoice, and the counters stand after the numbers used.
#include "platform/CounterNames.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "startup/modUpgrade.h"
#include "BenchDataFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace totalsdata {

inline int g_rows = 100000;
// 0: the rows over three years, one period (the last year's); N: the rows over N years, a period
// for each (the last one active, the one the runs read).
inline int g_periods = 0;
inline bool g_lean = false;
inline bool g_analyze = false;
inline bool g_sideBySide = true;
inline QTemporaryDir* g_dir = nullptr;
inline const QDate kYearStart(2024, 7, 1);
inline const QDate kYearEnd(2025, 6, 30);
inline const QString kUser = QStringLiteral("Bench");

inline QStringList g_income, g_expense;

inline void makeChart(QSqlDatabase db)
{
    // The new file's 85 accounts and 415 leaves: income under 1001, expenses under 4003.
    QSqlQuery a(db), r(db);
    a.prepare("INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], ReportRole, TaxCode, CashItem) "
              "VALUES (?, ?, ?, 2, ?, 'GST', 1)");
    r.prepare("INSERT INTO BAccountRules (Account, DebitAccount, CreditAccount, TaxAction, DebitMultiplier, "
              "CreditMultiplier) VALUES (?, ?, ?, ?, 1, 1)");
    for (int i = 0; i < 415; ++i) {
        const bool income = i < 200;
        const QString code = income ? QString("1001.%1").arg(100 + i) : QString("4003.%1").arg(100 + i);
        (income ? g_income : g_expense) << code;
        for (const QVariant& v : QVariantList{code, income ? "1001" : "4003", "Leaf " + code, income ? "I" : "E"})
            a.addBindValue(v);
        if (!a.exec()) qFatal("account");
        for (const QVariant& v : QVariantList{code, income ? code : "5001", income ? "5001" : code, income ? "D" : "C"})
            r.addBindValue(v);
        if (!r.exec()) qFatal("rule");
    }
    Db::exec(db, "UPDATE BAccounts SET HasChildren = 1 WHERE Account IN ('1001', '4003')");
}

inline void makeCashbook(QSqlDatabase db)
{
    QSqlQuery t(db);
    t.prepare(
        "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, Details, Account, Amount, "
        "AmountMultiplier, Payment, HasChildren, ReferenceCode, ReferenceNumber, Reconciled, ReconciledDate, Accrued, "
        "AccruedFrom, AccruedTo, AccruedDaily) VALUES (?, ?, ?, ?, 'Cash', 'Bench', ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, "
        "?, ?)");
    QSqlQuery pay(db);
    pay.prepare("INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                "VALUES (?, ?, ?, ?)");
    const QDate first = g_periods > 0 ? kYearStart.addYears(1 - g_periods) : QDate(2022, 7, 1);
    const int days = int(first.daysTo(kYearEnd)) + 1;
    qint64 number = 0;
    auto add = [&](qint64 parent, const QDate& date, const QString& account, double amount, int multiplier,
                   bool hasChildren, const QVariant& code, bool accrued) {
        const QString d = date.toString(Qt::ISODate);
        const bool reconciled = number % 3 != 0;
        const QVariantList values
            = {++number, parent, d, d, account, amount, multiplier, multiplier < 0 ? 1 : 0, hasChildren ? 1 : 0, code,
                reconciled ? 1 : 0, reconciled ? QVariant(date.addDays(5).toString(Qt::ISODate)) : QVariant(),
                accrued ? 1 : 0, accrued ? QVariant(d) : QVariant(),
                accrued ? QVariant(date.addDays(90).toString(Qt::ISODate)) : QVariant(), accrued ? amount / 90 : 0.0};
        for (const QVariant& v : values) t.addBindValue(v);
        if (!t.exec()) qFatal("row");
        return number;
    };
    for (int i = 0; number < g_rows; ++i) {
        const QDate date = first.addDays(qint64(i) * days / g_rows);
        const double amount = 10 + (i * 7919 % 50000) / 100.0;
        const QString income = g_income[i % g_income.size()];
        const QString expense = g_expense[i % g_expense.size()];
        const int kind = i % 100;
        if (kind < 2) {
            add(0, date, expense, amount, -1, false, QVariant(), true);
        } else if (kind < 7) {
            const qint64 parent = add(0, date, "5001", amount * 2, -1, true, QVariant(), false);
            add(parent, date, expense, amount, -1, false, QVariant(), false);
            add(parent, date, g_expense[(i + 7) % g_expense.size()], amount, -1, false, QVariant(), false);
        } else if (kind < 9) {
            const qint64 parent = add(0, date, income, amount, 1, true, "DINV", false);
            const qint64 child = add(parent, date, income, amount, 1, false, "DINVLINE", false);
            // A line of the debtor invoices written below.
            const int line = 1 + i % std::max(1, g_rows / 20);
            for (const QVariant& v : QVariantList{line, child, (line - 1) / 3 + 1, amount}) pay.addBindValue(v);
            if (!pay.exec()) qFatal("payment");
        } else if (kind % 2) {
            add(0, date, income, amount, 1, false, QVariant(), false);
        } else {
            add(0, date, expense, amount, -1, false, QVariant(), false);
        }
    }

    // Invoice lines: one for every ten rows, debtor and creditor, a third of them part paid.
    QSqlQuery l(db);
    for (const char* ledger : {"D", "C"}) {
        l.prepare(QStringLiteral("INSERT INTO %1InvoiceLines (LineNumber, InvoiceNumber, [Date], SortDate, Account, "
                                 "TotalDue, StillDue, Tax) VALUES (?, ?, ?, ?, ?, ?, ?, 0.1)")
                      .arg(QLatin1String(ledger)));
        for (int i = 0; i < g_rows / 20; ++i) {
            const QString d = first.addDays(qint64(i) * days / (g_rows / 20)).toString(Qt::ISODate);
            const double total = 11 + i % 500;
            const QString account = *ledger == 'D' ? g_income[i % g_income.size()] : g_expense[i % g_expense.size()];
            for (const QVariant& v : QVariantList{i + 1, i / 3 + 1, d, d, account, total, i % 3 ? total : total / 2})
                l.addBindValue(v);
            if (!l.exec()) qFatal("line");
        }
    }

    // Twenty depreciable assets of the year on the plant accounts, paid with GST, two of them sold.
    for (int i = 1; i <= 20; ++i) {
        const QString bought = kYearStart.addDays(i * 15).toString(Qt::ISODate);
        Db::exec(db,
            "INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount, SellDate) VALUES (?, ?, ?, ?, "
            "?, ?)",
            {i, bought, 1 + i % 2, 10 + i % 3 * 5, 1000.0 * i, i <= 2 ? QVariant("2025-03-31") : QVariant()});
        add(0, QDate::fromString(bought, Qt::ISODate), QString("550%1").arg(1 + i % 4), 1100.0 * i, -1, false,
            QVariant(), false);
        Db::exec(
            db, "UPDATE BTransactions SET Depreciation = 1, DepreciationNumber = ? WHERE [Number] = ?", {i, number});
    }

    // The periods, the last one active, with an opening row for every account: in the first the
    // bank and the proprietors' funds 100,000, the rest nothing; nothing typed in the later ones.
    const int periods = std::max(1, g_periods);
    for (int k = 1; k <= periods; ++k) {
        const QString start = kYearStart.addYears(k - periods).toString(Qt::ISODate);
        Db::exec(db, "INSERT INTO UPeriods ([Number], PeriodStart, PeriodEnd, Active) VALUES (?, ?, ?, ?)",
            {k, start, kYearEnd.addYears(k - periods).toString(Qt::ISODate), k == periods ? 1 : 0});
        Db::exec(db,
            "INSERT INTO BOpeningBalances (Account, [Period], OpeningDate, OpeningAmount) "
            "SELECT Account, ?, ?, CASE WHEN ? AND Account IN ('5001', '7001') THEN 100000 ELSE 0 END FROM BAccounts",
            {k, start, k == 1 ? 1 : 0});
    }

    // The counters after the numbers written.
    const QList<QPair<QString, QVariant>> counters = {{CounterName::Transaction, number + 1},
        {CounterName::DebtorInvoiceLine, g_rows / 20 + 1}, {CounterName::CreditorInvoiceLine, g_rows / 20 + 1},
        {CounterName::DebtorInvoice, g_rows / 60 + 2}, {CounterName::CreditorInvoice, g_rows / 60 + 2},
        {CounterName::Period, std::max(1, g_periods) + 1}};
    for (const auto& [counter, next] : counters)
        Db::exec(db, "UPDATE UNumbers SET NextNumber = ? WHERE Counter = ?", {next, counter});
}

inline void makeNewFile();

// The name the data file of these settings is kept under in QV_BENCH_CACHE.
inline QString fileKey()
{
    return QStringLiteral("totals-%1%2%3%4")
        .arg(g_rows)
        .arg(g_lean ? "-lean" : "")
        .arg(g_analyze ? "-analyze" : "")
        .arg(g_periods > 0 ? QStringLiteral("-periods%1").arg(g_periods) : QString());
}

// Makes the data file, or copies the one kept in QV_BENCH_CACHE (the same for every program of
// the totals benchmarks); with QV_BENCH_PREPARE=1 the program ends once it is there.
inline void makeFile()
{
    g_dir = new QTemporaryDir;
    // TOTALS_BENCH_KEEP=1 keeps the data file for a look at its query plans.
    if (qEnvironmentVariableIsSet("TOTALS_BENCH_KEEP")) {
        g_dir->setAutoRemove(false);
        std::printf("Data file kept in %s\n", qPrintable(g_dir->path()));
    }
    env().setLocalSettingsFile(g_dir->filePath("settings.ini"));
    env().setUserName(kUser);
    const QString key = fileKey();
    if (benchcache::restore(key, g_dir->path())) {
        env().setDataPath(g_dir->path());
        env().setDataFile("Bench");
        // A file kept by an earlier build is brought to this one's revision, as a login does.
        if (!modUpgrade::UpgradeDataFile(nullptr, true)) qFatal("upgrade failed");
        env().CloseConnection();
    } else {
        makeNewFile();
        Db::exec(env().Connection(), "PRAGMA wal_checkpoint(TRUNCATE)").finish();
        env().CloseConnection();
        benchcache::keep(key, g_dir->path());
    }
    if (benchcache::preparing()) {
        env().CloseConnection();
        delete g_dir;
        benchcache::stop();
    }
    // The account lists of the chart, as makeChart names them.
    if (g_income.isEmpty())
        for (int i = 0; i < 415; ++i)
            (i < 200 ? g_income : g_expense) << (i < 200 ? QString("1001.%1") : QString("4003.%1")).arg(100 + i);
}

inline void makeNewFile()
{
    env().CreateDatabase(g_dir->path(), "Bench", false);
    if (!modUpgrade::UpgradeDataFile(nullptr, true)) qFatal("upgrade failed");
    QSqlDatabase db = env().Connection();
    if (g_lean) {
        QStringList drop;
        QSqlQuery q = Db::exec(db,
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BTransactions' "
            "AND sql IS NOT NULL AND name IN ('BTransactions_Date', 'BTransactions_SortDate', "
            "'BTransactions_ParentNumber', 'BTransactions_Account', 'BTransactions_ReconciledDate', "
            "'BTransactions_Reference', 'BTransactions_DepreciationNumber', 'BTransactions_BankedDate', "
            "'BTransactions_Details', 'BTransactions_Month', 'BTransactions_AccountMonth')");
        while (q.next()) drop << q.value(0).toString();
        for (const QString& name : drop) Db::exec(db, "DROP INDEX " + Db::identifier(name));
        Db::exec(db, "CREATE INDEX BTransactions_DateAccount ON BTransactions ([Date], Account, Amount)");
    }
    QElapsedTimer timer;
    timer.start();
    {
        Transaction tx(db);
        makeChart(db);
        makeCashbook(db);
        tx.commit();
    }
    // The program never gathers statistics, so by default the planner works without them.
    if (g_analyze) Db::exec(db, "ANALYZE");
    std::printf("Data file: %d cashbook rows, %d accounts, made in %.1f s\n",
        Db::scalar(db, "SELECT COUNT(*) FROM BTransactions").toInt(),
        Db::scalar(db, "SELECT COUNT(*) FROM BAccounts").toInt(), timer.elapsed() / 1000.0);
    QSqlQuery q = Db::exec(db,
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BTransactions' "
        "AND sql IS NOT NULL ORDER BY name");
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    std::printf("Cashbook indexes: %s\n", qPrintable(names.join(", ")));
}

// Reads --rows=N, --periods=N, --layout=lean|upgraded, --analyze and --side-by-side=0 (no closing figures);
// returns the other arguments (the program's name first) for the benchmark library.
inline std::vector<char*> readArguments(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            g_rows = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--periods=", 10) == 0)
            g_periods = std::atoi(argv[i] + 10);
        else if (std::strcmp(argv[i], "--layout=lean") == 0)
            g_lean = true;
        else if (std::strcmp(argv[i], "--analyze") == 0)
            g_analyze = true;
        else if (std::strcmp(argv[i], "--side-by-side=0") == 0)
            g_sideBySide = false;
        else if (std::strcmp(argv[i], "--layout=upgraded") != 0)
            rest.push_back(argv[i]);
    }
    return rest;
}

} // namespace totalsdata
