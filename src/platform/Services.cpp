#include "platform/Services.h"

namespace {
Services& defaults()
{
    static Services s;
    return s;
}
} // namespace

Services& services() { return defaults(); }
