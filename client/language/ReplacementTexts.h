#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>

class hvDataGet;

// The server's own wordings of channel join and leave lines for one language. A line is one text
// for both genders or "male;female".
struct sReplaceSystemMessagesLangItem {
    QString LanguageName;
    QStringList JoinLines;
    QStringList LeaveLines;
};

// The store holds wordings for at most 10 languages at once; the first `count` items are valid.
constexpr int kMaxReplacementLanguages = 10;
void ClearReplacementItems(sReplaceSystemMessagesLangItem* items, int& count);
// Fills the store from the body of server code 93. An empty body, or one that announces more
// than 10 languages, leaves the store empty.
void FillReplacementItems(hvDataGet& data, sReplaceSystemMessagesLangItem* items, int& count);
// The server's wording for event kind 2 (join) or 3 (leave) in the named language, chosen by
// the variant byte and the female flag; false when the store has none for that language and
// kind (the caller then uses the language file's text).
bool FindReplacementText(const sReplaceSystemMessagesLangItem* items, int count, const QString& language, int kind,
                         int female, uint8_t variant, QString& text);

// Which of n equal bands of the byte range 0..255 the value falls in (0..n-1).
int MapVariantByteToIndex(uint8_t value, int n);
// The male part (female 0), the female part (female 1) or the whole line (anything else) of a
// "male;female" line; a line without ";" is the same for everyone.
QString SelectGenderText(const QString& line, int female);
