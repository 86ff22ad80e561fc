#pragma once

// What the language part asks of the form whose windows take the loaded texts: the setting that
// names the language, and the hand-out of a loaded file to the menus and windows. The main form
// implements it, so the language part knows no window and no other part.

#include <QString>

class QWidget;

class hvLanguageHost {
public:
    // The program folder as start-up set it (may be empty before that).
    virtual QString ProgramFolder() const = 0;
    // The setting that names the language (a language file's name without ".lng").
    virtual QString LanguageSetting() const = 0;
    virtual void SetLanguageSetting(const QString& name) = 0;
    // Writes the settings file that holds the language setting.
    virtual void SaveLanguageSetting() = 0;
    // No language file could be loaded: tells the user, and the program ends.
    virtual void LanguageFileMissing() = 0;
    // Hands the loaded file's texts to the main form's menus, every window that exists (the
    // language part's appliers among them, through RunLanguageAppliers) and the spelling.
    virtual void HandOutLanguage(const QString& languageName) = 0;
    // Gives one window built after the load its texts.
    virtual void ApplyLanguageToForm(QWidget* form, const char* className, const QString& languageName) = 0;

protected:
    ~hvLanguageHost() = default;
};

// What links.languageHost() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvLanguageHost& LanguageHostOf(const hvLinks& links);
