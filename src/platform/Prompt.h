#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// How the rules of the books talk to the user: message boxes, input boxes and file and folder
// choices. Core code asks through this interface and never opens a window itself; the program
// installs the Qt implementation, tests a scripted one.
//
// Message box buttons and answers use the classic codes: buttons 0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; icons 16 critical,
// 32 question, 48 exclamation, 64 information; 256 makes the second button the default,
// 512 the third. Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
namespace MsgBox {
enum Buttons { OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icon { Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum Default { DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512 };
enum Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// The answer of the default button of a message box.
int defaultAnswer(int flags);
} // namespace MsgBox

class QWidget;

// Every question names the window that asks, its owner (a widget of it will do): the box stands
// over that window, blocks it, and F1 in an input box shows that window's help page. Code that has
// no window (the rules of the books) passes nullptr, and the box is owned by whatever window the
// system calls active when it is asked.
class Prompt {
public:
    virtual ~Prompt() = default;

    virtual int msgBox(QWidget* owner, const QString& text, int flags = 0, const QString& title = QString()) = 0;
    // Returns the typed text; *cancelled (when given) tells a Cancel from an empty answer.
    virtual QString inputBox(QWidget* owner, const QString& text, const QString& title = QString(),
                             const QString& defaultText = QString(), bool* cancelled = nullptr) = 0;
    // filter in the form "Description|*.a;*.b|Other|*.c". Returns "" when cancelled.
    virtual QString openFile(QWidget* owner, const QString& title, const QString& filter, const QString& folder = QString()) = 0;
    virtual QString saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName,
                             const QString& folder = QString()) = 0;
    virtual QString browseForFolder(QWidget* owner, const QString& title, const QString& folder = QString()) = 0;

    // Shows that a long step is under way (the busy mouse pointer) or that it is over.
    virtual void busy(bool on) {}
};

// The folder a question for a file of the user's own starts in (a save, an export, an import):
// their Documents folder, or their home folder when the system names none.
QString UserDocumentsFolder();

// A file name proposed from a title (a window's, a report's): each character a file name cannot
// hold on any system ("/", "\", ":", "*", "?", '"', "<", ">", "|" and control characters) becomes
// "-", so a title's dates ("01/07/2026") stay part of the name instead of reading as folders.
QString FileNameFromTitle(const QString& title);

// The prompt of the installed services. Without one, a ScriptedPrompt that answers every
// question with its default button is used, so core code never blocks.
Prompt& prompt();

// A prompt for tests and quiet runs: records what was asked and answers from queues.
class ScriptedPrompt : public Prompt {
public:
    struct Message {
        QString text;
        int flags = 0;
        QString title;
        int answer = 0;
        const QWidget* owner = nullptr; // the window that asked
    };
    struct Question {
        QString kind; // "input", "open", "save", "folder"
        QString text;
        QString title;
        QString extra;  // default text, filter or proposed name
        QString folder; // the folder a file or folder question starts in
        const QWidget* owner = nullptr;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    int msgBox(QWidget* owner, const QString& text, int flags = 0, const QString& title = QString()) override;
    QString inputBox(QWidget* owner, const QString& text, const QString& title = QString(),
                     const QString& defaultText = QString(), bool* cancelled = nullptr) override;
    QString openFile(QWidget* owner, const QString& title, const QString& filter, const QString& folder = QString()) override;
    QString saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName,
                     const QString& folder = QString()) override;
    QString browseForFolder(QWidget* owner, const QString& title, const QString& folder = QString()) override;
    void busy(bool on) override { pointer << (on ? QStringLiteral("busy") : QStringLiteral("normal")); }

    // Answers given in order; when a queue is empty the default button answers, and an input or
    // file question is cancelled.
    QList<int> answers;
    QList<QVariant> texts; // inputs, files and folders; an invalid QVariant means Cancel

    QList<Message> messages;
    QList<Question> questions;
    QStringList pointer; // "busy" and "normal" as the busy pointer came and went
};
