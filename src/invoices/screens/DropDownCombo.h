#pragma once

#include <QComboBox>
#include <functional>

// A combo box whose list is refilled each time it drops down (the client names of the client
// selection, the payment types of the payment dialog).
class DropDownCombo : public QComboBox {
public:
    DropDownCombo(QWidget* parent, std::function<void()> dropDown) : QComboBox(parent), m_dropDown(std::move(dropDown)) {}

    void showPopup() override
    {
        if (m_dropDown) m_dropDown();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_dropDown;
};
