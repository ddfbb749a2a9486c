/*
 * Builds and runs the template editor window: a style toolbar, a tag menu, the text box and Save
 * and Cancel buttons. setKey loads one UTemplates row through TemplateText and keeps the loaded
 * text in m_loaded. save() writes the cleaned text back and moves m_loaded to it, and closeEvent
 * compares the box against m_loaded to decide whether to ask. m_closing marks a close that must
 * not ask again; it is set by Save, Cancel and the close itself. When no row was found, nothing is
 * saved or asked.
 */
#include "menu/screens/frmEditTemplate.h"

#include "cktButton.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/DeactivationWatch.h"
#include "menu/TemplateText.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/widgets/HelpWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Markup tag for each style button, by button index; the toolbar places them in the order 0, 1, 3,
// 2.
const char* const kStyleTags[4] = {"b", "i", "center", "u"};

} // namespace

frmEditTemplate::frmEditTemplate(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("settings.html"), QStringLiteral("templates"));
    setObjectName(QStringLiteral("frmEditTemplate"));
    setWindowTitle(QStringLiteral("Edit template"));
    resize(520, 360);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);

    ToolbarBox = new QWidget(this);
    ToolbarBox->setObjectName(QStringLiteral("ToolbarBox"));
    auto* bar = new QHBoxLayout(ToolbarBox);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(3);
    const QString captions[4] = {QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("Centre"), QStringLiteral("U")};
    for (int i = 0; i < 4; ++i) {
        cmdStyle[i] = new cktButton(ToolbarBox, QStringLiteral("cmdStyle_%1").arg(i));
        cmdStyle[i]->setObjectName(QStringLiteral("cmdStyle_%1").arg(i));
        cmdStyle[i]->setCaption(captions[i]);
        // The tag travels with the button as a property, and cmdStyle_Click reads it back from
        // there rather than from kStyleTags.
        cmdStyle[i]->setProperty("Tag", QString::fromLatin1(kStyleTags[i]));
        QFont f = font();
        f.setBold(i == 0);
        f.setItalic(i == 1);
        f.setUnderline(i == 3);
        cmdStyle[i]->setFont(f);
        // Index 2 is the centre button, wider for its word caption.
        cmdStyle[i]->setFixedSize(i == 2 ? 56 : 28, 26);
        // i is captured by value, so each button reports its own index.
        connect(cmdStyle[i], &cktButton::Click, this, [this, i] { cmdStyle_Click(i); });
    }
    // Left to right: bold, italic, underline, centre.
    for (int i : {0, 1, 3, 2}) bar->addWidget(cmdStyle[i]);
    bar->addSpacing(8);
    cmdTag = new cktButton(ToolbarBox, QStringLiteral("cmdTag"));
    cmdTag->setObjectName(QStringLiteral("cmdTag"));
    cmdTag->setCaption(QStringLiteral(" Insert tag"));
    cmdTag->setFixedSize(90, 26);
    connect(cmdTag, &cktButton::Click, this, &frmEditTemplate::cmdTag_Click);
    bar->addWidget(cmdTag);
    Kit::tabOrder({cmdStyle[0], cmdStyle[1], cmdStyle[3], cmdStyle[2], cmdTag});
    bar->addStretch();
    outer->addWidget(ToolbarBox);

    mnuTagPopup = new QMenu(QStringLiteral("Tags"), this);
    mnuTagPopup->setObjectName(QStringLiteral("mnuTagPopup"));
    const QList<TemplateText::Tag>& tags = TemplateText::Tags();
    for (int i = 0; i < tags.size(); ++i) {
        QAction* a = mnuTagPopup->addAction(tags[i].caption);
        a->setObjectName(QStringLiteral("mnuTag_%1").arg(i));
        // The tag name rides on the action; mnuTag_Click puts it in braces, so the client name
        // entry inserts "{CLIENT_NAME}".
        a->setProperty("Tag", tags[i].name);
        connect(a, &QAction::triggered, this, [this, i] { mnuTag_Click(i); });
        mnuTag << a;
    }

    txtBody = new QPlainTextEdit(this);
    txtBody->setObjectName(QStringLiteral("txtBody"));
    txtBody->setAccessibleName(QStringLiteral("Template text"));
    txtBody->setTabChangesFocus(true); // Tab goes on to the buttons, as in every other box
    outer->addWidget(txtBody, 1);

    auto* strip = new QHBoxLayout;
    strip->addStretch();
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdSave, cmdCancel}) {
        b->setAutoDefault(false);
        strip->addWidget(b);
    }
    outer->addLayout(strip);
    connect(cmdSave, &QPushButton::clicked, this, &frmEditTemplate::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditTemplate::cmdCancel_Click);
    // Esc closes the window as its close box does, asking first about changed text.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Deactivation is routed to Form_Deactivate, which drops the edit once another window becomes
    // active.
    new DeactivationWatch(this, [this] { Form_Deactivate(); }, [this] { return m_closing; });
    txtBody->setFocus();
}

