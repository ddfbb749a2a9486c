#pragma once

#include <QChar>
#include <QStringList>

class QObject;
class QWidget;

// What a screen reader and the keyboard need of a window, filled in from what the window shows.
//
// Complete(window), for the window and everything in it (laid out first, so that places compare):
//  - a caption standing just before an input in its layout (the cell before it in a grid row, the
//    label of a form row, the widget before it in a row of widgets), else the caption shown just
//    left of it on its line or just above it with no other input nearer, becomes the input's
//    buddy, so Alt and the caption's letter reach the input; a window that named the input
//    otherwise keeps that text (a unit such as "days") from becoming its buddy;
//  - an input without an accessible name takes the text of its caption, else its placeholder, its
//    tip, the title of the group it is the only input of, or the text of the check box or option
//    button just before it in its row; an item list or grid its caption, else its group's title,
//    else its window's title; a button without text its tip;
//  - every button, check box, option button, top-level menu and then every caption with a buddy
//    whose text has no access key gets one: the first letter of a word of its text that no other
//    control shown with it uses, else any free letter or digit of it. Controls on different pages
//    of a stack (or of tabs) never show together and may share a key. Keys a window gives itself
//    are kept as they are.
// Check(window) lists what is still missing: inputs and text-less buttons without an accessible
// name, buttons and menus with neither an access key nor a shortcut (a caption whose letters are
// all taken still names its input), and access keys used twice among controls shown together.
namespace Accessibility {

struct Findings {
    QStringList unnamed;    // "frmX.txtY (QLineEdit)"
    QStringList withoutKey; // "frmX: Save"
    QStringList repeated;   // "frmX: &S in "&Save" and "&Search""
    bool empty() const { return unnamed.isEmpty() && withoutKey.isEmpty() && repeated.isEmpty(); }
};

void Complete(QWidget* window);
// The access key of a caption: the character after a single "&", in lower case; none without one.
QChar KeyOf(const QString& text);
Findings Check(QWidget* window);
// A caption's new text (a caption that changes with what its window shows) with the access key of
// the text it shows now, on that letter of the new text (at the start of a word where it can be),
// so the key the user has seen keeps reaching the caption's input; without a key when the new text
// lacks the letter.
QString KeepKey(const QString& shown, const QString& text);

// Completes every window of the application the first time it is shown, and keeps an Alt+letter
// that is no control's access key from typing its letter into a box.
void InstallForApplication(QObject* application);

} // namespace Accessibility
