/*
 * Tests three start-up helpers: FastString's growing piece buffer and its single join,
 * SystemInfo's name tables and its conversion of byte readings to kilobytes, and frmConfig's
 * reading and writing of path settings in an INI file. The frmConfig test reuses one temporary INI
 * file across dialogs opened one after another, so each block depends on what the block before it
 * saved.
 */
#include "TestPaths.h"
#include "startup/FastString.h"
#include "startup/SystemInfo.h"
#include "startup/screens/frmConfig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FastStringTest, GrowsByDoublingAndJoinsOnce)
{
    FastString s;
    // A fresh buffer reports a last index of 100, so it holds 101 slots, 0 through 100.
    EXPECT_EQ(s.LastIndex(), 100);
    for (int i = 0; i < 101; ++i) s.Append("x");
    EXPECT_EQ(s.LastIndex(), 100); // 101 pieces fit
    s.Append("y");
    // The 102nd piece doubles the last index to 200 rather than growing it by one.
    EXPECT_EQ(s.LastIndex(), 200);
    EXPECT_EQ(s.Concat(), QString(101, 'x') + "y");
    // After the join the last index is 102, matching the count of pieces just joined rather than
    // the doubled 200.
    EXPECT_EQ(s.LastIndex(), 102);

    // Clear returns the buffer itself, so calls chain, and only the pieces appended after it are
    // joined.
    EXPECT_EQ(s.Clear().Append("a").Append("b").Append("c").Concat(), "abc");

    FastString empty;
    // An empty buffer joins to an empty string and is left with a last index of 0, a single slot.
    EXPECT_EQ(empty.Concat(), "");
    EXPECT_EQ(empty.LastIndex(), 0);
    // One slot left: the array still makes room for what follows.
    EXPECT_EQ(empty.Append("p").Append("q").Append("r").Concat(), "pqr");
}

TEST(SystemInfoTest, NamesComeFromTheTablesAndMemoryIsInKilobytes)
{
    struct WinCase {
        int major, minor;
        const char* name;
    };
    // Each major and minor pair maps to a name: 3.5 and 3.1 differ only in the minor number, and
    // 6.1 shows a pair the table doesn't name getting the unknown-version text.
    for (const WinCase& c : QList<WinCase>{{3, 5, "Windows NT"}, {3, 1, "Windows"}, {4, 0, "Windows NT"},
                                           {4, 1, "Windows 98"}, {4, 90, "Windows ME"}, {5, 1, "Windows XP"},
                                           {5, 0, "Windows 2000"}, {6, 1, "Windows Unknown Version"}})
        EXPECT_EQ(SystemInfo::WinName(c.major, c.minor), c.name) << c.major << "." << c.minor;
    // Processor type numbers map to names; 8664 shows a number with no entry giving "(unknown)".
    for (const auto& c : QList<QPair<int, const char*>>{{386, "Intel 386"}, {486, "Intel 486"}, {586, "Intel Pentium"},
                                                         {4000, "MIPS R4000"}, {21064, "DEC Alpha 21064"}, {8664, "(unknown)"}})
        EXPECT_EQ(SystemInfo::CPUVersion(c.first), c.second) << c.first;

    // Filling Readings by hand makes the instance report fixed values instead of the running
    // machine's.
    SystemInfo::Readings r;
    r.majorVersion = 5;
    r.minorVersion = 1;
    r.buildNumber = 2600;
    r.physicalTotalBytes = 1024.0 * 1000 + 512;  // 1000.5 kB: half to even
    r.physicalFreeBytes = 1024.0 * 1001 + 512;   // 1001.5 kB
    r.processorType = 586;
    r.libraryVersion = "6.4.2";
    const SystemInfo info(r);
    EXPECT_EQ(info.WinName(), "Windows XP");
    // The version text is major.minor followed by the build number in parentheses.
    EXPECT_EQ(info.WinVersion(), "5.1 (Build 2600)");
    // 1000.5 kB rounds to 1000 and 1001.5 kB to 1002, so a half rounds to the even kilobyte.
    EXPECT_EQ(info.MemoryTotal(), 1000);
    EXPECT_EQ(info.MemoryFree(), 1002);
    EXPECT_EQ(info.CPUVersion(), "Intel Pentium");
    EXPECT_EQ(info.IEVersion(), "6.4.2");

    // A default-built instance reads the running machine, so only relations between its values can
    // be checked.
    const SystemInfo here;
    EXPECT_GT(here.MemoryTotal(), 0);
    EXPECT_LE(here.MemoryFree(), here.MemoryTotal());
    EXPECT_GE(here.VirtualMemoryTotal(), here.VirtualMemoryFree());
    EXPECT_TRUE(here.WinVersion().contains(" (Build "));
}

TEST(frmConfigTest, KeepsThePathsInTheUsersSettings)
{
    // The INI file lives in a temporary folder, so the settings written here never touch the
    // user's own.
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    {
        // With no file yet, the dialog shows its built-in defaults.
        frmConfig dialog(nullptr, ini);
        EXPECT_EQ(dialog.windowTitle(), " Database Configuration");
        EXPECT_EQ(dialog.txtAppPath()->text(), "c:\\program files\\quorvel\\");
        EXPECT_EQ(dialog.txtDataPath()->text(), "c:\\program files\\quorvel\\data\\");
        EXPECT_EQ(dialog.txtDatafile()->text(), "default.mdb");
        dialog.txtDataPath()->setText("/home/shop/books/");
        dialog.txtDatafile()->setText("Shop");
        dialog.show();
        // The screenshot goes to the test output folder for inspection.
        dialog.grab().save(testOutputDir() + "/frmConfig.png");
        // OK accepts the dialog and writes the boxes to the file; the next block reads them back
        // with a separate QSettings.
        dialog.cmdOK()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value("Files/DataPath").toString(), "/home/shop/books/");
        EXPECT_EQ(s.value("Files/DataFile").toString(), "Shop");
    }
    {
        frmConfig dialog(nullptr, ini);
        EXPECT_EQ(dialog.txtDatafile()->text(), "Shop");
        bool ended = false;
        // Replacing endProgram lets the test see that Cancel calls it.
        dialog.endProgram = [&] { ended = true; };
        dialog.cmdCancel()->click();
        EXPECT_TRUE(ended);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        frmConfig dialog(nullptr, ini);
        dialog.cmdDefaults()->click(); // the defaults, then OK
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        QSettings s(ini, QSettings::IniFormat);
        // Defaults overwrite "Shop", saved two blocks earlier, with the built-in file name before
        // OK saves it.
        EXPECT_EQ(s.value("Files/DataFile").toString(), "default.mdb");
        EXPECT_EQ(s.value("Files/AppPath").toString(), "c:\\program files\\quorvel\\");
    }
}
