/*
 * A ConfirmPopup for depreciation that builds the method, rate and purchase value fields into its
 * Details frame, and fills them from a BDepreciation record. The constructor lays out the body,
 * placing the start date in the frame only when asked. finishLoad takes the caller's leading
 * fields, sets tab order and fonts, and picks the first method before Reset. showRecord reads a
 * record's method and rate and falls back to the first entries when there is none or the read
 * fails.
 */
#include "ledger/screens/DepreciationPopup.h"

#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

DepreciationPopup::DepreciationPopup(
    QWidget* parent, const QString& name, const QString& title, bool startDateInDetails)
    : ConfirmPopup(parent, name, title)
{
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(10, 10, 10, 10);
    m_body->setSpacing(6);

    // Labels and fields go into the grid that makeDetails returns, and the labels are parented to
    // Details.
    QGridLayout* grid = makeDetails();
    auto row = [&](const QString& caption, const QString& labelName, QWidget* box) {
        auto* label = new QLabel(caption, Details);
        label->setObjectName(labelName);
        // rowCount is the next free row, so each field is appended below any rows the grid already
        // holds.
        const int at = grid->rowCount();
        grid->addWidget(label, at, 0);
        grid->addWidget(box, at, 1);
        return label;
    };
    // The start date always exists, parented to the popup, and is added to the grid only when
    // startDateInDetails is set. finishLoad still puts it in the tab order in both cases.
    StartDate = new QLineEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    if (startDateInDetails) lblStartDate = row(QStringLiteral("Start date"), QStringLiteral("lblStartDate"), StartDate);
    Method = new QComboBox(Details);
    Method->setObjectName(QStringLiteral("Method"));
    Method->addItem(QStringLiteral("Prime cost"), 1);
    Method->addItem(QStringLiteral("Diminishing value"), 2);
    lblMethod = row(QStringLiteral("Method"), QStringLiteral("lblMethod"), Method);
    Rate = new QComboBox(Details);
    Rate->setObjectName(QStringLiteral("Rate"));
    Rate->setEditable(true);
    Rate->setInsertPolicy(QComboBox::NoInsert);
    Rate->addItems({QStringLiteral("10"), QStringLiteral("12.5"), QStringLiteral("15"), QStringLiteral("17.5"),
        QStringLiteral("20")});
    // No rate entry is selected and the text is "0", so a new record starts at a zero rate.
    Rate->setCurrentIndex(-1);
    Rate->setEditText(QStringLiteral("0"));
    lblRate = row(QStringLiteral("Rate (%)"), QStringLiteral("lblRate"), Rate);
    Amount = new QLineEdit(QStringLiteral("0"), Details);
    Amount->setObjectName(QStringLiteral("Amount"));
    lblAmount = row(QStringLiteral("Initial purchase value"), QStringLiteral("lblAmount"), Amount);
    m_body->addWidget(Details);

    m_body->addLayout(buttonStrip());
}

void DepreciationPopup::finishLoad(const QList<QWidget*>& leading)
{
    // Links each field to the next, so the leading fields come first, then StartDate, Method, Rate
    // and Amount. With two leading fields, five links chain all six fields.
    const QList<QWidget*> fields = leading + QList<QWidget*>{StartDate, Method, Rate, Amount};
    for (qsizetype i = 1; i < fields.size(); ++i) setTabOrder(fields[i - 1], fields[i]);
    ApplyFontSettings(this);
    // The first method is picked before Reset runs.
    Method->setCurrentIndex(0);
    Reset();
}

void DepreciationPopup::showMethodAndRate(int method, double rate)
{
    // findData gives -1 for an unknown stored method, which clears the selection. 'g' with 15
    // digits shows 17.5 as "17.5".
    Method->setCurrentIndex(Method->findData(method));
    Rate->setEditText(QString::number(rate, 'g', 15));
}

void DepreciationPopup::showRecord(qint64 number)
{
    try {
        QSqlQuery q
            = Db::exec(env().Connection(), "SELECT Method, Rate FROM BDepreciation WHERE [Number] = ?", {number});
        if (q.next()) {
            showMethodAndRate(q.value(0).toInt(), q.value(1).toDouble());
            return;
        }
    } catch (const DbError& e) {
        showFailure(e.description());
    }
    // Reached when no record matches or the read failed: "Prime cost" and "10".
    Method->setCurrentIndex(0);
    Rate->setCurrentIndex(0);
}

void DepreciationPopup::showFailure(const QString& description)
{
    // The message is parented to the popup and carries the popup's own window title.
    prompt().msgBox(this, description, MsgBox::Critical, windowTitle());
}
