#pragma once

#include <QList>
#include <QString>

class DropDownCombo;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// What the one-page wizards (scheduled payments, loans) share: the side picture, Enter moving on
// as Tab does, and the payment type list refilled on every drop-down. (Their client box is the
// cashbook's ClientBox.)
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
