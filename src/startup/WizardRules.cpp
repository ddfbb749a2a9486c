/*
 * Page orders, defaults and the Next checks of the set-up wizard. Each check shows its own message
 * through prompt() and returns a verdict that the screen acts on. NextFromDataFilePage is the one
 * step with side effects: for an existing file it makes that file current, reads its FirstTime
 * setting and may store a default LastLogin, then builds the page order with SequenceAfterDataFile
 * and ComputerSetUp.
 */
#include "WizardRules.h"

#include "DataFilePath.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFileInfo>

namespace WizardRules {

// This order is used only until the data file page decides the rest.
QList<int> InitialSequence() { return {OpeningPage, DataFilePage, FinishedPage}; }

QList<int> SequenceAfterDataFile(bool setUpFile, bool computerSetUp)
{
    QList<int> s{OpeningPage, DataFilePage};
    // With a file to set up and a computer not yet set up, the order is opening, data file,
    // business type, business details, period, administrator, font, finished; with neither it is
    // opening, data file, finished.
    if (setUpFile) s << BusinessTypePage << BusinessDetailsPage << PeriodPage << AdministratorPage;
    if (!computerSetUp) s << FontPage;
    s << FinishedPage;
    return s;
}

Period DefaultPeriod(const QDate& today)
{
    int y = today.year();
    // Before 1 July the period began the previous July: a day in March gives July of last year to
    // June of this year, and a day in August gives this July to next June.
    if (today < QDate(y, 7, 1)) --y;
    return {QDate(y, 7, 1), QDate(y + 1, 6, 30)};
}

const QList<FontChoice>& FontChoices()
{
    static const QList<FontChoice> choices = {
        {"Tiny", 708}, {"Small", 808}, {"Medium", 909}, {"Large", 1009}, {"Huge", 1209}};
    return choices;
}

// 808 gives 8.08, so a grid size of 8; 1209 gives 12.
int GridFontSize(int setting) { return int(vb::CLng(setting / 100.0)); }
// The last two digits: 808 gives 8 and 1209 gives 9.
int DefaultFontSize(int setting) { return setting % 100; }

bool CheckPasswords(const QString& password, const QString& confirmation)
{
    // The two are compared exactly, so letter case counts.
    if (password == confirmation) return true;
    prompt().msgBox(nullptr, "The passwords do not match, please re-type.", MsgBox::Exclamation, "Password");
    return false;
}

bool CheckBusinessType(bool anySelected)
{
    if (anySelected) return true;
    prompt().msgBox(nullptr, "You must select the type of your business.", MsgBox::Exclamation, "Business Details");
    return false;
}

bool CheckBusinessNames(const QString& businessName, const QString& companyName)
{
    // Either name is enough, but whitespace alone does not count.
    if (!businessName.trimmed().isEmpty() || !companyName.trimmed().isEmpty()) return true;
    prompt().msgBox(nullptr, "You must specify the name of your company or business.", MsgBox::Exclamation,
                    "Business Details");
    return false;
}

PeriodCheck CheckPeriod(const QString& start, const QString& end, const QString& openingBalance)
{
    PeriodCheck c;
    const QDate s = vb::ParseDate(start), e = vb::ParseDate(end);
    if (!s.isValid() || !e.isValid()) {
        prompt().msgBox(nullptr, "You have entered an invalid date, please re-enter.", MsgBox::Exclamation, "Error");
        c.ok = false;
        // The end gets the focus only when the start is valid; when both dates are bad, the start
        // does.
        c.focus = s.isValid() ? PeriodField::End : PeriodField::Start;
    } else if (e <= s) {
        prompt().msgBox(nullptr, "Start of the accounting period must be before the end.", MsgBox::Exclamation, "Error");
        c.ok = false;
        c.focus = PeriodField::Start;
    }
    // This check runs even after a date error, so a second message can follow and the focus moves
    // on to the opening balance.
    if (!vb::IsNumeric(openingBalance)) {
        prompt().msgBox(nullptr, "You have entered an invalid opening balance, please re-enter.", MsgBox::Exclamation,
                        "Error");
        c.ok = false;
        c.focus = PeriodField::OpeningBalance;
    }
    return c;
}

bool ComputerSetUp() { return vb::Val(env().GetLocalSetting("SetupDone", false)) != 0; }

namespace {

bool truthValue(const QString& text)
{
    const QString t = text.trimmed();
    // "True" in any letter case is true; other text goes through vb::Val, so "1" is true and "0"
    // is false.
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    return vb::Val(t) != 0;
}

} // namespace

DataFileStep NextFromDataFilePage(int option, const QString& path)
{
    DataFileStep step;
    AppEnvironment& e = env();
    const bool computerSetUp = ComputerSetUp();
    const DataFilePath parts = DataFilePath::split(path);
    if (option == 1) {
        if (QFileInfo(path).isDir()) {
            prompt().msgBox(nullptr, "'" + path + "' is a folder, not a database file.", MsgBox::Exclamation, "File not found");
            // Every early return leaves advance false and the sequence empty, so the wizard stays
            // on this page.
            return step;
        }
        if (!QFileInfo(path).isFile()) {
            prompt().msgBox(nullptr, "Database file '" + path + "' does not exist.", MsgBox::Exclamation, "File not found");
            return step;
        }
        const QString oldPath = e.DataPath(), oldFile = e.DataFile();
        // A file that cannot be opened, or whose choice cannot be stored, does not become the
        // current data file (a failure to store it again has been told already).
        auto goBack = [&] {
            try {
                e.setDataPath(oldPath);
                e.setDataFile(oldFile);
            } catch (const DbError&) {
            }
        };
        try {
            e.setDataPath(parts.folder);
            e.setDataFile(parts.name);
        } catch (const DbError& error) {
            goBack();
            prompt().msgBox(nullptr, error.description(), MsgBox::Exclamation, "Error");
            return step;
        }
        bool firstTime = false;
        try {
            firstTime = truthValue(e.GetSetting("FirstTime"));
        } catch (const DbError& error) {
            goBack();
            prompt().msgBox(nullptr, QStringLiteral("The data file '%1' could not be opened.\r\n\r\n%2")
                                .arg(path, error.description()),
                            MsgBox::Exclamation, "Error");
            return step;
        }
        step.sequence = SequenceAfterDataFile(firstTime, computerSetUp);
        // When a set-up file has no last login stored on this computer, "Administrator" is stored;
        // a failure to store it is only reported, and the step still advances.
        if (!firstTime && e.GetLocalSetting("LastLogin", false).isEmpty()) {
            try {
                e.SaveLocalSetting("LastLogin", "Administrator");
            } catch (const DbError& error) {
                prompt().msgBox(nullptr, error.description(), MsgBox::Exclamation, "Error");
            }
        }
    } else {
        // A file whose name differs only in letter case is that file to the user.
        if (QFileInfo::exists(path) || !e.ExistingDataFile(parts.folder, parts.name).isEmpty()) {
            const int answer = prompt().msgBox(nullptr, "File '" + path + "' already exists.\r\n\r\nDo you wish to overwrite it ?",
                                               int(MsgBox::YesNo) + int(MsgBox::Exclamation), "Overwrite ?");
            if (answer != MsgBox::Yes) return step;
            step.overwriteAgreed = true;
        }
        // A new file always receives the full set-up pages.
        step.sequence = SequenceAfterDataFile(true, computerSetUp);
    }
    step.advance = true;
    return step;
}

} // namespace WizardRules
