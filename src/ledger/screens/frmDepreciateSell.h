#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The popup of the cashbook that marks a receipt as the sale of an asset under depreciation.
// It lists the assets not yet sold; a receipt already linked to an asset shows that asset,
// chosen and locked. It writes nothing: on Confirmed the cashbook reads DepreciateSell and
// Number and keeps the asset's sale date. Confirming, cancelling and clicking away all reset it
// and hide it (a Confirmed handler that sets Cancel keeps it open as it is).
class frmDepreciateSell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 Number MEMBER Number)
    Q_PROPERTY(bool DepreciateSell READ DepreciateSell WRITE setDepreciateSell)
public:
    explicit frmDepreciateSell(QWidget* parent = nullptr);

    // The asset (BDepreciation.Number): set by the caller to the one the receipt is linked to
    // (0 when none), and by the popup when the user picks an asset.
    qint64 Number = 0;
    // True when "Sell this asset ?.." is ticked.
    bool DepreciateSell() const;
    void setDepreciateSell(bool value);

    QLabel* lblSelect = nullptr;
    QLabel* lblAsset = nullptr;
    QComboBox* cboAsset = nullptr; // item data: the asset's number
    QCheckBox* Sell = nullptr;
    QLineEdit* SellDate = nullptr;
    QFrame* Details = nullptr;
    QLabel* lblStartDate = nullptr;
    QLineEdit* StartDate = nullptr;
    QLabel* lblMethod = nullptr;
    QComboBox* Method = nullptr;
    QLabel* lblRate = nullptr;
    QComboBox* Rate = nullptr;
    QLabel* lblAmount = nullptr;
    QLineEdit* Amount = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The asset list is locked on the caller's asset.
    bool assetLocked() const;

signals:
    void Confirmed(bool& Cancel);

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();
    void cboAsset_Click();
    void Sell_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();
    void ResetAndHide();
    // The entry text of an asset: "(" account ") " description.
    static QString entryText(const QVariant& account, const QVariant& description);
};
