#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "client/language/LangString.h"
#include "client/language/ReplacementTexts.h"
#include "client/language/hvLanguageFile.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/Links.h"

class QAction;
class QMenu;
class QWidget;
class TfChatClient;
class hvDataGet;

// The main form's members for the loaded language file and text lookup. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class LanguagePart : public hvLinks, public hvLanguageTexts {
public:
    // Line index of the named section of the loaded language file, or an empty text.
    QString GetLangString(const QString& section, int index) const override;

    // The language files found beside the program, and one menu item for each under nLang.
    static constexpr int MaxLanguageMenuItems = 50;
    QStringList LanguageList;
    QAction* LanguageMenuItems[MaxLanguageMenuItems] = {};
    QMenu* nLang = nullptr;
    void ListLanguages();
    // Loads the file of the current language (falling back to English, then to the first listed
    // language), indexes it and hands the texts to every window. False when no file could be
    // loaded; the program then ends.
    bool LoadLanguage();
    // Whether a language file has been loaded and handed to the windows.
    bool LanguageLoaded = false;
    // A window built after the load takes the loaded texts.
    void ApplyLanguageToLateForm(QWidget* form, const char* className);
    void LanguageItemClick(QAction* sender);
    // The path of a language's file, the file name matched without regard to case as the
    // settings name it; empty when there is none.
    QString LanguageFilePath(const QString& name) const;
    // The program folder (ends with "/"); the running program's own folder until start-up has set it.
    QString ProgramFolderPath() const;

    // The lines and section index of the loaded file.
    hvLanguageFile LanguageFile;

    // Windows that set their texts from the language file register here; every load calls them
    // in registration order, after the file has been indexed.
    using LanguageApplier = std::function<void()>;
    void AddLanguageApplier(LanguageApplier applier);
    // Calls the registered appliers in order; the form's hand-out of a load calls it.
    void RunLanguageAppliers();

    // The server's replacement texts for channel join and leave lines.
    sReplaceSystemMessagesLangItem ReplacementTexts[kMaxReplacementLanguages];
    int ReplacementTextsCount = 0;
    uint8_t EventVariantByte = 0;
    void ClearReplacementTexts();
    // Server code 93.
    void HandleReplacementTexts(hvDataGet& data);
    QString GetChannelEventText(int kind, int female) const;

public:
    LanguagePart();
    ~LanguagePart();

private:
    std::vector<LanguageApplier> appliers_;
};

