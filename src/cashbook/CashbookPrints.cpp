/*
 * Maps each cashbook print menu entry to the reports it opens, and runs those reports through the
 * report engine for a chosen month. A static table links entry names to report names; Entries,
 * ReportsOf and Available read it, so an entry counts as available only when every report it names
 * has a builder. Each menu handler builds the month's presets with Presets and passes them, with
 * the shared Options, to ReportRun::Show.
 */
#include "cashbook/CashbookPrints.h"

#include "ledger/UnreconciledRows.h"

#include "platform/AppEnvironment.h"
#include "platform/ReportBuilder.h"
#include "platform/ReportEngine.h"
#include "platform/ReportRun.h"
#include "platform/Services.h"

namespace {

using ReportRun::Fixed;
using ReportRun::Option;

const QList<QPair<QString, QStringList>>& EntryTable()
{
    // Built once on first use; its order is the menu order that Entries answers.
    static const QList<QPair<QString, QStringList>> table = {
        {QStringLiteral("mnuPrintCashbook"), {QStringLiteral("Cashbook")}},
        {QStringLiteral("mnuPrintBank"), {QStringLiteral("BankStatement")}},
        {QStringLiteral("mnuPrintPLBS"), {QStringLiteral("ProfitLoss"), QStringLiteral("BalanceSheet")}},
        {QStringLiteral("mnuPrintBAS"), {QStringLiteral("BAS")}},
    };
    return table;
}

} // namespace

QStringList CashbookPrints::Entries()
{
    QStringList out;
    for (const auto& e : EntryTable()) out << e.first;
    return out;
}

QStringList CashbookPrints::ReportsOf(const QString& entry)
{
    for (const auto& e : EntryTable())
        if (e.first == entry) return e.second;
    // An entry not in the table answers an empty list.
    return {};
}

bool CashbookPrints::Available(const QString& entry, const ReportBuilderRegistry& builders)
{
    const QStringList reports = ReportsOf(entry);
    for (const QString& report : reports)
        if (!builders.has(report)) return false;
    // An entry with no reports is never available, even though the loop found nothing missing.
    return !reports.isEmpty();
}

QStringList CashbookPrints::Presets(const QDate& month, const QString* filterAccount)
{
    // Any day of the month gives the same presets: in a 30-day month, the 1st and, through
    // addMonths(1).addDays(-1), the 30th.
    const QDate first(month.year(), month.month(), 1);
    const QString format = QStringLiteral("dd/MM/yyyy");
    QStringList presets = {QStringLiteral("1:") + first.toString(format),
                           QStringLiteral("2:") + first.addMonths(1).addDays(-1).toString(format)};
    // A null filterAccount adds no "8:" preset; mnuPrintCashbook passes null when its filter is
    // off.
    if (filterAccount) presets << QStringLiteral("8:") + *filterAccount;
    return presets;
}

void CashbookPrints::mnuPrintCashbook(const QDate& month, bool filterOn, const QString& filterAccount)
{
    ReportRun::Show(m_engine, Options, 15, QStringLiteral("Cashbook"),
                    {Option("StartDate"), Option("EndDate"), Option("Account"), Option("Detail")},
                    Presets(month, filterOn ? &filterAccount : nullptr));
}

void CashbookPrints::mnuPrintBank(const QDate& month)
{
    ReportRun::Show(m_engine, Options, 3, QStringLiteral("BankStatement"), {Option("StartDate"), Option("EndDate")},
                    Presets(month));
}

void CashbookPrints::mnuPrintPLBS(const QDate& month)
{
    long flags = 391;
    // Cancelling this one dialog stops both reports; neither Show call below is given presets.
    if (m_engine.ShowOptions(flags, Options, Presets(month)) == ReportEngine::Cancelled) return;
    ReportRun::Show(m_engine, Options, 0, QStringLiteral("ProfitLoss"),
                    {Option("StartDate"), Option("EndDate"), Option("ShowYTD"), Option("ShowPercentage"), Option("Detail")});
    ReportRun::Show(m_engine, Options, 0, QStringLiteral("BalanceSheet"),
                    {Option("StartDate"), Option("EndDate"), Option("Detail"), Fixed("Precalculated", true)});
}

void CashbookPrints::mnuPrintBAS(QSqlDatabase db, const QDate& month)
{
    const long flags = ReportRun::TaxFormFlags(AppEnvironment::GetSetting(db, QStringLiteral("BASReporting")));
    const QStringList presets = Presets(month);
    // Runs before the BAS report is shown, once the presets are built.
    services().commands.run(CommandKeys::UpdateTaxformAccountLists);
    ReportRun::Show(m_engine, Options, flags, QStringLiteral("BAS"), {Option("StartDate"), Option("EndDate")}, presets,
                    UnreconciledRows::BeforeTaxForm(db));
}
