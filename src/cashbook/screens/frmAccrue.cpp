/*
 * Builds the accrual dialog and keeps its figures in step with its boxes. Any change of option, of
 * either Range box or of Amount calls Recompute, which asks AccrualCalc for the period, the daily
 * amount and the text. It stores them in m_days, m_months and m_daily for the properties the
 * cashbook reads. defaultRange fills empty Range boxes with the current month, and Reset and
 * MayConfirm serve the ConfirmPopup base on cancel and on confirm.
 */
#include "cashbook/screens/frmAccrue.h"

#include "cashbook/AccrualCalc.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

frmAccrue::frmAccrue(QWidget* parent) : ConfirmPopup(parent, QStringLiteral("frmAccrue"), QStringLiteral("Accrual"))
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cashbook.html"), QStringLiteral("add"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(6);
    // Stores each label in Label[index] and names it Label_n; only indices 0, 1, 2, 4 and 7 are
    // filled, so the other entries stay null.
    auto label = [this](int index, const QString& caption, QWidget* parent) {
        Label[index] = new QLabel(caption, parent);
        Label[index]->setObjectName(QStringLiteral("Label_%1").arg(index));
        return Label[index];
    };

    outer->addWidget(label(0, QStringLiteral("Adjust this transaction for ..."), this));
    const QString captions[2] = {QStringLiteral("... do not adjust"), QStringLiteral("... from")};
    for (int i = 0; i < 2; ++i) {
        optionAccrue[i] = new QRadioButton(captions[i], this);
        optionAccrue[i]->setObjectName(QStringLiteral("optionAccrue_%1").arg(i));
        Range[i] = new QLineEdit(this);
        Range[i]->setObjectName(QStringLiteral("Range_%1").arg(i));
        Range[i]->setEnabled(false);
        // The button turned off also emits toggled(false), which is ignored, so each change of
        // choice runs optionAccrue_Click once.
        connect(optionAccrue[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optionAccrue_Click(i);
        });
        connect(Range[i], &QLineEdit::textChanged, this, &frmAccrue::Recompute);
    }
    outer->addWidget(optionAccrue[0]);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(optionAccrue[1]);
    rangeRow->addWidget(Range[0], 1);
    rangeRow->addWidget(label(7, QStringLiteral("to"), this));
    rangeRow->addWidget(Range[1], 1);
    outer->addLayout(rangeRow);

    QGridLayout* grid = makeDetails();
    QFont bold = font();
    bold.setBold(true);
    label(2, QStringLiteral("Details"), Details)->setFont(bold);
    grid->addWidget(Label[2], 0, 0, 1, 2);
    grid->addWidget(label(1, QStringLiteral("Length of period"), Details), 1, 0);
    Period = new QLineEdit(Details);
    Period->setObjectName(QStringLiteral("Period"));
    Period->setReadOnly(true);
    grid->addWidget(Period, 1, 1);
    grid->addWidget(label(4, QStringLiteral("Total amount of transaction"), Details), 2, 0);
    Amount = new QLineEdit(QStringLiteral("0"), Details);
    Amount->setObjectName(QStringLiteral("Amount"));
    grid->addWidget(Amount, 2, 1);
    Info = new QLabel(Details);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setMinimumHeight(2 * Info->fontMetrics().lineSpacing());
    grid->addWidget(Info, 3, 0, 1, 2);
    outer->addWidget(Details);
    connect(Amount, &QLineEdit::textChanged, this, &frmAccrue::Recompute);

    outer->addLayout(buttonStrip());

    ApplyFontSettings(this);
    // Both buttons start unchecked, so this emits toggled and runs optionAccrue_Click(0), which
    // disables the Range boxes.
    optionAccrue[0]->setChecked(true);
    defaultRange();
    resize(sizeHint().width() + 40, sizeHint().height());
}

bool frmAccrue::Accrued() const { return !optionAccrue[0]->isChecked(); }

void frmAccrue::setAccrued(bool value) { optionAccrue[value ? 1 : 0]->setChecked(true); }

void frmAccrue::defaultRange()
{
    const QDate today = services().today();
    const QDate first(today.year(), today.month(), 1);
    // Fills only an empty box. Any day gives the first of its month and the first of the next;
    // addMonths carries December into January of the next year.
    if (Range[0]->text().isEmpty()) Range[0]->setText(vb::FormatDate(first, QStringLiteral("dd/mm/yyyy")));
    if (Range[1]->text().isEmpty())
        Range[1]->setText(vb::FormatDate(first.addMonths(1), QStringLiteral("dd/mm/yyyy")));
}

void frmAccrue::optionAccrue_Click(int Index)
{
    // Only "... from" (index 1) enables both boxes.
    for (QLineEdit* box : Range) box->setEnabled(Index == 1);
    defaultRange();
    Recompute();
}

void frmAccrue::Recompute()
{
    // With no adjustment the display is cleared and the daily amount zeroed, but m_days and
    // m_months keep their last values.
    if (!Accrued()) {
        Period->clear();
        Info->clear();
        m_daily = 0;
        return;
    }
    const std::optional<AccrualCalc::Figures> f
        = AccrualCalc::Compute(Amount->text(), Range[0]->text(), Range[1]->text(), services().now());
    if (!f) return; // a box without a date keeps what is shown
    m_days = f->PeriodDays;
    m_months = f->PeriodMonths;
    m_daily = f->AmountDaily;
    Period->setText(f->Period);
    Info->setText(f->Info);
}

bool frmAccrue::MayConfirm()
{
    // "... do not adjust" confirms whatever the Range boxes hold.
    if (!Accrued() || AccrualCalc::IsValidRange(Range[0]->text(), Range[1]->text())) return true;
    prompt().msgBox(this, QString::fromLatin1(AccrualCalc::InvalidRangeMessage), MsgBox::Exclamation, QStringLiteral("Date"));
    return false;
}

void frmAccrue::Reset()
{
    // If "... from" was on, this runs optionAccrue_Click(0), which disables the Range boxes and
    // zeroes the daily amount.
    optionAccrue[0]->setChecked(true);
    Amount->setText(QStringLiteral("0"));
    Period->clear();
    Info->clear();
    // Cleared before defaultRange so it refills them; it skips boxes that hold text, so an old
    // range would otherwise survive.
    Range[0]->clear();
    Range[1]->clear();
    defaultRange();
}

bool frmAccrue::event(QEvent* event)
{
    // Each activation puts focus on the chosen option.
    if (event->type() == QEvent::WindowActivate) optionAccrue[Accrued() ? 1 : 0]->setFocus();
    return QWidget::event(event);
}
