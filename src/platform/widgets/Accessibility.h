#pragma once

#include <QStringList>

class QObject;
class QWidget;

// What a screen reader and the keyboard need of a window, filled in from what the window shows.
//
// Complete(window), for the window and everything in it:
//  - a caption standing just before an input in its layout (the cell before it in a grid row, the
//    label of a form row, the widget before it in a row of widgets) becomes the input's buddy, so
//    Alt and the caption's letter reach the input;
//  - an input without an accessible name takes the text of its caption, else its placeholder, its
//    tip, or the title of the group it is the only input of; an item list or grid its caption or
//    tip; a button without text its tip;
//  - every button, check box, option button and caption with a buddy whose text has no access key
//    gets one: the first letter of a word of its text that no other control of the window uses,
//    else any free letter or digit of it. Keys a window gives itself are kept as they are; the
//    menu bar's top-level captions take part the same way.
// Check(window) lists what is still missing: inputs and text-less buttons without an accessible
// name, controls without an access key, and access keys used twice in the window.
namespace Accessibility {

struct Findings {
    QStringList unnamed;    // "frmX.txtY (QLineEdit)"
    QStringList withoutKey; // "frmX: Save"
    QStringList repeated;   // "frmX: &S in "&Save" and "&Search""
    bool empty() const { return unnamed.isEmpty() && withoutKey.isEmpty() && repeated.isEmpty(); }
};

void Complete(QWidget* window);
Findings Check(QWidget* window);

// Completes every window of the application the first time it is shown.
void InstallForApplication(QObject* application);

} // namespace Accessibility
