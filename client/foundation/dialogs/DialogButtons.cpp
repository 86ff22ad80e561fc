#include "client/foundation/dialogs/DialogButtons.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

void CreateConfirmCancel(QWidget* parent, QPushButton*& confirm, QPushButton*& cancel, int confirmX, int y,
                         int height) {
    confirm = new QPushButton(parent);
    confirm->setGeometry(confirmX, y, 75, height);
    cancel = new QPushButton(parent);
    cancel->setGeometry(confirmX + 81, y, 75, height);
    confirm->setAutoDefault(false);
    cancel->setAutoDefault(false);
}

bool HandleCancelKey(QKeyEvent* event, QPushButton* cancel) {
    if (event->key() != Qt::Key_Escape) return false;
    cancel->click();
    event->accept();
    return true;
}

bool HandleCancelKeyKeepingEnter(QKeyEvent* event, QPushButton* cancel) {
    if (HandleCancelKey(event, cancel)) return true;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    event->accept();
    return true;
}

bool HandleConfirmCancelKeys(QKeyEvent* event, QPushButton* confirm, QPushButton* cancel) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!cancel->hasFocus()) confirm->click();
        event->accept();
        return true;
    }
    return HandleCancelKey(event, cancel);
}

void BindShowText(QCheckBox* show, QLineEdit* edit) {
    QObject::connect(show, &QCheckBox::toggled, edit,
                     [edit](bool on) { edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
}

void AdoptCaller(QDialog* dialog, QWidget* caller) {
    if (caller && caller != dialog->parentWidget()) dialog->setParent(caller, dialog->windowFlags());
}

void ShowOwnedBy(QWidget* window, QWidget* owner) {
    if (owner && window->parentWidget() != owner) window->setParent(owner, window->windowFlags() | Qt::Window);
    window->show();
    window->raise();
    window->activateWindow();
}
