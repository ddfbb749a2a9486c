#pragma once

#include "controls/widgets/RecordScreen.h"
#include "menu/OptionsSettings.h"

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// "Application Settings": fonts, printer, envelope window, report colours and start-up choice of
// this computer, and the logo, audit flags and duplicate tolerances of the data file. Every way
// of closing the window saves.
class frmOptions : public RecordScreen {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    QComboBox* cboFont = nullptr;
    QPushButton* cmdFont = nullptr;
    QMenu* mnuFontPopup = nullptr;
    QAction* mnuFont[2] = {nullptr, nullptr};
    QComboBox* cboPrinter = nullptr;
    QComboBox* cboEnvelopeWindowPos = nullptr;
    QLineEdit* txtReportColour = nullptr;
    QPushButton* cmdSelectColour = nullptr;
    QLineEdit* txtLogo = nullptr;
    QPushButton* cmdBrowseLogo = nullptr;
    QCheckBox* chkAuditTransactions = nullptr;
    QCheckBox* chkAuditInvoices = nullptr;
    QCheckBox* chkAuditPayments = nullptr;
    QLineEdit* txtSimilarDateRange = nullptr;
    QLineEdit* txtSimilarAmountRange = nullptr;
    QCheckBox* chkStartupTimesheet = nullptr;
    QCheckBox* chkMedicalDirector = nullptr;
    QLineEdit* txtMD[2] = {nullptr, nullptr};
    QPushButton* cmdBrowseMD[2] = {nullptr, nullptr};
    QPushButton* cmdSave = nullptr;

    // The fonts the screen holds: [0] interface ("Default"), [1] grid ("Grid").
    OptionsSettings::Font Font(int index) const { return m_values.fonts[index]; }
    QColor ReportColour() const { return m_colour; }

public slots:
    void cboFont_Click();
    void cmdFont_Click();
    void mnuFont_Click(int Index);
    void cmdSelectColour_Click();
    void cmdBrowseLogo_Click();
    void chkMedicalDirector_Click();
    void cmdBrowseMD_Click(int Index);
    void cmdSave_Click();

protected:
    bool ConfirmClose() override;

private:
    void createControls(QWidget* body);
    void connectControls();
    void Form_Load();
    // Stores every setting; true when done. A failure is shown; when closing, the user may then
    // let the settings go (true) or keep the window (false).
    bool save(bool closing = false);
    void setColour(const QColor& colour);
    void setFontCaption(int index);

    OptionsSettings m_values;
    QColor m_colour;
    QLabel* m_mdLabels[2] = {nullptr, nullptr};
    bool m_saved = false;
};
