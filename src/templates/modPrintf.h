#pragma once

#include "ResourceExport.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// A printf-style formatter: %-conversions with one flag, a width and a precision are turned
// into the run time's pattern formatting ("@" character positions, "0" and "#" digit positions),
// then the backslash escapes \n, \r, \t and \\ are replaced. Errors are raised as ResourceError.
namespace modPrintf {

// Conversion types handed to FormatArgument.
enum ConversionType {
    TypeText = 1,      // s, S
    TypeWhole = 2,     // d, i, u
    TypeLong = 3,      // ld
    TypeReal = 4,      // f, e, E, g, G
    TypePercent = 5    // %%
};

// Substitutes args (numbered from 0) into fmt and replaces the escapes of the result.
RESOURCE_EXPORT QString Printf(const QString& fmt, const QVariantList& args = {});

// Formats one value by one conversion ("%", flag, width, precision, letter). conversion is reduced
// while the conversion is read.
RESOURCE_EXPORT QString FormatArgument(QString& conversion, int type, const QVariant& value);

// Replaces the backslash escapes of s in place and returns the result.
RESOURCE_EXPORT QString UnescapeString(QString& s);

// The run time's pattern formatting as the formatter uses it: "@" positions filled from the
// right, all-"0" patterns, "#." followed by zeros, and the empty pattern (the value's own text).
RESOURCE_EXPORT QString FormatPattern(const QVariant& value, const QString& pattern);

// The value's ordinary text (numbers with up to 15 significant digits, True/False, dd/mm/yyyy).
RESOURCE_EXPORT QString ValueText(const QVariant& value);

} // namespace modPrintf
