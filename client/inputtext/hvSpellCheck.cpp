/*
 * Keeps a list of Hunspell dictionaries and answers whether a word is spelled right and what could
 * replace it. An entry is either read when it is added or marked pending; a check, a suggestion or
 * a count reads the pending ones first, so the first such call bears the reading time. Words go to
 * Hunspell in the byte encoding the dictionary declares, and suggestions come back through the
 * same encoding. Nothing here takes a lock, so calls on one object have to stay on one thread or
 * be serialized.
 */
#include "client/inputtext/hvSpellCheck.h"
#include "client/language/SpellcheckDictionaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/SystemLibraries.h"

#include <hunspell.h>

hvSpellCheck SpellChecker;

namespace {
struct SpellerEnd {
    void operator()(Hunhandle* speller) const { HV_LAZY(HunspellLibrary, Hunspell_destroy)(speller); }
};
}  // namespace

// An entry is in one of three states: pending without a speller, loaded with one, or tried without
// success, when pending is false and speller is null. Lookups skip the last kind, though Names
// still lists it.
struct hvSpellCheck::Dictionary {
    QString name;
    QString folder;
    bool pending = false;       // listed, not read yet
    std::unique_ptr<Hunhandle, SpellerEnd> speller;
    QString encoding;
    bool utf8 = true;

    // Call it after Load has set encoding and utf8: Hunspell matches bytes, so a word in another
    // encoding would not match the dictionary's own entries.
    std::string Encode(const QString& text) const
    {
        if (utf8)
            return text.toStdString();
        QStringEncoder encoder(encoding.toLatin1().constData());
        const QByteArray bytes = encoder(text);
        return std::string(bytes.constData(), size_t(bytes.size()));
    }
    QString Decode(const std::string& text) const
    {
        if (utf8)
            return QString::fromStdString(text);
        QStringDecoder decoder(encoding.toLatin1().constData());
        return decoder(QByteArray::fromStdString(text));
    }
};

hvSpellCheck::hvSpellCheck() = default;
hvSpellCheck::~hvSpellCheck() = default;

void hvSpellCheck::Clear() { dictionaries.clear(); }

bool hvSpellCheck::AddDictionary(const QString& folder, const QString& name)
{
    auto d = std::make_unique<Dictionary>();
    d->name = name;
    d->folder = folder;
    const bool loaded = Load(*d);
    dictionaries.push_back(std::move(d));
    return loaded;
}

void hvSpellCheck::AddDictionaryLater(const QString& folder, const QString& name)
{
    auto d = std::make_unique<Dictionary>();
    d->name = name;
    d->folder = folder;
    d->pending = true;
    dictionaries.push_back(std::move(d));
}

bool hvSpellCheck::HasPending() const
{
    for (const auto& d : dictionaries)
        if (d->pending)
            return true;
    return false;
}

void hvSpellCheck::LoadPending() const
{
    for (const auto& d : dictionaries)
        if (d->pending)
            Load(*d);
}

bool hvSpellCheck::Load(Dictionary& d)
{
    // Cleared before the files are tried, so a dictionary that fails is not read again on every
    // later check.
    d.pending = false;
    const QString base = QDir(d.folder).filePath(d.name);
    const QString aff = base + QStringLiteral(".aff");
    const QString dic = base + QStringLiteral(".dic");
    // Hunspell reads the files itself; make sure they are there and readable first, since it
    // reports a missing file only on stderr.
    QFile a(aff), b(dic);
    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) {
        d.speller.reset(HV_LAZY(HunspellLibrary, Hunspell_create)(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()));
        if (!d.speller)
            return false;
        const char* encoding = HV_LAZY(HunspellLibrary, Hunspell_get_dic_encoding)(d.speller.get());
        d.encoding = QString::fromLatin1(encoding ? encoding : "");
        d.utf8 = d.encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (!d.utf8 && !QStringDecoder(d.encoding.toLatin1().constData()).isValid())
            d.speller.reset();  // an encoding we cannot convert to: better no checks than wrong ones
    }
    return d.speller != nullptr;
}

QStringList hvSpellCheck::Names() const
{
    QStringList names;
    for (const auto& d : dictionaries)
        names.append(d->name);
    return names;
}

int hvSpellCheck::LoadedCount() const
{
    LoadPending();
    int n = 0;
    for (const auto& d : dictionaries)
        if (d->speller)
            ++n;
    return n;
}

bool hvSpellCheck::Check(const QString& word) const
{
    LoadPending();
    // Tells a word that every loaded dictionary refused, which gives false, from a word that no
    // dictionary could judge, which counts as correct.
    bool any = false;
    for (const auto& d : dictionaries) {
        if (!d->speller)
            continue;
        any = true;
        if (HV_LAZY(HunspellLibrary, Hunspell_spell)(d->speller.get(), d->Encode(word).c_str()) != 0)
            return true;
    }
    return !any;
}

QStringList hvSpellCheck::Suggest(const QString& word) const
{
    LoadPending();
    for (const auto& d : dictionaries) {
        if (!d->speller)
            continue;
        QStringList out;
        char** list = nullptr;
        const int n = HV_LAZY(HunspellLibrary, Hunspell_suggest)(d->speller.get(), &list, d->Encode(word).c_str());
        // Decode copies each string before the list goes back to Hunspell, which allocated it and
        // has to free it.
        for (int i = 0; i < n; ++i)
            out.append(d->Decode(list[i]));
        if (list)
            HV_LAZY(HunspellLibrary, Hunspell_free_list)(d->speller.get(), &list, n);
        if (!out.isEmpty())
            return out;
    }
    return {};
}

QStringList SpellDictionaryNames(const QString& folder, const QString& language, bool enabled)
{
    // One rule for which dictionaries load: the settings dialog lists the same ones.
    return SpellcheckDictionaryNamesIn(folder, language, enabled);
}
