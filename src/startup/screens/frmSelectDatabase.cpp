/*
 * Lists data file names in a modal dialog, with none selected. OK or a double click stores the
 * selected name in Selected and accepts; Cancel clears it and rejects. The default constructor
 * takes the names from the data folder, and choose runs the dialog on the stack and returns
 * Selected.
 */
#include "frmSelectDatabase.h"

#include "platform/AppEnvironment.h"
#include "startup/LoginCheck.h"
#include "platform/widgets/HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectDatabase::frmSelectDatabase(QWidget* parent)
    : QDialog(parent)
{
    build(LoginCheck::DataFileNames(env().DataPath(), env().DataFileExtension()));
}

frmSelectDatabase::frmSelectDatabase(const QStringList& names, QWidget* parent)
    : QDialog(parent)
{
    build(names);
}

void frmSelectDatabase::build(const QStringList& names)
{
    setObjectName("frmSelectDatabase");
    HelpWindow::AddHelpKey(this, QStringLiteral("maintenance.html"), QStringLiteral("new"));
    setWindowTitle("Load database");
    setModal(true);

    auto* label = new QLabel("Please select a database to load :", this);
    label->setObjectName("lblSelect");
    FileList = new QListWidget(this);
    FileList->setObjectName("FileList");
    FileList->addItems(names);
    // Starting with no current row and no selection means that OK without a pick gives an empty
    // name.
    FileList->setCurrentRow(-1);
    FileList->clearSelection();

    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FileList, 1);
    layout->addLayout(buttons);
    resize(320, 300);

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectDatabase::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectDatabase::cmdCancel_Click);
    connect(FileList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { cmdOK_Click(); });
}

void frmSelectDatabase::cmdOK_Click()
{
    const QList<QListWidgetItem*> selected = FileList->selectedItems();
    // OK accepts even with nothing selected; Selected is then empty.
    Selected = selected.isEmpty() ? QString() : selected.first()->text();
    accept();
}

void frmSelectDatabase::cmdCancel_Click()
{
    Selected.clear();
    reject();
}

QString frmSelectDatabase::choose(const QStringList& names, QWidget* parent)
{
    frmSelectDatabase dlg(names, parent);
    // The result of exec is not used: an empty Selected is what tells a cancel or an empty pick
    // apart from a choice.
    dlg.exec();
    return dlg.Selected;
}
