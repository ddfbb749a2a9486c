/*
 * Tests the settings screen frmOptions and its OptionsSettings rules. SetUp registers the colour
 * and font commands so that they return nextColour and nextFont; an empty optional stands for a
 * cancelled dialog. Local settings are read back with local(), and data-file settings with
 * env().GetSetting. Several tests open the screen again to check that what was stored loads back
 * into the controls.
 */
#include "Patience.h"
#include "DataFileFixture.h"
#include "TestPaths.h"

#include "menu/OptionsSettings.h"
#include "menu/screens/frmOptions.h"
#include "startup/modMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

// The application settings screen: what each control stores, locally or in the data file.
class OptionsTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The lambdas capture this, so nextColour and nextFont are read when a dialog is called,
        // not at SetUp.
        services.commands.add(CommandKeys::ChooseColour,
                                                               [this](const QColor&, QWidget*) { return nextColour; });
        services.commands.add(CommandKeys::ChooseFont,
                                                             [this](const QFont&, QWidget*) { return nextFont; });
    }
    void TearDown() override
    {
        form.reset();
        DataFileFixture::TearDown();
    }
    void open()
    {
        form = std::make_unique<frmOptions>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    }
    QString local(const QString& key) { return env().GetLocalSetting(key, true); }
    void choose(QComboBox* box, const QString& entry)
    {
        box->setCurrentIndex(box->findText(entry));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it itself and the form's handler runs.
        emit box->activated(box->currentIndex());
    }

    std::unique_ptr<frmOptions> form;
    std::optional<QColor> nextColour;
    std::optional<QFont> nextFont;
};

TEST(OptionsRulesTest, FontCodesColoursAndNumbers)
{
    struct Size {
        const char* entry;
        int code, interfaceSize, gridSize;
    };
    // Each code reads as the grid size times 100 plus the interface size: 1009 gives grid 10 and
    // interface 9, and 708 gives grid 7 and interface 8.
    const Size sizes[] = {{"Tiny", 708, 8, 7}, {"Small", 808, 8, 8}, {"Medium", 909, 9, 9}, {"Large", 1009, 9, 10},
                          {"Huge", 1209, 9, 12}};
    for (const Size& s : sizes) {
        const int i = OptionsSettings::FontSizeIndex(s.code);
        ASSERT_GE(i, 0) << s.entry;
        EXPECT_EQ(OptionsSettings::FontSizes()[i].caption, s.entry);
        EXPECT_EQ(OptionsSettings::PresetFont(s.code, 0).size, s.interfaceSize) << s.entry;
        EXPECT_EQ(OptionsSettings::PresetFont(s.code, 1).size, s.gridSize) << s.entry;
    }
    // The last entry has code 0, the code stored once a custom font is chosen.
    EXPECT_EQ(OptionsSettings::FontSizes().last().code, 0);

    // Red sits in the low byte but is written first: red 10, green 200 and blue 5 give "#0AC805".
    EXPECT_EQ(OptionsSettings::ColourText(10 | (200 << 8) | (5 << 16)), "#0AC805");
    EXPECT_EQ(OptionsSettings::ColourText(200 | (10 << 8)), "#C80A00");
    EXPECT_EQ(OptionsSettings::ColourFromText("#0AC805"), quint32(10 | (200 << 8) | (5 << 16)));
    EXPECT_EQ(OptionsSettings::ColourFromText(""), 0u);
    EXPECT_EQ(OptionsSettings::ColourFromText("#FF"), 0xFFu); // missing parts read as 0

    // PlainNumber keeps a leading number and drops the rest; a text with no number gives "0".
    const char* numbers[][2] = {{"7", "7"}, {"", "0"}, {"abc", "0"}, {"2.5 dollars", "2.5"}, {" 12", "12"}};
    for (const auto& n : numbers) EXPECT_EQ(OptionsSettings::PlainNumber(n[0]), n[1]) << n[0];
}

TEST_F(OptionsTest, MediumStoresItsCodeAndBothVerdanaFonts)
{
    // Arial in bold is stored first, so the test shows that Medium overwrites the face and clears
    // the bold style.
    env().SaveLocalSetting("DefaultFontName", "Arial");
    env().SaveLocalSetting("DefaultFontBold", "True");
    open();
    // Choosing Huge updates the menu captions at once: 9pt for the interface and 12pt for the
    // grid.
    choose(form->cboFont, "Huge");
    EXPECT_EQ(form->mnuFont[0]->text(), "&Default Interface Font (9pt, Verdana)");
    EXPECT_EQ(form->mnuFont[1]->text(), "&Grid Font (12pt, Verdana)");
    choose(form->cboFont, "Medium");
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());

    EXPECT_EQ(local("FontSetting"), "909");
    EXPECT_EQ(local("DefaultFontSize"), "9");
    EXPECT_EQ(local("GridFontSize"), "9");
    EXPECT_EQ(local("DefaultFontName"), "Verdana");
    EXPECT_EQ(local("GridFontName"), "Verdana");
    for (const char* key : {"DefaultFontBold", "DefaultFontItalic", "GridFontBold", "GridFontItalic"})
        EXPECT_EQ(local(key), "False") << key;
}

