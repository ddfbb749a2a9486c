/*
 * Builds a ResourceError by passing the description and the number on to AppError.
 */
#include "ResourceError.h"

ResourceError::ResourceError(int number, const QString& description) : AppError(description, number) {}
