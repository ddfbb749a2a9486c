#include "ProgramSession.h"

#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QDirIterator>

// The medical practitioners' edition, quorvel-medical, under a real X server: a business set up
// by the wizard, two practitioners and a booked patient written by the appointment book's own
// rules, then a login whose menu opens the appointment book at start.
namespace {
class MedicalEndToEnd : public ProgramTesting::ProgramSession {
protected:
    MedicalEndToEnd() : ProgramSession(QStringLiteral("quorvel-medical"), QStringLiteral("medical_e2e")) {}

    QString findFile(const QString& name) const
    {
        QDirIterator it(home.path(), {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
};
} // namespace

TEST_F(MedicalEndToEnd, TheAppointmentBookOpensWithItsPractitioners)
{
    startProgram();
    const QString wizard = waitForWindow(" Quorvel - Configuration Wizard");
    ASSERT_FALSE(wizard.isEmpty());
    keys(wizard, {"alt+n", "alt+n", "alt+n", "type:Harbour Clinic", "alt+n", "alt+n", "alt+n", "alt+n", "alt+f"});
    const QString login = waitForWindow(" Quorvel Accounting Software");
    ASSERT_FALSE(login.isEmpty());
    screenshot("login");
    stop();

    // The practice: two practitioners, today's sheet and one booking, and the book opening at start.
    const QDir data(QDir(home.path()).filePath("Documents/Quorvel Data"));
    ASSERT_TRUE(QFileInfo::exists(data.filePath("Default.qvdata")));
    const QString settings = findFile("quorvel.ini");
    ASSERT_FALSE(settings.isEmpty());
    // The program's own settings, in the test's home, name its data file.
    AppEnvironment& e = env();
    e.CloseConnection();
    e.setLocalSettingsFile(settings);
    e.setDataPath(data.path());
    e.setDataFile("Default");
    {
        QSqlDatabase db = e.Connection();
        const Practitioners::Added first = Practitioners::Add(db);
        const Practitioners::Added second = Practitioners::Add(db);
        ASSERT_EQ(second.Outcome, Practitioners::AddOutcome::Added);
        Practitioners::Rename(db, first.Practitioner.Number, "Dr Adams");
        Practitioners::Rename(db, second.Practitioner.Number, "Dr Baker");
        const qint64 sheet = Timesheets::CreateTimesheet(db, QDate::currentDate());
        Db::exec(db, "INSERT INTO BClients ([Number], [Name]) VALUES ('CITIZE', 'Jane Citizen')");
        Db::exec(db, "UPDATE MTimesheetLines SET Client_1 = 'Jane Citizen' WHERE SheetNumber = ? AND [Time] = '09:00'", {sheet});
    }
    e.SaveLocalSetting("StartupTimesheet", "1");
    e.CloseConnection();
    e.setLocalSettingsFile(QString());

    startProgram();
    const QString again = waitForWindow(" Quorvel Accounting Software");
    ASSERT_FALSE(again.isEmpty());
    keys(again, {"Return"});
    const QString book = waitForWindow("Appointments");
    ASSERT_FALSE(book.isEmpty());
    EXPECT_TRUE(resizeWindow(book, 1100, 760));
    screenshot("book");

    // Opening the book found today's sheet: nothing more was created.
    e.setLocalSettingsFile(settings);
    QSqlDatabase db = e.Connection();
    EXPECT_EQ(Db::scalar(db, "SELECT COUNT(*) FROM MTimesheets").toInt(), 1);
    e.CloseConnection();
}
