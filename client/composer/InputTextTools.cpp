/*
 * Converts text between Latin and Cyrillic letters through pairs of equally ordered character
 * rows. Both the layout switch and the transliteration end in ReplaceByRows, which does the
 * substitution and leaves characters outside the rows alone. The direction of the layout switch is
 * shared by the whole process and turns over with each call.
 */
#include "client/composer/InputTextTools.h"

namespace {

bool keyboardLayoutToggle = true;

// Each position here must match the same key in cyrillicRow, or letters shift: "ghbdtn" becomes
// "привет".
const QString& latinRow()
{
    static const QString row = QStringLiteral("QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?~!@#$%^&*()_+qwertyuiop[]asdfghjkl;'zxcvbnm,./`");
    return row;
}

const QString& cyrillicRow()
{
    static const QString row = QString::fromUtf8("ЙЦУКЕНГШЩЗХЪ/ФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,Ё!\"№;%:?*()_+йцукенгшщзхъфывапролджэячсмитьбю.ё");
    return row;
}

} // namespace

QString ReplaceByRows(const QString& text, const QString& source, const QString& target)
{
    // Matching reads the original text, not the result. Otherwise "?" would turn into "," and
    // then, as that key, into "б".
    QString result = text;
    // A character takes the first row position that holds it: mark each position once done.
    std::vector<bool> done(size_t(text.size()), false);
    const qsizetype n = qMin(source.size(), target.size());
    for (qsizetype p = 0; p < n; ++p) {
        const QChar from = source.at(p);
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (!done[size_t(k)] && text.at(k) == from) {
                result[k] = target.at(p);
                done[size_t(k)] = true;
            }
        }
    }
    return result;
}

QString SwitchKeyboardLayout(const QString& text)
{
    const bool latinToCyrillic = keyboardLayoutToggle;
    keyboardLayoutToggle = !keyboardLayoutToggle;
    return latinToCyrillic ? ReplaceByRows(text, latinRow(), cyrillicRow())
                           : ReplaceByRows(text, cyrillicRow(), latinRow());
}

void SetKeyboardLayoutToggle(bool latinToCyrillic) { keyboardLayoutToggle = latinToCyrillic; }

QString TransliterateToCyrillic(const QString& text)
{
    // Longer groups must go first: "schuka" gives "щука" only because "sch" is replaced before
    // "ch". A mixed-case "Sh" matches no group and is converted letter by letter.
    static const std::pair<const char*, const char*> groups[] = {
        {"SCH", "Щ"}, {"sch", "щ"}, {"ZH", "Ж"}, {"zh", "ж"}, {"CH", "Ч"}, {"ch", "ч"}, {"SH", "Ш"}, {"sh", "ш"},
        {"YU", "Ю"}, {"yu", "ю"}, {"YA", "Я"}, {"ya", "я"}, {"YO", "Ё"}, {"yo", "ё"}, {"YE", "Е"}, {"ye", "е"}};
    QString result = text;
    for (const auto& [latin, cyrillic] : groups)
        result.replace(QLatin1String(latin), QString::fromUtf8(cyrillic), Qt::CaseSensitive);
    static const QString source = QStringLiteral("ABVGDEJZIKLMNOPRSTUFHCYabvgdejziklmnoprstufhcy");
    static const QString target = QString::fromUtf8("АБВГДЕЖЗИКЛМНОПРСТУФХЦЫабвгдежзиклмнопрстуфхцы");
    return ReplaceByRows(result, source, target);
}
