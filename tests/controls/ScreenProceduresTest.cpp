/*
 * Tests three screen procedures and the window headers. ApplyFontSettings walks a window's child
 * controls and gives each a font from saved local settings, chosen by its Tag property and its
 * class, while leaving some controls alone and keeping designed bold. AutoComplete completes an
 * edit's text from the first matching row of a query, or from a literal source, and selects the
 * completed tail. ShellOpen hands web, mail and documents-folder targets to the injected
 * services.openUrl and returns a status code, recording a message in prompt when it refuses.
 * Settings are written through env() before each procedure runs.
 */
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aFormHeader.h"
#include "controls/widgets/aMenuHeader.h"
#include "platform/Db.h"

#include "DataFileFixture.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace ScreenProceduresTesting {
// Stands for the data-entry grid: the font procedure knows it by its class name.
class DataFlexGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
};
} // namespace ScreenProceduresTesting
using StandInGrid = ScreenProceduresTesting::DataFlexGrid;

namespace {

// Every control starts with this design font, so an exact comparison with it afterwards shows that
// ApplyFontSettings left the control alone. The bold and italic flags model styles set at design
// time.
QFont designFont(bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Courier"));
    f.setPointSizeF(11);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

class ScreenFontTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        // Cleared before the base SetUp runs so that the base sees it; these tests read only local
        // settings.
        createFile = false;
        DataFileFixture::SetUp();
    }
    // The grid values differ from the default ones in family, size and italic, so each check can
    // tell which setting a control received. defaultBold lets one test turn the default bold on.
    void saveFonts(const QString& defaultBold = "False")
    {
        env().SaveLocalSetting("DefaultFontName", "Serif Test");
        env().SaveLocalSetting("DefaultFontSize", "9");
        env().SaveLocalSetting("DefaultFontBold", defaultBold);
        env().SaveLocalSetting("DefaultFontItalic", "False");
        env().SaveLocalSetting("GridFontName", "Grid Test");
        env().SaveLocalSetting("GridFontSize", "10");
        env().SaveLocalSetting("GridFontBold", "False");
        env().SaveLocalSetting("GridFontItalic", "True");
    }
    // An empty tag leaves the Tag property unset rather than setting it to an empty string.
    template <class W> W* add(QWidget* parent, const QString& tag = QString(), const QFont& font = designFont())
    {
        auto* w = new W(parent);
        w->setFont(font);
        if (!tag.isEmpty()) w->setProperty("Tag", tag);
        return w;
    }
};

TEST_F(ScreenFontTest, TagsChooseTheFontAndDesignedStylesStay)
{
    saveFonts();
    QWidget window;
    const QFont windowFont = designFont();
    window.setFont(windowFont);
    // The {NOFONTCHANGE} tag must keep the exact design font, including its family and size.
    auto* keep = add<QLabel>(&window, "{NOFONTCHANGE}");
    auto* gridTagged = add<QLineEdit>(&window, "GridFont");
    auto* otherCase = add<QLineEdit>(&window, "gridfont");
    auto* boldLabel = add<QLabel>(&window, QString(), designFont(true));
    auto* plain = add<QLabel>(&window);
    // This control has no tag and still gets the grid family, so its class alone selects the grid
    // font.
    auto* grid = add<StandInGrid>(&window);
    // Headers and the horizontal line below keep their designed fonts even though neither has a
    // tag.
    auto* header = add<aFormHeader>(&window, QString(), designFont(true));
    auto* line = add<QFrame>(&window);
    line->setFrameShape(QFrame::HLine);
    // Children of the group box are reached as well: the combo inside it gets the default family.
    auto* box = add<QGroupBox>(&window);
    auto* inBox = add<QComboBox>(box);
    auto* keptInBox = add<QLabel>(box, "{NOFONTCHANGE}");
    // A control that only inherits its font keeps it too, though its container changes.
    auto* inheritingKept = new QLabel(box);
    inheritingKept->setProperty("Tag", "{NOFONTCHANGE}");
    // Taken before the call so the check can show the inherited family and size are unchanged.
    // Only those two properties are compared.
    const QFont inherited = inheritingKept->font();

    ApplyFontSettings(&window);

    EXPECT_EQ(keep->font(), designFont());
    EXPECT_EQ(keptInBox->font(), designFont());
    EXPECT_EQ(inheritingKept->font().family(), inherited.family());
    EXPECT_EQ(inheritingKept->font().pointSizeF(), inherited.pointSizeF());
    EXPECT_EQ(header->font(), designFont(true));
    EXPECT_EQ(line->font(), designFont());
    // The top-level window's own font is not replaced; only its descendants are.
    EXPECT_EQ(window.font(), windowFont);

    EXPECT_EQ(gridTagged->font().family(), "Grid Test");
    EXPECT_EQ(gridTagged->font().pointSizeF(), 10);
    EXPECT_TRUE(gridTagged->font().italic());
    EXPECT_EQ(grid->font().family(), "Grid Test");
    EXPECT_EQ(otherCase->font().family(), "Serif Test");

    EXPECT_EQ(plain->font().family(), "Serif Test");
    EXPECT_EQ(plain->font().pointSizeF(), 9);
    EXPECT_FALSE(plain->font().bold());
    // Designed bold survives a "False" bold setting while the family still changes, so a designed
    // bold is kept on top of the setting.
    EXPECT_TRUE(boldLabel->font().bold()); // designed bold, setting not bold
    EXPECT_EQ(boldLabel->font().family(), "Serif Test");
    EXPECT_EQ(inBox->font().family(), "Serif Test");
}

