#pragma once

#include <QComboBox>
#include <functional>

// A combo box whose list is refilled each time it drops down (the client names of the client
// selection, the payment types of the payment dialog).
class DropDownCombo : public QComboBox {
public:
    DropDownCombo(QWidget* parent, std::function<void()> dropDown) : QComboBox(parent), m_dropDown(std::move(dropDown)) {}

    // The client name box of the invoice dialogs and screens: typed into, its owner looks the name
    // up and completes it itself (no completer, nothing inserted into the list).
    static DropDownCombo* clientNameBox(QWidget* parent, std::function<void()> dropDown)
    {
        auto* box = new DropDownCombo(parent, std::move(dropDown));
        box->setObjectName(QStringLiteral("cboClient"));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        return box;
    }

    void showPopup() override
    {
        if (m_dropDown) m_dropDown();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_dropDown;
};
