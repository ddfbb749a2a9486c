#pragma once

#include "platform/IProgress.h"

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

// The progress window: the step text of a long operation and a bar of how far it has come. It
// stays above all other windows while shown.
//
// Writes through IProgress never show it; the window's owner shows it (setProgressAndShow with a
// value above 0, or show()) and unloads it (close()) afterwards. Every write lets pending window
// events run, so the text is painted at once. The window registers itself as "frmProgress", so
// closing the data file unloads it (it is deleted when it closes): create it with new, and let an
// operation reach it through a ProgressLink.
class frmProgress : public QWidget, public IProgress {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    // IProgress: the bar's value (0 to 100, single precision) over its maximum, and InfoLabel.
    double Progress() const override;
    void setProgress(double fraction) override;
    QString Label() const override;
    void setLabel(const QString& text) override;

    // The window's own Progress, for its owner: as setProgress, then shown without blocking when
    // the value is above 0 (0 or less only updates the hidden window).
    void setProgressAndShow(double fraction);

    // True once the window has been closed (unloaded); it is on its way to deletion.
    bool isUnloaded() const { return m_unloaded; }

    QLabel* InfoLabel() const { return m_info; }
    QProgressBar* ProgressObj() const { return m_bar; }
    QLabel* ProgressLabel() const { return m_percent; }
    QFrame* Box() const { return m_box; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_info;
    QFrame* m_box;
    QProgressBar* m_bar;
    QLabel* m_percent;
    bool m_unloaded = false;
};
