#pragma once
#include <QString>

class QWidget;
class hvUsersList;

// Sets the texts of every window that takes them from the loaded language file and exists.
void ApplyLanguageToForms(const QString& languageName);
// The texts of one window built after the language was loaded.
void ApplyLanguageToForm(QWidget* form, const char* formClass, const QString& languageName);
// The one instance of a window class the binding table names; null while it does not exist.
QWidget* LanguageFormOf(const char* formClass);
// The fast-search prompt, the options menu's items and the column titles of one user list.
void ApplyLanguageToUserList(hvUsersList& list);
// The hints of the main panel's buttons and of the account-name and presence-state panels.
void ApplyLanguageToMainPanel();
