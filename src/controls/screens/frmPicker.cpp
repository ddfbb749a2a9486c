/*
 * A single shared popup that lets the user pick a cell value with one of four stacked child
 * controls: a calendar, the account list, a list filled from a statement, or a custom list.
 * setAction picks the control and fills it, reading m_extraData for filters, items or a query.
 * PlaceAt shows it under the field, waiting for Dismissed when modal. A choice goes through
 * setValue, which emits Change. Dismiss, or a close by the system through hideEvent, runs endUse,
 * which resets the action, value and extra data and then emits Dismissed. m_showing keeps filling
 * and selecting from code from counting as a choice, and m_dismissing keeps endUse from running
 * inside itself.
 */
#include "controls/screens/frmPicker.h"

#include "controls/PickerValue.h"
#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/aAccountList.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"
#include "platform/widgets/ClosingClick.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSqlRecord>
#include <cmath>

namespace {
// The calendar starts on this day, and its selectionChanged handler ignores a selection of exactly
// this day, so the constructor's own selection sets no value.
const QDate CalendarInitialDate(1999, 10, 23);
// The window font size that WindowFontSize returns and the list sizes scale by: 8.25 points gives
// 600 x 8.25 = 4950 twips for a default list.
constexpr double WindowFontPoints = 8.25;

QPointer<frmPicker>& sharedPicker()
{
    // A guarded pointer that turns null once the widget is deleted, so GetPicker then makes a new
    // one.
    static QPointer<frmPicker> picker;
    return picker;
}
} // namespace

frmPicker* GetPicker()
{
    QPointer<frmPicker>& p = sharedPicker();
    if (!p) p = new frmPicker(nullptr);
    return p;
}

void DropPicker()
{
    QPointer<frmPicker>& p = sharedPicker();
    if (p) {
        // Delete-on-close is cleared before the widget is deleted directly.
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        delete p.data();
    }
    // Cleared even when the picker was already gone, so the next GetPicker starts fresh.
    p = nullptr;
}

// As a Qt::Popup it closes on a press outside its area; hideEvent turns that into endUse.
frmPicker::frmPicker(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName("frmPicker");
    // The press that closes it is passed on by the picker itself (mousePressEvent), never twice.
    setAttribute(Qt::WA_NoMouseReplay);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QFont windowFont = QApplication::font();
    windowFont.setPointSizeF(WindowFontPoints);
    setFont(windowFont);

    const QFont verdana(QStringLiteral("Verdana"), 8);

    m_datePicker = new QCalendarWidget(this);
    m_datePicker->setObjectName("datePicker");
    m_datePicker->setFont(verdana);
    m_datePicker->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
    m_datePicker->setSelectedDate(CalendarInitialDate);
    m_datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_datePicker->setGridVisible(false);
    m_datePicker->setFirstDayOfWeek(Qt::Sunday);

    m_listAccounts = new aAccountList(this);
    m_listAccounts->setObjectName("listAccounts");
    m_listAccounts->setFont(verdana);

    m_listOptions = new QListWidget(this);
    m_listOptions->setObjectName("listOptions");
    m_listOptions->setFont(verdana);

    m_listCustom = new QListWidget(this);
    m_listCustom->setObjectName("listCustom");
    m_listCustom->setFont(verdana);

    // All four controls sit at the origin and only one is shown at a time (hideLists, then show);
    // watch routes their keys and mouse releases to eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(m_datePicker), static_cast<QWidget*>(m_listAccounts),
                       static_cast<QWidget*>(m_listOptions), static_cast<QWidget*>(m_listCustom)}) {
        w->move(0, 0);
        watch(w);
    }

    connect(m_datePicker, &QCalendarWidget::selectionChanged, this, [this] {
        // Only a user change in Date mode counts: showValue sets m_showing while it selects the
        // value's day.
        if (m_showing || m_action != PickerValue::Date) return;
        const QDate d = m_datePicker->selectedDate();
        if (d == CalendarInitialDate) return;
        setValue(d);
    });
    // A click on a day only closes the picker; the value itself comes from selectionChanged.
    connect(m_datePicker, &QCalendarWidget::clicked, this, [this](QDate) { Dismiss(); });

    connect(m_listAccounts, &aAccountList::AccountChosen, this, [this] {
        if (!m_showing) setValue(m_listAccounts->SelectedAccount());
    });
    connect(m_listAccounts, &aAccountList::ChoiceAbandoned, this, [this] { Dismiss(); });
    // Closed reports a change and closes even when no account was chosen through AccountChosen.
    connect(m_listAccounts, &aAccountList::Closed, this, [this] {
        emit Change();
        Dismiss();
    });

    // Only an entry the user selects (a click, a key that moves the selection) is a choice: the
    // entry a list makes current when it takes the focus is not selected, and chooses nothing.
    for (QListWidget* list : {m_listOptions, m_listCustom}) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
            if (m_showing) return;
            const QList<QListWidgetItem*> selected = list->selectedItems();
            if (!selected.isEmpty()) setValue(selected.first()->text());
        });
    }

    ApplyFontSettings(this);
    hideLists();
    resize(1, 1);
    // The window is hidden and its action is 0 here, so this Dismiss returns at once.
    Dismiss();
}

