#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <functional>

// A combo box that tells its owner when it drops down: the owner refills the list first (the
// client names, the payment types, the budgets), or, with List::Replaced, shows a list of its
// own instead (the shared picker of an account box).
class DropDownCombo : public QComboBox {
public:
    enum class List { Own, Replaced };

    explicit DropDownCombo(QWidget* parent = nullptr, std::function<void()> dropDown = {}, List list = List::Own)
        : QComboBox(parent), m_dropDown(std::move(dropDown)), m_list(list)
    {
    }

    void setDropDown(std::function<void()> dropDown, List list = List::Own)
    {
        m_dropDown = std::move(dropDown);
        m_list = list;
    }

    // A name box typed into: its owner looks the name up and completes it itself (no completer,
    // nothing inserted into the list), as the invoice dialogs' client box.
    static DropDownCombo* typedNameBox(QWidget* parent, const QString& objectName, std::function<void()> dropDown)
    {
        auto* box = new DropDownCombo(parent, std::move(dropDown));
        box->setObjectName(objectName);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        return box;
    }

    void showPopup() override
    {
        if (m_dropDown) m_dropDown();
        if (m_list == List::Own) QComboBox::showPopup();
    }

protected:
    // A blank typed in the middle of a name ("Direct Debit") goes on choosing by the name typed
    // rather than opening the list.
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool typing = !isEditable() && e->modifiers() == Qt::NoModifier && !e->text().isEmpty() && e->text()[0].isPrint();
        if (typing && e->key() == Qt::Key_Space && m_typed.isValid()
            && m_typed.elapsed() < QApplication::keyboardInputInterval()) {
            QAbstractItemView* list = view();
            list->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
            const int before = list->currentIndex().row();
            list->keyboardSearch(e->text());
            m_typed.restart();
            if (list->currentIndex().row() != before) {
                setCurrentIndex(list->currentIndex().row());
                emit activated(currentIndex());
                emit textActivated(currentText());
            }
            return;
        }
        QComboBox::keyPressEvent(e);
        if (typing && e->key() != Qt::Key_Space) m_typed.restart();
        else m_typed.invalidate();
    }

private:
    QElapsedTimer m_typed; // since the last letter typed to choose by name
    std::function<void()> m_dropDown;
    List m_list = List::Own;
};
