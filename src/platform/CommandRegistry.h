#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>

// The program's commands by name. A subsystem registers the procedures it offers to the rest of
// the program ("RequeryAccountRules", "StartNewPeriod", "UpdateTaxformAccountLists" ...) from its
// own Register function at start-up; callers such as the main menu look a command up by name, and
// an entry whose command is absent stays disabled (or its step is skipped).
//
// A command is a std::function of any signature; it is found again under the same signature.
class CommandRegistry {
public:
    template <class Sig> void add(const QString& name, std::function<Sig> command)
    {
        if (command) m_commands.insert(name, std::any(std::move(command)));
        else m_commands.remove(name);
    }
    // The common case: a command without arguments.
    void add(const QString& name, std::function<void()> command) { add<void()>(name, std::move(command)); }
    void remove(const QString& name) { m_commands.remove(name); }

    bool has(const QString& name) const { return m_commands.contains(name); }

    // The command of that name and signature; an empty function when absent or of another
    // signature.
    template <class Sig> std::function<Sig> get(const QString& name) const
    {
        const auto it = m_commands.constFind(name);
        if (it == m_commands.constEnd()) return {};
        if (const auto* f = std::any_cast<std::function<Sig>>(&*it)) return *f;
        return {};
    }

    // Runs a command without arguments; false when it is absent.
    bool run(const QString& name) const
    {
        const auto f = get<void()>(name);
        if (!f) return false;
        f();
        return true;
    }

    QStringList names() const { return m_commands.keys(); }

private:
    QHash<QString, std::any> m_commands;
};
