#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QComboBox>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// A combo box that runs its drop-down handler just before its list opens (the handler may fill
// the list then).
class hvDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void(QComboBox* box)> OnDropDown;
    void showPopup() override;
};

// The insert-link dialog. One instance, built the first time it is used and kept until exit.
class TfAddLink : public QDialog {
    Q_OBJECT
public:
    explicit TfAddLink(QWidget* parent = nullptr);
    ~TfAddLink() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Shows the dialog modally over the owner; afterwards LinkText holds the markup to insert
    // (empty after a cancel).
    void Execute(QWidget* owner);
    void Reset();
    void UpdateAddButton();
    QString LinkText;

    // Wraps every bare web address of the text in link markup, in place.
    static void WrapBareLinks(QString& text);
    // Whether the text ends inside an unclosed link tag / code block.
    static bool IsInsideUrlTag(const QString& text);
    static bool IsInsideCodeTag(const QString& text);

    QLabel* lbLinkMode;
    QComboBox* cbLinkMode;
    QLabel* lbAddressCaption;
    QLineEdit* eAddress;
    hvDropDownCombo* cbAddress;
    QLabel* lbText;
    QLineEdit* eText;
    QPushButton* btAdd;
    QPushButton* btCancel;

    void FormShow();
    void cbLinkModeChange();
    void btAddClick();
    void btCancelClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern FormHolder<TfAddLink> fAddLink;
