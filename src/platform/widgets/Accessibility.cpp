#include "platform/widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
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
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

namespace Accessibility {

namespace {

// The part of a composite control (the line of a combo box or spin box, an editor or the scroll
// bars of a list) is named and reached through its control.
bool isPart(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

bool isInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QAbstractItemView*>(w);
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

// A caption's text as it is read out: without its access key, a colon or the spaces around it.
QString spoken(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.trimmed();
    while (text.endsWith(u':') || text.endsWith(u'.')) text.chop(1);
    return text.trimmed();
}

// The access key of a text: the character after a single "&", lower case; 0 when none.
QChar keyOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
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

QString nameFor(QWidget* w, const QList<QLabel*>& labels)
{
    if (QLabel* caption = captionOf(w, labels)) return spoken(caption->text());
    if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->placeholderText().isEmpty())
        return line->placeholderText();
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->placeholderText().isEmpty())
        return combo->placeholderText();
    if (!w->toolTip().isEmpty()) return spoken(w->toolTip());
    if (QGroupBox* group = soleGroup(w); group && !group->title().isEmpty()) return spoken(group->title());
    return {};
}

// A control whose text carries an access key: its text, and how to change it.
struct KeyOwner {
    QString text;
    std::function<void(const QString&)> setText;
};

QList<KeyOwner> keyOwners(QWidget* window)
{
    QList<KeyOwner> owners;
    for (QWidget* w : own<QWidget>(window)) {
        if (auto* tool = qobject_cast<QToolButton*>(w)) {
            QAction* action = tool->defaultAction();
            if (action && !action->text().trimmed().isEmpty())
                owners.append({action->text(), [action](const QString& t) { action->setText(t); }});
            else if (!action && !tool->text().trimmed().isEmpty())
                owners.append({tool->text(), [tool](const QString& t) { tool->setText(t); }});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().trimmed().isEmpty())
                owners.append({button->text(), [button](const QString& t) { button->setText(t); }});
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy() && label->textFormat() != Qt::RichText && !label->text().trimmed().isEmpty())
                owners.append({label->text(), [label](const QString& t) { label->setText(t); }});
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : bar->actions())
                if (action->menu() && !action->text().trimmed().isEmpty())
                    owners.append({action->text(), [action](const QString& t) { action->setText(t); }});
        }
    }
    return owners;
}

// The text with an access key on the first free letter that starts a word, else on any free
// letter or digit; the text as it is when every one is taken.
QString withKey(const QString& text, QSet<QChar>& used)
{
    auto take = [&](qsizetype i) {
        used.insert(text[i].toLower());
        return text.left(i) + u'&' + text.mid(i);
    };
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

void Complete(QWidget* window)
{
    if (!window) return;
    const QList<QLabel*> labels = own<QLabel>(window);
    for (QWidget* w : inputs(window)) {
        QLabel* caption = captionOf(w, labels);
        if (caption && !caption->buddy() && !qobject_cast<QAbstractItemView*>(w)) caption->setBuddy(w);
        if (w->accessibleName().isEmpty()) {
            const QString name = nameFor(w, labels);
            if (!name.isEmpty()) w->setAccessibleName(name);
        }
    }
    for (QAbstractButton* b : own<QAbstractButton>(window))
        if (b->text().trimmed().isEmpty() && b->accessibleName().isEmpty() && !b->toolTip().isEmpty())
            b->setAccessibleName(spoken(b->toolTip()));

    const QList<KeyOwner> owners = keyOwners(window);
    QSet<QChar> used;
    for (const KeyOwner& o : owners)
        if (const QChar key = keyOf(o.text); !key.isNull()) used.insert(key);
    for (const KeyOwner& o : owners)
        if (keyOf(o.text).isNull()) {
            const QString keyed = withKey(o.text, used);
            if (keyed != o.text) o.setText(keyed);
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
    QHash<QChar, QString> holder;
    for (const KeyOwner& o : keyOwners(window)) {
        const QChar key = keyOf(o.text);
        if (key.isNull()) {
            f.withoutKey << QStringLiteral("%1: %2").arg(window->objectName(), o.text);
            continue;
        }
        if (holder.contains(key))
            f.repeated << QStringLiteral("%1: &%2 in \"%3\" and \"%4\"").arg(window->objectName(), key.toUpper(), holder[key], o.text);
        else
            holder.insert(key, o.text);
    }
    return f;
}

void InstallForApplication(QObject* application)
{
    application->installEventFilter(new CompleteOnShow(application));
}

} // namespace Accessibility