TEST_F(ScreenFontTest, BoldSettingMakesPlainControlsBold)
{
    // With "True" saved, a control designed without bold comes out bold.
    saveFonts("True");
    QWidget window;
    auto* plain = add<QLabel>(&window);
    ApplyFontSettings(&window);
    EXPECT_TRUE(plain->font().bold());
}

TEST_F(ScreenFontTest, MissingOrUnusableSettingsTakeDefaults)
{
    env().SaveLocalSetting("GridFontSize", "big");
    QWidget window;
    auto* plain = add<QLabel>(&window);
    auto* gridTagged = add<QLabel>(&window, "GridFont");
    ApplyFontSettings(&window);
    EXPECT_EQ(plain->font().family(), "Verdana");
    EXPECT_EQ(plain->font().pointSizeF(), 8);
    EXPECT_EQ(gridTagged->font().pointSizeF(), 8);
    EXPECT_FALSE(plain->font().bold());
}

// ---- AutoComplete ---------------------------------------------------------------------------------

class AutoCompleteTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // Two names begin with "Bak" and differ at the fourth character after it, so the sort
        // order decides which one is completed.
        Db::exec(db(), "INSERT INTO BClients (Number, Name) VALUES ('A1', 'Anderson Hardware'), ('B1', 'Bakery Blue'), "
                       "('B2', 'Baker Street Cafe')");
    }
    // Shared by each step of a test; each step clears Tag first because a completion leaves
    // "NoChange" there.
    QLineEdit edit;
};

TEST_F(AutoCompleteTest, CompletesFromTheFirstMatchingRow)
{
    edit.setText("bak");
    QSqlDatabase connection;
    // The match ignores case. Under ORDER BY Name the name with a space after "Baker" sorts before
    // the one with "y", so it is the first match. The text takes that row's casing, and the
    // selection starts at 3, the length of what was typed.
    AutoComplete(&edit, "SELECT Name FROM BClients ORDER BY Name", "", connection);
    EXPECT_EQ(edit.text(), "Baker Street Cafe");
    EXPECT_EQ(edit.selectionStart(), 3);
    EXPECT_EQ(edit.selectedText(), "er Street Cafe");
    EXPECT_EQ(edit.property("Tag").toString(), "NoChange");
    EXPECT_TRUE(connection.isValid()); // the caller's connection is filled in

    edit.setProperty("Tag", QString());
    edit.setText("bak");
    // The trailing semicolon is accepted and the filter is added to the statement, so only the row
    // with Number B1 can complete the text.
    AutoComplete(&edit, "SELECT Name FROM BClients;", "Number = 'B1'", connection);
    EXPECT_EQ(edit.text(), "Bakery Blue");

    edit.setProperty("Tag", QString());
    edit.setText("zz");
    // A lowercase statement still runs. With no match the text is unchanged and Tag is not set.
    AutoComplete(&edit, "select Name from BClients", "", connection);
    EXPECT_EQ(edit.text(), "zz");
    EXPECT_EQ(edit.property("Tag").toString(), "");

    EXPECT_THROW(AutoComplete(&edit, "SELECT Name FROM NoSuchTable", "", connection), DbError);
}

