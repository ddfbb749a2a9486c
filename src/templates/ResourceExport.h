#pragma once

#include <QtGlobal>

// Symbols of the template library that its clients (the report component, the tests) use.
#if defined(RESOURCE_LIBRARY)
#define RESOURCE_EXPORT Q_DECL_EXPORT
#else
#define RESOURCE_EXPORT Q_DECL_IMPORT
#endif
