#pragma once
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The main window's spell checker over Hunspell: a list of dictionaries, each named by its base
// name and read from <name>.aff and <name>.dic of one folder. A word is accepted when any loaded
// dictionary accepts it; with no dictionary loaded every word is accepted and nothing is
// suggested, so a missing dictionary turns the checks off instead of failing.
class hvSpellCheck {
public:
    hvSpellCheck();
    ~hvSpellCheck();
    hvSpellCheck(const hvSpellCheck&) = delete;
    hvSpellCheck& operator=(const hvSpellCheck&) = delete;

    void Clear();
    // Adds the dictionary to the list and loads it; false (it stays listed, unloaded) when its
    // files are missing or unreadable.
    bool AddDictionary(const QString& folder, const QString& name);
    // Lists the dictionary now and loads it when a check, a suggestion or a count first needs
    // it, or when LoadPending runs: reading a dictionary takes longer than showing the window.
    void AddDictionaryLater(const QString& folder, const QString& name);
    void LoadPending() const;
    bool HasPending() const;
    QStringList Names() const;
    int LoadedCount() const;
    bool Active() const { return LoadedCount() > 0; }

    bool Check(const QString& word) const;
    // The suggestions of the first loaded dictionary that has any, in its order.
    QStringList Suggest(const QString& word) const;

private:
    struct Dictionary;
    static bool Load(Dictionary& d);
    // Loading a listed dictionary on first use changes no answer, so it happens in const calls.
    mutable std::vector<std::unique_ptr<Dictionary>> dictionaries;
};

// The dictionaries named for a language as the language load picks them: "en_US", "ru_RU", the
// language's own ("uk_UA", "de_DE" or "it_IT") and every further .aff file of the folder in the
// order the folder lists them. Empty when spell checking is off.
QStringList SpellDictionaryNames(const QString& folder, const QString& language, bool enabled);

extern hvSpellCheck SpellChecker;
