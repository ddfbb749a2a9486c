#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The cashbook's accrual dialog: whether a row's amount counts in full on its date or is spread
// evenly from a first day up to, not including, an end day, with the length of the range, the
// amount per month or day and the amount accrued to date. The cashbook makes it once, fills
// Accrued, Amount and the two Range boxes, shows it, and on Confirmed writes Accrued, the range
// and AmountDaily into the row. Cancel and clicking another window reset and hide it without
// Confirmed; a confirmation with "... from" and an invalid range is refused with a message.
class frmAccrue : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Accrued READ Accrued WRITE setAccrued)
    Q_PROPERTY(qint64 PeriodDays READ PeriodDays)
    Q_PROPERTY(qint64 PeriodMonths READ PeriodMonths)
    Q_PROPERTY(double AmountDaily READ AmountDaily)
public:
    explicit frmAccrue(QWidget* parent = nullptr);

    // True unless "... do not adjust" is chosen.
    bool Accrued() const;
    void setAccrued(bool value);
    qint64 PeriodDays() const { return m_days; }
    qint64 PeriodMonths() const { return m_months; }
    double AmountDaily() const { return m_daily; }

    QLabel* Label[8] = {};
    QRadioButton* optionAccrue[2] = {nullptr, nullptr};
    QLineEdit* Range[2] = {nullptr, nullptr};
    QFrame* Details = nullptr;
    QLineEdit* Period = nullptr;
    QLineEdit* Amount = nullptr;
    QLabel* Info = nullptr;
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    // Raised by "Con&firm"; a handler that sets Cancel keeps the dialog open as it is.
    void Confirmed(bool& Cancel);

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();
    void optionAccrue_Click(int Index);

protected:
    bool event(QEvent* event) override;

private:
    void Recompute();
    void ResetAndHide();
    void defaultRange();

    qint64 m_days = 0;
    qint64 m_months = 0;
    double m_daily = 0;
};
