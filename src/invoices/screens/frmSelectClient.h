#pragma once

#include "controls/widgets/RecordDialog.h"

#include <QString>
#include <memory>

class ClientBox;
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
    // Selected names no client any more (another user changed the client's code or deleted the
    // client): the name shown is looked up again, for the dialog to be shown again on it.
    void LookUpAgain();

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

private:
    void cboClient_Change();
    // The check made when the focus leaves the name and when OK is pressed.
    bool ValidateClient();
    // Adds the name as a new client in the dialog's client form, shown modally; true when the
    // form closed on a client, whose name and code the box then shows.
    bool addClient(const QString& name);
    void focusChanged(QWidget* old, QWidget* now);

    // The name box as every client box of the program: the look-up, the type-ahead and the open
    // list's keys.
    std::unique_ptr<ClientBox> m_box;
    QString m_selected;
    bool m_validating = false;
};
