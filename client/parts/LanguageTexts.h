#pragma once

#include <QString>

// The loaded language file as the windows and features read their texts. The language part
// implements it; a file that only reads texts includes this header and not the language part's.
class hvLanguageTexts {
public:
    // Line `index` of the named section of the loaded language file, or an empty text.
    virtual QString GetLangString(const QString& section, int index) const = 0;

protected:
    ~hvLanguageTexts() = default;
};

// What links.languageTexts() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvLanguageTexts& LanguageTextsOf(const hvLinks& links);
