#pragma once

#include <QString>

// Progress of a long operation: a fraction from 0 to 1 and a label. Writing through this
// interface never shows a window; the window's owner decides that.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual double Progress() const = 0;
    virtual void setProgress(double fraction) = 0;
    virtual QString Label() const = 0;
    virtual void setLabel(const QString& text) = 0;
};
