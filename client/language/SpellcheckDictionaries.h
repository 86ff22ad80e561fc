#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The dictionaries the spell checker loads from a program folder's Spellcheck folder: none when
// spell checking is off; else "en_US", "ru_RU", the one of the language (Ukrainian, German,
// Italian) and then every other dictionary found there, in the folder's order.
QStringList SpellcheckDictionaryNames(const QString& programFolder, const QString& language, bool enabled);
// The same for a dictionary folder given directly (ends with "/").
QStringList SpellcheckDictionaryNamesIn(const QString& folder, const QString& language, bool enabled);

// The spell checker's dictionaries (base names such as "en_US") in loading order, and whether
// each could be loaded; rebuilt at the end of every language load.
struct sSpellcheckDictionaries {
    QStringList Names;
    QList<bool> Loaded;
};
extern sSpellcheckDictionaries SpellcheckDictionaries;

// Rebuilds the list for the language and the spell-check setting. A dictionary whose files
// cannot be read stays in the list, unloaded; nothing is reported.
void LoadSpellcheckDictionaries(const QString& programFolder, const QString& language, bool enabled);
