/*
 * Drives the menu's patient import from start to finish in the medical program. The fixture swaps
 * in its own report engine and window registry. The test writes a fixed-width file of 32 lines,
 * answers the file prompt with its path and triggers the menu entry. It then checks that the whole
 * run ends in a single summary message.
 */
#include "DataFileFixture.h"
#include "RecordingReportEngine.h"
#include "TestPaths.h"

#include "medical/modMD.h"
#include "medical/screens/RegisterMedical.h"
#include "menu/MenuCommands.h"
#include "menu/screens/frmMenu.h"
#include "platform/Db.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QAction>
#include <QFile>
#include <QtTest/QTest>

namespace {

// A patient line with its code, surname and given names in their fields and the status "A".
QByteArray patientLine(const QString& code, const QString& surname, const QString& given)
{
    QString line;
    // Builds 21 fields, each padded with spaces or cut to its width from modMD::Widths, so every
    // field starts at a fixed offset. Field 0 holds the code, 2 the surname, 3 the given names and
    // 19 the status.
    for (int i = 0; i < 21; ++i) {
        const QString value = i == 0 ? code : i == 2 ? surname : i == 3 ? given : i == 19 ? QStringLiteral("A") : QString();
        line += value.leftJustified(modMD::Widths()[i], QLatin1Char(' '), true);
    }
    // Each line is Latin-1 and ends in CRLF.
    return line.toLatin1() + "\r\n";
}

} // namespace

// The menu's patient import in the medical program: the whole run ends in one message.
class PatientImportMenuTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().setDataPath(dir.path());
        env().setDataFile("Test");
        services.reportEngine = &engine;
        services.windows = &windows;
    }
    void TearDown() override
    {
        for (QWidget* w : windows.windows()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }
    frmMenu* openMenu()
    {
        frmMenu* menu = windows.single<frmMenu>("frmMenu", [] { return new frmMenu; });
        menu->show();
        // Entry states are recomputed on every open, because the test opens the menu both before
        // and after the medical registrations.
        menu->RefreshEntryStates();
        return menu;
    }
    RecordingReportEngine engine;
    WindowRegistry windows;
};

TEST_F(PatientImportMenuTest, ThirtyBadLinesShowOneMessageWithTwentyWarnings)
{
    // Without the medical program's registrations the entry is not offered.
    EXPECT_FALSE(openMenu()->entry("mnuXImportPatientsMD")->isVisible());

    services.medicalEdition = true;
    RegisterMedical();
    QByteArray file = patientLine("000123", "SMITH", "JOHN") + patientLine("000124", "BROWN", "ANN");
    // Thirty lines with an empty code, so 2 of the 32 records can import.
    for (int i = 0; i < 30; ++i) file += patientLine(QString(), QStringLiteral("NOCODE%1").arg(i), "X");
    const QString path = QDir(dir.path()).filePath("Patients.in");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    frmMenu* menu = openMenu();
    QAction* entry = menu->entry("mnuXImportPatientsMD");
    ASSERT_TRUE(entry->isVisible());
    ASSERT_TRUE(entry->isEnabled());
    // The queued text answers the prompt for the file to import.
    prompt.texts = {path};
    entry->trigger();
    // The progress window goes once the import is done; the summary stays.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Progress") << "the progress window stays open";
    ASSERT_EQ(prompt.messages.size(), 1);
    const QStringList lines = prompt.messages[0].text.split('\n');
    // One heading, 20 warnings and one remainder line: 30 warnings minus the 20 shown leaves "10
    // more".
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], "Successfully imported 2/32 patient records");
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(lines[i].startsWith("Warning 0x")) << lines[i].toStdString();
    EXPECT_TRUE(lines[1].contains("line 3")) << lines[1].toStdString();
    EXPECT_EQ(lines[21], "and 10 more warnings.");
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 2);
}
