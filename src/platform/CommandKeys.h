#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ILog;
class QDateTime;
class QSqlDatabase;
class IProgress;
class QColor;
class QFont;
class QWidget;
class ReportOptions;

// The key of a command of the services' command registry: its name and, in the type, its
// signature. The provider registers and the caller asks under the same key, so a procedure or a
// call of another signature does not compile.
template <class Sig> struct CommandKey {
    using Signature = Sig;
    const char* name;
};

// Every command of the program, each declared once. The part of the program that provides one
// registers it from its Register function (or a test registers a double); while one is absent,
// the entry that calls it stays disabled or its step is skipped.
namespace CommandKeys {

// ---- The main menu and its load ----------------------------------------------------------

// Refreshes the posting rules (the trial balance rules screen's requery).
inline constexpr CommandKey<void()> RequeryAccountRules{"RequeryAccountRules"};
// Offers the scheduled payments that have fallen due and posts the ticked ones.
inline constexpr CommandKey<void()> ProcessDueScheduledPayments{"ProcessDueScheduledPayments"};
// Posts one loan repayment line (the loans' posting, for the due payments' run).
inline constexpr CommandKey<qint64(QSqlDatabase db, qint64 lineNumber, const QString& user, const QDateTime& now)>
    PayLoanScheduleLine{"PayLoanScheduleLine"};
// Asks, then closes the active accounting period and opens the next one.
inline constexpr CommandKey<void()> StartNewPeriod{"StartNewPeriod"};
// Refreshes the tax form account lists (before the BAS workbook and the tax form reports).
inline constexpr CommandKey<void()> UpdateTaxformAccountLists{"UpdateTaxformAccountLists"};
// Writes a workbook by name ("BAS") for the chosen options.
inline constexpr CommandKey<void(const QString& name, std::shared_ptr<ReportOptions>& options)> ExportToExcel{"ExportToExcel"};
// Imports the practice software's patient file at path.
inline constexpr CommandKey<void(const QString& path, IProgress* progress, ILog* log)> ImportMDPatients{"ImportMDPatients"};

// ---- Start-up ------------------------------------------------------------------------------

// A new set-up wizard, shown without blocking, on its opening page or moved on to its data file
// page with "connect to an existing database" chosen, the path in its box and Previous disabled.
inline constexpr CommandKey<void(bool onDataFilePage, QString dataFilePath)> ShowWizard{"ShowWizard"};
// The login window (one instance), shown without blocking.
inline constexpr CommandKey<void()> ShowLogin{"ShowLogin"};
// Unloads every loaded window not named in keep, the shared picker with them.
inline constexpr CommandKey<void(QStringList keep)> UnloadWindows{"UnloadWindows"};
// The data file upgrade (progress, quiet): true when the file needed nothing or was upgraded.
// Registered by tests; without it the start-up runs its own.
inline constexpr CommandKey<bool(IProgress* progress, bool quiet)> UpgradeDataFile{"UpgradeDataFile"};
// Closes the data file for a command that replaces or upgrades it. Registered by tests; without
// it the start-up closes it itself.
inline constexpr CommandKey<void()> CloseDatabase{"CloseDatabase"};
// Runs as the environment closes the data file's connection, before it closes: writes into the
// file what the program keeps for the connection and the next process may take (the totals'
// closings). It never waits for another user, never shows anything and never raises.
inline constexpr CommandKey<void(QSqlDatabase db)> DataFileClosing{"DataFileClosing"};

// ---- Screens -------------------------------------------------------------------------------

// Shows the guide of the window of that name.
inline constexpr CommandKey<void(const QString& formName)> ShowGuide{"ShowGuide"};
// Opens the cheque window on a cheque: number, payee, amount text, body.
inline constexpr CommandKey<void(qint64 number, QString payee, QString amount, QString body)> OpenCheque{"OpenCheque"};
// The cashbook's question before a row is typed by hand under the accruals model; Cancel set
// non-zero stops the entry. Without it the cashbook asks itself.
inline constexpr CommandKey<void(int& Cancel)> ConfirmManualEntry{"ConfirmManualEntry"};
// The colour and font dialogs of the settings screen; nullopt means cancelled. Registered by
// tests; without them the screen shows Qt's dialogs.
inline constexpr CommandKey<std::optional<QColor>(const QColor& initial, QWidget* parent)> ChooseColour{"ChooseColour"};
inline constexpr CommandKey<std::optional<QFont>(const QFont& initial, QWidget* parent)> ChooseFont{"ChooseFont"};

} // namespace CommandKeys
