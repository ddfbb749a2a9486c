#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The rules that run each time a row of the chart of accounts is about to be written: whether it
// is written, what a new account is completed with (code, parent, category, level), the warning
// before a built-in account changes, the renumbering of an account whose range changed, and the
// BAS account lists ("G1", "G11", "G3") kept in step with the account's place and tax code.
//
// Check asks every question and makes every check first, writing nothing; Write then makes the
// writes of a row that will be stored (the renumbering, the parent's HasChildren and the list
// changes) in one transaction, before the grid stores the rest of the row.
namespace AccountSaveRules {

// The row as edited (BAccounts fields).
struct Edited {
    QString Account;       // the stored code; empty for a new account
    QString ParentAccount; // of a stored account
    QVariant Description;
    QVariant StartRange;
    QVariant EndRange;
    QVariant TaxCode;
    bool Fixed = false;
};

// The current row of the level above (the new account's parent).
struct ParentRow {
    QString Account;
    QString CategoryAccount;
};

// A tax form rule's account list as it is to be written (by rowid).
struct ListChange {
    qint64 RowId = 0;
    QString AccountList;
};

struct Outcome {
    int Response = 0; // 0 write the row, 1 keep it in editing, 2 undo its changes
    int Col = -1;     // the column to put the cursor on; -1 leaves it
    // What a row that is written gets (Response 0):
    QString Code;         // the row's code after the save
    QString RenumberFrom; // the code it had, when it is renumbered; empty otherwise
    bool IsNew = false;   // a new account: ParentAccount, CategoryAccount and Level are set
    QString ParentAccount;
    QString CategoryAccount;
    int Level = 0;
    QList<ListChange> Lists;
};

// Runs the rules for a row of grid level `level` (parent: the current row of the level above;
// needed for a new account). Asks through prompt(): the built-in question, the renumber question,
// the collected messages (AskRetryValidation) and the GST free questions, in that order. Reads
// db, writes nothing. Raises DbError when db cannot be read.
Outcome Check(QSqlDatabase db, const Edited& row, int level, const std::optional<ParentRow>& parent);

// The writes of a row that will be stored: renumbering, the parent's HasChildren and the list
// changes, in one transaction (joining the caller's). Raises DbError; nothing is then written
// when the transaction is its own.
void Write(QSqlDatabase db, const Outcome& outcome);

inline constexpr char BuiltInTitle[] = "Built-in account";
inline constexpr char RenumberTitle[] = "Confirmation";
inline constexpr char TaxCodeTitle[] = "Tax code";
QString BuiltInQuestion();
QString RenumberQuestion();
QString RemoveFromGstFreeQuestion();
QString AddToGstFreeQuestion();
QString CodeExistsMessage(const QString& code);

} // namespace AccountSaveRules
