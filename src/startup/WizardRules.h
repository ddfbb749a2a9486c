#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The rules of the set-up wizard's pages: the page orders, the default accounting period, the
// font sizes offered and the checks made when the user presses Next. Messages go through the
// program's prompt; the screen only moves the focus and the pages.
namespace WizardRules {

// Pages by index.
enum Page {
    OpeningPage = 0,
    AdministratorPage = 1,
    BusinessTypePage = 2,
    BusinessDetailsPage = 3,
    PeriodPage = 5,
    FinishedPage = 6,
    ModelPage = 7, // part of the window, in no page order
    FontPage = 8,
    DataFilePage = 10
};

// The order when the window opens.
QList<int> InitialSequence();
// The order once the data file page is passed: the full set-up for a new file or a file not yet
// set up, else straight to the end; the font page only on a computer not yet set up.
QList<int> SequenceAfterDataFile(bool setUpFile, bool computerSetUp);

// The first accounting period proposed on a day: 1 July to 30 June, the year that holds today.
struct Period {
    QDate start;
    QDate end;
};
Period DefaultPeriod(const QDate& today);

// The entries of the font list: caption and the number n stored as "FontSetting"; the text
// sample (the grid font) is n / 100 rounded, the button sample (the default font) n mod 100.
struct FontChoice {
    QString caption;
    int setting;
};
const QList<FontChoice>& FontChoices();
int GridFontSize(int setting);
int DefaultFontSize(int setting);
inline constexpr char WizardFontName[] = "Verdana";

// Next checks. Each shows its message when it refuses.
bool CheckPasswords(const QString& password, const QString& confirmation);
bool CheckBusinessType(bool anySelected);
bool CheckBusinessNames(const QString& businessName, const QString& companyName);

// The period page runs all three checks in turn (so two messages can follow each other).
enum class PeriodField { None, Start, End, OpeningBalance };
struct PeriodCheck {
    bool ok = true;
    PeriodField focus = PeriodField::None; // where the focus goes after the last message
};
PeriodCheck CheckPeriod(const QString& start, const QString& end, const QString& openingBalance);

// Next on the data file page. option 0 creates a new file (asking before one is overwritten),
// option 1 connects to an existing one: that file becomes the current data file at once and
// its "FirstTime" setting decides the pages that follow.
struct DataFileStep {
    bool advance = false;
    QList<int> sequence;
    bool overwriteAgreed = false; // the user agreed to replace the file at path
};
DataFileStep NextFromDataFilePage(int option, const QString& path);

// True when this computer has been set up (local setting "SetupDone" not 0).
bool ComputerSetUp();

} // namespace WizardRules
