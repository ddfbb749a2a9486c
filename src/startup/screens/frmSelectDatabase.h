#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Load database": the data files of the data folder, one of which the user picks. Shown
// modally; the caller reads Selected afterwards.
class frmSelectDatabase : public QDialog {
    Q_OBJECT
public:
    // Lists the base names of the data folder's data files, nothing selected.
    explicit frmSelectDatabase(QWidget* parent = nullptr);
    // Lists the given names (tests and callers that already have them).
    frmSelectDatabase(const QStringList& names, QWidget* parent);

    // The chosen data file's base name, or empty.
    QString Selected;

    // Shows the dialog modally over the given names and returns Selected (the chooser the load
    // command takes).
    static QString choose(const QStringList& names, QWidget* parent = nullptr);

private:
    void build(const QStringList& names);
    void cmdOK_Click();
    void cmdCancel_Click();

    QListWidget* FileList = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
