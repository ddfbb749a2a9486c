#pragma once

#include "controls/GridEditor.h"

// The grid core's editor when no screen view is attached: it keeps the text, the check state
// and the selection, and reports changes like the widget editors do (text box content changes
// raise CellChange, the list editor raises nothing, the check box reports its click).
class HeadlessGridEditor : public GridEditor {
public:
    void open(int style, int row, int col, const QString& text, bool locked) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int style() const override { return m_style; }

    QString text() const override;
    void setText(const QString& text) override;
    bool isChecked() const override { return m_checked; }
    void setChecked(bool checked) override;

    int selStart() const override { return m_selStart; }
    void setSelStart(int start) override;
    int selLength() const override { return m_selLength; }
    void setSelLength(int length) override;
    void selectAll() override;

    QString tag() const override { return m_tag; }
    void setTag(const QString& tag) override { m_tag = tag; }
    void takeFocus() override {}

    bool isReadOnly() const { return m_readOnly; }

private:
    bool m_open = false;
    int m_style = 0;
    QString m_text;
    bool m_checked = false;
    bool m_readOnly = false;
    int m_selStart = 0;
    int m_selLength = 0;
    QString m_tag;
};
