#pragma once

#include "controls/widgets/WindowProtocol.h"
#include "ledger/screens/DepreciationPopup.h"

class QRadioButton;

// The popup of the cashbook that says whether a purchase is a depreciable asset, from which
// date, by which method and rate and at what value. It writes nothing: the cashbook fills it
// (Number, Depreciate, Amount, StartDate), shows it, and on Confirmed reads Depreciate,
// StartDate, the item data of the chosen Method, Rate and Amount and keeps the asset record.
class frmDepreciate : public DepreciationPopup, public IDepreciatePopup {
    Q_OBJECT
    Q_PROPERTY(qint64 Number MEMBER Number)
    Q_PROPERTY(bool Depreciate READ Depreciate WRITE setDepreciate)
public:
    explicit frmDepreciate(QWidget* parent = nullptr);

    // The asset record being edited (BDepreciation.Number); 0 when the purchase has none.
    qint64 Number = 0;
    // True unless "... do not depreciate" is chosen.
    bool Depreciate() const override;
    void setDepreciate(bool value) override;
    void setAssetNumber(qint64 number) override { Number = number; }

    QLabel* lblDepreciate = nullptr;
    QRadioButton* optionDep[2] = {nullptr, nullptr};

public slots:
    void optionDep_Click(int Index);

protected:
    void showEvent(QShowEvent* event) override;
    void Reset() override;

private:
    void Form_Activate();
};
