#pragma once

#include <QString>
#include <functional>

class IProgress;
class RegistryReader;

// Program start-up: the regional date check, the command line, and the choice of the first
// window; the edition switch; closing the current data file.
namespace modMain {

// The first window the start-up shows.
enum class FirstWindow { None, WizardOpeningPage, WizardDataFilePage, Login };

// Runs the start-up: date check (a No ends the program: returns false and shows nothing), the
// command line (first pass only), then the wizard or the login window. Called once at program
// start and again by the set-up wizard when it finishes. Returns true when a window was shown.
bool Main();

// True when the user's short date format reads day, month, year (or, with no format set, when
// the locale is English (Australia)).
// The program's own locale, Australian English (dates day first, "$"), whatever the desktop's:
// set first at start, so the date check below reads it.
void SetProgramLocale();
bool CheckShortDateFormat();
bool CheckShortDateFormat(RegistryReader& reader);

// True in the medical practitioners' edition: the program quorvel-medical.
bool IsMedicalEdition();

// Closes the current data file: every window but the set-up wizard, the login window and the
// menu is unloaded (the shared picker with them) and the connection is closed; the next use of
// the connection opens the file then named. Failures go to the caller.
void CloseDatabase();

// The decision of steps 3 and 4 of the start-up, without windows: setupDone is the local
// setting "SetupDone", fileExists whether the current data file exists, resetRequested whether
// "-resetdb" counts on this pass.
FirstWindow ChooseFirstWindow(const QString& setupDone, bool fileExists, bool resetRequested);

// The text and the flags of the date question.
QString DateQuestionText();
constexpr int DateQuestionFlags = 308; // Yes/No, exclamation, No the default
inline constexpr char DateQuestionTitle[] = "Invalid date format";

// Start-up state, kept in the services: the set-up wizard is running; the program's argument
// text. The regional values come from the services' registry reader.
bool SetupMode();
QString commandLine();

// What the start-up needs of the windowing side, as commands of the services (the screens
// register them; while one is absent nothing is shown): CommandKeys::ShowWizard, ShowLogin and
// UnloadWindows (platform/CommandKeys.h).
void ShowLogin();

// The data file upgrade run before a login and after the wizard creates a file: true when the
// file needed nothing or was upgraded. The services' command CommandKeys::UpgradeDataFile when
// there is one (tests), else modUpgrade::UpgradeDataFile.
bool RunUpgradeDataFile(IProgress* progress, bool quiet);

// Closing the data file for a command that replaces or upgrades it: the services' command
// CommandKeys::CloseDatabase when there is one (tests), else CloseDatabase.
void RunCloseDatabase();

} // namespace modMain
