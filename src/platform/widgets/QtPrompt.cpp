/*
 * Shows the program's questions as Qt dialogs, each parented on the asking widget's window or on
 * the active window when no widget is named. Message boxes turn bits of `flags` into an icon, a
 * set of buttons and a default button, then turn the clicked button back into a MsgBox answer. The
 * input box takes over the F1 help page of the control that asks, and the file dialogs get their
 * filter from the "|"-separated form through qtFilter. Every dialog shows the arrow pointer over a
 * busy one for as long as it is open.
 */
#include "QtPrompt.h"

#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The window a box stands over: the asking widget's window, else the active one.
QWidget* parentFor(QWidget* owner) { return owner ? owner->window() : QApplication::activeWindow(); }

// A message or question shows the normal pointer, also while a long step shows the busy one.
struct NormalPointer {
    // `busy` is recorded at construction so that the destructor pops only an arrow this object
    // pushed. Override cursors stack, so the arrow sits over a wait cursor from busy(true), and
    // that wait cursor is back once the box closes.
    NormalPointer() : busy(QApplication::overrideCursor() != nullptr)
    {
        if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalPointer()
    {
        if (busy) QApplication::restoreOverrideCursor();
    }
    bool busy;
};
} // namespace

int QtPrompt::msgBox(QWidget* owner, const QString& text, int flags, const QString& title)
{
    NormalPointer normal;
    QMessageBox box(parentFor(owner));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    box.setText(text);
    // The bits 0x70 pick the icon; a value that matches none of the cases, 0 included, leaves the
    // box without one.
    switch (flags & 0x70) {
    case MsgBox::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgBox::Question: box.setIcon(QMessageBox::Question); break;
    case MsgBox::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBox::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<B> buttons;
    // The low three bits pick the buttons, and any value that is not listed gives OK alone. The
    // order of each list is what the default-button index below counts in.
    switch (flags & 7) {
    case MsgBox::OKCancel: buttons = {{QMessageBox::Ok, MsgBox::OK}, {QMessageBox::Cancel, MsgBox::Cancel}}; break;
    case MsgBox::AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, MsgBox::Abort}, {QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Ignore, MsgBox::Ignore}};
        break;
    case MsgBox::YesNoCancel:
        buttons = {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}, {QMessageBox::Cancel, MsgBox::Cancel}};
        break;
    case MsgBox::YesNo: buttons = {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}}; break;
    case MsgBox::RetryCancel: buttons = {{QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Cancel, MsgBox::Cancel}}; break;
    default: buttons = {{QMessageBox::Ok, MsgBox::OK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const B& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    // Bit 512 asks for the third button as the default and bit 256 for the second, otherwise the
    // first is used. The index is clamped to the last button: 512 on OKCancel gives qMin(2, 1) =
    // 1, so Cancel.
    int index = (flags & 512) ? 2 : ((flags & 256) ? 1 : 0);
    box.setDefaultButton(buttons[qMin(index, int(buttons.size()) - 1)].button);
    box.exec();
    // The clicked button is matched against each standard button to find its answer.
    QAbstractButton* clicked = box.clickedButton();
    for (const B& b : buttons)
        if (box.button(b.button) == clicked) return b.answer;
    // Closed by its close box: the answer of Cancel where there is one, else the default.
    for (const B& b : buttons)
        if (b.answer == MsgBox::Cancel) return MsgBox::Cancel;
    return MsgBox::defaultAnswer(flags);
}

QString QtPrompt::inputBox(QWidget* owner, const QString& text, const QString& title, const QString& defaultText,
                           bool* cancelled)
{
    NormalPointer normal;
    QWidget* asking = parentFor(owner);
    QInputDialog box(asking);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    box.setLabelText(text);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(defaultText);
    // What is typed here is part of the window's work: F1 shows the asking window's own page (of the
    // control that asks, or that has the focus there).
    if (asking) {
        // The help is looked up from `owner` when it is a control inside the window, else from the
        // window's focus widget, else from the window itself. A page "a.html#b" is split into the
        // name "a.html" and the topic "b"; with no "#" the topic is empty.
        const QWidget* from = owner && owner != asking ? owner : asking->focusWidget() ? asking->focusWidget() : asking;
        const QString page = HelpWindow::HelpPageOf(from);
        if (!page.isEmpty()) HelpWindow::AddHelpKey(&box, page.section(u'#', 0, 0), page.section(u'#', 1));
    }
    const bool ok = box.exec() == QDialog::Accepted;
    // Cancel and the close box both count as cancelled, and the text returned is then empty.
    if (cancelled) *cancelled = !ok;
    return ok ? box.textValue() : QString();
}

QString QtPrompt::qtFilter(const QString& filter)
{
    // The parts are taken as description and pattern pairs, and an odd last part is dropped.
    // "Text|*.txt;*.csv" gives "Text (*.txt *.csv)". A filter with no "|" makes no pair and is
    // passed on unchanged.
    QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    if (out.isEmpty() && !filter.isEmpty()) out << filter;
    return out.join(";;");
}

QString QtPrompt::openFile(QWidget* owner, const QString& title, const QString& filter, const QString& folder)
{
    NormalPointer normal;
    return QFileDialog::getOpenFileName(parentFor(owner), title, folder, qtFilter(filter));
}

QString QtPrompt::saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& proposedName,
                           const QString& folder)
{
    NormalPointer normal;
    // With no folder, the proposed name alone is the dialog's starting point.
    QString start = folder.isEmpty() ? proposedName : QDir(folder).filePath(proposedName);
    return QFileDialog::getSaveFileName(parentFor(owner), title, start, qtFilter(filter));
}

QString QtPrompt::browseForFolder(QWidget* owner, const QString& title, const QString& folder)
{
    NormalPointer normal;
    return QFileDialog::getExistingDirectory(parentFor(owner), title, folder);
}

void QtPrompt::busy(bool on)
{
    // Calls must pair: each busy(true) pushes a wait cursor, and each busy(false) pops whichever
    // override cursor is on top.
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}
