#pragma once

#include <QString>
#include <QVariant>

class DataFlexGridCore;

// The overlay editor of a data-entry grid, as the grid core drives it. The screen view gives
// the core one made of widgets (one editor per column style); without a view the core uses
// HeadlessGridEditor. An implementation reports its own content changes and clicks back
// through the owner (contentChanged, checkBoxClicked).
class GridEditor {
public:
    virtual ~GridEditor() = default;

    // Loads and shows the editor of a style over inner cell (row, col): the text (or, for the
    // check box, checked when the text is exactly "True" or "Yes"), read-only when locked
    // (never for the check box). Gives it the focus and selects its whole text.
    virtual void open(int style, int row, int col, const QString& text, bool locked) = 0;
    // Hides the editor.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int style() const = 0;

    // Text editors' text; the check box's caption ("Yes"/"No").
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual bool isChecked() const = 0;
    virtual void setChecked(bool checked) = 0;

    // Caret and selection; the check box has neither (reads give 0, writes are ignored).
    virtual int selStart() const = 0;
    virtual void setSelStart(int start) = 0;
    virtual int selLength() const = 0;
    virtual void setSelLength(int length) = 0;
    virtual void selectAll() = 0;

    // The editor's tag (the list editor's type-ahead reads "Backspaced" and "NoChange").
    virtual QString tag() const = 0;
    virtual void setTag(const QString& tag) = 0;

    // Gives the open editor (the drop-down's text box for style 3) the keyboard focus.
    virtual void takeFocus() = 0;

    void setOwner(DataFlexGridCore* owner) { m_owner = owner; }
    DataFlexGridCore* owner() const { return m_owner; }

    static bool isCheckBoxStyle(int style) { return style == 4; }
    static bool isListStyle(int style) { return style == 1 || style == 2; }

protected:
    DataFlexGridCore* m_owner = nullptr;
};
