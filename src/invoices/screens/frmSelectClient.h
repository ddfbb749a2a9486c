#pragma once

#include "controls/widgets/RecordDialog.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class frmClients;

// "New Invoice": asks for the customer or supplier of a new invoice. Only a client of BClients is
// accepted; a name not yet there may be added on the spot, and the client form then opens on the
// new client. The owner shows it modally and reads Selected: the client code, or empty after
// Cancel.
class frmSelectClient : public RecordDialog {
    Q_OBJECT
    Q_PROPERTY(QString Selected READ Selected)
public:
    explicit frmSelectClient(QWidget* parent = nullptr);
    ~frmSelectClient() override;

    QString Selected() const { return m_selected; }

    QComboBox* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    frmClients* Client = nullptr;

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    // Refills the list with every client name (the drop-down does it before it opens).
    void cboClient_DropDown();

protected:
    void reject() override { cmdCancel_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cboClient_Change();
    // The check made when the focus leaves the name and when OK is pressed.
    bool ValidateClient();
    void focusChanged(QWidget* old, QWidget* now);

    QString m_selected;
    bool m_validating = false;
};
