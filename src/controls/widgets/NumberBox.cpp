/*
 * Two event filters, each a child of the box, do the work. ClickSelects turns the first left press
 * after the box gains the focus into a select-all. Watcher checks the text when the focus leaves
 * the box: an accepted text is rewritten with Shown, and any other text gets the refusal message
 * and the FocusOut is swallowed. Both filters are found again by scanning the box's children, so
 * SelectAllOnClick and Attach add each one at most once, and Check reaches the Watcher the same
 * way.
 */
#include "controls/widgets/NumberBox.h"

#include "controls/GridCellValue.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>
#include <utility>

namespace NumberBox {

namespace {

// The filter is armed by FocusIn and disarmed by the next press, key press or focus-out, so only
// the click that brought the focus selects. Moving from another box by a click gives FocusIn with
// the mouse reason, and the press that follows selects all.
class ClickSelects : public QObject {
public:
    explicit ClickSelects(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            // The focus of a click comes with its press, before the box sees the press; a box that
            // has the focus already (the first box of a window) waits for its first click.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A focus given with the popup reason (a menu closing) does not arm, so the click
            // after it places the caret as usual.
            m_armed = reason != Qt::PopupFocusReason;
            m_byClick = reason == Qt::MouseFocusReason;
            return false;
        }
        case QEvent::MouseButtonPress: {
            // The arm is used up by any press, so a right click also ends it without selecting.
            const bool first = std::exchange(m_armed, false);
            if (!first || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            // Text the user typed before leaving the window keeps its caret where the click puts it.
            if (!m_byClick && m_box->isModified()) return false;
            m_box->selectAll();
            // Swallowing the press keeps QLineEdit from placing the caret, which would drop the
            // selection just made.
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            m_armed = false;
            return false;
        default:
            return false;
        }
    }

private:
    QLineEdit* m_box;
    bool m_armed = false;
    bool m_byClick = false;
};

// Installed in the constructor, so it is the box's latest filter; Qt runs the filters installed
// last first, so this one sees FocusOut before the screen's filter does.
class Watcher : public QObject {
public:
    Watcher(QLineEdit* box, Kind kind, QString invalid, const QList<QWidget*>& skip)
        : QObject(box), m_box(box), m_kind(kind), m_invalid(std::move(invalid))
    {
        // Kept as QPointer so a skip control deleted later is simply passed over.
        for (QWidget* w : skip) m_skip << w;
        box->installEventFilter(this);
    }

