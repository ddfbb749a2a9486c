/*
 * Keeps named top-level windows and named factories for screens. Windows registered through add or
 * create are tracked by QPointer, so deleted ones drop out. windows() merges them with the other
 * visible top-level Window and Dialog widgets, and the find, open and unload calls all work on
 * that merged list. instance() prefers the registry installed in services() and falls back to a
 * process-wide static one.
 */
#include "WindowRegistry.h"

#include "platform/Services.h"

#include <QApplication>

WindowRegistry& WindowRegistry::instance()
{
    if (WindowRegistry* installed = services().windows) return *installed;
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(QWidget* window, const QString& name)
{
    if (!window) return;
    // The object name is what findAll matches.
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    // Pointers to deleted windows are pruned here, then a duplicate registration is ignored.
    m_windows.removeAll(nullptr);
    if (!m_windows.contains(window)) m_windows.append(window);
}

QList<QWidget*> WindowRegistry::windows() const
{
    QList<QWidget*> out;
    QList<QWidget*> closed;
    for (const QPointer<QWidget>& w : m_windows) {
        if (!w) continue;
        // Closing a window that is deleted on close clears that flag: it is on its way out.
        if (w->testAttribute(Qt::WA_DeleteOnClose))
            out << w.data();
        else
            closed << w.data();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Registered windows were already sorted above, so a closing registered window is not
        // brought back in; an unregistered window is listed only while visible.
        if (out.contains(w) || closed.contains(w) || !w->isVisible()) continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        out << w;
    }
    return out;
}

QList<QWidget*> WindowRegistry::findAll(const QString& name) const
{
    QList<QWidget*> out;
    for (QWidget* w : windows())
        if (w->objectName() == name) out << w;
    return out;
}

QWidget* WindowRegistry::find(const QString& name) const
{
    const QList<QWidget*> all = findAll(name);
    // Registered windows come first, in registration order, so the earliest one wins.
    return all.isEmpty() ? nullptr : all.first();
}

void WindowRegistry::unloadAllExcept(const QStringList& keep)
{
    // Kept as guarded pointers because closing one window may delete others in the list.
    QList<QPointer<QWidget>> doomed;
    for (QWidget* w : windows())
        if (!keep.contains(w->objectName())) doomed << w;
    for (const QPointer<QWidget>& w : doomed) {
        if (!w) continue;
        // A closed registered window is on its way to deletion: it is no longer found.
        if (w->close()) m_windows.removeAll(w);
    }
}

void WindowRegistry::registerScreen(const QString& name, ScreenCreator create)
{
    // Registering an empty creator removes the name.
    if (create) m_creators.insert(name, std::move(create));
    else m_creators.remove(name);
}

QStringList WindowRegistry::screenNames() const
{
    QStringList names = m_creators.keys();
    names.sort();
    return names;
}

// A missing name yields an empty function, so the answer is false.
bool WindowRegistry::hasScreen(const QString& name) const { return bool(m_creators.value(name)); }

QWidget* WindowRegistry::create(const QString& name)
{
    const ScreenCreator make = m_creators.value(name);
    if (!make) return nullptr;
    // The creator may return null, which is passed through without registering anything.
    QWidget* w = make();
    if (w) add(w, name);
    return w;
}

QWidget* WindowRegistry::createOwned(const QString& name, QWidget* owner)
{
    QWidget* w = create(name);
    if (!w) return nullptr;
    // Cleared after add has set it, so an owned window survives being closed and is deleted with
    // its owner. With the flag off, windows() places it among the closing ones and never lists it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (owner) w->setParent(owner, w->windowFlags() | Qt::Window);
    return w;
}

QWidget* WindowRegistry::open(const QString& name)
{
    // An existing window with the name is reused instead of making a second one.
    if (QWidget* existing = find(name)) return existing;
    return create(name);
}
