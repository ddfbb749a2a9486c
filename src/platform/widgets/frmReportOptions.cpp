/*
 * Shows the options a report asks for through its flag bits and reads them back. Fields start from
 * the previous options, and presets override those. When a month, quarter or year flag is set, a
 * list of tax periods drives the start and end dates, and those boxes are disabled.
 * taxPeriodChosen copies a chosen period's bounds into the date boxes, and options() overwrites
 * the stored options only with the fields that are shown. OK and any extra preset buttons go
 * through confirm, which refuses an end date before the start date and otherwise closes the dialog
 * with that button's result.
 */
#include "platform/widgets/frmReportOptions.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// Every default date and the period list follow the day the services report, not the system clock
// read directly.
QDate today() { return services().today(); }

// Day first: 5 March 2026 is shown in the boxes and written back into StartDate and EndDate as
// "05/03/2026".
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// A whole date typed into a date box is taken as typed, wherever the caret stood and whatever was
// selected: the box's own typing goes part by part, so "13/12/2026" typed with the caret in the
// month, or over the whole text after Ctrl+A, would end as another date or not be taken at all.
// The characters typed one after another are followed; once they make a whole date ("13/12/2026",
// "1-2-2026", "13122026") the box shows that date. Any other key, a click or the focus leaving
// starts again; typing one part alone is the box's own.
class WholeDateTyping : public QObject {
public:
    // As a child of the box, the filter is deleted with it. It watches the box for keys, focus and
    // clicks, and the box's line edit, found by findChild, for clicks in the text. m_line may be
    // null, so each use checks it.
    explicit WholeDateTyping(QDateEdit* box) : QObject(box), m_box(box), m_line(box->findChild<QLineEdit*>())
    {
        box->installEventFilter(this);
        if (m_line) m_line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events on the line edit are never eaten; only a mouse press there restarts the run.
        if (watched != m_box) {
            if (watched == m_line && event->type() == QEvent::MouseButtonPress) m_run.clear();
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Only one digit or one of "/", "-" or "." typed without Ctrl or Alt counts; Shift is
            // allowed. Arrows, Backspace and Tab clear the run and go to the box as usual.
            const bool typed = text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                               && (text[0].isDigit() || QStringLiteral("/-.").contains(text[0]));
            if (!typed) {
                m_run.clear();
                return false;
            }
            if (m_run.isEmpty()) {
                // A run must start with a digit. A lone separator goes to the box and is not
                // recorded.
                if (!text[0].isDigit()) return false;
                // Over the whole text the typing starts at the day, so that the box shows it.
                if (m_line && m_line->hasSelectedText() && m_line->selectedText() == m_line->text())
                    m_box->setSelectedSection(QDateTimeEdit::DaySection);
            }
            // Until the run forms a whole date, each key is recorded and still passed to the box,
            // so part-by-part typing shows meanwhile. For example, "13/12/202" passes through, and
            // the final "6" sets the date.
            m_run += text;
            const QDate whole = wholeDate(m_run);
            // A run that matches the pattern but is no real date, such as "31/02/2026", is not
            // cleared. It keeps growing until another key, a click or a focus change clears it.
            if (!whole.isValid()) return false;
            m_run.clear();
            m_box->setDate(whole);
            if (m_line) m_line->setCursorPosition(int(m_line->text().size()));
            // Eating the last key stops the box from also applying it to the date just set.
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            m_run.clear();
            return false;
        default:
            return false;
        }
    }

private:
    // Accepts day, month and year as 1–2, 1–2 and 4 digits, split by any mix of "/", "." or "-".
    // It also accepts eight joined digits as ddMMyyyy, so "13122026" gives 13 December 2026. An
    // impossible date comes back invalid from QDate.
    static QDate wholeDate(const QString& run)
    {
        static const QRegularExpression parted(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
        static const QRegularExpression joined(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
        QRegularExpressionMatch m = parted.match(run);
        if (!m.hasMatch()) m = joined.match(run);
        if (!m.hasMatch()) return {};
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    }

    QDateEdit* m_box;
    QLineEdit* m_line;
    // The characters typed since the last reset.
    QString m_run;
};

// Every date box of the dialog is built here: day-first format, calendar popup, and the
// WholeDateTyping filter it owns.
QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(DateFormat);
    e->setCalendarPopup(true);
    e->setMinimumWidth(130);
    new WholeDateTyping(e);
    return e;
}

// Selects the entry whose data equals data, or the first entry when none does. For example, a
// Detail of 5 selects "Summary". Callers pass qint32, the same type as the items' int data.
void selectData(QComboBox* box, const QVariant& data)
{
    const int i = box->findData(data);
    box->setCurrentIndex(i < 0 ? 0 : i);
}
} // namespace


