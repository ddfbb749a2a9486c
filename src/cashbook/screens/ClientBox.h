#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "cashbook/ClientStore.h"
#include "controls/widgets/HeldButton.h"

class DropDownCombo;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class RecordNavigator;

// The client box of the windows that name a client: the document screens (invoices, quotations,
// purchase orders, loans), the one-page wizards (a schedule's supplier, a loan's lender) and the
// invoice templates' default client. The client's name is typed or chosen in an editable list,
// its code kept in a hidden box bound to the record, with a client details button beside them on
// the document screens. The list's Tag "NoChange" marks a name the window set itself, which is
// neither looked up again for completion nor completed; the marker (as "[NEW]") stands for a
// client still to be chosen. Each step reads the clients and may raise DbError: a document screen
// runs it guarded; a box made by SelfChecking runs its own steps guarded. While the list is open,
// what is typed goes into the name box (as if the list were closed) and the list shows only the
// names that begin with it; Return chooses the entry the typing matches, or one the user moved to
// with the arrow keys, and otherwise closes the list on the name as typed.
class ClientBox : public QObject {
    Q_OBJECT
public:
    struct Options {
        // A name refused on leaving the list (none typed, or a new one not added) takes the
        // focus back into the list; otherwise the focus goes on.
        bool keepFocusOnRefusal = false;
        // Every opening of the list reads the names again; otherwise once for the life of the screen.
        bool refillOnDropDown = false;
        // The clients whose names the list offers.
        ClientStore::Listed listed = ClientStore::Listed::All;
        // The warning for a list left with no name.
        QString invalid = QStringLiteral("You have not entered a valid client. Please enter or select a client before "
                                         "proceeding.");
        // A box that may stay without a client (a template's default client): nothing typed is
        // accepted, and a name the user does not add stays as typed, naming no client.
        bool optional = false;
        // A record is not left with its client emptied on the window (the name cleared by hand,
        // or the client deleted in the client form): RecordLeft refuses.
        bool keptOnRecord = false;
    };

    ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker);
    ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker, Options options);

    // A box that runs itself, on a window that wires none of its events (a wizard's supplier or
    // lender, a template's default client): every opening of the list reads the names again,
    // every change of the name looks its code up (NameChanged), Delete and Backspace are not
    // completed, and leaving the list for another control of the window (but the buttons in skip)
    // checks it (Validate), the focus kept in the list on refusal. A client added from it is added
    // in the client form (from the window registry, a creditors' client, a lender when lender is
    // true) shown modally. Owned by the window.
    static ClientBox* SelfChecking(QWidget* window, DropDownCombo* names, QLineEdit* code, Options options, bool lender,
                                   QList<QWidget*> skip = {});

    // True when the code box holds no client's code (empty, or the marker).
    bool NoClient() const;
    // True when the options keep the client on the record: the window's save checks it (RecordLeft).
    bool KeptOnRecord() const { return m_options.keptOnRecord; }
    // True while the user is at the name: the box has the focus or its list is open (the list
    // holds the focus then). A name being typed is not emptied for naming no client.
    bool BeingTyped() const;
    // The code box changed: the client's name shows (not over a name being typed when the code
    // names no client) and the details button is enabled while the code names a client. True
    // when it does.
    bool CodeChanged();
    // The window shows a record as it is stored (a move, or its changes given up): a record that
    // stores no client, or a code no client has, shows no name, whatever the record shown before
    // named. The window then runs its handling of a changed code as usual (the marker empties the
    // name, a client's code shows the client's name).
    void RecordShown();
    // The name changed or was chosen: the code of the first client of that name goes into the code
    // box (a name of no client empties it); then the name is completed from the client names.
    // True when the code box changed.
    bool NameChanged();
    // The window writes its record, whose client code is stored (as the code box was last shown
    // it), inside the write's transaction: a code the box holds in its place (one it took for a
    // typed name) must still be a client's, as another user may have changed the client's code or
    // deleted the client since. False when no client has it; no client (empty, the marker) and the
    // stored code are written as they are.
    bool StillNamed(const QString& stored) const;
    // StillNamed, run inside the transaction that writes the record: DbError
    // (ClientStore::NotFoundMessage) when no client has the code the box holds.
    void CheckStillNamed(const QString& stored) const;
    // The navigator writes the code box bound to it: the code is checked as it is written
    // (CheckStillNamed against the code the box was shown), in its WillWrite.
    void CheckedOnWrite(RecordNavigator* navigator) const;
    // The code box holds a code no client has any more: the name shown is looked up again (as it
    // is, not completed), so the box holds its client's code now, or none. True when the code box
    // changed.
    bool LookUpAgain();
    // After a write of the record was refused: a code the box holds in place of stored that no
    // client has any more is looked up again by its name (LookUpAgain). True when the code box
    // changed.
    bool LookUpGone(const QString& stored);
    // Fills the list with the listed clients' names, keeping the typed text; once for the life of
    // the screen unless always.
    void FillNames(bool always);
    // The list is about to open: its names, as the options say, all of them shown.
    void DropDown();
    // The client form closed on a client (or on none: the name is emptied).
    void Dismissed(const QString& code);
    // The client form closed without an answer (IClientForm::Answered): another user gave the
    // client it stood on another code, or deleted it. The name shown stays; a code box that names
    // no client any more takes the code of the first client of that name, or none.
    void ClientLost();
    // Shows a name set by the screen, without completing it or looking it up: the code box keeps
    // the client the screen shows (a client stored without a name shows an empty name).
    void ShowName(const QString& name);
    // The client form carries a client's changed code to every stored row that names the client,
    // while the rows the window read before still name the old one. Each time it does, the
    // navigator's rows are read again (the record shown takes the new code as stored, and its next
    // save does not meet the carried row as another user's change), and also reads what else the
    // window shows of them.
    static void ReadAgainOnCodeChanged(QWidget* form, RecordNavigator* navigator, const std::function<void()>& also = {});
    // The navigator's rows were read before another user may have given a client another code,
    // carried to the stored rows. A row it arrives at whose client code (in field) is no client's
    // is read as stored before it shows (RecordNavigator's ReadAgain), so the box shows the client
    // by the code stored now; a code still no client's shows no name (RecordShown).
    void ReadAgainOnCodeGone(RecordNavigator* navigator, const QString& field) const;
    // Places the client form at the details button: its top right corner at the button's bottom
    // right. Nothing for a box without one.
    void Place(QWidget* form) const;
    // Adds a client of that name to the client form under the next client number, the form placed
    // at the details button (a lender when lender is true); the caller shows the form. False when
    // the form refused it. Raises DbError when no number can be taken.
    bool AddNewClient(QWidget* form, const QString& name, bool lender) const;
    // AddNewClient, and the form shown without blocking: it names the box's client only as it
    // closes (Dismissed), and the box is Naming until then.
    bool OpenNewClient(QWidget* form, const QString& name, bool lender);
    // True while the client form OpenNewClient showed is open, the box's client still to be named.
    bool Naming() const;
    // True when the focus has just left the list for another control of its window.
    bool Left(QWidget* old, QWidget* now) const;
    // The focus left the list: an empty name is warned of (accepted in an optional box); a name
    // of no client is offered for adding, and on Yes addNew adds it (true when the client was
    // taken; an optional box keeps a name not added). A refused name takes the focus back when
    // the options say so. True when the name stands.
    bool Leave(const std::function<bool(const QString& name)>& addNew);
    // Leave, a new client added through the client form shown modally (a box made by SelfChecking).
    bool Validate();
    // The focus has just left the list for now (Left), and leave checked the name (Leave or
    // Validate). A refused name that takes the focus back (keepFocusOnRefusal) keeps the user at
    // the list: a button the focus went to is not clicked by the press that took it there (its
    // press and release are taken, so a menu or a command behind it does not follow the
    // refusal). The button's next taking of the focus clicks again. True when the name stands.
    bool LeftFor(QWidget* now, const std::function<bool()>& leave);
    // True when the list was last left for button (LeftFor) with a name refused that keeps the user
    // at the list: what the button does is held back, its click as its key, wherever the focus is
    // once the refusal's message has closed.
    bool HoldsBack(const QAbstractButton* button) const;
    // The window is about to leave or save its record, whose client code is stored (as the code
    // box was last shown it). A box whose options keep the client on the record checks it when its
    // code, emptied on the window, is no longer the stored one, as on leaving the list: an empty
    // name is warned of, a name of no client is offered for adding (addNew, as for Leave); a
    // refusal takes the focus into the list, and so does a client added in a form that names it
    // only once it closes. A box that names a client, and a record stored without a client and
    // left so, are passed. True when the record may be left.
    bool RecordLeft(const QString& stored, const std::function<bool(const QString& name)>& addNew);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The warning for a list left with no name.
    void warnNoName();
    bool addThroughForm(const QString& name);
    // The open list's keys: typing and editing go to the name box, Return chooses only an entry
    // the typing matches or the user moved to. True when the key was taken.
    bool listKey(QEvent* event);
    // The name as typed: the name box's text without the completed tail it shows selected.
    QString typed() const;
    // The entry the typing matches: the name the box shows, else the first that begins with what is
    // typed; -1 when nothing is typed or nothing matches.
    int matchingRow() const;
    // Makes that entry the open list's current one, in view (none for -1).
    void setCurrentRow(int row);
    // The open list shows the names that begin with what is typed, the one the typing matches
    // current; all of them, none current, when nothing is typed.
    void narrow();
    void focusChanged(QWidget* old, QWidget* now);

    QComboBox* m_names;
    QLineEdit* m_code;
    QPushButton* m_details;
    QString m_marker;
    Options m_options;
    // A box made by SelfChecking: its window, whether a new client is a lender, the buttons the
    // focus may go to unchecked, and whether a check is running.
    QWidget* m_window = nullptr;
    bool m_lender = false;
    QList<QWidget*> m_skip;
    bool m_validating = false;
    // A name set by the screen is being shown.
    bool m_showing = false;
    // The client form shown without blocking to add a name, until it names the client (Naming).
    QPointer<QWidget> m_naming;
    // The button whose click a refused name holds back (LeftFor).
    HeldButton m_held;
    // The open list's current entry was moved to by the user (an arrow key) since it opened or
    // since the last key typed.
    bool m_moved = false;
};
