#pragma once

#include "platform/Prompt.h"

class QWidget;

// The program's prompt: Qt message boxes, input dialogs and file dialogs, owned by the window that
// asks (by the window that is active when the question is asked where none is named).
class QtPrompt : public Prompt {
public:
    int msgBox(QWidget* owner, const QString& text, int flags = 0, const QString& title = QString()) override;
    QString inputBox(QWidget* owner, const QString& text, const QString& title = QString(),
                     const QString& defaultText = QString(), bool* cancelled = nullptr) override;
    QString openFile(QWidget* owner, const QString& title, const QString& filter, const QString& folder = QString()) override;
    QString saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName,
                     const QString& folder = QString()) override;
    QString browseForFolder(QWidget* owner, const QString& title, const QString& folder = QString()) override;
    // The wait cursor over the whole program.
    void busy(bool on) override;

    // "Text files|*.txt;*.csv|All|*.*" in Qt's form "Text files (*.txt *.csv);;All (*.*)".
    static QString qtFilter(const QString& filter);
};
