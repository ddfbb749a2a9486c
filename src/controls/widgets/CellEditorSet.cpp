/*
 * Keeps one editor per cell style of a DataFlexGrid and lays the one in use over the cell being
 * edited: a plain text box, an editable list for styles 1 and 2, a text box with a drop-down
 * button for 3, a check box for 4 and a text box with up and down arrows for 5. open loads,
 * places, shows and focuses the editor; close hides it and parks the focus in the grid. An event
 * filter on every editor part passes keys and clicks to the grid's core through the grid's run,
 * and m_open guards every handler.
 */
#include "controls/widgets/CellEditorSet.h"

#include "controls/DataFlexGridCore.h"
#include "controls/GridCellValue.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/GridKeys.h"
#include "controls/widgets/InnerGridView.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Frameless, filling its own background, with a one-pixel text margin each side; every text part
// is made this way.
QLineEdit* plainLineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFrame(false);
    edit->setAutoFillBackground(true);
    edit->setTextMargins(1, 0, 1, 0);
    return edit;
}

// The editors are drawn in the window colours, so the edited cell stands out from the grid's.
void useWindowColours(QWidget* widget)
{
    const QPalette app = QApplication::palette();
    QPalette p = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text, QPalette::Window, QPalette::WindowText,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight,
                                     QPalette::HighlightedText})
        p.setColor(role, app.color(role));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// A container drawn in the base colour behind the parts of a compound editor.
QFrame* box(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    return frame;
}

// Maps a style to its slot in m_tags: styles 1 and 2 share slot 1, the list's, and any unknown
// style uses slot 0 with the text box.
int tagIndex(int style)
{
    switch (style) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
    }
}

} // namespace

// The set is a child object of the grid and is deleted with it; the editor widgets are children of
// the viewport, so they are drawn over the cells.
CellEditorSet::CellEditorSet(DataFlexGrid* grid, QWidget* viewport, std::function<QRect(int, int)> cellRect)
    : QObject(grid), m_grid(grid), m_viewport(viewport), m_cellRect(std::move(cellRect))
{
    m_textField = plainLineEdit(viewport, "TextField");

    m_listField = new QComboBox(viewport);
    m_listField->setObjectName(QStringLiteral("ListField"));
    // Editable with no insertion and no completer, so typed text stays as typed and completion is
    // done by typeAhead alone.
    m_listField->setEditable(true);
    m_listField->setInsertPolicy(QComboBox::NoInsert);
    m_listField->setFrame(false);
    m_listField->setCompleter(nullptr);
    m_listField->lineEdit()->setAutoFillBackground(true);

    m_dropdownBox = box(viewport, "DropdownBox");
    m_dropdownField = plainLineEdit(m_dropdownBox, "DropdownField");
    m_dropdownButton = new QToolButton(m_dropdownBox);
    m_dropdownButton->setObjectName(QStringLiteral("DropdownButton"));
    m_dropdownButton->setArrowType(Qt::DownArrow);
    // The button takes no focus, so a click keeps the field focused.
    m_dropdownButton->setFocusPolicy(Qt::NoFocus);
    // Two dark lines edge the button, one to its left and one along the bottom
    // (layoutDropdownBox).
    for (QFrame*& line : m_dropdownLine) {
        line = new QFrame(m_dropdownBox);
        line->setObjectName(QStringLiteral("DropdownLine"));
        line->setFrameShape(QFrame::NoFrame);
        line->setAutoFillBackground(true);
        line->setBackgroundRole(QPalette::Dark);
    }

    m_booleanBox = box(viewport, "BooleanBox");
    m_booleanField = new QCheckBox(m_booleanBox);
    m_booleanField->setObjectName(QStringLiteral("BooleanField"));
    m_booleanField->setText(QStringLiteral("No"));

    m_scrollBox = box(viewport, "ScrollBox");
    m_scrollField = plainLineEdit(m_scrollBox, "ScrollField");
    m_scrollButton = new QWidget(m_scrollBox);
    m_scrollButton->setObjectName(QStringLiteral("ScrollButton"));
    auto* arrows = new QVBoxLayout(m_scrollButton);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // Step +1 makes the up arrow and -1 the down arrow; both repeat while held and take no focus.
    for (int step : {1, -1}) {
        auto* arrow = new QToolButton(m_scrollButton);
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrows->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, step] { stepScrollField(step); });
    }

    // Every editor starts hidden and is watched together with the parts made above; widgets added
    // later would not be watched.
    for (QWidget* w : {static_cast<QWidget*>(m_textField), static_cast<QWidget*>(m_listField),
                       static_cast<QWidget*>(m_dropdownBox), static_cast<QWidget*>(m_booleanBox),
                       static_cast<QWidget*>(m_scrollBox)}) {
        useWindowColours(w);
        w->hide();
        watch(w);
    }

    // Content changes: the text boxes raise CellChange, the list completes what is typed, the
    // check box shows its state as its caption.
    for (QLineEdit* edit : {m_textField, m_dropdownField, m_scrollField}) {
        // Text loaded by open is not reported, since m_open is still false while it loads.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (m_open && owner()) m_grid->run([this] { owner()->editorContentChanged(); });
        });
    }
    connect(m_listField, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_open) typeAhead(text);
    });
    // The caption follows the state on every change; the click is reported only once the editor is
    // open.
    connect(m_booleanField, &QCheckBox::toggled, this, [this](bool on) {
        m_booleanField->setText(on ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (m_open && owner()) m_grid->run([this] { owner()->checkBoxClicked(); });
    });
    connect(m_dropdownButton, &QToolButton::pressed, this, [this] {
        if (m_open && owner()) m_grid->run([this] { owner()->dropDownButtonPressed(); });
    });
}

