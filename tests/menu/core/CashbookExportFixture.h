#pragma once

#include "DataFileFixture.h"
#include "platform/Db.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

// A data file with cashbook rows written the way the cashbook writes them: amounts positive,
// AmountMultiplier -1 and Payment 1 for payments.
class CashbookExportFixture : public DataFileFixture {
protected:
    struct Row {
        qint64 number;
        QString date; // yyyy-MM-dd
        bool payment;
        double amount;
        QString account = "4001";
        QString details = "Company A";
        QVariant paymentType = "Cash";
        QVariant paymentNumber = QVariant();
        qint64 parent = 0;
        QString reconciledDate = QString(); // reconciled when given
    };

    void add(const Row& r)
    {
        Db::exec(db(),
                 "INSERT INTO BTransactions ([Number], ParentNumber, [Date], SortDate, PaymentType, PaymentNumber,"
                 " Details, Account, Amount, AmountMultiplier, Payment, HasChildren, Reconciled, ReconciledDate)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
                 {r.number, r.parent, r.date, r.date, r.paymentType, r.paymentNumber, r.details, r.account, r.amount,
                  r.payment ? -1 : 1, r.payment ? 1 : 0, r.reconciledDate.isEmpty() ? 0 : 1,
                  r.reconciledDate.isEmpty() ? QVariant() : QVariant(r.reconciledDate)});
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs a Python script with the given arguments; returns its standard output (trimmed).
    static QString python(const QString& script, const QStringList& args, int* exitCode = nullptr)
    {
        QProcess p;
        p.start("python3", QStringList{"-c", script} + args);
        p.waitForFinished(60000);
        if (exitCode) *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
    }
};
