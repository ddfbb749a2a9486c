#pragma once

#include <QtGlobal>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The "Details" frame both depreciation popups share: the method list ("Prime cost" = 1,
// "Diminishing value" = 2 as item data), the editable rate list in percent and the initial
// purchase value, with the start date in front on the sale popup.
struct DepreciationDetails {
    DepreciationDetails(QWidget* owner, bool withStartDate = false);

    QFrame* frame = nullptr;
    QLabel* lblStartDate = nullptr;
    QLineEdit* StartDate = nullptr;
    QLabel* lblMethod = nullptr;
    QComboBox* Method = nullptr;
    QLabel* lblRate = nullptr;
    QComboBox* Rate = nullptr;
    QLabel* lblAmount = nullptr;
    QLineEdit* Amount = nullptr;

    // Shows the method and rate of the asset record number (BDepreciation): "Prime cost" and
    // "10" when there is none. A failure to read is shown as a message titled title.
    static void ShowRecord(QComboBox* method, QComboBox* rate, qint64 number, const QString& title);
    // The method entry of a stored method (none selected for an unknown one), and the rate text.
    static void ShowMethod(QComboBox* method, int stored);
    static void ShowRate(QComboBox* rate, double stored);
};
