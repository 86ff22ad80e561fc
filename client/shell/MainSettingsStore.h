#pragma once

// The main settings of the running client and the one way to change them. Reading is a const
// reference to the record; a change goes through Set (one field) or an edit (several fields at
// once), and whoever listens hears of it once, with the record before and after, and not at all
// when nothing changed. What the server locked is refused where it always was: by the controls
// and menu items that offer the change. Writing the file is a step of its own (Save), taken where
// the program always took it.

#include "client/shell/MainSettings.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class TMemIniFile;

// What one change did to the main settings.
struct sMainSettingsChange {
    const sMainSettingsRecord& before;
    const sMainSettingsRecord& after;
    // The change is the settings file being read: what the program does with the values it
    // starts with is a start-up step of its own, so a part that follows a setting waits for the
    // next change.
    bool loaded = false;

    template <class T>
    bool Changed(T sMainSettingsRecord::*field) const
    {
        if constexpr (std::is_array_v<T>)
            return !std::ranges::equal(before.*field, after.*field);
        else
            return !(before.*field == after.*field);
    }
};

class hvMainSettingsStore {
public:
    class Edit;
    using Listener = std::function<void(const sMainSettingsChange&)>;

    hvMainSettingsStore() = default;
    hvMainSettingsStore(const hvMainSettingsStore&) = delete;
    hvMainSettingsStore& operator=(const hvMainSettingsStore&) = delete;

    const sMainSettingsRecord& Values() const { return values_; }

    // Sets one field; false (and nobody told) when it already held that value.
    template <class T>
    bool Set(T sMainSettingsRecord::*field, const std::type_identity_t<T>& value);

    // Several fields changed as one: the listeners hear once, when the last open edit ends.
    Edit Change();

    // Tells listener of every change from now on; the number forgets it again.
    int Listen(Listener listener);
    void Forget(int listener);

    // The file: the load reads every key (and tells of what it changed); true when the load itself
    // changed a key of the file, so that the caller writes it back. The save writes every saved key
    // in its fixed order.
    bool Load(TMemIniFile& ini, const MainSettingsEnvironment& env);
    void Save(TMemIniFile& ini);

private:
    void Begin();
    void End();
    void Tell(const sMainSettingsRecord& before, bool loaded);

    sMainSettingsRecord values_;
    std::unique_ptr<sMainSettingsRecord> before_;   // while an edit is open
    int openEdits_ = 0;
    bool loading_ = false;   // the open edit is the file's load
    // While the listeners are being told of a change, a change one of them makes waits until
    // every listener has heard the first: it is told next, from the values the first ended with.
    bool telling_ = false;
    bool changedWhileTelling_ = false;
    bool changedWhileTellingByLoads_ = true;   // every change made meanwhile was a load
    int nextListener_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
};

// An open change of the main settings: reach the record through it; the listeners hear of what
// changed when it ends. One made empty changes nothing (a window without a main form).
class hvMainSettingsStore::Edit {
public:
    Edit() = default;
    explicit Edit(hvMainSettingsStore& store) : store_(&store) { store_->Begin(); }
    ~Edit()
    {
        if (store_)
            store_->End();
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

    explicit operator bool() const { return store_ != nullptr; }
    sMainSettingsRecord& operator*() const { return store_->values_; }
    sMainSettingsRecord* operator->() const { return &store_->values_; }

private:
    hvMainSettingsStore* store_ = nullptr;
};

inline hvMainSettingsStore::Edit hvMainSettingsStore::Change() { return Edit(*this); }

// Defined here, where the edit it opens is a whole class.
template <class T>
bool hvMainSettingsStore::Set(T sMainSettingsRecord::*field, const std::type_identity_t<T>& value)
{
    static_assert(!std::is_array_v<T>, "an array field changes through an edit");
    if (values_.*field == value)
        return false;
    Edit edit(*this);
    values_.*field = value;
    return true;
}
