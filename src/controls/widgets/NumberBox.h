#pragma once

// The one rule of every box that takes an amount, a count or a rate: a click into the box selects
// its whole text, so what the user types replaces the figure shown ("$0.00") instead of mixing into
// it; and a text that is no number of the box's kind is refused when the user leaves the box for
// another control of its window: the box's own message is shown, the focus goes back to the box
// with its text selected, and the screen's own handling of leaving the box does not run, so
// nothing is stored from it. A text that is taken is shown in the kind's format once the box is
// left ("$1,234.50", "12"), as the screen shows a stored figure.

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

namespace NumberBox {

enum class Kind {
    Money, // an amount as a money cell of the grid takes it (regional separators and a currency
           // symbol, within what the cell holds); an empty box is $0.00. An amount beyond that is
           // refused with the grid's message, naming the label beside the box.
    Count, // a whole number, 0 or more
    Rate,  // a number, with or without a trailing "%"
    Figure, // an amount taken as Money is, shown as a plain figure beside its unit ("25" dollars)
};

// The caption of a box: the label beside it in its form, or "" when it has none.
QString Caption(QWidget* box);

// Whether the text is a number of the kind.
bool Accepts(Kind kind, const QString& text);

// An accepted text in the kind's format: an amount as "$#,##0.00" (an empty box "$0.00"), a count
// without blanks or leading zeros, a rate as a percentage keeping the decimals typed ("7.50%",
// "7.125%"), a figure as a plain number.
QString Shown(Kind kind, const QString& text);

// The click that brings the focus into the box selects its whole text (a later click places the
// caret), so that what is typed replaces a pre-filled text. Every number box does so.
void SelectAllOnClick(QLineEdit* box);

// Makes the box a number box with the message shown when its text is refused. Leaving the box for
// one of the `skip` controls (a Cancel button) does not check it. Attach after the screen installs
// its own event filter on the box, so a refusal keeps the screen's leaving handler from running.
void Attach(QLineEdit* box, Kind kind, const QString& invalid, const QList<QWidget*>& skip = {});

// The check a command makes before it reads the box: true when the box is no number box or its
// text is accepted; otherwise the box's message is shown, the box takes the focus, false.
bool Check(QLineEdit* box);

} // namespace NumberBox
