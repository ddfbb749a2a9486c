#pragma once

#include "startup/WizardFinish.h"

#include <QDate>
#include <QDialog>
#include <QList>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The set-up wizard: the data file to create or connect to, the business, the first accounting
// period and its opening bank balance, the administrator and the screen text size. Nothing is
// stored before Finish, except that Next on the data file page makes a chosen existing file the
// current one.
class wizConfiguration : public QDialog {
    Q_OBJECT
public:
    // today decides the proposed accounting period.
    explicit wizConfiguration(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

    // The page indexes in the order they are shown.
    QList<int> Sequence;
    int CurrentStep() const { return m_currentStep; }
    int PreviousStep() const { return m_previousStep; }
    int CurrentPage() const { return Sequence.value(m_currentStep, -1); }

    // Moves to the data file page the way the start-up enters it: Next pressed once, Previous
    // disabled, "connect to an existing database" chosen with path in its box.
    void EnterOnDataFilePage(const QString& path);

    // What the pages hold, as the finish stores it.
    WizardChoices Choices() const;

    // The user's documents folder.
    static QString DocumentsFolder();

public slots:
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdClose_Click();

private:
    QWidget* makePage(int index, const QString& title, bool continueNote);
    void buildPages();
    bool checkPage(int page);
    void showPage(int page);
    void optDatafile_Click(int index);
    void cmdBrowseDatafile_Click(int index);
    void cboFont_Click(int index);
    void finish();

    QLabel* imgSidebar = nullptr;
    QFrame* fra3D = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdClose = nullptr;
    QWidget* WizardFrame[11] = {};

    QRadioButton* optDatafile[2] = {};
    QLineEdit* txtDatafile[2] = {};
    QPushButton* cmdBrowseDatafile[2] = {};
    QRadioButton* optType[3] = {};
    QLineEdit* txtField[4] = {};
    QLineEdit* txtStart = nullptr;
    QLineEdit* txtEnd = nullptr;
    QLineEdit* txtOpeningBalance = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtConfirmPassword = nullptr;
    QComboBox* cboFont = nullptr;
    QGroupBox* fraSample = nullptr;
    QPushButton* cmdSample = nullptr;
    QLineEdit* txtSample = nullptr;
    QRadioButton* optModel[2] = {};
    QComboBox* cboBAS = nullptr;
    QComboBox* cboIAS = nullptr;

    int m_currentStep = 0;
    int m_previousStep = -1;
    bool m_overwriteAgreed = false;
    QString m_overwritePath;
};
