#pragma once

#include "platform/ReportOptions.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The report options dialog: shows the fields the flag bits select, starts from the previous
// choices and the presets, and writes the choices back into the options object when the user
// confirms (OK or an added button). result() is 0 on Cancel, 1 on OK and the added button's
// number otherwise.
class frmReportOptions : public QDialog {
    Q_OBJECT
public:
    frmReportOptions(long flags, const ReportOptions& start, const QStringList& presets = {},
                     QWidget* parent = nullptr);

    // The choices as they stand in the fields (fields not shown keep the starting values).
    ReportOptions options() const;
    long flags() const { return m_flags; }

    // The start and end of the tax period (kind: 64 quarter, 8192 month, 16384 year) holding day.
    static QPair<QDate, QDate> taxPeriod(long kind, const QDate& day);

    QDateEdit* startDateEdit() const { return m_start; }
    QDateEdit* endDateEdit() const { return m_end; }
    QComboBox* taxPeriodBox() const { return m_period; }

private slots:
    void confirm(int result);
    void taxPeriodChosen(int index);

private:
    long m_flags;
    long m_periodKind = 0;
    ReportOptions m_options;
    QComboBox* m_period = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QComboBox* m_detail = nullptr;
    QLineEdit* m_account = nullptr;
    QComboBox* m_user = nullptr;
    QLineEdit* m_number = nullptr;
    QCheckBox* m_ytd = nullptr;
    QCheckBox* m_percentage = nullptr;
    QComboBox* m_chartType = nullptr;
    QComboBox* m_depreciationPeriod = nullptr;
    QLabel* m_error = nullptr;
};
