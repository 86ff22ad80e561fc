#pragma once
#include <QString>

// Sets the texts of every window that takes them from the loaded language file.
void ApplyLanguageToForms(const QString& languageName);
