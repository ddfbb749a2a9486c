#pragma once

#include "controls/widgets/RecordDialog.h"
#include "controls/widgets/WindowProtocol.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class RecordNavigator;
class Recordset;

// The client form: one row of BClients (and, in the medical practitioners' edition, its patient
// details) edited in a small window that its owner places on a client or on a new row, shows, and
// hears back from through Dismissed(), reading ClientNumber. Closing (OK, Esc, the title bar's
// close, or another window of the program taking the activation) stamps LastModified and saves the
// row; a row the data file refuses is reported and the form stays open on it (a row another user
// changed meanwhile then shows what is stored, so the next close keeps their edit). A row another
// user gave another code, or deleted, is reported and the form closes without an answer (Answered
// false, ClientNumber empty), whichever way it was left. Add new and an owner's move off the row
// save the client being typed the same way first, or stay on it with the reason (Add new closes
// on a row another user took away; an owner's move goes on from it). A new client given up before
// it was ever saved (Delete, or closing while nothing is typed into it) is dropped and the form
// reports the client it was shown on (none when it was shown on none), so the owner keeps its
// own; the delete of a stored client reports none.
//
// Owners outside this subsystem make it by name through the window registry and reach it through
// IClientForm (controls/widgets/WindowProtocol.h).
class frmClients : public RecordDialog, public IClientForm {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
    Q_PROPERTY(QString ClientNumber READ ClientNumber WRITE setClientNumber)
public:
    explicit frmClients(QWidget* parent = nullptr);
    ~frmClients() override;

    // Setting it binds the form to BClients again (whatever letter is given, it reads "B").
    QString Table() const { return QStringLiteral("B"); }
    void setTable(const QString&) { ReadClients(); }

    void setClientNumber(const QString& code) { m_clientNumber = code; }

    // IClientForm
    void ReadClients() override;
    bool MoveToClient(const QString& code) override;
    bool FindClientByName(const QString& text) override;
    bool AddClient(const QString& name, const QString& code, bool lender = false) override;
    QString CurrentNumber() const override;
    QString ClientNumber() const override { return m_clientNumber; }
    bool Answered() const override { return m_answered; }
    QMetaObject::Connection OnDismissed(QObject* receiver, std::function<void()> heard) override
    {
        return connect(this, &frmClients::Dismissed, receiver, std::move(heard));
    }
    QMetaObject::Connection OnCodeChanged(QObject* receiver, std::function<void()> heard) override
    {
        return connect(this, &frmClients::CodeChanged, receiver, [heard = std::move(heard)] { heard(); });
    }

    // Name of the current client (empty with none).
    Q_INVOKABLE QString CurrentName() const;
    // The close of OK, Esc and deactivation; false when the save failed and the form stays open.
    Q_INVOKABLE bool CloseClientForm();

    RecordNavigator* adoSource = nullptr;
    QMap<int, QLineEdit*> txtField;
    QComboBox* cboContactSalutation = nullptr;
    QComboBox* cboTermDays = nullptr;
    QComboBox* cboTermFrom = nullptr;
    QPushButton* cmdNavigate[2] = {nullptr, nullptr};
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdDetails = nullptr;
    QFrame* Details = nullptr;

signals:
    void Dismissed();
    // A stored client's code was changed, and carried to every row that names the client; to is
    // empty when another user changed the code, or deleted the client, since the form read it.
    void CodeChanged(const QString& from, const QString& to);

public slots:
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click() { CloseClientForm(); }
    void cmdNavigate_Click(int index);
    void cmdDetails_Click(bool down);

protected:
    void reject() override { CloseClientForm(); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Recordset* rs() const;
    bool hasRow() const;
    // Reads the clients as stored now (the row being typed given up); the navigator stands on the
    // first. False after the navigator's Error.
    bool readRows();
    void ShowRecord();
    void ShowNoClient();
    void LeaveField();
    void LeaveTerm(bool daysBox);
    // Writes the boxes into the row shown (new or not) and the patient details. Refused, with the
    // reason shown, when the row cannot be saved; Lost, said so, when another user gave the client
    // another code or deleted it since it was read (the form then stands on no client).
    enum class Saved { Stored, Refused, Lost };
    Saved SaveShownRow();
    // Before the form stands elsewhere (an owner's move): a new or changed row is saved as above,
    // a new row left as it was shown is dropped, and an unchanged one is left alone.
    bool LeaveShownRow();
    // What the boxes show, to tell whether the row was changed since it was shown or saved.
    QStringList BoxTexts() const;
    void finishClose(const QString& clientNumber, bool answered = true);
    // A new row nothing was typed into since it was begun (a visit to the term boxes aside).
    bool NewRowUntouched() const;
    // Gives up the new row: the form stands on the client it stood on before Add new again and
    // closes, reporting the client it was opened on.
    void DropNewRow();
    void showMessage(const QString& text, int flags);

    QString m_clientNumber;
    bool m_answered = true;
    // The client the form stood on when it was shown (empty with none).
    QString m_openedOn;
    QStringList m_shown;
    bool m_noRow = true;
    bool m_messageOpen = false;
    QFrame* m_general = nullptr;
    QStackedLayout* m_pages = nullptr;
};
