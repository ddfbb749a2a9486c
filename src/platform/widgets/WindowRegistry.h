#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// The program's loaded windows by name. A screen registers itself under its name (its
// objectName becomes that name and it is deleted when it closes), so the menu, the record
// search and the data file commands can find it, reuse the one instance of a screen that
// exists once, or unload windows.
class WindowRegistry {
public:
    // The services' registry (a default one when the services hold none).
    static WindowRegistry& instance();

    // Registers a top-level window under name; it is deleted when it closes.
    void add(QWidget* window, const QString& name);

    // The first loaded window of that name (registered, or any top-level window whose
    // objectName it is), or nullptr.
    QWidget* find(const QString& name) const;
    template <class T> T* find(const QString& name) const { return qobject_cast<T*>(find(name)); }
    QList<QWidget*> findAll(const QString& name) const;

    // The window of a screen that exists once: the loaded one, or a new one from create,
    // registered under name.
    template <class T> T* single(const QString& name, const std::function<T*()>& create)
    {
        if (T* existing = find<T>(name)) return existing;
        T* w = create();
        add(w, name);
        return w;
    }

    // Screens by name: how to make a new one. The menu, the record search and other screens
    // open a screen through its name, so a screen that is not built into the program simply has
    // no creator (hasScreen false).
    using ScreenCreator = std::function<QWidget*()>;
    void registerScreen(const QString& name, ScreenCreator create); // an empty creator removes it
    bool hasScreen(const QString& name) const;
    // The names of every screen that can be made, in alphabetical order.
    QStringList screenNames() const;
    // A new window of that screen, registered under name, or nullptr when none is known.
    QWidget* create(const QString& name);
    // The loaded window of that name, else a new one of that screen (nullptr when none is known).
    QWidget* open(const QString& name);
    // A new window of that screen that belongs to owner (nullptr when none is known): a window of
    // its own over owner, deleted with owner and never on close, so the owner may read it after a
    // modal run (QDialog::exec deletes a window that is deleted on close) or show it again.
    QWidget* createOwned(const QString& name, QWidget* owner);

    // Every loaded window: the registered ones (a closed one no longer counts, although its
    // deletion is still pending) and the visible top-level windows.
    QList<QWidget*> windows() const;

    // Closes every loaded window whose name is not in keep. Registered windows are deleted as
    // they close; other windows are only closed (their owner keeps them).
    void unloadAllExcept(const QStringList& keep);

private:
    QList<QPointer<QWidget>> m_windows;
    QHash<QString, ScreenCreator> m_creators;
};
