#include "platform/widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <functional>

namespace Accessibility {

namespace {

// The part of a composite control (the line of a combo box or spin box, an editor or the scroll
// bars of a list) is named and reached through its control.
bool isPart(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p)
            || qobject_cast<const QCalendarWidget*>(p))
            return true;
    return false;
}

bool isInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QCalendarWidget*>(w);
}

// The widgets of the window itself: not those of a window inside it, nor the parts of a control.
template <class T> QList<T*> own(QWidget* window)
{
    QList<T*> found;
    for (T* w : window->findChildren<T*>())
        if (w->window() == window && !isPart(w, window)) found << w;
    return found;
}

QList<QWidget*> inputs(QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : own<QWidget>(window))
        if (isInput(w)) found << w;
    return found;
}

// Whether the "&" at i marks an access key: a single one before a letter or digit ("Freight &
// delivery" holds a plain "&").
bool marksKey(const QString& text, qsizetype i)
{
    return text[i] == u'&' && i + 1 < text.size() && text[i + 1].isLetterOrNumber();
}

// A caption's text as it is read out: without its access key, a colon or the spaces around it.
QString spoken(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (marksKey(text, i)) text.remove(i, 1);
    text.replace(u'\x01', u'&');
    text = text.trimmed();
    while (text.endsWith(u':') || text.endsWith(u'.')) text.chop(1);
    return text.trimmed();
}

QChar keyOf(const QString& text) { return KeyOf(text); }

// The text with each plain "&" doubled, as a label that leads a box shows it ("Freight && delivery"
// shows "Freight & delivery"); an access key and a doubled "&" stay.
QString withPlainAmpersands(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != u'&') continue;
        if (i + 1 < text.size() && text[i + 1] == u'&') out += text[++i];
        else if (!marksKey(text, i)) out += u'&';
    }
    return out;
}

QLabel* asCaption(QLayoutItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label && !label->text().trimmed().isEmpty() && label->textFormat() != Qt::RichText ? label : nullptr;
}

// Whether item is the widget, or a layout whose first widget it is.
bool leads(QLayoutItem* item, QWidget* w)
{
    if (item->widget()) return item->widget() == w;
    QLayout* inner = item->layout();
    if (!inner) return false;
    for (int i = 0; i < inner->count(); ++i) {
        QLayoutItem* first = inner->itemAt(i);
        if (first->spacerItem()) continue;
        return leads(first, w);
    }
    return false;
}

// The caption just before w in layout (searched through the layouts inside it).
QLabel* captionIn(QLayout* layout, QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (leads(item, w)) {
            if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                int row = -1;
                QFormLayout::ItemRole role;
                form->getItemPosition(i, &row, &role);
                if (role == QFormLayout::FieldRole) return asCaption(form->itemAt(row, QFormLayout::LabelRole));
                return nullptr;
            }
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int row, column, rows, columns;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                for (int c = column - 1; c >= 0; --c) {
                    QLayoutItem* before = grid->itemAtPosition(row, c);
                    if (!before) continue;
                    return asCaption(before);
                }
                return nullptr;
            }
            if (qobject_cast<QBoxLayout*>(layout)) {
                for (int b = i - 1; b >= 0; --b) {
                    QLayoutItem* before = layout->itemAt(b);
                    if (before->spacerItem()) continue;
                    return asCaption(before);
                }
            }
            return nullptr;
        }
        if (QLayout* inner = item->layout())
            if (QLabel* found = captionIn(inner, w)) return found;
    }
    return nullptr;
}

// Lays out every widget of the window from the outside in, so that positions can be compared
// before the window is first shown (pages not shown are laid out at the size they have).
void layOut(QWidget* window)
{
    QList<QWidget*> level{window};
    while (!level.isEmpty()) {
        QList<QWidget*> next;
        for (QWidget* w : level) {
            if (QLayout* layout = w->layout()) layout->activate();
            for (QObject* child : w->children())
                if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow()) next << c;
        }
        level = next;
    }
}

// The page of a stack (or of tabs) that w is shown on; none when w is on no page.
const QWidget* pageOf(const QWidget* w)
{
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QStackedWidget*>(p->parentWidget())) return p;
    return nullptr;
}