// Month gives the first to the last day of that month. Quarter starts in January, April, July or
// October: for 15 Aug 2026, (8-1)/3*3+1 = 7, giving 1 Jul to 30 Sep. Any other kind gives the
// financial year: 15 Aug 2026 falls in 1 Jul 2026 to 30 Jun 2027.
QPair<QDate, QDate> frmReportOptions::taxPeriod(long kind, const QDate& day)
{
    if (kind == ReportEngine::MonthFlag) {
        const QDate first(day.year(), day.month(), 1);
        // Adding a month and stepping back one day gives the last day whatever the month's length,
        // for example 29 Feb for February 2028.
        return {first, first.addMonths(1).addDays(-1)};
    }
    if (kind == ReportEngine::QuarterFlag) {
        const QDate first(day.year(), ((day.month() - 1) / 3) * 3 + 1, 1);
        return {first, first.addMonths(3).addDays(-1)};
    }
    // A year is the Australian financial year, 1 July to 30 June.
    const int startYear = day.month() >= 7 ? day.year() : day.year() - 1;
    return {QDate(startYear, 7, 1), QDate(startYear + 1, 6, 30)};
}

frmReportOptions::frmReportOptions(long flags, const ReportOptions& start, const QStringList& presets, QWidget* parent)
    : QDialog(parent), m_flags(flags), m_options(start)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("reports.html"));
    setObjectName(QStringLiteral("frmReportOptions"));
    setWindowTitle(QStringLiteral("Report Options"));
    // At most one kind is kept, with month before quarter before year when several bits are set.
    if (flags & ReportEngine::MonthFlag)
        m_periodKind = ReportEngine::MonthFlag;
    else if (flags & ReportEngine::QuarterFlag)
        m_periodKind = ReportEngine::QuarterFlag;
    else if (flags & ReportEngine::YearFlag)
        m_periodKind = ReportEngine::YearFlag;

    // Presets by flag bit override the previous choices.
    const ReportEngine::Presets parsed = ReportEngine::ParsePresets(presets);
    // Each preset names a flag bit and a text value. Later presets for the same option overwrite
    // earlier ones, and both account flags fill Account. For Detail, ChartType and Period, toLong
    // turns text that is not a number into 0.
    for (const auto& field : parsed.fields) {
        switch (field.first) {
        case ReportEngine::StartDateFlag: m_options.StartDate = field.second; break;
        case ReportEngine::EndDateFlag: m_options.EndDate = field.second; break;
        case ReportEngine::DetailFlag: m_options.Detail = field.second.toLong(); break;
        case ReportEngine::AccountFlag:
        case ReportEngine::DepreciationAccountFlag: m_options.Account = field.second; break;
        case ReportEngine::UserFlag: m_options.User = field.second; break;
        case ReportEngine::NumberFlag: m_options.Number = field.second; break;
        case ReportEngine::ShowYTDFlag: m_options.ShowYTD = vb::Val(field.second) != 0; break;
        case ReportEngine::ShowPercentageFlag: m_options.ShowPercentage = vb::Val(field.second) != 0; break;
        case ReportEngine::ChartTypeFlag: m_options.ChartType = field.second.toLong(); break;
        case ReportEngine::PeriodFlag: m_options.Period = field.second.toLong(); break;
        default: break;
        }
    }

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Dates: a tax period chooser when the dates form one, else the two days themselves.
    QDate startDay = vb::ParseDate(m_options.StartDate);
    // Empty or unreadable dates give an invalid QDate, which is replaced further down.
    QDate endDay = vb::ParseDate(m_options.EndDate);
    if (m_periodKind) {
        m_period = new QComboBox(this);
        m_period->setObjectName(QStringLiteral("cboTaxPeriod"));
        const QDate now = today();
        // The list starts at the period holding today and walks backwards, each step moving to the
        // day before the last period's first day. Monthly from 15 Aug 2026 gives 24 months, from
        // August 2026 back to September 2024; quarters give 12 and years give 5.
        QDate day = taxPeriod(m_periodKind, now).first;
        const int count = m_periodKind == ReportEngine::MonthFlag ? 24 : m_periodKind == ReportEngine::QuarterFlag ? 12 : 5;
        for (int i = 0; i < count; ++i) {
            const auto p = taxPeriod(m_periodKind, day);
            QString caption;
            if (m_periodKind == ReportEngine::MonthFlag)
                caption = vb::MonthName(p.first.month()) + QLatin1Char(' ') + QString::number(p.first.year());
            else if (m_periodKind == ReportEngine::QuarterFlag)
                caption = vb::MonthName(p.first.month()) + QStringLiteral(" to ") + vb::MonthName(p.second.month())
                          + QLatin1Char(' ') + QString::number(p.second.year());
            else
                caption = QStringLiteral("Financial year ") + QString::number(p.first.year()) + QLatin1Char('/')
                          + QString::number(p.second.year());
            // Each item's data is its period's first day; findData below and taxPeriodChosen both
            // read it.
            m_period->addItem(caption, p.first);
            day = p.first.addDays(-1);
        }
        const QString kind = m_periodKind == ReportEngine::MonthFlag     ? QStringLiteral("Month:")
                             : m_periodKind == ReportEngine::QuarterFlag ? QStringLiteral("Quarter:")
                                                                         : QStringLiteral("Year:");
        form->addRow(kind, m_period);
        // Start from the previous period's choice when it is one of the list, else the latest
        // period that has ended.
        int index = startDay.isValid() ? m_period->findData(taxPeriod(m_periodKind, startDay).first) : -1;
        // A previous start is mapped to its period's first day, so any day inside a listed period
        // selects that period. Otherwise index 1 is used, the period before the current one, or
        // index 0 when the list has a single item.
        if (index < 0)
            index = m_period->count() > 1 ? 1 : 0;
        m_period->setCurrentIndex(index);
        // The chosen period's bounds replace the previous start and end, whatever they were.
        const auto p = taxPeriod(m_periodKind, m_period->currentData().toDate());
        startDay = p.first;
        endDay = p.second;
        // Connected only after the first selection is made, so that selection does not fire before
        // the date boxes exist.
        connect(m_period, &QComboBox::currentIndexChanged, this, &frmReportOptions::taxPeriodChosen);
    }
    // Without usable dates, the defaults are the first and last days of the current month.
    if (!startDay.isValid())
        startDay = QDate(today().year(), today().month(), 1);
    if (!endDay.isValid())
        endDay = QDate(today().year(), today().month(), 1).addMonths(1).addDays(-1);
    if (flags & ReportEngine::StartDateFlag) {
        m_start = dateEdit(this, QStringLiteral("dtpStartDate"));
        m_start->setDate(startDay);
        // While a period list drives the dates, the boxes only show them.
        m_start->setEnabled(!m_periodKind);
        form->addRow(QStringLiteral("Start date:"), m_start);
    }
    if (flags & ReportEngine::EndDateFlag) {
        m_end = dateEdit(this, QStringLiteral("dtpEndDate"));
        m_end->setDate(endDay);
        m_end->setEnabled(!m_periodKind);
        form->addRow(QStringLiteral("End date:"), m_end);
    }
    // Stored in DateFormat even when no date box is shown, so options() still returns the defaults
    // or the period's bounds.
    m_options.StartDate = startDay.toString(DateFormat);
    m_options.EndDate = endDay.toString(DateFormat);

    if (flags & (ReportEngine::AccountFlag | ReportEngine::DepreciationAccountFlag)) {
        m_account = new QLineEdit(m_options.Account, this);
        m_account->setObjectName(QStringLiteral("txtAccount"));
        m_account->setPlaceholderText(QStringLiteral("all accounts"));
        m_account->setToolTip(QStringLiteral("Account codes, each followed by \";\". Leave empty for all accounts."));
        m_account->setMinimumWidth(220);
        form->addRow(QStringLiteral("Accounts:"), m_account);
    }
    if (flags & ReportEngine::PeriodFlag) {
        m_depreciationPeriod = new QComboBox(this);
        m_depreciationPeriod->setObjectName(QStringLiteral("cboPeriod"));
        m_depreciationPeriod->addItem(QStringLiteral("Yearly"), 0);
        m_depreciationPeriod->addItem(QStringLiteral("Quarterly"), 1);
        m_depreciationPeriod->addItem(QStringLiteral("Monthly"), 2);
        selectData(m_depreciationPeriod, qint32(m_options.Period));
        form->addRow(QStringLiteral("Depreciation period:"), m_depreciationPeriod);
    }
    if (flags & ReportEngine::UserFlag) {
        m_user = new QComboBox(this);
        m_user->setObjectName(QStringLiteral("cboUser"));
        m_user->setEditable(true);
        m_user->setMinimumWidth(180);
        // The empty first item means no user. The box is editable, so any name can be typed.
        m_user->addItem(QString());
        try {
            // A DbError from the query leaves the list holding only the empty item.
            QSqlQuery q = Db::exec(env().Connection(), QStringLiteral("SELECT Username FROM UUsers ORDER BY Username"));
            while (q.next())
                m_user->addItem(q.value(0).toString());
        } catch (const DbError&) {
            // No data file open: the user name can still be typed.
        }
        // On an editable box this sets the text even when the name is not in the list.
        m_user->setCurrentText(m_options.User);
        form->addRow(QStringLiteral("User:"), m_user);
    }
    if (flags & ReportEngine::NumberFlag) {
        m_number = new QLineEdit(m_options.Number, this);
        m_number->setObjectName(QStringLiteral("txtNumber"));
        m_number->setPlaceholderText(QStringLiteral("all"));
        form->addRow(QStringLiteral("Number:"), m_number);
    }
    if (flags & ReportEngine::DetailFlag) {
        m_detail = new QComboBox(this);
        m_detail->setObjectName(QStringLiteral("cboDetail"));
        m_detail->addItem(QStringLiteral("Summary"), 0);
        m_detail->addItem(QStringLiteral("Detailed"), 1);
        m_detail->addItem(QStringLiteral("Full detail"), 2);
        // A Detail outside 0–2 selects Summary.
        selectData(m_detail, qint32(m_options.Detail));
        form->addRow(QStringLiteral("Detail:"), m_detail);
    }
    if (flags & ReportEngine::ChartTypeFlag) {
        m_chartType = new QComboBox(this);
        m_chartType->setObjectName(QStringLiteral("cboChartType"));
        m_chartType->addItem(QStringLiteral("Pie chart"), 0);
        m_chartType->addItem(QStringLiteral("Bar chart"), 1);
        selectData(m_chartType, qint32(m_options.ChartType));
        form->addRow(QStringLiteral("Chart type:"), m_chartType);
    }
    if (flags & ReportEngine::ShowYTDFlag) {
        m_ytd = new QCheckBox(QStringLiteral("Show year to date"), this);
        m_ytd->setObjectName(QStringLiteral("chkShowYTD"));
        m_ytd->setChecked(m_options.ShowYTD);
        form->addRow(QString(), m_ytd);
    }
    if (flags & ReportEngine::ShowPercentageFlag) {
        m_percentage = new QCheckBox(QStringLiteral("Show percentages"), this);
        m_percentage->setObjectName(QStringLiteral("chkShowPercentage"));
        m_percentage->setChecked(m_options.ShowPercentage);
        form->addRow(QString(), m_percentage);
    }

    // Hidden until confirm finds a problem.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lblError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // OK goes through confirm rather than accept, so the date check runs and the result is
    // ReportEngine::Confirmed.
    connect(ok, &QPushButton::clicked, this, [this] { confirm(ReportEngine::Confirmed); });
    // Each extra preset button returns its own result code. Its name counts from that code minus
    // one: result 3 is named "cmdExtra_2".
    for (const auto& button : parsed.buttons) {
        QPushButton* b = buttons->addButton(button.second, QDialogButtonBox::ActionRole);
        b->setObjectName(QStringLiteral("cmdExtra_%1").arg(button.first - 1));
        const long result = button.first;
        connect(b, &QPushButton::clicked, this, [this, result] { confirm(result); });
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Cancel rejects at once, without the date check.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void frmReportOptions::taxPeriodChosen(int index)
{
    // The item's first-day data is expanded back into its whole period.
    const auto p = taxPeriod(m_periodKind, m_period->itemData(index).toDate());
    if (m_start)
        m_start->setDate(p.first);
    if (m_end)
        m_end->setDate(p.second);
}

ReportOptions frmReportOptions::options() const
{
    // Starts from the stored options, which hold the presets and the normalised dates, and
    // overwrites only the fields shown.
    ReportOptions o = m_options;
    if (m_start)
        o.StartDate = m_start->date().toString(DateFormat);
    if (m_end)
        o.EndDate = m_end->date().toString(DateFormat);
    // With a start box, the boxes already follow the period through taxPeriodChosen. Without one,
    // the dates come from the chosen period itself.
    if (m_period && !m_start) {
        const auto p = taxPeriod(m_periodKind, m_period->currentData().toDate());
        o.StartDate = p.first.toString(DateFormat);
        o.EndDate = p.second.toString(DateFormat);
    }
    if (m_detail)
        o.Detail = m_detail->currentData().toInt();
    if (m_account) {
        // Codes are handed on each followed by ";", as the presets give them.
        QStringList codes;
        // Empty and blank codes are dropped: " 100; ;200" becomes "100;200;". No codes at all
        // gives an empty string, which the placeholder reads as all accounts.
        for (const QString& code : m_account->text().split(QLatin1Char(';')))
            if (!code.trimmed().isEmpty())
                codes << code.trimmed();
        o.Account = codes.isEmpty() ? QString() : codes.join(QLatin1Char(';')) + QLatin1Char(';');
    }
    if (m_user)
        o.User = m_user->currentText().trimmed();
    if (m_number)
        o.Number = m_number->text().trimmed();
    if (m_ytd)
        o.ShowYTD = m_ytd->isChecked();
    if (m_percentage)
        o.ShowPercentage = m_percentage->isChecked();
    if (m_chartType)
        o.ChartType = m_chartType->currentData().toInt();
    if (m_depreciationPeriod)
        o.Period = m_depreciationPeriod->currentData().toInt();
    return o;
}

void frmReportOptions::confirm(int result)
{
    // The check runs only when both date boxes exist. On failure the dialog stays open, shows the
    // error and moves focus to the end date.
    if (m_start && m_end && m_end->date() < m_start->date()) {
        m_error->setText(QStringLiteral("The end date must not be before the start date."));
        m_error->show();
        m_end->setFocus();
        return;
    }
    // Closes the dialog with the button's result, which exec returns.
    done(result);
}