frmPicker::~frmPicker() = default;

void frmPicker::watch(QWidget* control)
{
    control->installEventFilter(this);
    // Only the children that exist now get the filter; child widgets made later pass no events to
    // eventFilter.
    for (QWidget* child : control->findChildren<QWidget*>()) child->installEventFilter(this);
}

// Kept as a dynamic property of the widget.
QString frmPicker::Tag() const { return property("Tag").toString(); }
void frmPicker::setTag(const QString& tag) { setProperty("Tag", tag); }

double frmPicker::WindowFontSize() const { return font().pointSizeF(); }

// Reduced by the current action: a TaxCodes entry "GST - Goods" reads "GST". After endUse the
// action is 0 and the value invalid.
QVariant frmPicker::Value() const { return PickerValue::Reduce(m_action, m_value); }

void frmPicker::setValue(const QVariant& value)
{
    // Stored and shown before Change is emitted, so a Change handler already reads the new Value.
    m_value = value;
    showValue();
    emit Change();
}

void frmPicker::showValue()
{
    m_showing = true;
    const QString text = vb::IsNull(m_value) ? QString() : m_value.toString();
    switch (m_action) {
    case PickerValue::Date: {
        QDate d;
        // A QDate, a QDateTime or a string that parses; any other value, or one that does not
        // parse, shows today.
        if (m_value.typeId() == QMetaType::QDate) d = m_value.toDate();
        else if (m_value.typeId() == QMetaType::QDateTime) d = m_value.toDateTime().date();
        else if (m_value.typeId() == QMetaType::QString) d = vb::ParseDate(text);
        if (!d.isValid()) d = QDate::currentDate();
        m_datePicker->setSelectedDate(d);
        break;
    }
    case PickerValue::Accounts:
        m_listAccounts->setSelectedAccount(text);
        break;
    case PickerValue::CustomList:
    case PickerValue::CustomQuery: {
        // The list is not reselected when its current entry already shows the text, so it does not
        // move.
        QListWidgetItem* current = m_listCustom->currentItem();
        if (!current || current->text() != text) selectListText(m_listCustom, text, false);
        break;
    }
    default:
        // Actions 5 to 9 store reduced codes, so they may also match by code; 3 and 4 match only
        // whole text.
        if (PickerValue::UsesOptionList(m_action)) selectListText(m_listOptions, text, m_action >= PickerValue::DataEntryRoles);
        break;
    }
    m_showing = false;
}

