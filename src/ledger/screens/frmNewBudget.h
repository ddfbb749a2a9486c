#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "New budget": the name, start date and opening cash at bank of a budget about to be made.
// "&Create" hides the dialog only when the texts can be read (a start date that is no date or a
// cash figure that is no amount is refused with a message); the caller reads the boxes then.
class frmNewBudget : public QDialog {
    Q_OBJECT
public:
    explicit frmNewBudget(QWidget* parent = nullptr);

    bool Cancelled = true;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtBalance = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdCreate_Click();
    void cmdCancel_Click();
};
