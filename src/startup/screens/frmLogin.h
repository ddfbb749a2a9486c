#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: a data file of the data folder (or any other), user name and password.
// Logging in brings the file up to date, checks the user and opens the main menu.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // The version text of the version labels: "v" major "." minor "." revision, " [med]" in the
    // medical edition.
    static QString VersionText();

    // The access level of the user the last check accepted (0 after a rejected password).
    int AccessLevel() const { return m_accessLevel; }

    void FillDatabaseList();

public slots:
    void cmdContinue_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cboDatabase_Click(int index);

    QComboBox* cboDatabase = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkRemember = nullptr;
    QPushButton* cmdContinue = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblVersion[2] = {nullptr, nullptr};
    QLabel* imgSidebar = nullptr;
    int m_accessLevel = 0;
    bool m_filling = false;
    bool m_placed = false;
};
