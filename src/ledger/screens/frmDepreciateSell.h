#pragma once

#include "controls/widgets/WindowProtocol.h"
#include "ledger/screens/DepreciationPopup.h"

class QCheckBox;

// The popup of the cashbook that marks a receipt as the sale of an asset under depreciation.
// It lists the assets not yet sold; a receipt already linked to an asset shows that asset,
// chosen and locked. It writes nothing: the cashbook sets Number and SellDate, shows it, and on
// Confirmed reads DepreciateSell and Number and keeps the asset's sale date. The details of the
// chosen asset are shown for the user to see; nothing reads them back.
class frmDepreciateSell : public DepreciationPopup, public IDepreciateSellPopup {
    Q_OBJECT
    Q_PROPERTY(qint64 Number MEMBER Number)
    Q_PROPERTY(bool DepreciateSell READ DepreciateSell WRITE setDepreciateSell)
public:
    explicit frmDepreciateSell(QWidget* parent = nullptr);

    // The asset (BDepreciation.Number): set by the caller to the one the receipt is linked to
    // (0 when none), and by the popup when the user picks an asset.
    qint64 Number = 0;
    // True when "Sell this asset ?.." is ticked.
    bool DepreciateSell() const override;
    void setDepreciateSell(bool value);
    void setAssetNumber(qint64 number) override { Number = number; }
    qint64 AssetNumber() const override { return Number; }

    QLabel* lblSelect = nullptr;
    QLabel* lblAsset = nullptr;
    QComboBox* cboAsset = nullptr; // item data: the asset's number
    QCheckBox* Sell = nullptr;
    QLineEdit* SellDate = nullptr;

    // The asset list is locked on the caller's asset.
    bool assetLocked() const;

public slots:
    void cboAsset_Click();
    void Sell_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void Reset() override;

private:
    void Form_Activate();
};
