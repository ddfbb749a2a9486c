#pragma once

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The client box of the document screens (invoices, quotations, purchase orders, loans): the
// client's name in an editable list, its code in a hidden box bound to the record, and the client
// details button beside them. The list's Tag "NoChange" marks a name the screen set itself, which
// is neither looked up again for completion nor completed; the marker (as "[NEW]") stands for a
// client still to be chosen. Each step reads the clients and may raise DbError: the screen runs it
// guarded.
class ClientBox {
public:
    struct Options {
        // A name refused on leaving the list (none typed, or a new one not added) takes the
        // focus back into the list; otherwise the focus goes on.
        bool keepFocusOnRefusal = false;
        // Every opening of the list reads the names again; otherwise once for the life of the screen.
        bool refillOnDropDown = false;
    };

    ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker);
    ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker, Options options);

    // True when the code box holds no client's code (empty, or the marker).
    bool NoClient() const;
    // The code box changed: the client's name shows (not over a name being typed when the code
    // names no client) and the details button is enabled while the code names a client. True
    // when it does.
    bool CodeChanged();
    // The name changed or was chosen: the code of the first client of that name goes into the code
    // box (a name of no client empties it); then the name is completed from the client names.
    // True when the code box changed.
    bool NameChanged();
    // Fills the list with every client's name, keeping the typed text; once for the life of the
    // screen unless always.
    void FillNames(bool always);
    // The list is about to open: its names, as the options say.
    void DropDown() { FillNames(m_options.refillOnDropDown); }
    // The client form closed on a client (or on none: the name is emptied).
    void Dismissed(const QString& code);
    // Shows a name set by the screen, without completing it.
    void ShowName(const QString& name);
    // Places the client form at the details button: its top right corner at the button's bottom right.
    void Place(QWidget* form) const;
    // Adds a client of that name to the client form under the next client number, the form placed
    // at the details button (a lender when lender is true); the caller shows the form. False when
    // the form refused it. Raises DbError when no number can be taken.
    bool AddNewClient(QWidget* form, const QString& name, bool lender) const;
    // AddNewClient, and the form shown without blocking.
    bool OpenNewClient(QWidget* form, const QString& name, bool lender) const;
    // True when the focus has just left the list for another control of its window.
    bool Left(QWidget* old, QWidget* now) const;
    // The focus left the list: an empty name is warned of; a name of no client is offered for
    // adding, and on Yes addNew adds it (true when the client was taken). A refused name takes
    // the focus back when the options say so. True when the name stands.
    bool Leave(const std::function<bool(const QString& name)>& addNew);

private:
    QComboBox* m_names;
    QLineEdit* m_code;
    QPushButton* m_details;
    QString m_marker;
    Options m_options;
};
