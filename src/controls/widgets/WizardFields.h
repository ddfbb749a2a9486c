#pragma once

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class DropDownCombo;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the one-page wizards (scheduled payments, loans) share: the side picture, Enter moving on
// as Tab does, the payment type list refilled on every drop-down, and the client name box.
namespace WizardFields {

// A wizard's window: the side picture (imgSidebar) at the left, the page above the strip Buttons
// with "&Cancel" (cmdCancel) and "&Done" (cmdClose).
struct Frame {
    QLabel* sidebar = nullptr;
    QWidget* buttons = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* done = nullptr;
};
Frame Lay(QWidget* window, QWidget* page);
// Enter and Return in each of the controls (an editable combo's text included) move the focus on
// as Tab does.
void EnterMovesOn(QWidget* window, const QList<QWidget*>& controls);
// A drop-down list of the payment types (BPaymentTypes), refilled from the data file on every
// drop-down in the order they come; nothing chosen at first.
DropDownCombo* PaymentTypeList(QWidget* parent, const QString& name);
// Refills a payment type list (keeps the choice when it is still listed).
void FillPaymentTypes(QComboBox* list);

} // namespace WizardFields

// The client name box of a wizard (the supplier, the lender) or of a screen's header: a typed name box whose drop-down
// lists the clients of listSql, whose every change puts the code of the client of that exact name
// into the hidden code box (empty for none) and completes the name from the client names, and
// whose content is checked when the focus leaves it for another control of the window: nothing
// typed is refused with the invalid text; a name of no client may be added as a new client through
// the client form (from the window registry), shown modally, whose ClientNumber then fills the
// code box.
class ClientNameBox : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString listSql{}; // the names offered on drop-down
        QString invalid{}; // "You have not selected a valid supplier."; none for an optional box
        bool lender = false; // a new client is a lender
        // A box that may stay without a client (a template's default client): nothing typed is
        // accepted, and a name the user does not add stays as typed, naming no client.
        bool optional = false;
    };
    // newCode makes the code of a new client from its name. The check is skipped while the focus
    // goes to one of the buttons in skip.
    ClientNameBox(QWidget* window, DropDownCombo* box, QLineEdit* code, Texts texts,
                  std::function<QString(const QString&)> newCode, QList<QWidget*> skip = {});

    void DropDown();
    void Change();
    // The check made on leaving; true when the box names a client (its code is in the code box).
    bool Validate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    bool addClient(const QString& name);

    QWidget* m_window;
    DropDownCombo* m_box;
    QLineEdit* m_code;
    Texts m_texts;
    std::function<QString(const QString&)> m_newCode;
    QList<QWidget*> m_skip;
    bool m_validating = false;
};
