#pragma once

#include "platform/ChartBuilder.h"
#include "platform/CommandRegistry.h"
#include "platform/ReportBuilder.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Prompt;
class RegistryReader;
class ReportEngine;
class SheetWriter;
class WindowRegistry;

// The program's application context: what every part of the program shares, in one object.
// main installs one for the program's run, the test fixtures one for each test; nothing else is
// installed globally. A member left empty falls back to a quiet default, so core code never
// blocks and never opens a window by itself:
//   prompt        answers every question with its default button (ScriptedPrompt);
//   reportEngine  cancels every options dialog and shows nothing;
//   sheetWriter   the .xlsx writer of the given path;
//   clock         the system clock;
//   registry      the user's real regional values;
//   openUrl       (screens) the desktop's default application;
//   windows       (screens) a registry of its own.
// Subsystems add their report builders to `reportBuilders` by report name the same way, and
// their chart builders to `chartBuilders` by chart name.
// Subsystems add their commands to `commands` from their Register function at start-up; the
// windowing side registers the start-up's windows there too ("ShowWizard", "ShowLogin",
// "UnloadWindows"), and tests put their own procedures in (for example "UpgradeDataFile").
struct Services {
    Prompt* prompt = nullptr;
    ReportEngine* reportEngine = nullptr;
    std::function<std::unique_ptr<SheetWriter>(const QString& path)> sheetWriter;
    std::function<QDateTime()> clock;
    RegistryReader* registry = nullptr;
    std::function<bool(const QUrl&)> openUrl;
    QString documentsFolder; // where ShellOpen may open files; empty: the data folder
    WindowRegistry* windows = nullptr;
    CommandRegistry commands;
    ReportBuilderRegistry reportBuilders;
    ChartBuilderRegistry chartBuilders;

    // The program's own state for its run.
    QString commandLine; // the argument text the program was started with
    bool setupMode = false; // the set-up wizard is running (no login yet)
    bool medicalEdition = false; // the medical practitioners' edition (the program quorvel-medical)

    // How long the data file's connections wait for another user: a statement that finds the file
    // locked waits up to busyTimeoutMs, and an open that finds it busy is tried again for up to
    // busyOpenRetryMs, pausing from 5 ms up to busyOpenPauseMs between tries. Tests that hold a
    // file on purpose shorten them.
    struct Waits {
        int busyTimeoutMs = 8000;
        int busyOpenRetryMs = 2000;
        int busyOpenPauseMs = 100;
    };
    Waits waits;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};

// The installed services; a default set when none is installed.
Services& services();

// Installs a services object for its lifetime (the previous one comes back afterwards).
class ServicesScope {
public:
    explicit ServicesScope(Services& installed);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

private:
    Services* m_previous;
};