void frmEditTemplate::setKey(const QString& key)
{
    m_key = key;
    TemplateText::Row row;
    try {
        // A DbError leaves row at its default, so m_found is false and the window edits nothing:
        // save() returns true at once and closing never asks.
        row = TemplateText::Load(env().Connection(), key);
    } catch (const DbError& e) {
        prompt().msgBox(this, e.description(), MsgBox::Critical, QStringLiteral("Edit template"));
    }
    m_found = row.found;
    if (row.found) {
        txtBody->setPlainText(row.text);
        // Read back from the box rather than taken from row.text, so an untouched text compares
        // equal in closeEvent.
        m_loaded = txtBody->toPlainText();
        setWindowTitle(QStringLiteral("Edit template '") + row.name + QStringLiteral("'"));
    }
}

void frmEditTemplate::insertText(const QString& text)
{
    txtBody->setFocus();
    // Focus returns to the box first because the click went to a toolbar button or a menu entry;
    // inserting replaces any selection.
    txtBody->textCursor().insertText(text);
}

void frmEditTemplate::cmdStyle_Click(int Index)
{
    // selectedText marks line breaks with U+2029, which is turned into "\n" here: selecting the
    // lines "a" and "b" and pressing B inserts "<b>a\nb</b>". An empty selection inserts an empty
    // pair at the cursor.
    QString selected = txtBody->textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    insertText(TemplateText::Wrapped(cmdStyle[Index]->property("Tag").toString(), selected));
}

void frmEditTemplate::cmdTag_Click()
{
    // popup does not block; the menu opens 4 pixels right of the button's top-right corner.
    mnuTagPopup->popup(cmdTag->mapToGlobal(QPoint(cmdTag->width() + 4, 0)));
}

void frmEditTemplate::mnuTag_Click(int Index)
{
    insertText(QStringLiteral("{") + mnuTag[Index]->property("Tag").toString() + QStringLiteral("}"));
}

bool frmEditTemplate::save()
{
    // With no row loaded there is nothing to write, and returning true lets Save and the Yes
    // answer close the window.
    if (!m_found) return true;
    const QString cleaned = TemplateText::Cleaned(txtBody->toPlainText());
    // The cleaned text is put back in the box so that, after a successful write, the box, m_loaded
    // and the row agree.
    txtBody->setPlainText(cleaned);
    try {
        // False means no row has that Type any more; the window stays open with the text.
        if (!TemplateText::Save(env().Connection(), m_key, cleaned)) {
            prompt().msgBox(this, QStringLiteral("The template could not be saved: it is no longer in the data file. Your "
                                           "text is still in the editor."),
                            MsgBox::Exclamation, QStringLiteral("Edit template"));
            return false;
        }
    } catch (const DbError& e) {
        prompt().msgBox(this, QStringLiteral("The template could not be saved.\r\n\r\n") + e.description(), MsgBox::Critical,
                        QStringLiteral("Edit template"));
        return false;
    }
    // Only a successful write moves the baseline, so after a failed save the text still counts as
    // changed when closing.
    m_loaded = cleaned;
    return true;
}

void frmEditTemplate::cmdSave_Click()
{
    if (!save()) return;
    // Set before close() so closeEvent does not ask about the text just saved.
    m_closing = true;
    close();
}

void frmEditTemplate::cmdCancel_Click()
{
    // Cancel drops changes without asking.
    m_closing = true;
    close();
}

void frmEditTemplate::closeEvent(QCloseEvent* event)
{
    // Asks only about a close not begun by Save or Cancel, for a loaded row whose text differs
    // from the baseline.
    if (!m_closing && m_found && txtBody->toPlainText() != m_loaded) {
        const int answer = prompt().msgBox(this, QStringLiteral("Do you want to save the changes to the template?"),
                                           int(MsgBox::YesNoCancel) | int(MsgBox::Question) | int(MsgBox::DefaultButton1),
                                           windowTitle());
        // Cancel, or Yes followed by a failed save, keeps the window open; No falls through and
        // closes without saving.
        if (answer == MsgBox::Cancel || (answer == MsgBox::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    // From here the window is closing, so a deactivation during the close does not run Cancel
    // again.
    m_closing = true;
    QWidget::closeEvent(event);
}

void frmEditTemplate::Form_Deactivate()
{
    // Nothing happens while closing or while this window is still the active one; otherwise the
    // edit is dropped unsaved, as with Cancel.
    if (m_closing || isActiveWindow()) return;
    cmdCancel_Click();
}
