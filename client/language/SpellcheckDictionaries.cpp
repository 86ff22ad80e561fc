#include "client/language/SpellcheckDictionaries.h"

#include <QDir>
#include <QFileInfo>

sSpellcheckDictionaries SpellcheckDictionaries;

QStringList SpellcheckDictionaryNames(const QString& programFolder, const QString& language, bool enabled)
{
    return SpellcheckDictionaryNamesIn(programFolder + QStringLiteral("Spellcheck/"), language, enabled);
}

QStringList SpellcheckDictionaryNamesIn(const QString& folder, const QString& language, bool enabled)
{
    QStringList names;
    if (!enabled)
        return names;
    names << QStringLiteral("en_US") << QStringLiteral("ru_RU");
    // Only the letters A to Z are lowered, as the language names are compared.
    QString lower = language;
    for (QChar& ch : lower)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + 32);
    if (lower == QLatin1String("ukrainian"))
        names << QStringLiteral("uk_UA");
    else if (lower == QLatin1String("german"))
        names << QStringLiteral("de_DE");
    else if (lower == QLatin1String("italian"))
        names << QStringLiteral("it_IT");
    static const QStringList known = {QStringLiteral("ru_RU.aff"), QStringLiteral("en_US.aff"),
                                      QStringLiteral("de_DE.aff"), QStringLiteral("it_IT.aff"),
                                      QStringLiteral("uk_UA.aff")};
    // Every file is listed and the ".aff" ones kept below: a name filter would build a pattern
    // matcher for one suffix.
    const QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : found) {
        if (known.contains(file) || file.size() <= 4 || !file.endsWith(QLatin1String(".aff")))
            continue;
        names << file.left(file.size() - 4);
    }
    return names;
}

void LoadSpellcheckDictionaries(const QString& programFolder, const QString& language, bool enabled)
{
    SpellcheckDictionaries.Names = SpellcheckDictionaryNames(programFolder, language, enabled);
    SpellcheckDictionaries.Loaded.clear();
    for (const QString& name : SpellcheckDictionaries.Names) {
        const QString base = programFolder + QStringLiteral("Spellcheck/") + name;
        SpellcheckDictionaries.Loaded << (QFileInfo(base + QStringLiteral(".aff")).isReadable()
                                          && QFileInfo(base + QStringLiteral(".dic")).isReadable());
    }
}
