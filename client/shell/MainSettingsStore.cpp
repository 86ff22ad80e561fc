#include "client/shell/MainSettingsStore.h"

#include <algorithm>
#include <utility>

bool hvMainSettingsStore::Load(TMemIniFile& ini, const MainSettingsEnvironment& env)
{
    // Only a load that is the whole change is told as one; a load inside a wider edit is a part
    // of that edit's change.
    loading_ = openEdits_ == 0;
    Edit edit(*this);
    return ReadMainSettings(ini, *edit, env);
}

void hvMainSettingsStore::Save(TMemIniFile& ini)
{
    // The save sets an out-of-range skin scale back to automatic once it is written.
    Edit edit(*this);
    WriteMainSettings(ini, *edit);
}

int hvMainSettingsStore::Listen(Listener listener)
{
    const int number = nextListener_++;
    listeners_.emplace_back(number, std::move(listener));
    return number;
}

void hvMainSettingsStore::Forget(int listener)
{
    std::erase_if(listeners_, [listener](const auto& l) { return l.first == listener; });
}

void hvMainSettingsStore::Begin()
{
    if (openEdits_++ == 0)
        before_ = std::make_unique<sMainSettingsRecord>(values_);
}

void hvMainSettingsStore::End()
{
    if (--openEdits_ > 0)
        return;
    const std::unique_ptr<sMainSettingsRecord> before = std::move(before_);
    const bool loaded = std::exchange(loading_, false);
    if (*before == values_)
        return;
    if (telling_) {
        changedWhileTelling_ = true;
        changedWhileTellingByLoads_ = changedWhileTellingByLoads_ && loaded;
        return;
    }
    Tell(*before, loaded);
}

void hvMainSettingsStore::Tell(const sMainSettingsRecord& before, bool loaded)
{
    // (A listener does not throw: it is told from an edit's end, in a destructor.)
    telling_ = true;
    changedWhileTelling_ = false;
    changedWhileTellingByLoads_ = true;
    sMainSettingsRecord told = before;
    for (;;) {
        // Every listener hears this change as it ended, even when one before it changes the
        // settings again; that change is told after this one, to everybody, in the same order.
        // A listener that left meanwhile is not called.
        const sMainSettingsRecord after = values_;
        const sMainSettingsChange change{told, after, loaded};
        const auto listeners = listeners_;
        for (const auto& [number, listener] : listeners) {
            const bool stillListening =
                std::any_of(listeners_.begin(), listeners_.end(), [n = number](const auto& l) { return l.first == n; });
            if (stillListening)
                listener(change);
        }
        // Changed and changed back while being told: nothing more to tell.
        if (!std::exchange(changedWhileTelling_, false) || after == values_)
            break;
        loaded = std::exchange(changedWhileTellingByLoads_, true);
        told = after;
    }
    telling_ = false;
}
