#pragma once

#include <QComboBox>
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

private:
    std::function<void()> m_dropDown;
    List m_list = List::Own;
};
