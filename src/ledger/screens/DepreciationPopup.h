#pragma once

#include "controls/widgets/ConfirmPopup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What the cashbook's two depreciation popups share: the "Details" frame (the method list with
// the stored method as item data, "Prime cost" = 1 and "Diminishing value" = 2; the editable rate
// list in percent; the initial purchase value; on the sale popup the start date in front),
// and, from the shared popup base, "Con&firm", "&Cancel" and the Confirmed(Cancel) event.
class DepreciationPopup : public ConfirmPopup {
    Q_OBJECT
public:
    QLineEdit* StartDate = nullptr; // in the frame on the sale popup, beside "... starting from" on the other
    QLabel* lblStartDate = nullptr; // the sale popup's only
    QLabel* lblMethod = nullptr;
    QComboBox* Method = nullptr;
    QLabel* lblRate = nullptr;
    QComboBox* Rate = nullptr;
    QLabel* lblAmount = nullptr;
    QLineEdit* Amount = nullptr;

protected:
    // startDateInDetails: StartDate heads the frame, with its label; otherwise the popup places it.
    DepreciationPopup(QWidget* parent, const QString& name, const QString& title, bool startDateInDetails);

    // The popup's own controls go above the frame: insert them into this layout from index 0.
    QVBoxLayout* body() const { return m_body; }
    // Ends the popup's construction: the user's fonts and the first reset state.
    // leading: the window's own fields above the details, in the order they stand; Tab takes
    // them, then the details, then Confirm and Cancel.
    void finishLoad(const QList<QWidget*>& leading = {});

    // Shows the method entry of a stored method (none chosen for an unknown one) and the rate.
    void showMethodAndRate(int method, double rate);
    // Shows the method and rate of the asset record number: "Prime cost" and "10" when there is none.
    void showRecord(qint64 number);
    // A failure to read the data file, shown with the popup's title.
    void showFailure(const QString& description);

private:
    QVBoxLayout* m_body = nullptr;
};
