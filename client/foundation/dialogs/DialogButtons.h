#pragma once

class QCheckBox;
class QDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

// What every small modal dialog of the client shares: the confirm/cancel pair in the bottom
// right corner, the keyboard that drives it, and the "show password" tick box.

// Creates the confirm and the cancel button (75 wide, 6 apart, cancel to the right) on parent.
// Neither becomes the default button, so Enter is left to HandleConfirmCancelKeys.
void CreateConfirmCancel(QWidget* parent, QPushButton*& confirm, QPushButton*& cancel, int confirmX, int y,
                         int height = 25);

// Esc clicks cancel. True when the key was used.
bool HandleCancelKey(QKeyEvent* event, QPushButton* cancel);

// Esc clicks cancel; Enter (either key) is taken and does nothing, for editors whose fields use it
// or that have no default action. True when the key was used.
bool HandleCancelKeyKeepingEnter(QKeyEvent* event, QPushButton* cancel);

// Enter (either key) clicks confirm unless cancel has the focus, Esc clicks cancel. A disabled
// button ignores the click. True when the key was used.
bool HandleConfirmCancelKeys(QKeyEvent* event, QPushButton* confirm, QPushButton* cancel);

// Ticking show reveals the edit's text, clearing it masks the text again.
void BindShowText(QCheckBox* show, QLineEdit* edit);

// Moves a single-instance dialog under the window that calls it, so it opens above that window.
void AdoptCaller(QDialog* dialog, QWidget* caller);

// Shows a single-instance window that blocks no other above the window that opens it, as that
// window's own: opened from a modal dialog it must be, or the dialog blocks its input. Already
// shown for that owner it only comes to the front, keeping what is being edited in it; a new
// owner takes it over (which hides it and shows it again).
void ShowOwnedBy(QWidget* window, QWidget* owner);
