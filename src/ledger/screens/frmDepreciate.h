#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The popup of the cashbook that says whether a purchase is a depreciable asset, from which
// date, by which method and rate and at what value. It writes nothing: the cashbook fills it,
// shows it, and on Confirmed reads its members and boxes and keeps the asset record. Confirming,
// cancelling and clicking away all reset it and hide it (a Confirmed handler that sets Cancel
// keeps it open as it is).
class frmDepreciate : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 Number MEMBER Number)
    Q_PROPERTY(bool Depreciate READ Depreciate WRITE setDepreciate)
public:
    explicit frmDepreciate(QWidget* parent = nullptr);

    // The asset record being edited (BDepreciation.Number); 0 when the purchase has none.
    qint64 Number = 0;
    // True unless "... do not depreciate" is chosen.
    bool Depreciate() const;
    void setDepreciate(bool value);

    QLabel* lblDepreciate = nullptr;
    QRadioButton* optionDep[2] = {nullptr, nullptr};
    QLineEdit* StartDate = nullptr;
    QFrame* Details = nullptr;
    QLabel* lblMethod = nullptr;
    QComboBox* Method = nullptr; // item data: the stored method (1 prime cost, 2 diminishing value)
    QLabel* lblRate = nullptr;
    QComboBox* Rate = nullptr;
    QLabel* lblAmount = nullptr;
    QLineEdit* Amount = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void Confirmed(bool& Cancel);

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();
    void optionDep_Click(int Index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();
    void ResetAndHide();
};
