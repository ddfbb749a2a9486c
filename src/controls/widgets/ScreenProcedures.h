#pragma once

#include <QFont>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>
#include <functional>

class QObject;
class QWidget;

// Procedures the screens share: the user's fonts, type-ahead completion and opening web
// addresses, mail links and the program's own documents with the desktop.

// The two fonts of the local settings ("DefaultFont…" and "GridFont…": Name, Size, Bold,
// Italic). A missing or unusable setting takes its default: Verdana, 8 points, neither bold nor
// italic.
QFont DefaultFontSetting();
QFont GridFontSetting();

// Gives the controls of a window the user's fonts: data-entry grids and controls tagged
// "GridFont" the grid font, the others the default font (name and size; bold and italic only
// where the control is not bold or italic already). Lines, pictures, window headers and
// controls tagged "{NOFONTCHANGE}" keep their font, and so does the window itself. The "Tag"
// property of a control holds its tag.
void ApplyFontSettings(QWidget* window);

// A control's "Tag" property, as the screens read and set it.
QString ControlTag(const QObject* control);
void SetControlTag(QObject* control, const QString& tag);

// Completes what the user typed into a QLineEdit, an editable QComboBox or the open cell of a
// DataFlexGrid: from the first row of a statement (Source beginning with "SELECT", with
// " where (" Where ")" appended when Where is not empty) whose first column begins with the typed
// text (case ignored, TextFold), or from one literal text. The completed part is selected, and the control's "Tag" is set
// to "NoChange" so its change handler knows the change was the completion. The open cell of a grid
// runs the statement once for its edit (TypeAheadList, kept by the grid until its editor opens
// again), and a text box (or a combo box's text) once while it has the focus (the list goes when
// the focus leaves it), so the keys typed into one cell or one visit of a box ask the data file
// once; a text changed while its box has no focus runs the statement. An invalid connection is given the data file's connection first. A statement that
// cannot be run raises DbError.
void AutoComplete(QWidget* control, const QString& Source, const QString& Where, QSqlDatabase& Connection);

// Shows a client form (frmClients, made by name; any other window is left alone) without blocking,
// its clients read again, standing on the client of that code.
void ShowClientForm(QWidget* form, const QString& code);

// Opens a web address (http, https), a "mailto:" link or a document under the program's
// documents folder with the desktop's application for it. Anything else (other schemes, files
// elsewhere, programs) is refused with a message. Returns 33 on success, 5 when refused, 2 when
// the document is missing and 31 when the desktop could not open it.
int ShellOpen(QWidget* window, const QString& Target);

namespace ShellOpenRules {
// True when Target may be opened; *url receives what is handed to the desktop.
bool Allowed(const QString& target, QUrl* url = nullptr);
// The folder whose files ShellOpen opens: where the program writes its documents (the services'
// documents folder, else the data folder of the environment object).
QString DocumentsFolder();
// The message of a refused target.
QString RefusedMessage();
} // namespace ShellOpenRules
