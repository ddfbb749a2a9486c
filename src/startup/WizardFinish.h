#pragma once

#include <QString>

// What the set-up wizard's pages hold when the user presses Finish, and the finish itself:
// the data file is created (or the chosen existing one becomes current); a file not yet set up
// receives the administrator, the business settings, the accounts that depend on the business
// type, the first period and its opening balances, all in one transaction ending with
// "FirstTime" "0"; a computer not yet set up receives the font settings and "SetupDone".
struct WizardFont {
    QString name = QStringLiteral("Verdana");
    double size = 8;
    bool bold = false;
    bool italic = false;
};

struct WizardChoices {
    int dataFileOption = 0;        // 0 create a new file, 1 connect to an existing one
    QString dataFilePath;          // the path box of the chosen option
    bool overwriteAgreed = false;  // the user agreed to replace an existing file at that path
    QString userName = QStringLiteral("Administrator");
    QString password;
    // The business boxes by index: 0 "BusinessName", 1 "ABN", 2 "ACN", 3 "CompanyName".
    QString fields[4];
    QString businessType = QStringLiteral("Company");
    QString accountingModel = QStringLiteral("Cash Accounting");
    QString basReporting = QStringLiteral("none");
    QString iasReporting = QStringLiteral("none");
    QString start;
    QString end;
    QString openingBalance = QStringLiteral("0");
    int fontSetting = 808;
    WizardFont gridFont;    // the text sample
    WizardFont defaultFont; // the button sample
};

namespace WizardFinish {

// The database setting key of each business box.
extern const char* const FieldTags[4];

enum class Outcome {
    Finished,     // done: the wizard unloads and the start-up runs again
    DataFilePage, // the file could not be created and the user chose Cancel: back to the data file page
    LastPage      // stopped with a message; the wizard stays on its last page
};

Outcome Finish(const WizardChoices& choices);

// The set-up of a data file whose "FirstTime" is 1, on the current data file, in one
// transaction. Raises DbError (nothing is then written).
void WriteFirstSetup(const WizardChoices& choices);

// The local settings of a computer not yet set up.
void SaveComputerSetup(const WizardChoices& choices);

// A font size as the settings keep it: a decimal number with up to four decimals.
QString FontSizeText(double size);

} // namespace WizardFinish