void frmPicker::selectListText(QListWidget* list, const QString& text, bool matchCodes)
{
    // Exact text is tried first; only then, when allowed, a case-blind match of each entry's
    // reduced code, which is skipped for empty text.
    int found = -1;
    for (int i = 0; i < list->count() && found < 0; ++i)
        if (list->item(i)->text() == text) found = i;
    // A stored code ("GST") finds the entry that lists it with its description.
    for (int i = 0; matchCodes && i < list->count() && found < 0; ++i)
        if (!text.isEmpty() &&
            PickerValue::Reduce(m_action, list->item(i)->text()).toString().compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    if (found >= 0) {
        // Already current: neither reselected nor scrolled.
        if (list->currentRow() == found) return;
        list->setCurrentRow(found);
        list->scrollToItem(list->item(found), QAbstractItemView::EnsureVisible);
    } else {
        // No match clears both current row and selection, so no earlier entry stays marked.
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

void frmPicker::hideLists()
{
    m_datePicker->hide();
    m_listAccounts->hide();
    m_listOptions->hide();
    m_listCustom->hide();
}

int frmPicker::twipsToPixels(int twips, bool horizontal, const QWidget* w)
{
    const int dpi = horizontal ? w->logicalDpiX() : w->logicalDpiY();
    // 1440 twips to the inch: 4950 twips at 96 dpi is 330 pixels; the result is at least 1 pixel.
    return qMax(1, int(std::lround(double(twips) * dpi / 1440.0)));
}

void frmPicker::sizeToList(QWidget* control)
{
    QFont f = control->font();
    // The list takes the window's point size before it is measured.
    f.setPointSizeF(WindowFontSize());
    control->setFont(f);
    QSize size;
    if (m_action == PickerValue::Date) {
        // WidthTwips gives 0 for Date, so the calendar uses its own size hint.
        size = control->sizeHint();
    } else {
        size = QSize(twipsToPixels(PickerValue::WidthTwips(m_action, WindowFontSize()), true, this),
                     twipsToPixels(PickerValue::HeightTwips(m_action, WindowFontSize()), false, this));
    }
    control->setGeometry(0, 0, size.width(), size.height());
    // Remembered so that PlaceAt can position the window and restore this size.
    m_size = size;
    resize(size);
}

void frmPicker::fillOptions(const QString& sql)
{
    const QString column = PickerValue::ShownColumn(m_action);
    QSqlQuery q = Db::exec(env().Connection(), sql);
    // The shown column is found by name ("Role" among Role and Position); when absent, column 0 is
    // read.
    const int index = q.record().indexOf(column);
    QStringList items;
    while (q.next()) items << q.value(index < 0 ? 0 : index).toString();
    // Refilling may send selection signals; m_showing keeps them from setting a value.
    m_showing = true;
    m_listOptions->clear();
    m_listOptions->addItems(items);
    m_showing = false;
}

void frmPicker::setAction(int action)
{
    m_action = action;
    hideLists();
    switch (action) {
    case PickerValue::Date:
        m_datePicker->show();
        sizeToList(m_datePicker);
        break;
    case PickerValue::Accounts: {
        // A single character of extra data is taken as a filter code, anything else, empty
        // included, as a filter list.
        const QString extra = AppEnvironment::Nz(m_extraData).toString();
        if (extra.size() == 1) m_listAccounts->setAccountFilterCode(extra);
        else m_listAccounts->setAccountFilterList(extra);
        m_listAccounts->show();
        sizeToList(m_listAccounts);
        break;
    }
    case PickerValue::CustomList:
    case PickerValue::CustomQuery: {
        QStringList items;
        if (action == PickerValue::CustomList) {
            items = PickerValue::SplitCustomList(AppEnvironment::Nz(m_extraData).toString());
        } else {
            // A Null in the first column lists as an empty entry.
            QSqlQuery q = Db::exec(env().Connection(), AppEnvironment::Nz(m_extraData).toString());
            while (q.next()) items << (q.value(0).isNull() ? QString() : q.value(0).toString());
        }
        m_showing = true;
        m_listCustom->clear();
        m_listCustom->addItems(items);
        m_showing = false;
        m_listCustom->show();
        sizeToList(m_listCustom);
        break;
    }
    default:
        if (PickerValue::UsesOptionList(action)) {
            fillOptions(PickerValue::Statement(action));
            m_listOptions->show();
            sizeToList(m_listOptions);
        } else {
            // Actions with no list, 0 among them, shrink the window to 1 twip, which the 1-pixel
            // minimum makes 1 by 1 pixel.
            m_size = QSize(twipsToPixels(1, true, this), twipsToPixels(1, false, this));
            resize(m_size);
        }
        break;
    }
    // Pending events other than user input are handled before returning, but not while endUse is
    // resetting the picker.
    if (!m_dismissing) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmPicker::endUse()
{
    // Set for the whole reset so that the hide below does not re-enter endUse from hideEvent, and
    // so setAction(0) skips its event processing.
    m_dismissing = true;
    // Hidden before it shrinks: a window shrunk while shown can come back at 1 by 1 pixel.
    if (isVisible()) hide();
    setAction(0);
    // Value and extra data are cleared before Dismissed, so a caller has to read Value on Change
    // rather than on Dismissed.
    m_value = QVariant();
    m_extraData = QVariant();
    m_dismissing = false;
    emit Dismissed();
}

void frmPicker::Dismiss()
{
    // Returns for a picker that is hidden, idle or already ending, so a key and a click that both
    // dismiss run endUse once.
    if (!isVisible() || m_action == 0 || m_dismissing) return;
    endUse();
}

void frmPicker::mousePressEvent(QMouseEvent* event)
{
    // Worked out before the base handler, which closes the popup on a press outside.
    const bool outside = !rect().contains(event->position().toPoint());
    QWidget::mousePressEvent(event); // a press outside closes the picker
    // The press is passed on only when it was outside, the picker is now hidden and no other popup
    // is open.
    if (!outside || isVisible() || QApplication::activePopupWidget()) return;
    // The press that closed the list also does what it was aimed at.
    ClosingClick::PassOn(event, this);
}

void frmPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A popup closed by the system (a click elsewhere) ends the use as Dismiss does.
    if (!m_dismissing && m_action != 0) endUse();
}

bool frmPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Up closes the picker like Escape, Return and Enter; the key is consumed.
        const bool altUp = key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || altUp) {
            key->accept();
            Dismiss();
            return true;
        }
        // Down or Up in a list where nothing is chosen yet chooses the entry the list shows as
        // current (its first, once it has the focus) rather than passing over it.
        const bool move = (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && !(key->modifiers() & Qt::AltModifier);
        for (QListWidget* list : {m_listOptions, m_listCustom}) {
            if (!move || (watched != list && watched != list->viewport()) || !list->isVisible()) continue;
            QListWidgetItem* current = list->currentItem();
            // Only when nothing is selected yet; otherwise the list moves the selection itself,
            // and itemSelectionChanged sets the value.
            if (current && list->selectedItems().isEmpty()) {
                list->setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        for (QListWidget* list : {m_listOptions, m_listCustom}) {
            if (watched == list->viewport() && list->isVisible()) {
                // A release over an entry sets its text and closes the picker, and the event is
                // consumed; a release over empty space goes on as usual.
                QListWidgetItem* item = list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                if (item) {
                    list->setCurrentItem(item);
                    setValue(list->currentItem()->text());
                    Dismiss();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPicker::PlaceAt(const QRect& field, bool modal)
{
    // The screen under the field's centre, otherwise the primary screen; with neither, the picker
    // is placed unchecked.
    QScreen* screen = QGuiApplication::screenAt(field.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint at(field.left(), field.bottom() + 1);
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Flipped above the field when it would run past the bottom; moved left when it would run
        // past the right edge, but not beyond the screen's left side.
        if (at.y() + m_size.height() > area.bottom()) at.setY(field.top() - m_size.height());
        if (at.x() + m_size.width() > area.right()) at.setX(qMax(area.left(), area.right() - m_size.width()));
    }
    setGeometry(QRect(at, m_size));
    show();
    // The window system may bring back the size of an earlier use while showing.
    if (size() != m_size) resize(m_size);
    raise();
    // isVisibleTo finds the one control setAction showed, while the window itself may still be
    // coming up.
    for (QWidget* list : {static_cast<QWidget*>(m_datePicker), static_cast<QWidget*>(m_listAccounts),
                          static_cast<QWidget*>(m_listOptions), static_cast<QWidget*>(m_listCustom)})
        if (list->isVisibleTo(this)) list->setFocus();
    activateWindow();
    // The loop ends only on Dismissed, so it is entered only while the picker is still shown.
    if (modal && isVisible()) {
        QEventLoop loop;
        connect(this, &frmPicker::Dismissed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