TEST_F(OptionsTest, CustomFontSelectsCustomAndStoresTheChosenFace)
{
    open();
    choose(form->cboFont, "Small");
    QFont arial("Arial");
    arial.setPointSize(11);
    nextFont = arial;
    // Choosing Arial 11 for the grid font switches the combo to Custom, and saving stores
    // FontSetting 0.
    form->mnuFont[1]->trigger();
    EXPECT_EQ(form->cboFont->currentText(), "Custom ...");
    EXPECT_EQ(form->mnuFont[1]->text(), "&Grid Font (11pt, Arial)");
    form->cmdSave_Click();
    EXPECT_EQ(local("FontSetting"), "0");
    EXPECT_EQ(local("GridFontName"), "Arial");
    EXPECT_EQ(local("GridFontSize"), "11");

    // A cancelled font dialog changes nothing.
    open();
    // The dialog returns nothing, and the combo keeps the Custom entry loaded from FontSetting 0.
    nextFont.reset();
    form->mnuFont[0]->trigger();
    EXPECT_EQ(form->cboFont->currentText(), "Custom ...");
}

TEST_F(OptionsTest, ReportColourIsStoredRedFirstAndLoadsBack)
{
    open();
    // With no stored scheme the colour is black.
    EXPECT_EQ(form->ReportColour(), QColor(0, 0, 0)); // never written: black
    nextColour = QColor(10, 200, 5);
    QTest::mouseClick(form->cmdSelectColour, Qt::LeftButton);
    form->cmdSave_Click();
    EXPECT_EQ(local("ReportColourScheme"), "#0AC805");

    open();
    EXPECT_EQ(form->ReportColour(), QColor(10, 200, 5));
    nextColour.reset(); // cancelled
    QTest::mouseClick(form->cmdSelectColour, Qt::LeftButton);
    // A cancelled colour dialog keeps the colour loaded from the stored scheme.
    EXPECT_EQ(form->ReportColour(), QColor(10, 200, 5));
}

TEST_F(OptionsTest, ClosingByTheCloseBoxSavesLikeSave)
{
    open();
    choose(form->cboPrinter, "Colour");
    choose(form->cboEnvelopeWindowPos, "A4, Center");
    form->chkAuditInvoices->setChecked(false);
    form->txtLogo->setText("/home/me/logo.png");
    form->txtSimilarDateRange->setText("7");
    form->txtSimilarAmountRange->clear();
    // Closing stores every control. Colour stores 1, the envelope position is stored in lower
    // case, an emptied amount range becomes "0", and untouched settings keep their values, so
    // AuditTransactions stays "1" and the colour stays black.
    form->close(); // the close box
    EXPECT_EQ(local("PrintColour"), "1");
    EXPECT_EQ(local("EnvelopeWindowPos"), "a4, center");
    EXPECT_EQ(env().GetSetting("AuditTransactions"), "1");
    EXPECT_EQ(env().GetSetting("AuditInvoices"), "0");
    EXPECT_EQ(env().GetSetting("LogoImage"), "/home/me/logo.png");
    EXPECT_EQ(env().GetSetting("SimilarDateRange"), "7");
    EXPECT_EQ(env().GetSetting("SimilarAmountRange"), "0");
    EXPECT_EQ(local("StartupTimesheet"), "0");
    EXPECT_EQ(local("ReportColourScheme"), "#000000");

    // Reopened, the screen shows what was stored; "EnvelopeWindowPos" matches without case.
    open();
    EXPECT_EQ(form->cboPrinter->currentText(), "Colour");
    EXPECT_EQ(form->cboEnvelopeWindowPos->currentText(), "A4, Center");
    EXPECT_FALSE(form->chkAuditInvoices->isChecked());
    EXPECT_EQ(form->txtSimilarDateRange->text(), "7");
}

TEST_F(OptionsTest, MedicalDirectorControlsAreHiddenAndItsKeysKeptForTheMedicalEdition)
{
    open();
    // The Medical Director controls are always hidden, while the timesheet box is shown only in
    // the medical edition.
    EXPECT_FALSE(form->chkMedicalDirector->isVisible());
    EXPECT_FALSE(form->txtMD[0]->isVisible());
    EXPECT_FALSE(form->cmdBrowseMD[1]->isVisible());
    EXPECT_EQ(form->chkStartupTimesheet->isVisible(), modMain::IsMedicalEdition());
    form.reset();

    OptionsSettings values;
    values.Load(env());
    values.mdEnabled = true;
    values.mdIncomingFile = "/md/transfer.out";
    // With false the MD keys are not written at all; only a save with true writes them.
    values.Save(env(), false);
    EXPECT_EQ(local("MD_Enabled"), "");
    EXPECT_EQ(local("MD_IncomingFile"), "");
    values.Save(env(), true);
    EXPECT_EQ(local("MD_Enabled"), "1");
    EXPECT_EQ(local("MD_IncomingFile"), "/md/transfer.out ");
}

TEST_F(OptionsTest, Screenshot)
{
    // Preset Small fonts and a colour, so the screen opens with stored values.
    env().SaveLocalSetting("FontSetting", "808");
    env().SaveLocalSetting("ReportColourScheme", "#1F5A96");
    open();
    form->grab().save(testOutputDir() + "/frmOptions.png");
}
