#pragma once
#include <QComboBox>
#include <functional>

// A combo box that tells its owner just before its list drops down, so that a list can be filled
// lazily on its first drop-down.
class DropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
