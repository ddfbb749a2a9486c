#pragma once

#include "DataFileFixture.h"

#include "accounts/OpeningBalanceSync.h"
#include "accounts/PeriodService.h"
#include "cashbook/AccrualCalc.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/DepreciationEntry.h"
#include "cashbook/Reversal.h"
#include "cashbook/WagesGroup.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include <QDateTime>
#include <cmath>

// Cashbook rows written the way the program writes them: every row through the one row insert
// the cashbook and the posting commands share (with the cells the cashbook grid gives it), a
// wages group from its lines with the superannuation worked out as the save handler works it, an
// accrual with the accrual dialog's daily amount, assets through the depreciation and sale
// dialogs' writes, reversals through the reversal command, and the year and its openings through
// the period service and the openings screen's rules. A row the bank has presented is ticked as
// the reconciliation screen ticks it.
class WrittenRows : public DataFileFixture {
protected:
    QDateTime now() const { return QDateTime(QDate(2025, 7, 1), QTime(9, 0)); }

    // A new empty data file in place of the test's.
    void freshFile()
    {
        env().CloseConnection();
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        // The local settings went with the folder: read afresh, so that the new file's place is
        // written to them again (a settings object that still holds it would skip the write, then
        // lose it once it reads the file again, at the event loop's next turn).
        env().setLocalSettingsFile(dir.filePath("settings.ini"));
        env().CreateDatabase(dir.path(), "Test", false);
    }

    // The year from 1 July 2024, active, with bank and proprietors' funds of 10,000.
    void openYear(const QString& model, double bank = 10000, double funds = 10000)
    {
        env().SaveSetting("AccountingModel", model);
        env().SaveSetting("SuperLevyRate", "0.115");
        yearNumber = PeriodService::CreatePeriod(db(), QDate(2024, 7, 1), QDate(2025, 6, 30));
        OpeningBalanceSync::Sync(db(), yearNumber, QDate(2024, 7, 1));
        opening("5001", bank);
        opening("7001", funds);
    }
    void opening(const QString& account, double amount)
    {
        Db::exec(db(), "UPDATE BOpeningBalances SET OpeningAmount = ? WHERE Account = ? AND [Period] = ?",
                 {amount, account, yearNumber});
    }
    qint64 yearNumber = 0; // the period openYear made

    // A top row of the cashbook as the month grid stores it; presented: the day the bank
    // presented it (empty: not yet).
    qint64 row(const QDate& date, bool payment, const QString& account, double amount, const QString& details,
               const QDate& presented, const QVariantMap& more = {})
    {
        const qint64 n = Counters::Next(env().Connection(), "Transaction");
        QVariantMap f = {{"Number", n},
                         {"ParentNumber", 0},
                         {"Date", date},
                         {"SortDate", QDateTime(date, QTime(10, 0))},
                         {"PaymentType", payment ? "EFT" : QVariant()},
                         {"Details", details},
                         {"Account", account},
                         {"Amount", amount},
                         {"AmountMultiplier", payment ? -1 : 1},
                         {"Payment", payment ? 1 : 0},
                         {"Reconciled", presented.isValid() ? 1 : 0},
                         {"ReconciledDate", presented.isValid() ? QVariant(presented) : QVariant()}};
        for (auto it = more.begin(); it != more.end(); ++it)
            f.insert(it.key(), it.value());
        CashbookRecord::Insert(db(), f);
        return n;
    }
    // A line under a split parent.
    qint64 line(qint64 parent, const QDate& date, bool payment, const QString& account, double amount,
                const QString& details, const QDate& presented, const QVariantMap& more = {})
    {
        QVariantMap f = more;
        f.insert("ParentNumber", parent);
        return row(date, payment, account, amount, details, presented, f);
    }
    qint64 split(const QDate& date, bool payment, const QString& account, const QList<QPair<QString, double>>& lines,
                 const QString& details, const QDate& presented)
    {
        double total = 0;
        for (const auto& l : lines)
            total += l.second;
        const qint64 parent = row(date, payment, account, total, details, presented, {{"HasChildren", 1}});
        for (const auto& l : lines)
            line(parent, date, payment, l.first, l.second, details, presented);
        return parent;
    }

