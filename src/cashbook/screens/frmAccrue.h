#pragma once

#include "controls/widgets/ConfirmPopup.h"
#include "controls/widgets/WindowProtocol.h"

class QLabel;
class QLineEdit;
class QRadioButton;

// The cashbook's accrual dialog: whether a row's amount counts in full on its date or is spread
// evenly from a first day up to, not including, an end day, with the length of the range, the
// amount per month or day and the amount accrued to date. The cashbook makes it once, fills
// Accrued, Amount and the two Range boxes, shows it, and on Confirmed writes Accrued, the range
// and AmountDaily into the row. Cancel and clicking another window reset and hide it without
// Confirmed; a confirmation with "... from" and an invalid range is refused with a message.
class frmAccrue : public ConfirmPopup, public IAccruePopup {
    Q_OBJECT
    Q_PROPERTY(bool Accrued READ Accrued WRITE setAccrued)
    Q_PROPERTY(qint64 PeriodDays READ PeriodDays)
    Q_PROPERTY(qint64 PeriodMonths READ PeriodMonths)
    Q_PROPERTY(double AmountDaily READ AmountDaily)
public:
    explicit frmAccrue(QWidget* parent = nullptr);

    // True unless "... do not adjust" is chosen.
    bool Accrued() const override;
    void setAccrued(bool value) override;
    qint64 PeriodDays() const { return m_days; }
    qint64 PeriodMonths() const { return m_months; }
    double AmountDaily() const override { return m_daily; }

    QLabel* Label[8] = {};
    QRadioButton* optionAccrue[2] = {nullptr, nullptr};
    QLineEdit* Range[2] = {nullptr, nullptr};
    QLineEdit* Period = nullptr;
    QLineEdit* Amount = nullptr;
    QLabel* Info = nullptr;

public slots:
    void optionAccrue_Click(int Index);

protected:
    bool event(QEvent* event) override;
    void Reset() override;
    // Refuses "... from" with a range that is not one (a message says so).
    bool MayConfirm() override;

private:
    void Recompute();
    void defaultRange();

    qint64 m_days = 0;
    qint64 m_months = 0;
    double m_daily = 0;
};
