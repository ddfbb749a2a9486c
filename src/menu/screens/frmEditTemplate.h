#pragma once

#include "controls/widgets/WindowProtocol.h"

#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class cktButton;

// "Edit template": the text of one UTemplates row, with style markup and placeholder tags. The
// caller creates it, sets Key and shows it. Esc and the close box ask first when the text was
// changed (Yes saves, No discards, Cancel stays); Cancel, and another window of the program
// becoming active, close it without saving.
class frmEditTemplate : public QWidget, public ITemplateEditor {
    Q_OBJECT
    Q_PROPERTY(QString Key READ Key WRITE setKey)
public:
    explicit frmEditTemplate(QWidget* parent = nullptr);

    // The Type of the row to edit; setting it loads the row.
    QString Key() const { return m_key; }
    void setKey(const QString& key) override;
    bool rowFound() const { return m_found; }

    QWidget* ToolbarBox = nullptr;
    cktButton* cmdStyle[4] = {nullptr, nullptr, nullptr, nullptr};
    cktButton* cmdTag = nullptr;
    QMenu* mnuTagPopup = nullptr;
    QList<QAction*> mnuTag;
    QPlainTextEdit* txtBody = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdStyle_Click(int Index);
    void cmdTag_Click();
    void mnuTag_Click(int Index);
    void cmdSave_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Deactivate();
    bool save();
    void insertText(const QString& text);

    QString m_key;
    QString m_loaded; // the text as it was loaded or last saved
    bool m_found = false;
    bool m_closing = false;
};
