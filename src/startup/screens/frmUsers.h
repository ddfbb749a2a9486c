#pragma once

#include "controls/widgets/RecordScreen.h"

#include <QVariant>
#include <memory>

class DataFlexGrid;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Recordset;

// "User Permissions": the users of the data file that the logged-in user may see (himself and
// the users of a lower access level), with their passwords and permission flags.
class frmUsers : public RecordScreen {
    Q_OBJECT
public:
    explicit frmUsers(QWidget* parent = nullptr);
    ~frmUsers() override;

    // True when the logged-in user may edit users (AllowUsers); otherwise says so in a message.
    static bool MayOpen();

    DataFlexGrid* dgLines = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdEditPass = nullptr;
    QPushButton* cmdEditRules = nullptr;

    QFrame* Pass = nullptr;
    QLabel* LabelUser[2] = {nullptr, nullptr};
    QLineEdit* txtPass[2] = {nullptr, nullptr};
    QPushButton* cmdPassOK = nullptr;
    QPushButton* cmdPassClose = nullptr;

    QFrame* Rules = nullptr;
    QCheckBox* chkRule[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QPushButton* cmdRulesOK = nullptr;
    QPushButton* cmdRulesClose = nullptr;

public slots:
    void cmdAddNew_Click();
    void cmdDelete_Click();
    void cmdEditPass_Click();
    void cmdEditRules_Click();
    void cmdPassOK_Click();
    void cmdPassClose_Click();
    void cmdRulesOK_Click();
    void cmdRulesClose_Click();

private:
    void buildPasswordPanel();
    void buildPermissionsPanel();
    void Form_Load();
    void dgLines_RowChange();
    // The rowid of the saved user row the grid stands on, or an invalid QVariant.
    QVariant currentRowid();

    std::unique_ptr<Recordset> m_rs;
    QString m_rowUserName;
};
