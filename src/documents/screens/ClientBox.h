#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The client box of the document screens (quotations, purchase orders, loans): the client's name
// in an editable list, its code in a hidden box bound to the record, and "&Client details" beside
// them. The list's Tag "NoChange" marks a name the screen set itself, which is neither looked up
// again for completion nor completed; the marker (as "[NEW]") stands for a client still to be
// chosen. Each step reads the clients and may raise DbError: the screen runs it guarded.
class ClientBox {
public:
    ClientBox(QComboBox* names, QLineEdit* code, QPushButton* details, const QString& marker);

    // True when the code box holds no client's code (empty, or the marker).
    bool NoClient() const;
    // The code box changed: the client's name shows (not over a name being typed when the code
    // names no client) and "&Client details" is enabled while the code names a client.
    void CodeChanged();
    // The name changed or was chosen: the code of the first client of that name goes into the code
    // box (a name of no client empties it); then the name is completed from the client names.
    // True when the code box changed.
    bool NameChanged();
    // Fills the list with every client's name, keeping the typed text; once for the life of the
    // screen unless always.
    void FillNames(bool always);
    // The client form closed on a client (or on none: the name is emptied).
    void Dismissed(const QString& code);
    // Shows a name set by the screen, without completing it.
    void ShowName(const QString& name);
    // Places the client form at "&Client details": its top right corner at the button's bottom right.
    void Place(QWidget* form) const;
    // Opens the client form on a new client of that name, under the next client number, placed at
    // "&Client details" (a lender when lender is true). False when the form refused it. Raises
    // DbError when no number can be taken.
    bool OpenNewClient(QWidget* form, const QString& name, bool lender) const;
    // True when the focus has just left the list for another control of its window.
    bool Left(QWidget* old, QWidget* now) const;

private:
    QComboBox* m_names;
    QLineEdit* m_code;
    QPushButton* m_details;
    QString m_marker;
};