    // A wages payment of net to the bank, its wage line, the PAYG withheld and the superannuation
    // the save handler works out on the wage and withholding together.
    qint64 wages(const QDate& date, double net, double withheld, const QString& details, const QDate& presented)
    {
        const QVariantMap parent = {{"Date", date}, {"PaymentType", "EFT"}, {"Details", details},
                                    {"Account", "4020"}, {"Amount", net}};
        const qint64 p = row(date, true, "4020", net, details, presented, {{"HasChildren", 1}});
        const auto lines = WagesGroup::Lines(WagesGroup::ParentKind(db(), "4020"), parent,
                                             env().GetSetting("SuperLevyRate"), db());
        namespace C = CashbookRowRules::PayCol;
        qint64 wage = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const auto& c = lines[i].cells;
            double amount = c.value(C::Amount).toDouble();
            if (i == 1)
                amount = withheld; // typed by the user
            if (i == 2)
                amount = std::round(vb::ToNumber(env().GetSetting("SuperLevyRate")) * (net + withheld) * 100.0) / 100.0;
            QVariantMap more = {{"PaymentType", c.value(C::PaymentType)}};
            if (i > 0) {
                more.insert("ReferenceCode", c.value(C::ReferenceCode));
                more.insert("ReferenceNumber", wage);
            }
            const qint64 n = line(p, date, true, c.value(C::Account).toString(), amount, c.value(C::Details).toString(),
                                  presented, more);
            if (i == 0)
                wage = n;
        }
        return p;
    }

    // A payment (or a receipt) spread over days from first up to, not including, end.
    qint64 accrued(const QDate& date, const QString& account, double amount, const QDate& first, const QDate& end,
                   const QString& details, const QDate& presented, bool payment = true)
    {
        const double daily = AccrualCalc::AmountDaily(amount, AccrualCalc::PeriodDays(first, end));
        return row(date, payment, account, amount, details, presented,
                   {{"Accrued", 1}, {"AccruedFrom", first}, {"AccruedTo", end}, {"AccruedDaily", daily}});
    }

    // An asset bought: the depreciation dialog's asset row and the row linked to it.
    qint64 buyAsset(const QDate& date, const QString& account, double paid, double cost, const QString& rate,
                    const QDate& presented, const QString& details = "Asset", const QVariantMap& more = {})
    {
        const auto change = DepreciationEntry::Depreciate(
            0, {true, date.toString("dd/MM/yyyy"), 1, rate, QString::number(cost, 'f', 2)});
        EXPECT_TRUE(change.has_value());
        const DepreciationEntry::Cells cells = DepreciationEntry::Apply(db(), *change);
        QVariantMap f = more;
        f.insert("Depreciation", cells.depreciation ? 1 : 0);
        f.insert("DepreciationNumber", cells.number);
        row(date, true, account, paid, details, presented, f);
        return cells.number;
    }
    // The asset sold: a receipt on the proceeds account tied to it through the sale dialog.
    qint64 sellAsset(qint64 asset, const QDate& date, double proceeds, const QDate& presented)
    {
        const auto change = DepreciationEntry::Sell({true, asset, date.toString("dd/MM/yyyy")});
        EXPECT_TRUE(change.has_value());
        const DepreciationEntry::Cells cells = DepreciationEntry::Apply(db(), *change);
        return row(date, false, "2003", proceeds, "Asset sold", presented,
                   {{"Depreciation", cells.depreciation ? 1 : 0}, {"DepreciationNumber", cells.number}});
    }

    QList<qint64> reverse(qint64 number, bool payment, const QDate& date, const QDate& presented)
    {
        const auto rows = Reversal::Reverse(db(), number, payment, env().UserName(), QDateTime(date, QTime(11, 0)));
        for (qint64 n : rows)
            Db::exec(db(), "UPDATE BTransactions SET Reconciled = ?, ReconciledDate = ? WHERE [Number] = ?",
                     {presented.isValid() ? 1 : 0, presented.isValid() ? QVariant(vb::SqlDate(presented)) : QVariant(), n});
        return rows;
    }
};
