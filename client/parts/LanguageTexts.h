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
