// The main settings' store: every change goes through it, its listeners hear once per change with
// what changed and never of a value set to what it was, and its load and save give the file the
// same bytes as reading and writing the record by itself.
#include <gtest/gtest.h>
#include "tests/shell/IniLines.h"

#include <QStringList>

#include <vector>

#include "client/shell/MainSettingsStore.h"
#include "platform/IniFile.h"

namespace {

// Records what each change told: the record before and after.
struct ChangeLog {
    std::vector<sMainSettingsRecord> before;
    std::vector<sMainSettingsRecord> after;

    hvMainSettingsStore::Listener Listener()
    {
        return [this](const sMainSettingsChange& change) {
            before.push_back(change.before);
            after.push_back(change.after);
        };
    }
    size_t Count() const { return after.size(); }
};

// Several kinds of field: a switch, a number of a narrow type, a text, a font and a digest.
TEST(MainSettingsStore, SetTellsOncePerChangeAndNeverForTheSameValue)
{
    struct Case {
        const char* name;
        std::function<bool(hvMainSettingsStore&)> set;           // sets a value the field does not hold
        std::function<bool(hvMainSettingsStore&)> same;          // sets the value it holds then
        std::function<bool(const sMainSettingsChange&)> changed; // the change names that field
    };
    sFontSettings font;
    font.Name = QStringLiteral("Serif");
    font.Size = 11;
    const Case cases[] = {
        {"switch", [](auto& s) { return s.Set(&sMainSettingsRecord::Sounds, false); },
         [](auto& s) { return s.Set(&sMainSettingsRecord::Sounds, false); },
         [](const auto& c) { return c.Changed(&sMainSettingsRecord::Sounds); }},
        {"narrow number", [](auto& s) { return s.Set(&sMainSettingsRecord::UserListItemSize, 0); },
         [](auto& s) { return s.Set(&sMainSettingsRecord::UserListItemSize, 0); },
         [](const auto& c) { return c.Changed(&sMainSettingsRecord::UserListItemSize); }},
        {"text", [](auto& s) { return s.Set(&sMainSettingsRecord::Language, QStringLiteral("Deutsch")); },
         [](auto& s) { return s.Set(&sMainSettingsRecord::Language, QStringLiteral("Deutsch")); },
         [](const auto& c) { return c.Changed(&sMainSettingsRecord::Language); }},
        {"font", [font](auto& s) { return s.Set(&sMainSettingsRecord::Font2, font); },
         [font](auto& s) { return s.Set(&sMainSettingsRecord::Font2, font); },
         [](const auto& c) { return c.Changed(&sMainSettingsRecord::Font2); }},
        {"digest", [](auto& s) { return s.Set(&sMainSettingsRecord::DesktopPassword, QByteArray(16, '\x07')); },
         [](auto& s) { return s.Set(&sMainSettingsRecord::DesktopPassword, QByteArray(16, '\x07')); },
         [](const auto& c) { return c.Changed(&sMainSettingsRecord::DesktopPassword); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hvMainSettingsStore store;
        const sMainSettingsRecord defaults;
        ChangeLog log;
        store.Listen(log.Listener());

        EXPECT_TRUE(c.set(store));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.before[0] == defaults);
        EXPECT_TRUE(log.after[0] == store.Values());
        EXPECT_TRUE(c.changed(sMainSettingsChange{log.before[0], log.after[0]}));
        EXPECT_FALSE((sMainSettingsChange{log.before[0], log.after[0]}.Changed(&sMainSettingsRecord::Smilies)));

        EXPECT_FALSE(c.same(store));
        EXPECT_EQ(log.Count(), 1u) << "a value set to what it holds tells nobody";
    }
}

TEST(MainSettingsStore, AnEditTellsOnceWhenItsLastOpenEditEnds)
{
    hvMainSettingsStore store;
    ChangeLog log;
    store.Listen(log.Listener());
    {
        const auto edit = store.Change();
        edit->Sounds = false;
        edit->SoundEvents[3] = !edit->SoundEvents[3];
        {
            const auto inner = store.Change();
            inner->TrayPopupMessagesTime = 9;
        }
        EXPECT_TRUE(store.Set(&sMainSettingsRecord::Smilies, false));
        EXPECT_EQ(log.Count(), 0u) << "nothing is told while the edit is open";
        EXPECT_EQ(store.Values().TrayPopupMessagesTime, 9) << "readers see the edit at once";
    }
    ASSERT_EQ(log.Count(), 1u);
    const sMainSettingsChange change{log.before[0], log.after[0]};
    EXPECT_TRUE(change.Changed(&sMainSettingsRecord::Sounds));
    EXPECT_TRUE(change.Changed(&sMainSettingsRecord::SoundEvents));
    EXPECT_TRUE(change.Changed(&sMainSettingsRecord::TrayPopupMessagesTime));
    EXPECT_TRUE(change.Changed(&sMainSettingsRecord::Smilies));
    EXPECT_FALSE(change.Changed(&sMainSettingsRecord::Pictures));

    // An edit that puts back what it changed, or changes nothing, tells nobody.
    {
        const auto edit = store.Change();
        edit->Sounds = true;
        edit->Sounds = false;
    }
    { const auto edit = store.Change(); }
    EXPECT_EQ(log.Count(), 1u);

    // An empty edit (no main form) changes nothing and tells nobody.
    const hvMainSettingsStore::Edit none;
    EXPECT_FALSE(bool(none));
}

TEST(MainSettingsStore, ListenersComeAndGo)
{
    hvMainSettingsStore store;
    ChangeLog first;
    ChangeLog second;
    const int a = store.Listen(first.Listener());
    int b = 0;
    // The first listener changes the settings again and makes the second one leave: the second
    // does not hear the change it left during, and the first hears its own change once, after.
    store.Listen([&](const sMainSettingsChange& change) {
        if (change.Changed(&sMainSettingsRecord::Sounds)) {
            store.Forget(b);
            store.Set(&sMainSettingsRecord::Smilies, false);
        }
    });
    b = store.Listen(second.Listener());

    store.Set(&sMainSettingsRecord::Sounds, false);
    ASSERT_EQ(first.Count(), 2u);
    EXPECT_FALSE(first.after[0].Sounds);
    EXPECT_TRUE(first.after[0].Smilies) << "each hears a change with the values it ended with";
    EXPECT_FALSE(first.after[1].Smilies);
    EXPECT_EQ(second.Count(), 0u);

    store.Forget(a);
    store.Set(&sMainSettingsRecord::Sounds, true);
    EXPECT_EQ(first.Count(), 2u);
    EXPECT_TRUE(store.Values().Sounds);
}

// Three listeners, one of which changes another setting when told of the first change: wherever
// it stands, every listener hears the first change as it ended and then the second, in that
// order, so that what each heard last is what the settings hold.
TEST(MainSettingsStore, AListenerThatChangesASettingChangesNothingTheOthersAreTold)
{
    sMainSettingsRecord first;   // the first change: the sounds off
    first.Sounds = false;
    sMainSettingsRecord second = first;   // the listener's own: the emoticons off
    second.Smilies = false;
    for (int changer = 0; changer < 3; ++changer) {
        SCOPED_TRACE(changer);
        hvMainSettingsStore store;
        ChangeLog logs[3];
        for (int i = 0; i < 3; ++i) {
            store.Listen([&, i](const sMainSettingsChange& change) {
                logs[i].Listener()(change);
                if (i == changer && change.Changed(&sMainSettingsRecord::Sounds))
                    store.Set(&sMainSettingsRecord::Smilies, false);
            });
        }
        store.Set(&sMainSettingsRecord::Sounds, false);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(logs[i].Count(), 2u);
            EXPECT_TRUE(logs[i].before[0] == sMainSettingsRecord());
            EXPECT_TRUE(logs[i].after[0] == first);
            EXPECT_TRUE(logs[i].before[1] == first);
            EXPECT_TRUE(logs[i].after[1] == second);
        }
        EXPECT_TRUE(store.Values() == second);
    }
}

// Changed and changed back by a listener while the others are told: nothing more is told, and
// the next change is told as usual.
TEST(MainSettingsStore, AChangeUndoneWhileToldIsNotTold)
{
    hvMainSettingsStore store;
    ChangeLog log;
    store.Listen([&](const sMainSettingsChange& change) {
        if (change.Changed(&sMainSettingsRecord::Sounds)) {
            store.Set(&sMainSettingsRecord::Smilies, false);
            store.Set(&sMainSettingsRecord::Smilies, true);
        }
    });
    store.Listen(log.Listener());
    store.Set(&sMainSettingsRecord::Sounds, false);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.after[0].Smilies);
    store.Set(&sMainSettingsRecord::Pictures, false);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_FALSE(log.after[1].Pictures);
    EXPECT_TRUE(log.before[1] == log.after[0]);
}

