#pragma once

#include "platform/ReportOptions.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class ReportBuilderRegistry;
class ReportEngine;

// The cashbook's print menu: the cashbook, the bank reconciliation statement, the profit and
// loss with the balance sheet, and the business activity statement, each for the month on view
// (its first day to its last, offered in the options dialog).
class CashbookPrints {
public:
    explicit CashbookPrints(ReportEngine& engine) : m_engine(engine) {}

    // The choices of the latest dialog, the start of the next.
    std::shared_ptr<ReportOptions> Options;

    // The entries of the menu with the reports each opens, in menu order.
    static QStringList Entries();
    static QStringList ReportsOf(const QString& entry);
    // True when every report the entry opens has a builder.
    static bool Available(const QString& entry, const ReportBuilderRegistry& builders);

    // The presets of the month: "1:" its first day, "2:" its last (short date form), and "8:" the
    // filter's account when the filter is on (filterAccount not null).
    static QStringList Presets(const QDate& month, const QString* filterAccount = nullptr);

    // "... cashbook": flags 15; "Cashbook" with StartDate, EndDate, Account and Detail.
    void mnuPrintCashbook(const QDate& month, bool filterOn, const QString& filterAccount);
    // "... bank reconciliation statement": flags 3; "BankStatement" with StartDate and EndDate.
    void mnuPrintBank(const QDate& month);
    // "... profit && loss and balance sheet": flags 391; "ProfitLoss", then "BalanceSheet"
    // (Precalculated) with the same choices.
    void mnuPrintPLBS(const QDate& month);
    // "... business activity statement (BAS)": the tax form account lists brought up to date (the
    // command "UpdateTaxformAccountLists", skipped while absent), then flags 3 plus the flag of
    // the database setting "BASReporting"; "BAS" with StartDate and EndDate.
    void mnuPrintBAS(QSqlDatabase db, const QDate& month);

private:
    ReportEngine& m_engine;
};
