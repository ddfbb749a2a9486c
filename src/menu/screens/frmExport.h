#pragma once

#include "menu/CashbookExport.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Export Settings": the period, the layout and the monthly split of the cashbook workbook.
class frmExport : public QDialog {
    Q_OBJECT
public:
    // today: the day the dialog takes as today (tests fix it).
    explicit frmExport(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

    // 1 after Export, 0 after Cancel or when the dialog was closed any other way.
    long Status = 0;
    // The date boxes' texts as dates formatted "dd/mm/yyyy" ("" when a text is not a date).
    QString StartDate() const;
    QString EndDate() const;
    // The choices as the export takes them.
    WorkbookExportSettings Settings() const;

    // The menu command: asks for the settings and the file, writes the workbook under a progress
    // window and opens it in the desktop's spreadsheet program. Returns the path written, "" when
    // cancelled or failed (a failure is reported in a message).
    static QString ExportCashbookXL(const QString& Name, QWidget* parent = nullptr);

    QLineEdit* txtDate[2] = {nullptr, nullptr};
    QComboBox* Style = nullptr;
    QCheckBox* Split = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdPrint = nullptr;

public slots:
    // Export: refuses a text that is not a date and a first date after the last one.
    void cmdPrint_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* lblInfo[4] = {nullptr, nullptr, nullptr, nullptr};
    QFrame* fra3D = nullptr;
};