// The store's load and save give the file what reading and writing the record by itself gave:
// the same values read, the same lines in the same order, the same corrections told.
TEST(MainSettingsStore, LoadAndSaveWriteTheFileAsTheRecordDid)
{
    const QStringList lines = {
        QStringLiteral("[Main]"),
        QStringLiteral("Language=Deutsch"),
        QStringLiteral("Sounds=0"),
        QStringLiteral("SkinScale=7"),
        QStringLiteral("UserListItemSize=2"),
        QStringLiteral("[Font2]"),
        QStringLiteral("Name=Serif"),
        QStringLiteral("Size=13"),
        QStringLiteral("[Desktop]"),
        QStringLiteral("Password=00112233445566778899AABBCCDDEEFF"),
    };
    TMemIniFile plainIni = IniFromLines(lines);
    sMainSettingsRecord plain;
    const bool plainCorrected = ReadMainSettings(plainIni, plain, SettingsTestEnvironment());

    TMemIniFile storeIni = IniFromLines(lines);
    hvMainSettingsStore store;
    ChangeLog log;
    store.Listen(log.Listener());
    const bool storeCorrected = store.Load(storeIni, SettingsTestEnvironment());
    EXPECT_EQ(storeCorrected, plainCorrected);
    EXPECT_TRUE(store.Values() == plain);
    EXPECT_EQ(storeIni.ToFileBytes(), plainIni.ToFileBytes());
    ASSERT_EQ(log.Count(), 1u) << "the load is one change";
    EXPECT_EQ(store.Values().Language, QStringLiteral("Deutsch"));
    EXPECT_EQ(store.Values().SkinScale, 7);

    plain.TrayPopupMessagesTime = 12;
    store.Set(&sMainSettingsRecord::TrayPopupMessagesTime, 12);
    WriteMainSettings(plainIni, plain);
    store.Save(storeIni);
    EXPECT_EQ(storeIni.ToFileBytes(), plainIni.ToFileBytes());
    EXPECT_TRUE(store.Values() == plain);
    // The save writes the out-of-range scale once and then takes it as automatic: a change.
    EXPECT_EQ(store.Values().SkinScale, 0);
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_TRUE((sMainSettingsChange{log.before[2], log.after[2]}.Changed(&sMainSettingsRecord::SkinScale)));

    // The next save writes the automatic scale, as the record's did, and changes nothing more.
    const QByteArray once = storeIni.ToFileBytes();
    WriteMainSettings(plainIni, plain);
    store.Save(storeIni);
    EXPECT_EQ(storeIni.ToFileBytes(), plainIni.ToFileBytes());
    EXPECT_NE(storeIni.ToFileBytes(), once);
    EXPECT_EQ(log.Count(), 3u);
}

