/*
 * Keeps a pointer to the installed services and falls back to one default set, built on first use.
 */
#include "platform/Services.h"

namespace {
Services* g_installed = nullptr;

Services& defaults()
{
    static Services s;
    return s;
}
} // namespace

Services& services() { return g_installed ? *g_installed : defaults(); }

// Scopes nest: each one restores the pointer that was installed when it began.
ServicesScope::ServicesScope(Services& installed) : m_previous(g_installed) { g_installed = &installed; }

ServicesScope::~ServicesScope() { g_installed = m_previous; }
