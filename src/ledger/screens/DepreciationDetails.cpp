/*
 * Builds the "Details" frame shared by the depreciation popups, and fills any pair of method and
 * rate lists from a BDepreciation record. The constructor lays labels and fields into a two-column
 * grid, with the start date first only when asked. The static Show functions take the combo boxes
 * as arguments, so they work without a frame instance.
 */
#include "ledger/screens/DepreciationDetails.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

DepreciationDetails::DepreciationDetails(QWidget* owner, bool withStartDate)
{
    frame = new QFrame(owner);
    frame->setObjectName(QStringLiteral("Details"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto label = [&](const QString& caption, const QString& name) {
        auto* l = new QLabel(caption, frame);
        l->setObjectName(name);
        return l;
    };
    // Counts grid rows, so an optional start date pushes the later fields down by one row.
    int row = 0;
    if (withStartDate) {
        lblStartDate = label(QStringLiteral("Start date"), QStringLiteral("lblStartDate"));
        StartDate = new QLineEdit(frame);
        StartDate->setObjectName(QStringLiteral("StartDate"));
        grid->addWidget(lblStartDate, row, 0);
        grid->addWidget(StartDate, row++, 1);
    }
    lblMethod = label(QStringLiteral("Method"), QStringLiteral("lblMethod"));
    Method = new QComboBox(frame);
    Method->setObjectName(QStringLiteral("Method"));
    // Item data 1 and 2 are what ShowMethod matches stored method values against.
    Method->addItem(QStringLiteral("Prime cost"), 1);
    Method->addItem(QStringLiteral("Diminishing value"), 2);
    lblRate = label(QStringLiteral("Rate (%)"), QStringLiteral("lblRate"));
    Rate = new QComboBox(frame);
    Rate->setObjectName(QStringLiteral("Rate"));
    Rate->setEditable(true);
    // A typed rate stays as edit text only, so the list always keeps its five entries.
    Rate->setInsertPolicy(QComboBox::NoInsert);
    Rate->addItems({QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("15"), QStringLiteral("17.5"),
                    QStringLiteral("20")});
    // No list entry is selected and the text reads "0", so a new record starts at a zero rate
    // rather than at "10".
    Rate->setCurrentIndex(-1);
    Rate->setEditText(QStringLiteral("0"));
    lblAmount = label(QStringLiteral("Initial purchase value"), QStringLiteral("lblAmount"));
    Amount = new QLineEdit(QStringLiteral("0"), frame);
    Amount->setObjectName(QStringLiteral("Amount"));
    grid->addWidget(lblMethod, row, 0);
    grid->addWidget(Method, row++, 1);
    grid->addWidget(lblRate, row, 0);
    grid->addWidget(Rate, row++, 1);
    grid->addWidget(lblAmount, row, 0);
    grid->addWidget(Amount, row++, 1);
    // Only the field column stretches, so the fields take the spare width and the labels do not.
    grid->setColumnStretch(1, 1);
}

// findData gives -1 for an unknown stored value, which leaves no method selected.
void DepreciationDetails::ShowMethod(QComboBox* method, int stored) { method->setCurrentIndex(method->findData(stored)); }

void DepreciationDetails::ShowRate(QComboBox* rate, double stored)
{
    // 'g' with 15 significant digits drops trailing zeros, so 12.5 shows as "12.5" and 10 as "10".
    rate->setEditText(QString::number(stored, 'g', 15));
}

void DepreciationDetails::ShowRecord(QComboBox* method, QComboBox* rate, qint64 number, const QString& title)
{
    try {
        QSqlQuery q = Db::exec(env().Connection(), "SELECT Method, Rate FROM BDepreciation WHERE [Number] = ?", {number});
        // A found record is shown, and the defaults below are skipped.
        if (q.next()) {
            ShowMethod(method, q.value(0).toInt());
            ShowRate(rate, q.value(1).toDouble());
            return;
        }
    } catch (const DbError& e) {
        // After the message, control falls through to the defaults, as it does when no record
        // matches.
        prompt().msgBox(e.description(), MsgBox::Critical, title);
    }
    // Index 0 selects "Prime cost" and the "10" rate entry.
    method->setCurrentIndex(0);
    rate->setCurrentIndex(0);
}
