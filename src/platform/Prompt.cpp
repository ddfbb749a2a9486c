/*
 * Works out a message box's default answer, the user's start folder and file names made from
 * titles, and sends each question to the installed prompt or else to one quiet ScriptedPrompt that
 * records it and answers from its queues.
 */
#include "Prompt.h"

#include "platform/Services.h"

#include <QDir>
#include <QStandardPaths>

namespace MsgBox {
int defaultAnswer(int flags)
{
    static const QList<QList<int>> answers = {{OK},          {OK, Cancel},     {Abort, Retry, Ignore},
                                              {Yes, No, Cancel}, {Yes, No}, {Retry, Cancel}};
    // The low three bits pick the button set; codes 6 and 7 fall back to OK alone.
    int set = flags & 7;
    if (set >= answers.size()) set = 0;
    // A set with fewer buttons than the chosen default gives its last: flags 4 + 512 answer No.
    int index = (flags & 512) ? 2 : ((flags & 256) ? 1 : 0);
    const QList<int>& list = answers[set];
    return list[qMin(index, int(list.size()) - 1)];
}
} // namespace MsgBox

namespace {
ScriptedPrompt& fallback()
{
    static ScriptedPrompt quiet;
    return quiet;
}
} // namespace

QString UserDocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString FileNameFromTitle(const QString& title)
{
    QString name = title.trimmed();
    // Characters are replaced one for one, so "01/07" becomes "01-07".
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) c = u'-';
    return name;
}

Prompt& prompt()
{
    Prompt* installed = services().prompt;
    return installed ? *installed : fallback();
}

ScriptedPrompt::ScriptedPrompt() = default;

ScriptedPrompt::~ScriptedPrompt() = default;

int ScriptedPrompt::msgBox(QWidget* owner, const QString& text, int flags, const QString& title)
{
    // The answer given is recorded with its message.
    int answer = answers.isEmpty() ? MsgBox::defaultAnswer(flags) : answers.takeFirst();
    messages.append({text, flags, title, answer, owner});
    return answer;
}

static QString nextText(QList<QVariant>& texts, bool* cancelled)
{
    // An empty queue gives an invalid value, read as Cancel, and an empty string returned.
    QVariant v = texts.isEmpty() ? QVariant() : texts.takeFirst();
    if (cancelled) *cancelled = !v.isValid();
    return v.isValid() ? v.toString() : QString();
}

QString ScriptedPrompt::inputBox(QWidget* owner, const QString& text, const QString& title, const QString& defaultText,
                                 bool* cancelled)
{
    questions.append({"input", text, title, defaultText, QString(), owner});
    return nextText(texts, cancelled);
}

QString ScriptedPrompt::openFile(QWidget* owner, const QString& title, const QString& filter, const QString& folder)
{
    questions.append({"open", QString(), title, filter, folder, owner});
    return nextText(texts, nullptr);
}

QString ScriptedPrompt::saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName,
                                 const QString& folder)
{
    // The filter goes in text here, since extra holds the proposed name.
    questions.append({"save", filter, title, proposedName, folder, owner});
    return nextText(texts, nullptr);
}

QString ScriptedPrompt::browseForFolder(QWidget* owner, const QString& title, const QString& folder)
{
    // The start folder fills both extra and folder.
    questions.append({"folder", QString(), title, folder, folder, owner});
    return nextText(texts, nullptr);
}
