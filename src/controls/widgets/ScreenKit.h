#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QKeySequence;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The small pieces every screen is made of, each named the way the program's screens name their
// controls (the objectName, so tests and the guide find them), and a declarative form layout:
// rows of cells in a grid whose first column holds the captions.
namespace Kit {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
// Esc anywhere in the window presses its Cancel button (while it is shown and enabled): the key
// that closes every window, in a window that is no record screen.
void escapePresses(QWidget* window, QAbstractButton* cancel);
// A button that stays down when pressed (a panel switch such as "Tax details").
QPushButton* toggle(QWidget* parent, const QString& name, const QString& caption);
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption);
QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries = {});
QLineEdit* box(QWidget* parent, const QString& name);
// The arrow beside a date box that drops its calendar down ("cboDate"), named for a screen reader.
QToolButton* dateDropDown(QWidget* parent);
// A button whose text has no letter free for an access key (an arrow, a letter the window's other
// buttons hold): its accessible name (and its tip, when it has none) say what it does, and the
// shortcut reaches it.
// A window whose own key handling clicks the button (its grids' Alt+arrows) passes handled: the
// key is recorded for the button ("shortcutHandled") and no second shortcut competes with it.
void reachByShortcut(QAbstractButton* button, const QString& what, const QKeySequence& shortcut, bool handled = false);
// A caption level with a one-line box, or at the top of a multi-line one.
QLabel* label(QWidget* parent, const QString& text, bool top = false);
// A raised panel, hidden until shown.
QFrame* panel(QWidget* parent, const QString& name);
// What a record screen shows in place of its body while it has no record: a bold heading over a
// hint, centred; hidden until then.
QWidget* noRecords(QWidget* parent, const QString& name, const QString& heading, const QString& hint);

// One cell of a form row: a widget, a layout or a caption, over span columns.
struct Cell {
    Cell(QWidget* w) : widget(w) {}
    Cell(QLayout* l) : layout(l) {}
    Cell(const char* text) : caption(QString::fromUtf8(text)) {}
    Cell(const QString& text) : caption(text) {}

    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    QString caption;
    int span = 1;
    bool top = false;    // a caption at the top of its row (beside a multi-line box)
    int indent = 0;      // left indent in pixels
};
// The cell over n columns.
Cell span(Cell cell, int n);
// A caption at the top of its row.
Cell top(const QString& caption);
// The cell indented by pixels.
Cell indent(Cell cell, int pixels);
// Widgets side by side in one cell (a null entry leaves a gap; a stretch after them when stretch
// is true).
QLayout* row(const QList<QWidget*>& widgets, bool stretch = false);

// Tab goes from each widget to the next, in the order given.
void tabOrder(const QList<QWidget*>& widgets);

// Lays the rows out on host (a new grid layout, or added to the one it has): each row's cells
// from column 0, captions made into labels. The columns named in stretch take the spare width; an
// empty stretching row ends the form when fill is true. Tab goes through the rows' inputs and
// buttons line by line, left to right. Returns the grid.
QGridLayout* form(QWidget* host, const QList<QList<Cell>>& rows, const QList<int>& stretch = {1},
                  QMargins margins = QMargins(12, 12, 12, 8), bool fill = true);

} // namespace Kit
