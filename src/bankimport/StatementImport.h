#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The import of one bank statement file into a new worksheet: one XBankStatements row for the
// file and one XBankStatementLines row for every dated line, taken apart by the bank's rows of
// XBankStatementFormats. The bank's payment-type words are translated into the business's
// payment types (asking the user about a word nobody has decided on yet), and each line may be
// given the account earlier uploads associated with its description. Nothing reaches the
// cashbook. The file is read and checked before anything is stored; the import runs in one
// transaction and keeps nothing when it is stopped.

// The user's answer about a payment-type word the business does not know.
struct NewTypeAnswer {
    QString Action; // "create" (a new payment type Value), "map" (to the existing Value), else no action
    QString Value;
};

struct ImportCallbacks {
    // Asked for each unknown word (again on later lines after "no action"). Empty: no action.
    std::function<NewTypeAnswer(const QString& word)> AskNewType;
    // Asked when a line fails, with the message to show; true goes on with the next line.
    // Empty: the question is put through the prompt (Yes/No, title "Error").
    std::function<bool(const QString& message)> ContinueAfterFailure;
};

// How an import ended; every ending other than Imported stored nothing and told the user why
// (Stopped: the user answered No after a failing line).
enum class ImportOutcome { Imported, Unreadable, TooLarge, Empty, NotText, OwnExport, NoTransactions, Stopped };

struct ImportResult {
    ImportOutcome Outcome = ImportOutcome::Stopped;
    qint64 Statement = 0; // the new worksheet's number
    int Lines = 0;        // the lines stored
    bool ok() const { return Outcome == ImportOutcome::Imported; }
};

// The bank codes the formats know, in the order the bank dialog lists them, and their names.
QStringList BankCodes();
QStringList BankNames();

// Imports the file at filename as a statement of the bank with that code; with autoClassify the
// lines take the accounts associated with their descriptions.
ImportResult ImportBankStatement(QSqlDatabase db, const QString& bank, const QString& filename, bool autoClassify,
                                 const ImportCallbacks& callbacks = {});

// The messages of the import (title "Import"; the line failure's title is "Error").
namespace ImportMessages {
inline constexpr const char* Title = "Import";
inline constexpr const char* OwnExport =
    "The CSV file you have selected contains transactions exported from the Quorvel system. This import feature is "
    "designed to only bring in transactions from the electronic bank statement provided by your bank.";
inline constexpr const char* Unreadable = "The file could not be read.";
inline constexpr const char* TooLarge = "This file is too large to be a bank statement.";
inline constexpr const char* Empty = "The file is empty.";
inline constexpr const char* NotText = "This file is not a comma separated text file.";
// The file has no dated line for the bank, named as the bank dialog lists it.
QString NoTransactions(const QString& bank);
// A dated line with another number of fields than the bank's statements have (the numbers of
// fields of the bank's layouts).
QString FieldCount(const QString& bank, int line, int fields, const QList<int>& expected);
// A dated line that fits one of the bank's layouts, but not the one (or ones) the lines before it
// have.
QString FieldCountChanges(const QString& bank, int line, int fields, const QList<int>& before);
// A dated line's field (counted from 1) where the bank's statements have an amount holds none.
QString NotAnAmount(const QString& bank, int line, int field, const QString& text);
// The failure of a line whose date field is written as a date but is none (a line failure).
QString NoDate(const QString& text);
inline constexpr int NoDateNumber = 13;
// A line whose quoted field runs on into the next line that starts a dated line (a line failure).
QString OpenQuote(int line, int next);
inline constexpr int OpenQuoteNumber = 62;
// A path longer than the worksheet's description holds.
QString PathTooLong(int longest);
// The question after a failing line.
QString LineFailure(int line, int number, const QString& description);
} // namespace ImportMessages
