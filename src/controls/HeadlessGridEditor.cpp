/*
 * Keeps a grid editor's state in plain fields so the grid core can run without widgets. Text and
 * selection live in m_text, m_selStart and m_selLength, and the check box state in m_checked.
 * Changes made through setText or setChecked are reported to the owner, as a widget editor reports
 * user edits.
 */
#include "controls/HeadlessGridEditor.h"

#include "controls/DataFlexGridCore.h"

void HeadlessGridEditor::open(int style, int row, int col, const QString& text, bool locked)
{
    m_style = style;
    m_open = true;
    m_tag.clear();
    // The check box is never read-only and has no selection; setChecked reports to the owner
    // whenever the loaded state differs from the previous one.
    if (isCheckBoxStyle(style)) {
        m_readOnly = false;
        setChecked(text == "True" || text == "Yes");
        m_selStart = m_selLength = 0;
        return;
    }
    // Loading the cell's text is no change of the user's.
    m_readOnly = locked;
    m_text = text;
    selectAll();
}

QString HeadlessGridEditor::text() const
{
    if (isCheckBoxStyle(m_style)) return m_checked ? QStringLiteral("Yes") : QStringLiteral("No");
    return m_text;
}

void HeadlessGridEditor::setText(const QString& text)
{
    if (isCheckBoxStyle(m_style)) return;
    const bool changed = text != m_text;
    m_text = text;
    // New text leaves the caret at its end with nothing selected; list styles do not report
    // content changes.
    m_selStart = int(text.size());
    m_selLength = 0;
    if (changed && !isListStyle(m_style) && m_owner) m_owner->editorContentChanged();
}

void HeadlessGridEditor::setChecked(bool checked)
{
    const bool changed = checked != m_checked;
    m_checked = checked;
    if (changed && m_owner) m_owner->checkBoxClicked();
}

void HeadlessGridEditor::setSelStart(int start)
{
    if (isCheckBoxStyle(m_style)) return;
    // The start is clamped to the text, then the length shrinks so the selection ends inside it:
    // with text "abc", a start of 5 becomes 3 and the length 0.
    m_selStart = qBound(0, start, int(m_text.size()));
    m_selLength = qMin(m_selLength, int(m_text.size()) - m_selStart);
}

void HeadlessGridEditor::setSelLength(int length)
{
    if (isCheckBoxStyle(m_style)) return;
    m_selLength = qBound(0, length, int(m_text.size()) - m_selStart);
}

void HeadlessGridEditor::selectAll()
{
    if (isCheckBoxStyle(m_style)) return;
    m_selStart = 0;
    m_selLength = int(m_text.size());
}
