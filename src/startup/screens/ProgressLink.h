#pragma once

#include "platform/IProgress.h"

#include <QPointer>

class frmProgress;

// How a long operation holds the progress window. Closing the data file in the middle of the
// operation unloads the window; the link notices, and the next write loads a new window,
// hidden, instead of writing into a window that is gone.
class ProgressLink : public IProgress {
public:
    explicit ProgressLink(frmProgress* window = nullptr);

    // The loaded window, or a new hidden one when there is none (or it was unloaded).
    frmProgress* window();
    bool isLoaded() const;
    // The owner's unload: closes (and so deletes) the loaded window, if any.
    void unload();

    double Progress() const override;
    void setProgress(double fraction) override;
    QString Label() const override;
    void setLabel(const QString& text) override;

private:
    QPointer<frmProgress> m_window;
};
