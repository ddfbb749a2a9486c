#pragma once

#include "platform/CommandKeys.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <type_traits>

// The program's commands by key (platform/CommandKeys.h). A subsystem registers the procedures it
// offers to the rest of the program ("RequeryAccountRules", "StartNewPeriod",
// "UpdateTaxformAccountLists" ...) from its own Register function at start-up; callers such as the
// main menu look a command up by the same key, and an entry whose command is absent stays
// disabled (or its step is skipped).
//
// The key carries the command's signature: a procedure registered or asked for under another
// signature does not compile.
class CommandRegistry {
public:
    template <class Sig> void add(CommandKey<Sig> key, std::type_identity_t<std::function<Sig>> command)
    {
        const QString name = QString::fromLatin1(key.name);
        if (command) m_commands.insert(name, std::any(std::move(command)));
        else m_commands.remove(name);
    }
    template <class Sig> void remove(CommandKey<Sig> key) { m_commands.remove(QString::fromLatin1(key.name)); }

    template <class Sig> bool has(CommandKey<Sig> key) const { return m_commands.contains(QString::fromLatin1(key.name)); }

    // The command of that key; an empty function when absent.
    template <class Sig> std::function<Sig> get(CommandKey<Sig> key) const
    {
        const auto it = m_commands.constFind(QString::fromLatin1(key.name));
        if (it == m_commands.constEnd()) return {};
        if (const auto* f = std::any_cast<std::function<Sig>>(&*it)) return *f;
        return {};
    }

    // Runs a command without arguments; false when it is absent.
    bool run(CommandKey<void()> key) const
    {
        const auto f = get(key);
        if (!f) return false;
        f();
        return true;
    }

    QStringList names() const { return m_commands.keys(); }

private:
    QHash<QString, std::any> m_commands;
};
