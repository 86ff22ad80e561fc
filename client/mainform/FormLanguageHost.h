#pragma once

#include "client/parts/LanguageHost.h"
#include "client/parts/Links.h"

// The main form's side of the language part: the language setting lives with the main settings,
// and a loaded file's texts go to the menus, every window, the user lists and the spelling.
class FormLanguageHost final : public hvLanguageHost, public hvLinks {
public:
    QString ProgramFolder() const override;
    QString LanguageSetting() const override;
    void SetLanguageSetting(const QString& name) override;
    void SaveLanguageSetting() override;
    void LanguageFileMissing() override;
    void HandOutLanguage(const QString& languageName) override;
    void ApplyLanguageToForm(QWidget* form, const char* className, const QString& languageName) override;
};
