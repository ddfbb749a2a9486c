#pragma once

#include "menu/OptionsSettings.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class aFormHeader;

// "Application Settings": fonts, printer, envelope window, report colours and start-up choice of
// this computer, and the logo, audit flags and duplicate tolerances of the data file. Every way
// of closing the window saves.
class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // The colour and font dialogs (tests put their own in); nullopt means cancelled.
    static std::function<std::optional<QColor>(const QColor&, QWidget*)> chooseColour;
    static std::function<std::optional<QFont>(const QFont&, QWidget*)> chooseFont;

    aFormHeader* Header = nullptr;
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
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    // Writes every setting; false (after a message) when the data file refused.
    bool save();
    void setColour(const QColor& colour);
    void setFontCaption(int index);

    OptionsSettings m_values;
    QColor m_colour;
    QLabel* m_mdLabels[2] = {nullptr, nullptr};
    bool m_saved = false;
};
