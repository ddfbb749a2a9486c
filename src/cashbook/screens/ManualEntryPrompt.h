#pragma once

#include <QPointer>
#include <QWidget>

// The cashbook's check before a new row in any of its grids, at any level: under the accruals
// model it asks through frmConfirm (unless an answer is remembered) and returns the grid's cancel
// flag, 1 to refuse the row. A jump to the invoices opens a new invoice screen of the kind on
// view ("C" beside payments, "D" beside receipts), kept in *OtherForm when given, and hides the
// cashbook until that screen is gone. A failure to read the data file refuses the row.
int ConfirmManualEntry(QWidget* cashbook, bool paymentsOnView, QPointer<QWidget>* OtherForm = nullptr);