// A part that follows a setting leaves the file's load to the start-up: the load is told as one
// only when it is the whole change, and what a listener changes meanwhile is a change like any.
TEST(MainSettingsStore, OnlyALoadOfItsOwnIsToldAsTheFileRead)
{
    hvMainSettingsStore store;
    std::vector<bool> loaded;
    store.Listen([&](const sMainSettingsChange& change) {
        loaded.push_back(change.loaded);
        // Told of the load, a listener sets a setting of its own.
        if (change.loaded)
            store.Set(&sMainSettingsRecord::TrayPopupMessagesTime, 9);
    });
    TMemIniFile ini = IniFromLines({QStringLiteral("[Main]"), QStringLiteral("Sounds=0")});
    store.Load(ini, SettingsTestEnvironment());
    EXPECT_EQ(loaded, (std::vector<bool>{true, false}));

    loaded.clear();
    store.Set(&sMainSettingsRecord::Sounds, true);
    EXPECT_EQ(loaded, std::vector<bool>{false});

    loaded.clear();
    {
        const auto edit = store.Change();
        edit->Smilies = !edit->Smilies;
        store.Load(ini, SettingsTestEnvironment());
    }
    EXPECT_EQ(loaded, std::vector<bool>{false}) << "a load inside a wider edit";

    loaded.clear();
    store.Load(ini, SettingsTestEnvironment());
    EXPECT_TRUE(loaded.empty()) << "a load that changed nothing tells nothing";
    store.Set(&sMainSettingsRecord::Sounds, true);
    EXPECT_EQ(loaded, std::vector<bool>{false}) << "a load that told nothing leaves no mark";
}

}  // namespace