    bool check()
    {
        if (Accepts(m_kind, m_box->text())) return true;
        refuse();
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box) return false;
        // While refuse() shows its message and moves the focus back, the focus events that come in
        // are passed on unchecked rather than starting another refusal.
        if (event->type() != QEvent::FocusOut || m_refusing) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        // The window losing activation or a popup opening is not a move to another control, so
        // nothing is checked.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // Only a move to another control of the same window is checked, and only for a shown box
        // that can be edited.
        if (!now || now->window() != m_box->window() || !m_box->isVisible() || m_box->isReadOnly()) return false;
        for (const QPointer<QWidget>& s : m_skip)
            if (s && (now == s || s->isAncestorOf(now))) return false;
        if (Accepts(m_kind, m_box->text())) {
            // Shown as the screen shows a stored figure; the screen's own leaving handler reads it so.
            const QString shown = Shown(m_kind, m_box->text());
            if (shown != m_box->text()) m_box->setText(shown);
            return false;
        }
        refuse();
        return true; // the screen's own leaving handler does not see the refused text
    }

private:
    void refuse()
    {
        m_refusing = true;
        // An amount beyond what a money cell holds is refused as the grid refuses it.
        QString message = m_invalid;
        // The grid's limit message is used only when a caption is found; otherwise the box's own
        // message is shown.
        if (m_kind == Kind::Money && GridCellValue::BeyondCurrencyLimit(m_box->text()))
            if (const QString name = Caption(m_box); !name.isEmpty())
                message = GridCellValue::RefusalText(m_box->text(), FieldType::Currency, name);
        prompt().msgBox(m_box, message, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Warning"));
        // The box may have been hidden while the message was up; the focus goes back only to a box
        // still shown.
        if (m_box->isVisible()) {
            m_box->setFocus(Qt::OtherFocusReason);
            m_box->selectAll();
        }
        m_refusing = false;
    }

    QLineEdit* m_box;
    Kind m_kind;
    QString m_invalid;
    QList<QPointer<QWidget>> m_skip;
    bool m_refusing = false;
};

// Uses dynamic_cast because Watcher declares no Q_OBJECT, which qobject_cast needs.
Watcher* watcherOf(QLineEdit* box)
{
    for (QObject* child : box->children())
        if (auto* w = dynamic_cast<Watcher*>(child)) return w;
    return nullptr;
}

} // namespace

// This needs the parent to be laid out with a QGridLayout: the label is the item one column to the
// left in the same row. A label "&Rate:" at (2,0) with the box at (2,1) gives "Rate:". Column 0,
// or no grid, gives "".
QString Caption(QWidget* box)
{
    auto* grid = box->parentWidget() ? qobject_cast<QGridLayout*>(box->parentWidget()->layout()) : nullptr;
    const int at = grid ? grid->indexOf(box) : -1;
    if (at < 0) return {};
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    QLayoutItem* left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
    auto* label = left ? qobject_cast<QLabel*>(left->widget()) : nullptr;
    return label ? label->text().remove(QLatin1Char('&')) : QString();
}

bool Accepts(Kind kind, const QString& text)
{
    QString t = text.trimmed();
    switch (kind) {
    case Kind::Money:
    case Kind::Figure: {
        // An amount as the grid's money cells read it, within what they hold.
        bool ok = t.isEmpty();
        if (!ok) GridCellValue::ConvertCellValue(t, FieldType::Currency, QString(), &ok);
        return ok;
    }
    case Kind::Rate:
        if (t.endsWith(QLatin1Char('%'))) t.chop(1);
        // After the trailing "%" is cut, a text holding "$" is refused whatever vb::IsNumeric
        // says, and so is a figure too large to be finite.
        return vb::IsNumeric(t) && !t.contains(QLatin1Char('$')) && std::isfinite(vb::ToNumber(t));
    case Kind::Count: {
        // An empty count is refused, and so is a sign: "-5" and "+5" both fail the digit test.
        if (t.isEmpty()) return false;
        for (QChar c : t)
            if (!c.isDigit()) return false;
        // Nine digits at most, so the value stays under 1,000,000,000 and fits an int.
        return t.size() <= 9;
    }
    }
    return false;
}

QString Shown(Kind kind, const QString& text)
{
    const QString t = text.trimmed();
    switch (kind) {
    case Kind::Money:
        return vb::FormatNumber(t.isEmpty() ? 0.0 : vb::ToNumber(t), QStringLiteral("$#,##0.00"));
    case Kind::Count:
        // toLongLong drops blanks and leading zeros: "007" becomes "7".
        return QString::number(t.toLongLong());
    case Kind::Figure:
        // Uses 15 significant digits in 'g' form, so "25.0" becomes "25".
        return QString::number(t.isEmpty() ? 0.0 : vb::ToNumber(t), 'g', 15);
    case Kind::Rate: {
        const QString figure = t.endsWith(QLatin1Char('%')) ? t.chopped(1) : t;
        // The typed figure is a percent, so it is divided by 100 before RateFormat formats it:
        // "7.5" and "7.5%" both give 0.075.
        return vb::FormatNumber(vb::ToNumber(figure) / 100, QLatin1String(GridCellValue::RateFormat));
    }
    }
    return t;
}

void SelectAllOnClick(QLineEdit* box)
{
    for (QObject* child : box->children())
        if (dynamic_cast<ClickSelects*>(child)) return;
    new ClickSelects(box);
}

void Attach(QLineEdit* box, Kind kind, const QString& invalid, const QList<QWidget*>& skip)
{
    // A box already attached keeps its first kind and message; a second Attach does nothing.
    if (watcherOf(box)) return;
    SelectAllOnClick(box);
    new Watcher(box, kind, invalid, skip);
}

bool Check(QLineEdit* box)
{
    Watcher* w = watcherOf(box);
    // A box that was never attached passes.
    return !w || w->check();
}

} // namespace NumberBox
