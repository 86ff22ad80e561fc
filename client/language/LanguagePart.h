#pragma once

#include <QString>

class TfChatClient;

// The main form's members for the loaded language file and text lookup. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class LanguagePart {
public:
    // Line index of the named section of the loaded language file, or an empty text.
    QString GetLangString(const QString& section, int index) const;

protected:
    LanguagePart() = default;
    ~LanguagePart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