CellEditorSet::~CellEditorSet() = default;

bool CellEditorSet::isBooleanPart(QObject* watched) const
{
    return watched == m_booleanBox || watched == m_booleanField;
}

// A left press on the check box or its box is taken here, so the check box does not toggle by
// itself; the matching release toggles it in eventFilter. Returns whether the press was taken.
bool CellEditorSet::pressBoolean(QObject* watched, QEvent* event)
{
    if (!isBooleanPart(watched) || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    m_booleanPressed = true;
    m_booleanField->setFocus(Qt::MouseFocusReason);
    return true;
}

// Filters the widget and every descendant it has at this moment.
void CellEditorSet::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

// The widget shown and placed over the cell for a style: one list serves styles 1 and 2, and any
// unknown style gets the text box.
QWidget* CellEditorSet::containerFor(int style) const
{
    switch (style) {
    case 1:
    case 2: return m_listField;
    case 3: return m_dropdownBox;
    case 4: return m_booleanBox;
    case 5: return m_scrollBox;
    default: return m_textField;
    }
}

// The part that holds the focus and receives keys; for the compound styles this is the field
// inside the box.
QWidget* CellEditorSet::keyTargetFor(int style) const
{
    switch (style) {
    case 1:
    case 2: return m_listField;
    case 3: return m_dropdownField;
    case 4: return m_booleanField;
    case 5: return m_scrollField;
    default: return m_textField;
    }
}

// The text part of a style; the check box style has none, so every caller checks for nullptr.
QLineEdit* CellEditorSet::lineEditFor(int style) const
{
    switch (style) {
    case 1:
    case 2: return m_listField->lineEdit();
    case 3: return m_dropdownField;
    case 4: return nullptr;
    case 5: return m_scrollField;
    default: return m_textField;
    }
}

// nullptr while no editor is open; keyTarget answers for the last style even when closed.
QWidget* CellEditorSet::container() const { return m_open ? containerFor(m_style) : nullptr; }
QWidget* CellEditorSet::keyTarget() const { return keyTargetFor(m_style); }

// True for any editor widget or any part inside one, open or not.
bool CellEditorSet::contains(const QWidget* widget) const
{
    for (QWidget* c : {static_cast<QWidget*>(m_textField), static_cast<QWidget*>(m_listField),
                       static_cast<QWidget*>(m_dropdownBox), static_cast<QWidget*>(m_booleanBox),
                       static_cast<QWidget*>(m_scrollBox)})
        if (widget == c || c->isAncestorOf(widget)) return true;
    return false;
}

void CellEditorSet::open(int style, int row, int col, const QString& text, bool locked)
{
    // Only one editor is open at a time: an open one is closed first.
    if (m_open) close();
    m_style = style;
    m_row = row;
    m_col = col;
    m_tags[tagIndex(style)].clear();
    // While loading, m_open is false so content signals are ignored, but reposition still places
    // the editor.
    m_loading = true;
    if (isCheckBoxStyle(style)) {
        // The check box's click handling runs whenever its state changes, also when it is loaded.
        m_loading = false;
        m_open = true;
        // "True" and "Yes" check the box and any other text clears it; the caption is set again
        // because toggled is not emitted when the state stays the same.
        m_booleanField->setChecked(text == QLatin1String("True") || text == QLatin1String("Yes"));
        m_booleanField->setText(m_booleanField->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    } else {
        if (isListStyle(style)) {
            // The NoChange tag marks the loaded text as not typed and is cleared straight after
            // loading.
            m_tags[tagIndex(style)] = QStringLiteral("NoChange");
            m_listField->setEditText(text);
            m_tags[tagIndex(style)].clear();
        } else {
            lineEditFor(style)->setText(text);
        }
        // A locked cell shows its text read-only; the check box has no text part to lock.
        lineEditFor(style)->setReadOnly(locked);
        // Text is edited where the column shows it: numbers on the right, captions centred.
        const int align = owner() ? int(owner()->Columns(col - 1).Align) : int(ColumnAlign::Left);
        // Alignments 0 to 8 come in groups of three: 0 to 2 left, 3 to 5 centred, 6 to 8 right, so
        // 7 aligns right. Any other value aligns numeric text right and other text left.
        const Qt::Alignment horizontal = align >= 0 && align <= 8
                                             ? (align / 3 == 0 ? Qt::AlignLeft : (align / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight))
                                             : (vb::IsNumeric(text) ? Qt::AlignRight : Qt::AlignLeft);
        lineEditFor(style)->setAlignment(horizontal | Qt::AlignVCenter);
        m_loading = false;
        m_open = true;
    }
    // A screen reader announces the cell's editor by its column, never by the value it holds.
    if (owner()) {
        // An empty caption falls back to the grid's own accessible name.
        const QString caption = owner()->Columns(col - 1).Caption;
        keyTargetFor(style)->setAccessibleName(caption.isEmpty() ? m_grid->accessibleName() : caption);
    }
    // Placed before it is shown, then focused with its text selected.
    reposition();
    QWidget* c = containerFor(style);
    c->show();
    c->raise();
    takeFocus();
    selectAll();
}

void CellEditorSet::close()
{
    if (!m_open) return;
    QWidget* c = containerFor(m_style);
    // Marked closed before hiding, so no change reaches the core during the close.
    m_open = false;
    // When the focus is inside the editor, the grid takes it before the hide, so hiding does not
    // pass it to some other widget.
    if (c->isAncestorOf(QApplication::focusWidget()) || c == QApplication::focusWidget()) m_grid->parkFocus();
    c->hide();
}

QString CellEditorSet::text() const
{
    // The check box reads as "Yes" or "No", whatever text opened it.
    if (isCheckBoxStyle(m_style)) return m_booleanField->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (isListStyle(m_style)) return m_listField->currentText();
    return lineEditFor(m_style)->text();
}

void CellEditorSet::setText(const QString& text)
{
    // The check box ignores text; its state is set through setChecked.
    if (isCheckBoxStyle(m_style)) return;
    if (isListStyle(m_style)) {
        // NoChange makes typeAhead skip the edit text change this causes; when no change is
        // signalled the tag is still NoChange and is cleared here.
        m_tags[1] = QStringLiteral("NoChange");
        m_listField->setEditText(text);
        if (m_tags[1] == QLatin1String("NoChange")) m_tags[1].clear();
        return;
    }
    lineEditFor(m_style)->setText(text);
}

bool CellEditorSet::isChecked() const { return m_booleanField->isChecked(); }
void CellEditorSet::setChecked(bool checked) { m_booleanField->setChecked(checked); }

int CellEditorSet::selStart() const
{
    QLineEdit* edit = lineEditFor(m_style);
    if (!edit) return 0;
    // With a selection this is its first character, otherwise the caret; the check box gives 0.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void CellEditorSet::setSelStart(int start)
{
    if (QLineEdit* edit = lineEditFor(m_style)) edit->setCursorPosition(start);
}

int CellEditorSet::selLength() const
{
    QLineEdit* edit = lineEditFor(m_style);
    return edit ? int(edit->selectedText().size()) : 0;
}

void CellEditorSet::setSelLength(int length)
{
    QLineEdit* edit = lineEditFor(m_style);
    if (!edit) return;
    const int start = selStart();
    // The length is clamped to the text after the start: in "12345" from 3, a length of 10 selects
    // 2 characters.
    edit->setSelection(start, qMax(0, qMin(length, int(edit->text().size()) - start)));
}

void CellEditorSet::selectAll()
{
    if (QLineEdit* edit = lineEditFor(m_style)) {
        edit->end(false);
        edit->selectAll();
    }
}

// Each editor keeps its own tag, so a tag set while one style is open is not seen while another
// is.
QString CellEditorSet::tag() const { return m_tags[tagIndex(m_style)]; }
void CellEditorSet::setTag(const QString& tag) { m_tags[tagIndex(m_style)] = tag; }

void CellEditorSet::takeFocus()
{
    if (!m_open) return;
    keyTargetFor(m_style)->setFocus(Qt::OtherFocusReason);
}

void CellEditorSet::reposition()
{
    // Works while loading too, since open places the editor before setting m_open.
    if (!m_open && !m_loading) return;
    // The editor never gets taller than m_rowHeight, whatever the cell's height.
    const QRect cell = m_cellRect(m_row, m_col);
    QWidget* c = containerFor(m_style);
    // Over the cell inside its grid lines, so the lines stay drawn around the editor.
    c->setGeometry(cell.x(), cell.y(), cell.width(), qMin(cell.height(), m_rowHeight));
    if (m_style == 3) layoutDropdownBox();
    else if (m_style == 4) layoutBooleanBox();
    else if (m_style == 5) layoutScrollBox();
}

void CellEditorSet::layoutDropdownBox()
{
    // The button is three quarters of the height wide, at least 12 pixels. In a box 100 by 20 it
    // is 15 wide from x 85, the field runs from x 2 for 81 pixels, a vertical line sits at x 84
    // and the bottom line from x 84 spans 16 pixels.
    const int w = m_dropdownBox->width();
    const int h = m_dropdownBox->height();
    const int buttonWidth = qMax(12, h * 3 / 4);
    const int buttonLeft = w - buttonWidth;
    m_dropdownButton->setGeometry(buttonLeft, 0, buttonWidth, h);
    m_dropdownField->setGeometry(2, 0, qMax(0, w - 2 - buttonWidth - 2), h);
    m_dropdownLine[0]->setGeometry(buttonLeft - 1, 0, 1, h);
    m_dropdownLine[1]->setGeometry(buttonLeft - 1, h - 1, w - buttonLeft + 1, 1);
}

void CellEditorSet::layoutBooleanBox()
{
    // The check box is inset 4 pixels on the left, 6 on the right, 1 above and 2 below.
    m_booleanField->setGeometry(4, 1, qMax(0, m_booleanBox->width() - 10), qMax(0, m_booleanBox->height() - 3));
}

void CellEditorSet::layoutScrollBox()
{
    // The arrows are two thirds of the height wide, at least 12 pixels: in a box 80 by 18 they
    // take the last 12 and the field runs from x 2 for 66.
    const int w = m_scrollBox->width();
    const int h = m_scrollBox->height();
    const int buttonWidth = qMax(12, h * 2 / 3);
    m_scrollField->setGeometry(2, 0, qMax(0, w - buttonWidth - 2), h);
    m_scrollButton->setGeometry(w - buttonWidth, 0, buttonWidth, h);
}

void CellEditorSet::stepScrollField(int steps)
{
    // Does nothing while closed or on a locked cell.
    if (!m_open || m_scrollField->isReadOnly()) return;
    const QString text = m_scrollField->text();
    // Numeric text is converted whole and other text through vb::Val; the sum is written back in
    // GridCellValue's value format, so "5" stepped up becomes 6 in that format, and the focus
    // returns to the field.
    const double v = (vb::IsNumeric(text) ? vb::ToNumber(text) : vb::Val(text)) + steps;
    m_scrollField->setText(GridCellValue::ValueText(v));
    m_scrollField->setFocus(Qt::OtherFocusReason);
}

void CellEditorSet::typeAhead(const QString& text)
{
    // The list's tag, slot 1.
    QString& tag = m_tags[1];
    // A change marked Backspaced or NoChange is skipped once and the mark cleared, so deletions
    // and this method's own completions are not completed again.
    if (tag == QLatin1String("Backspaced") || tag == QLatin1String("NoChange")) {
        tag.clear();
        return;
    }
    QStringList items;
    for (int i = 0; i < m_listField->count(); ++i) items << m_listField->itemText(i);
    const int match = GridCellValue::MatchListItem(items, text);
    if (match < 0) return;
    const int typed = int(TextFold::MatchedPrefix(items[match], text));
    // Marked so the edit text change this causes is not completed again.
    tag = QStringLiteral("NoChange");
    m_listField->setEditText(items[match]);
    // The untyped rest of the item is selected, so further typing replaces it: if the matched
    // prefix is 2 characters of a 6-character item, characters 2 to 5 are selected.
    m_listField->lineEdit()->setSelection(typed, int(items[match].size()) - typed);
}

// The text parts and the check box take the grid font; the boxes only hold them.
void CellEditorSet::applyFont(const QFont& font)
{
    for (QWidget* w : {static_cast<QWidget*>(m_textField), static_cast<QWidget*>(m_listField),
                       static_cast<QWidget*>(m_booleanField), static_cast<QWidget*>(m_scrollField),
                       static_cast<QWidget*>(m_dropdownField)})
        w->setFont(font);
}

int CellEditorSet::textFieldHeight() const { return m_textField->sizeHint().height(); }
int CellEditorSet::listFieldHeight() const { return m_listField->sizeHint().height(); }

void CellEditorSet::setRowHeight(int height)
{
    // The new height applies to an open editor at once.
    m_rowHeight = height;
    reposition();
}

bool CellEditorSet::eventFilter(QObject* watched, QEvent* event)
{
    // A closed set lets every event through.
    if (!m_open) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys go to handleKey only from the focused part, and not while a replaced key is being
        // resent.
        if (widget == keyTargetFor(m_style) && !m_forwarding) return handleKey(watched, static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::ShortcutOverride: {
        // Keys the grid handles itself are not taken by the window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::ContextMenu:
        // The menu key opens the grid's popup through its key press; the text box's own menu
        // is for the mouse.
        return static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse;
    case QEvent::MouseButtonPress:
        // The drop-down button's own press goes on, so it raises its pressed signal.
        if (watched == m_dropdownButton) return false;
        m_grid->run([this] {
            // The time is kept when the core answers true for the press, so the double click that
            // follows within the interval is not reported a second time.
            if (owner()->editorMouseDown()) m_lastPressDblClick = QTime::currentTime().msecsSinceStartOfDay();
        });
        return pressBoolean(watched, event);
    case QEvent::MouseButtonDblClick:
        if (watched == m_dropdownButton) return false;
        // The press of this double click may already have been reported as one.
        if (QTime::currentTime().msecsSinceStartOfDay() - m_lastPressDblClick > QApplication::doubleClickInterval())
            m_grid->run([this] { owner()->editorDoubleClick(); });
        return pressBoolean(watched, event);
    case QEvent::MouseButtonRelease:
        // Only the release of a press taken by pressBoolean counts.
        if (!m_booleanPressed || !isBooleanPart(watched) || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_booleanPressed = false;
        // A click anywhere on the cell's check box, its caption or the box around them toggles it.
        if (m_booleanBox->rect().contains(m_booleanBox->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())))
            m_booleanField->click();
        return true;
    case QEvent::FocusIn:
        // The drop-down and list editors select all their text each time they get the focus.
        if (widget == keyTargetFor(m_style) && (m_style == 3 || isListStyle(m_style))) selectAll();
        return false;
    default:
        return false;
    }
}

bool CellEditorSet::usesKeyItself(int key, Qt::KeyboardModifiers modifiers) const
{
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false; // rows, pages and Ctrl+Home/End are the grid's
    // With Shift, Ctrl or Alt, Left and Right stay with the editor.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return true;
    // Left and Right move the caret inside the text; they leave the cell from its edge, from a
    // text just arrived at (all of it selected), and from a cell that cannot be typed in.
    QLineEdit* line = lineEditFor(m_style);
    if (!line || line->isReadOnly() || line->text().isEmpty()) return false;
    if (line->hasSelectedText()) return line->selectedText().size() < line->text().size();
    // Otherwise the caret decides: in "abc" with the caret at 3, Right leaves the cell and Left
    // stays in it.
    return key == Qt::Key_Left ? line->cursorPosition() > 0 : line->cursorPosition() < line->text().size();
}

bool CellEditorSet::handleKey(QObject* watched, QKeyEvent* event)
{
    DataFlexGridCore* core = owner();
    // Without a core every key goes on to the editor untouched.
    if (!core) return false;
    int key = event->key();
    if (GridKeys::isMenuKey(key, event->modifiers())) {
        m_grid->ContextMenuAtCell();
        return true;
    }
    if (GridKeys::isLeavingTab(key, event->modifiers())) {
        // Tab without Shift leaves forward, any other leaving key backward.
        m_grid->FocusOut(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Escape with no modifier acts here only while the core is idle for it.
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && core->isEscapeIdle()) {
        if (m_grid->EscapeClosesCell && core->isEditing()) {
            m_grid->run([core] { core->EndCellEdit(); });
            m_grid->parkFocus();
            return true;
        }
        // Nothing to undo in the grid: the key goes on to the window, which closes.
        event->ignore();
        return false;
    }
    int shift = GridKeys::shiftMask(event->modifiers());
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tab) {
        // Tab and Shift+Tab act as Enter and Shift+Enter.
        if (key == Qt::Key_Backtab) shift |= 1;
        key = Qt::Key_Return;
    }
    // By now Tab has become Return, and the core is still told through tab that it came from a
    // Tab.
    const int vk = GridKeys::keyCode(key);
    const int style = m_style;
    // Up and Down on the number editor go to the core and, unless it answers 0, step the number;
    // with bit 4 of the mask set they take the general path below.
    if (style == 5 && (key == Qt::Key_Up || key == Qt::Key_Down) && !(shift & 4)) {
        // The up-down control steps the number beside it.
        int code = vk;
        m_grid->run([&] { code = core->editorKeyDown(vk, shift); });
        if (code != 0) stepScrollField(key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    // A 0 from editorKeyDown cancels the key.
    int code = vk;
    m_grid->run([&] { code = core->editorKeyDown(vk, shift, tab); });
    if (vk == 13) {
        // Enter never reaches the editor itself; the list editor reports it as a key press.
        if (code != 0) m_grid->run([&] { core->editorKeyPress(13); });
        return true;
    }
    if (code == 0) return true;
    // Keys the editor does not use itself may move the grid's current cell; a move consumes the
    // key.
    if (m_open && !usesKeyItself(key, event->modifiers()) && m_grid->m_table->moveByKey(key, event->modifiers(), true)) return true;
    if (GridKeys::isStrayAltKey(*event)) return true;
    const QString text = event->text();
    if (text.isEmpty() || !m_open || owner() == nullptr) return false;
    const int ascii = text.at(0).unicode();
    // Control characters other than backspace (8) and escape (27) go to the editor unreported.
    if (ascii < 32 && ascii != 8 && ascii != 27) return false;
    int answer = ascii;
    // The core may keep the character, drop it by answering 0, or replace it.
    m_grid->run([&] { answer = core->editorKeyPress(ascii); });
    if (answer == 0) return true;
    if (answer != ascii) {
        // A replaced character is resent to the same part as a new key press; m_forwarding keeps
        // this filter from handling it again.
        QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(QChar(answer)));
        m_forwarding = true;
        QApplication::sendEvent(watched, &replaced);
        m_forwarding = false;
        return true;
    }
    // An unchanged character goes on to the editor as typed.
    return false;
}