// Whether w shows whenever its page (or its window) does.
bool showsWith(const QWidget* w, const QWidget* window)
{
    const QWidget* scope = pageOf(w);
    return w->isVisibleTo(scope ? scope : window) || w == scope;
}

QRect placeIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The input nearest to the right of a caption on its line, or just below it.
enum class Side { Left, Above };

// Whether caption (at c) stands beside the input at r on the given side, and how far from it.
int distance(const QRect& c, const QRect& r, Side side)
{
    if (side == Side::Left) {
        const int middle = c.center().y();
        if (middle < r.top() || middle > r.bottom() || c.right() > r.left() + 2) return -1;
        const int gap = r.left() - c.right();
        return gap <= 160 ? gap : -1;
    }
    if (c.bottom() > r.top() + 2 || c.left() < r.left() - 8 || c.left() > r.left() + r.width() / 2) return -1;
    const int gap = r.top() - c.bottom();
    return gap <= 24 ? gap : -1;
}

// The caption shown just left of w on its line, else just above it, that stands before no
// other input nearer to it. Only captions shown together with w count.
QLabel* captionBeside(QWidget* w, QWidget* window, const QList<QLabel*>& labels, const QList<QWidget*>& all)
{
    if (w->width() <= 1 || !showsWith(w, window)) return nullptr;
    const QWidget* page = pageOf(w);
    const QRect r = placeIn(w, window);
    for (Side side : {Side::Left, Side::Above}) {
        QLabel* best = nullptr;
        int bestGap = 0;
        for (QLabel* l : labels) {
            if (l->buddy() || l->textFormat() == Qt::RichText || spoken(l->text()).isEmpty() || pageOf(l) != page
                || !showsWith(l, window))
                continue;
            const QRect c = placeIn(l, window);
            const int gap = distance(c, r, side);
            if (gap < 0 || (best && gap >= bestGap)) continue;
            bool nearer = false;
            for (QWidget* other : all) {
                if (other == w || pageOf(other) != page || !showsWith(other, window)) continue;
                const int g = distance(c, placeIn(other, window), side);
                if (g >= 0 && g < gap) nearer = true;
            }
            if (!nearer) {
                best = l;
                bestGap = gap;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

// The check box or option button just before w in a row of widgets ("Sell this asset" [date]).
QAbstractButton* choiceIn(QLayout* layout, QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            if (!qobject_cast<QBoxLayout*>(layout)) return nullptr;
            for (int b = i - 1; b >= 0; --b) {
                QLayoutItem* before = layout->itemAt(b);
                if (before->spacerItem()) continue;
                auto* choice = qobject_cast<QAbstractButton*>(before->widget());
                return choice && choice->isCheckable() && !spoken(choice->text()).isEmpty() ? choice : nullptr;
            }
            return nullptr;
        }
        if (QLayout* inner = item->layout())
            if (QAbstractButton* found = choiceIn(inner, w)) return found;
    }
    return nullptr;
}

QAbstractButton* choiceBefore(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->layout())
            if (QAbstractButton* b = choiceIn(p->layout(), w)) return b;
        if (p->isWindow()) break;
    }
    return nullptr;
}

QLabel* captionOf(QWidget* w, const QList<QLabel*>& labels)
{
    for (QLabel* l : labels)
        if (l->buddy() == w) return l;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->layout())
            if (QLabel* l = captionIn(p->layout(), w)) return l->buddy() ? nullptr : l;
        if (p->isWindow()) break;
    }
    return nullptr;
}

// The group box around w when w is the only input in it.
QGroupBox* soleGroup(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(p)) {
            int count = 0;
            for (QWidget* c : group->findChildren<QWidget*>())
                if (isInput(c) && !isPart(c, group)) ++count;
            return count == 1 ? group : nullptr;
        }
    return nullptr;
}

QString nameFor(QWidget* w, QLabel* caption)
{
    if (caption) return spoken(caption->text());
    if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->placeholderText().isEmpty())
        return line->placeholderText();
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->placeholderText().isEmpty())
        return combo->placeholderText();
    if (!w->toolTip().isEmpty()) return spoken(w->toolTip());
    if (QGroupBox* group = soleGroup(w); group && !group->title().isEmpty()) return spoken(group->title());
    return {};
}

