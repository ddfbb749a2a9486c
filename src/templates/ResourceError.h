#pragma once

#include "ResourceExport.h"
#include "base/AppError.h"

#include <QString>
#include <stdexcept>

// An error raised by the template library, carrying a number and a description the way the
// report component reports them ("Error <number> ... <description>").
class RESOURCE_EXPORT ResourceError : public AppError
{
public:
    // Numbers the library raises.
    static constexpr int InvalidArgument = 5;      // "Invalid procedure call or argument"
    static constexpr int Overflow = 6;             // "Overflow"
    static constexpr int FileNotFound = 53;        // the library cannot find its own file
    static constexpr int PathNotFound = 76;        // no installation folder
    static constexpr int InvalidPattern = 93;      // a malformed format text
    static constexpr int ResourceNotFound = 326;   // no such string resource
    static constexpr int ParameterMismatch = 450;  // fewer values than conversions

    ResourceError(int number, const QString& description);
};
