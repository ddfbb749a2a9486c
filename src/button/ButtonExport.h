#pragma once

#include <QtGlobal>

// Symbols of the button control library, exported when it is built and imported by its users.
#if defined(BUTTON_LIBRARY)
#define BUTTON_EXPORT Q_DECL_EXPORT
#else
#define BUTTON_EXPORT Q_DECL_IMPORT
#endif