// A grid or list no caption names is named by the group around it, else by its window.
QString nameOfList(QWidget* w, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(p); group && !spoken(group->title()).isEmpty())
            return spoken(group->title());
    return spoken(window->windowTitle());
}

// A control whose text carries an access key: its text, how to change it, and where it shows.
struct KeyOwner {
    enum Kind { Button, Menu, Caption };
    QString text;
    std::function<void(const QString&)> setText;
    const QWidget* widget;
    Kind kind;
    QKeySequence shortcut; // a button whose text has no letter is reached by its shortcut
};

// The button's shortcut, or the key its window's own handling clicks it by.
QKeySequence shortcutOf(const QAbstractButton* button)
{
    if (!button->shortcut().isEmpty()) return button->shortcut();
    return QKeySequence(button->property("shortcutHandled").toString());
}

QList<KeyOwner> keyOwners(QWidget* window)
{
    QList<KeyOwner> owners;
    for (QWidget* w : own<QWidget>(window)) {
        if (auto* tool = qobject_cast<QToolButton*>(w)) {
            QAction* action = tool->defaultAction();
            if (action && !action->text().trimmed().isEmpty())
                owners.append({action->text(), [action](const QString& t) { action->setText(t); }, w, KeyOwner::Button,
                               action->shortcut()});
            else if (!action && !tool->text().trimmed().isEmpty())
                owners.append({tool->text(), [tool](const QString& t) { tool->setText(t); }, w, KeyOwner::Button,
                               shortcutOf(tool)});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().trimmed().isEmpty())
                owners.append({button->text(), [button](const QString& t) { button->setText(t); }, w, KeyOwner::Button,
                               shortcutOf(button)});
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy() && label->textFormat() != Qt::RichText && !label->text().trimmed().isEmpty())
                owners.append({label->text(), [label](const QString& t) { label->setText(t); }, w, KeyOwner::Caption, {}});
        } else if (w->inherits("cktButton")) {
            // The owner-drawn button: its caption carries the key.
            const QString caption = w->property("Caption").toString();
            if (!caption.trimmed().isEmpty())
                owners.append({caption, [w](const QString& t) { w->setProperty("Caption", t); }, w, KeyOwner::Button, {}});
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->tabText(i).trimmed().isEmpty())
                    owners.append({tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); }, w, KeyOwner::Menu, {}});
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : bar->actions())
                if (action->menu() && !action->text().trimmed().isEmpty())
                    owners.append({action->text(), [action](const QString& t) { action->setText(t); }, w, KeyOwner::Menu, {}});
        }
    }
    // Buttons and menus choose their keys before captions do.
    std::stable_sort(owners.begin(), owners.end(), [](const KeyOwner& a, const KeyOwner& b) {
        return (a.kind == KeyOwner::Caption) < (b.kind == KeyOwner::Caption);
    });
    return owners;
}

// Whether two controls can be shown at once: not when they lie on different pages of a stack.
bool together(const QWidget* a, const QWidget* b)
{
    for (const QWidget* p = a; p && !p->isWindow(); p = p->parentWidget()) {
        const auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget());
        if (!stack) continue;
        for (const QWidget* q = b; q && !q->isWindow(); q = q->parentWidget())
            if (q->parentWidget() == stack) {
                if (q != p) return false;
                break;
            }
    }
    return true;
}

// The text with an access key on the first free letter that starts a word, else on any free
// letter or digit; the text as it is when every one is taken.
QString withKey(const QString& text, const QSet<QChar>& used)
{
    auto take = [&](qsizetype i) { return text.left(i) + u'&' + text.mid(i); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
        if (wordStart && text[i].isLetterOrNumber() && text[i] != u'&' && !used.contains(text[i].toLower()))
            return take(i);
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetterOrNumber() && !used.contains(text[i].toLower())) return take(i);
    return text;
}

QString describe(QWidget* window, QWidget* w)
{
    return QStringLiteral("%1.%2 (%3)")
        .arg(window->objectName(), w->objectName().isEmpty() ? QStringLiteral("?") : w->objectName(),
             QString::fromLatin1(w->metaObject()->className()));
}

class CompleteOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            // An Alt+letter that no access key of the window took types nothing into a box.
            auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers();
            auto* w = static_cast<QWidget*>(watched);
            if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty()
                && key->text().at(0).isPrint() && (isInput(w) || isPart(w, w->window())) && !qobject_cast<QAbstractItemView*>(w))
                return true;
            return false;
        }
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !qobject_cast<QMenu*>(w) && !w->property("accessibilityDone").toBool()) {
                w->setProperty("accessibilityDone", true);
                Complete(w);
            }
        }
        return false;
    }
};

} // namespace

QChar KeyOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (!marksKey(text, i)) continue; // a plain "&" ("Freight & delivery") marks no key
        return text[i + 1].toLower();
    }
    return {};
}

void Complete(QWidget* window)
{
    if (!window) return;
    layOut(window);
    const QList<QLabel*> labels = own<QLabel>(window);
    const QList<QWidget*> all = inputs(window);
    for (QWidget* w : all) {
        QLabel* caption = captionOf(w, labels);
        if (!caption && w->accessibleName().isEmpty()) caption = captionBeside(w, window, labels, all);
        // A window that names an input otherwise than the text before it (a unit such as "days"
        // ending the box before) keeps that text from reaching the input.
        const bool namedOtherwise = !w->accessibleName().isEmpty() && caption && w->accessibleName() != spoken(caption->text());
        if (caption && !caption->buddy() && !qobject_cast<QAbstractItemView*>(w) && !namedOtherwise) {
            caption->setBuddy(w);
            caption->setText(withPlainAmpersands(caption->text()));
        }
        if (w->accessibleName().isEmpty()) {
            QString name = nameFor(w, caption);
            if (name.isEmpty())
                if (QAbstractButton* choice = choiceBefore(w)) name = spoken(choice->text());
            if (name.isEmpty() && qobject_cast<QAbstractItemView*>(w)) name = nameOfList(w, window);
            if (!name.isEmpty()) w->setAccessibleName(name);
        }
    }
    for (QAbstractButton* b : own<QAbstractButton>(window))
        if (b->text().trimmed().isEmpty() && b->accessibleName().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(spoken(b->toolTip()));

    QList<KeyOwner> owners = keyOwners(window);
    for (KeyOwner& o : owners) {
        if (!keyOf(o.text).isNull()) continue;
        QSet<QChar> used;
        for (const KeyOwner& other : owners)
            if (&other != &o && together(o.widget, other.widget))
                if (const QChar key = keyOf(other.text); !key.isNull()) used.insert(key);
        const QString keyed = withKey(o.text, used);
        if (keyed != o.text) {
            o.setText(keyed);
            o.text = keyed;
        }
    }
}

Findings Check(QWidget* window)
{
    Findings f;
    if (!window) return f;
    for (QWidget* w : inputs(window))
        if (w->accessibleName().trimmed().isEmpty()) f.unnamed << describe(window, w);
    for (QAbstractButton* b : own<QAbstractButton>(window))
        if (b->text().trimmed().isEmpty() && b->accessibleName().trimmed().isEmpty()) f.unnamed << describe(window, b);
    const QList<KeyOwner> owners = keyOwners(window);
    for (qsizetype i = 0; i < owners.size(); ++i) {
        const KeyOwner& o = owners[i];
        const QChar key = keyOf(o.text);
        if (key.isNull()) {
            // A caption whose letters the buttons all hold still names its input; a button needs
            // a key, or a shortcut where its text has no letter free to carry one.
            if (o.kind != KeyOwner::Caption && o.shortcut.isEmpty())
                f.withoutKey << QStringLiteral("%1: %2").arg(window->objectName(), o.text);
            continue;
        }
        for (qsizetype j = 0; j < i; ++j)
            if (keyOf(owners[j].text) == key && together(o.widget, owners[j].widget)) {
                f.repeated << QStringLiteral("%1: &%2 in \"%3\" and \"%4\"")
                                  .arg(window->objectName(), key.toUpper(), owners[j].text, o.text);
                break;
            }
    }
    return f;
}

QString KeepKey(const QString& shown, const QString& text)
{
    const QChar key = KeyOf(shown);
    if (key.isNull()) return text;
    QSet<QChar> others;
    for (const QChar c : text)
        if (c.toLower() != key) others.insert(c.toLower());
    return withKey(text, others);
}

void InstallForApplication(QObject* application)
{
    application->installEventFilter(new CompleteOnShow(application));
}

} // namespace Accessibility
