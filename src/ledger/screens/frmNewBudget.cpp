/*
 * Builds the new-budget dialog: three boxes filled from Budget::NewBudgetDefaults for today's
 * date, with Create and Cancel. Create checks the texts through Budget::ReadNewBudget; when it
 * reports a problem the message is shown and the dialog stays open, otherwise Cancelled is set
 * false and the dialog is accepted. Cancel sets Cancelled true and rejects, so the caller may test
 * either Cancelled or the result of exec, then read the boxes.
 */
#include "ledger/screens/frmNewBudget.h"

#include "controls/widgets/NumberBox.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/Budget.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/widgets/HelpWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmNewBudget::frmNewBudget(QWidget* parent) : QDialog(parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("budgets.html"), QStringLiteral("new"));
    setObjectName(QStringLiteral("frmNewBudget"));
    setWindowTitle(QStringLiteral("New budget"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QWidget(this);
    txtName = Kit::box(fields, QStringLiteral("txtName"));
    txtDate = Kit::box(fields, QStringLiteral("txtDate"));
    txtBalance = Kit::box(fields, QStringLiteral("txtBalance"));
    auto* note = new QLabel(QStringLiteral("(this figure will be used as the initial value for the cash flow fields)."), fields);
    note->setWordWrap(true);
    Kit::form(fields, {{"Budget name", txtName}, {"Start date", txtDate}, {"Opening cash at bank", txtBalance}, {"", note}},
              {1}, QMargins(4, 4, 4, 4), false);
    outer->addWidget(fields);
    cmdCreate = Kit::button(this, QStringLiteral("cmdCreate"), QStringLiteral("&Create"));
    cmdCancel = Kit::button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdCreate->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdCreate);
    row->addWidget(cmdCancel);
    outer->addLayout(row);
    connect(cmdCreate, &QPushButton::clicked, this, &frmNewBudget::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewBudget::cmdCancel_Click);
    // Money checking is attached to the opening cash box, with the message shown when its text is
    // not an amount.
    NumberBox::Attach(txtBalance, NumberBox::Kind::Money,
                      QStringLiteral("The opening cash at bank is not an amount. Please enter a figure such as 1,500.00."), {cmdCancel});

    ApplyFontSettings(this);
    // QStringList::value returns an empty string for a missing index, so a shorter defaults list
    // leaves the later boxes empty instead of failing.
    const QStringList defaults = Budget::NewBudgetDefaults(services().now().date());
    txtName->setText(defaults.value(0));
    txtDate->setText(defaults.value(1));
    txtBalance->setText(defaults.value(2));
    // The width is fixed at 400 and the height taken from the layout's size hint, so the fields
    // and the wrapped note fit.
    resize(400, sizeHint().height());
}

void frmNewBudget::cmdCreate_Click()
{
    const Budget::NewBudget b = Budget::ReadNewBudget(txtName->text(), txtDate->text(), txtBalance->text());
    // An empty problem means all three texts could be read.
    if (!b.problem.isEmpty()) {
        prompt().msgBox(this, b.problem, MsgBox::Exclamation, windowTitle());
        return;
    }
    // Cancelled is set before done so it is already current when exec returns to the caller.
    Cancelled = false;
    hide();
    done(QDialog::Accepted);
}

void frmNewBudget::cmdCancel_Click()
{
    Cancelled = true;
    hide();
    done(QDialog::Rejected);
}