TEST_F(AutoCompleteTest, LiteralSourcesAndEmptySource)
{
    QComboBox combo;
    combo.setEditable(true);
    // An editable combo is completed through its line edit, and the selection starts at the cursor
    // position (4).
    combo.lineEdit()->setText("MAIL");
    combo.lineEdit()->setCursorPosition(4);
    QSqlDatabase connection;
    AutoComplete(&combo, "mailto:someone@example.com", "", connection);
    EXPECT_EQ(combo.currentText(), "mailto:someone@example.com");
    EXPECT_EQ(combo.lineEdit()->selectionStart(), 4);

    edit.setText("to:");
    // A literal source completes only text that it begins with, so "to:" is left as typed.
    AutoComplete(&edit, "mailto:x", "", connection);
    EXPECT_EQ(edit.text(), "to:");

    QSqlDatabase untouched;
    // An empty source does nothing; the caller's connection is not even opened.
    AutoComplete(&edit, "", "", untouched);
    EXPECT_FALSE(untouched.isValid());
}

// ---- ShellOpen ------------------------------------------------------------------------------------

class ShellOpenTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        createFile = false;
        DataFileFixture::SetUp();
        // The documents folder lives in the fixture's temporary dir. openUrl records each target
        // and reports success, so nothing is launched.
        services.documentsFolder = dir.path() + "/docs";
        QDir().mkpath(dir.path() + "/docs");
        services.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    // Creates a one-byte file at a path below the temporary dir, making any parent folders first.
    QString write(const QString& relative)
    {
        const QString p = dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return p;
    }
    QList<QUrl> opened;
};

TEST_F(ShellOpenTest, OpensWebMailAndOwnDocumentsOnly)
{
    const QString invoice = write("docs/Invoice 12.pdf");
    const QString outside = write("elsewhere/notes.txt");
    const QString script = write("docs/run.sh");
    // Executable inside the documents folder; the cases show it is still refused.
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);

    struct Case {
        QString target;
        int result;
    };
    // 33 marks a target handed to openUrl and 5 a refusal. 2 is returned for a missing file inside
    // the documents folder. A path that leaves the folder through ".." is refused like any outside
    // file, and only http, https and mailto pass among the schemes tried.
    const QList<Case> cases = {
        {"https://example.com.au/contact", 33},
        {"http://example.com", 33},
        {"mailto:accounts@example.com", 33},
        {invoice, 33},
        {outside, 5},
        {dir.path() + "/docs/../elsewhere/notes.txt", 5},
        {script, 5},
        {"/bin/sh", 5},
        {"file:///etc/passwd", 5},
        {"javascript:alert(1)", 5},
        {"ftp://example.com", 5},
        {"www.example.com", 5},
        {"", 5},
        {dir.path() + "/docs/missing.pdf", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ShellOpen(nullptr, c.target), c.result) << c.target.toStdString();
    ASSERT_EQ(opened.size(), 4);
    // The document is opened as a file URL of its canonical path, after web and mail targets in
    // case order.
    EXPECT_EQ(opened[3], QUrl::fromLocalFile(QFileInfo(invoice).canonicalFilePath()));
    ASSERT_FALSE(prompt.messages.isEmpty());
    EXPECT_EQ(prompt.messages.first().text, ShellOpenRules::RefusedMessage());
}

// Lays both headers out in a window with no margins and saves a grab to testOutputDir for visual
// checking. It also checks that Caption returns what setCaption stored.
TEST(WindowHeaders, Screenshot)
{
    QWidget window;
    window.resize(420, 130);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new aMenuHeader(&window);
    menu->setCaption("Quorvel");
    menu->setSubCaption("Harbour View Cafe - 2024/25");
    auto* form = new aFormHeader(&window);
    form->setCaption("Users and passwords");
    layout->addWidget(menu);
    layout->addWidget(form);
    layout->addStretch(1);
    window.show();
    EXPECT_EQ(form->Caption(), "Users and passwords");
    EXPECT_TRUE(window.grab().save(testOutputDir() + "/window-headers.png"));
}

#include "ScreenProceduresTest.moc"
