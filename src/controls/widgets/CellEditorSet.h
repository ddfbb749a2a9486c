#pragma once

#include "controls/GridEditor.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <functional>

class DataFlexGrid;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QToolButton;
class QWidget;

// The five overlay editors of a DataFlexGrid, one per column style, laid over the current cell
// inside the inner grid's viewport:
//   0 and others  TextField      a text box
//   1, 2          ListField      a combo box with an editable text (its list stays empty)
//   3             DropdownBox    DropdownField (text box) with DropdownButton and two DropdownLine
//   4             BooleanBox     BooleanField, a check box captioned "Yes"/"No"
//   5             ScrollBox      ScrollField (text box) with ScrollButton, an up-down control
// Keys, clicks and content changes go to the grid's core through the grid.
class CellEditorSet : public QObject, public GridEditor {
    Q_OBJECT

public:
    CellEditorSet(DataFlexGrid* grid, QWidget* viewport, std::function<QRect(int row, int col)> cellRect);
    ~CellEditorSet() override;

    void open(int style, int row, int col, const QString& text, bool locked) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    int style() const override { return m_style; }

    QString text() const override;
    void setText(const QString& text) override;
    bool isChecked() const override;
    void setChecked(bool checked) override;

    int selStart() const override;
    void setSelStart(int start) override;
    int selLength() const override;
    void setSelLength(int length) override;
    void selectAll() override;

    QString tag() const override;
    void setTag(const QString& tag) override;
    void takeFocus() override;

    // The container shown for the open editor, and the widget that takes its keys.
    QWidget* container() const;
    QWidget* keyTarget() const;
    bool contains(const QWidget* widget) const;
    // Lays the open editor over its cell again (after a resize or a scroll).
    void reposition();
    // Font and height of a data row: every editor gets the font and the row's height.
    void applyFont(const QFont& font);
    int textFieldHeight() const;
    int listFieldHeight() const;
    void setRowHeight(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* containerFor(int style) const;
    QWidget* keyTargetFor(int style) const;
    QLineEdit* lineEditFor(int style) const;
    // Whether the open editor keeps a key going down for itself rather than the grid moving the
    // current cell by it.
    bool usesKeyItself(int key, Qt::KeyboardModifiers modifiers) const;
    void layoutDropdownBox();
    void layoutBooleanBox();
    void layoutScrollBox();
    void stepScrollField(int steps);
    void typeAhead(const QString& text);
    bool handleKey(QObject* watched, class QKeyEvent* event);
    void watch(QWidget* widget);
    bool isBooleanPart(QObject* watched) const;
    bool pressBoolean(QObject* watched, QEvent* event);

    DataFlexGrid* m_grid;
    QWidget* m_viewport;
    std::function<QRect(int, int)> m_cellRect;

    QLineEdit* m_textField = nullptr;
    QComboBox* m_listField = nullptr;
    QFrame* m_dropdownBox = nullptr;
    QLineEdit* m_dropdownField = nullptr;
    QToolButton* m_dropdownButton = nullptr;
    QFrame* m_dropdownLine[2] = {nullptr, nullptr};
    QFrame* m_booleanBox = nullptr;
    QCheckBox* m_booleanField = nullptr;
    QFrame* m_scrollBox = nullptr;
    QLineEdit* m_scrollField = nullptr;
    QWidget* m_scrollButton = nullptr;

    bool m_open = false;
    int m_style = 0;
    int m_row = 0, m_col = 0;
    int m_rowHeight = 20;
    bool m_loading = false;
    bool m_forwarding = false;
    bool m_booleanPressed = false;
    int m_lastPressDblClick = -100000;
    QString m_tags[5];
};
