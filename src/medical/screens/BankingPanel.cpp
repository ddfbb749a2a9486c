/*
 * Builds the banking view: a checkable list of banking lines above a frame of three money boxes
 * with Bank and Cancel buttons. Fill reads the consolidated figures for the host's day into the
 * list and boxes. Ticking a line, or leaving the "Cash banked" box, moves the "Total amount
 * banked" by a difference rather than recomputing it. BankedCashOnEntry holds the cash-banked
 * figure already counted in that total, and FillingBankList keeps filling from counting as ticks.
 * TrxOKBank_Click sends every line's number and tick with the cash banked to Banking::Bank,
 * reports the outcome and emits closed.
 */
#include "medical/screens/BankingPanel.h"

#include "controls/widgets/ScreenKit.h"
#include "platform/AppEnvironment.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Follows the order of the header labels; AmountFixedCol stays hidden and holds the signed amount
// as fixed twelve-plus-two-digit text.
enum Column { DateCol = 0, DescriptionCol, AccountCol, AmountCol, AmountFixedCol };
// Each line's number is kept under this role in column 0 and read back by TrxOKBank_Click.
constexpr int NumberRole = Qt::UserRole;
} // namespace

BankingPanel::BankingPanel(Host host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cash-drawer.html"), QStringLiteral("banking"));
    BankLines = new QTreeWidget(this);
    BankLines->setObjectName(QStringLiteral("BankLines"));
    BankLines->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Account"), QStringLiteral("Amount"),
                                QStringLiteral("AmountFixed")});
    BankLines->setRootIsDecorated(false);
    BankLines->setColumnHidden(AmountFixedCol, true);
    BankLines->headerItem()->setTextAlignment(AmountCol, Qt::AlignRight | Qt::AlignVCenter);

    BankFrame = new QFrame(this);
    BankFrame->setObjectName(QStringLiteral("BankFrame"));
    BankFrame->setFrameShape(QFrame::StyledPanel);
    // Read-only boxes also take no focus, so Tab and Enter among the figures reach only "Cash
    // banked" and the buttons.
    auto figure = [this](const char* name, bool readOnly) {
        QLineEdit* box = Kit::box(BankFrame, QString::fromLatin1(name));
        box->setAlignment(Qt::AlignRight);
        box->setReadOnly(readOnly);
        if (readOnly) box->setFocusPolicy(Qt::NoFocus);
        box->setMinimumWidth(120);
        return box;
    };
    TrxTotalCash = figure("TrxTotalCash", true);
    TrxBankedCash = figure("TrxBankedCash", false);
    TrxBankTotal = figure("TrxBankTotal", true);
    TrxOKBank = Kit::button(BankFrame, QStringLiteral("TrxOKBank"), QStringLiteral("Bank"));
    Kit::reachByShortcut(TrxOKBank, QStringLiteral("Bank the ticked lines"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_B));
    TrxCancelBank = Kit::button(BankFrame, QStringLiteral("TrxCancelBank"), QStringLiteral("&Cancel"));
    Kit::form(BankFrame, {{"Total cash", TrxTotalCash, "", TrxOKBank},
                          {"Cash banked", TrxBankedCash, "", TrxCancelBank},
                          {"Total amount banked", TrxBankTotal}},
              {2}, QMargins(12, 10, 12, 10), false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BankLines, 1);
    layout->addWidget(BankFrame);

    // The filter follows focus and Enter on the one editable box, so the total tracks each change
    // of cash banked.
    TrxBankedCash->installEventFilter(this);
    connect(BankLines, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { BankLines_ItemCheck(item); });
    connect(TrxOKBank, &QPushButton::clicked, this, [this] { TrxOKBank_Click(); });
    connect(TrxCancelBank, &QPushButton::clicked, this, [this] { emit closed(); });
}

bool BankingPanel::Fill()
{
    const Banking::Request r = m_host.figures();
    Banking::View v;
    // A failure of Consolidate is handled by the host's guarded runner; the list and boxes keep
    // their old contents and false is returned.
    if (!m_host.guarded([&] { v = Banking::Consolidate(env().Connection(), r.day, r.openingCash, r.pettyCash); })) return false;
    // The flag and the signal blocker both keep setCheckState from reaching BankLines_ItemCheck,
    // which would add every pre-ticked line to the total a second time.
    FillingBankList = true;
    {
        const QSignalBlocker quiet(BankLines);
        BankLines->clear();
        for (const Banking::Line& l : v.Lines) {
            auto* item = new QTreeWidgetItem(BankLines, {QLocale(QLocale::English, QLocale::Australia).toString(l.Date, QLocale::ShortFormat),
                                                         l.Details, l.AccountName, Banking::MoneyText(l.Signed),
                                                         vb::FormatNumber(l.Signed, QStringLiteral("000000000000.00"))});
            item->setData(0, NumberRole, l.Number);
            item->setTextAlignment(AmountCol, Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, l.Banked ? Qt::Checked : Qt::Unchecked);
        }
    }
    TrxTotalCash->setText(Banking::MoneyText(v.TotalCash));
    TrxBankedCash->setText(Banking::MoneyText(v.BankedCash));
    TrxBankTotal->setText(Banking::MoneyText(v.BankTotal));
    // The shown cash banked is already part of BankTotal, so a later edit adds only its
    // difference.
    BankedCashOnEntry = v.BankedCash;
    FillingBankList = false;
    return true;
}

void BankingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Columns take 20%, 40%, 20% and 20% less 24 pixels (at least 60); a 500-pixel list gives 100,
    // 200, 100 and 76.
    const int width = BankLines->width() - 2 * BankLines->frameWidth();
    for (const auto& [column, share] : {std::pair{DateCol, 0.2}, {DescriptionCol, 0.4}, {AccountCol, 0.2}})
        BankLines->setColumnWidth(column, int(width * share));
    BankLines->setColumnWidth(AmountCol, qMax(60, int(width * 0.2) - 24));
}

void BankingPanel::addTotal(double change)
{
    // The total is re-read from its own text each time, so it relies on MoneyText and ReadMoney
    // giving back the same figure.
    TrxBankTotal->setText(Banking::MoneyText(Banking::ReadMoney(TrxBankTotal->text()) + change));
}

void BankingPanel::BankLines_ItemCheck(QTreeWidgetItem* item)
{
    if (FillingBankList || !item) return;
    // Ticking adds the line's amount and unticking subtracts it: a 50.00 cheque takes a total of
    // 120.00 to 170.00, and back to 120.00.
    addTotal(Banking::ReadMoney(item->text(AmountCol)) * (item->checkState(0) == Qt::Checked ? 1 : -1));
}

void BankingPanel::TrxBankedCash_LostFocus()
{
    const double typed = Banking::ReadMoney(TrxBankedCash->text());
    // The typed figure is bounded by ClampBanked against the total cash before it is shown and
    // counted.
    const double now = Banking::ClampBanked(typed, Banking::ReadMoney(TrxTotalCash->text()));
    TrxBankedCash->setText(Banking::MoneyText(now));
    addTotal(now - BankedCashOnEntry);
    // Enter runs this and then moves focus, whose FocusOut runs it again; resetting the base makes
    // that second call add zero. With a base of 30 and 50 typed, the first call adds 20.
    BankedCashOnEntry = now;
}

bool BankingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TrxBankedCash) {
        if (event->type() == QEvent::FocusIn) {
            BankedCashOnEntry = Banking::ReadMoney(TrxBankedCash->text());
        } else if (event->type() == QEvent::FocusOut) {
            TrxBankedCash_LostFocus();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves on to the next control, as Tab does.
                TrxBankedCash_LostFocus();
                focusNextChild();
                // Consuming the key keeps Enter from reaching the line edit.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BankingPanel::TrxOKBank_Click()
{
    // A shortcut press of Bank does not take focus from the box, so the typed figure is applied
    // here first.
    if (TrxBankedCash->hasFocus()) TrxBankedCash_LostFocus();
    Banking::Request r = m_host.figures();
    r.bankedCash = Banking::ReadMoney(TrxBankedCash->text());
    for (int i = 0; i < BankLines->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = BankLines->topLevelItem(i);
        // Every line is sent, ticked or not, with its tick state.
        r.lines << qMakePair(item->data(0, NumberRole).toLongLong(), item->checkState(0) == Qt::Checked);
    }
    const Banking::Result result = Banking::Bank(env().Connection(), r, env().UserName(), services().now());
    // On failure the view stays open with what was ticked and typed, since nothing was written.
    if (!result.ok) {
        // Nothing was written: the view stays open with what was ticked and typed.
        prompt().msgBox(this, QString::fromLatin1(Banking::Failed) + QStringLiteral("\n\n") + result.error,
                        int(MsgBox::OKOnly) | int(MsgBox::Critical), QString::fromLatin1(Banking::Title));
        return;
    }
    TrxBankedCash->setText(Banking::MoneyText(result.bankedCash));
    // The host is told before any message, also when nothing was banked.
    if (m_host.banked) m_host.banked();
    if (result.nothingBanked) {
        prompt().msgBox(this, QString::fromLatin1(Banking::NothingToBank), int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QString::fromLatin1(Banking::Title));
        emit closed();
        return;
    }
    if (prompt().msgBox(this, QString::fromLatin1(Banking::SummaryQuestion),
                        int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton1), QString::fromLatin1(Banking::Title))
        == MsgBox::Yes) {
        // A failure while opening the slip is shown under the banking title; the view closes
        // either way.
        Guarded::Run(QString::fromLatin1(Banking::Title), [&] {
            std::shared_ptr<ReportDocument> slip = reportEngine().OpenReport(QStringLiteral("BankSummary"));
            slip->SetParameter(QStringLiteral("Date"), vb::FormatDate(r.day, QStringLiteral("dd/mm/yyyy")));
            slip->ShowDocument();
        });
    }
    emit closed();
}
