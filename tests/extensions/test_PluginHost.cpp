// The plug-in host: which files of the program's plug-in folder are listed and under what name,
// starting and stopping with the start list in Config/Plugins.ini, keys, unloading, and the
// report of a plug-in call that throws.
#include "tests/extensions/PluginFixture.h"

#include <QDir>
#include "client/extensions/ExtensionsPart.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/mainform/FoundationPart.h"

using namespace plugintest;

namespace {

QStringList Names(const QList<sPluginSlotInfo>& rows)
{
    QStringList out;
    for (const sPluginSlotInfo& r : rows)
        out << r.FileName + QLatin1Char('=') + r.DisplayName;
    return out;
}

TEST_F(PluginTest, ScanListsTheAcceptedKindsUnderTheirNamesAndUnloadsThem)
{
    Install(QStringLiteral("b.hvplug"));
    Install(QStringLiteral("a-kind1.hvplug"));      // kind 1: not listed
    Install(QStringLiteral("c-kind2.hvplug"));      // kind 2: listed
    Install(QStringLiteral("d-noname.hvplug"));     // no name: listed under its file name
    Install(QStringLiteral("e-throwscan.hvplug"));  // throws when asked: not listed
    Install(QStringLiteral("f.so"));                // not a plug-in file
    const QList<sPluginSlotInfo> rows = c().extensionsPart().ScanPlugins();
    EXPECT_EQ(Names(rows), (QStringList{"b.hvplug=Sample b.hvplug", "c-kind2.hvplug=Sample c-kind2.hvplug",
                                        "d-noname.hvplug=d-noname.hvplug"}));
    EXPECT_EQ(Plugins.count, 3u);
    for (const char* f : {"b.hvplug", "a-kind1.hvplug", "c-kind2.hvplug", "d-noname.hvplug", "e-throwscan.hvplug"})
        EXPECT_FALSE(IsLoaded(QString::fromLatin1(f))) << f << " stays loaded after the scan";
    for (const sPluginSlotInfo& r : rows) {
        EXPECT_FALSE(r.Started);
        EXPECT_TRUE(r.HasOptions);
        EXPECT_TRUE(r.HasAbout);
    }
    // Keys are distinct and in range.
    EXPECT_NE(Plugins.Slots[0].key, Plugins.Slots[1].key);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Plugins.Slots[size_t(i)].key >= 0 && Plugins.Slots[size_t(i)].key < 50000);
}

TEST_F(PluginTest, OnlyTheProgramsOwnPluginFolderIsLookedAt)
{
    // Plug-in files in the data folder and in the working folder are never listed or loaded.
    const QString dataPlugins = c().foundationPart().DataFolder + QStringLiteral("Plugins/");
    ASSERT_TRUE(QDir().mkpath(dataPlugins));
    Install(QStringLiteral("data.hvplug"), true, dataPlugins);
    QTemporaryDir work;
    Install(QStringLiteral("work.hvplug"), true, work.path() + QLatin1Char('/'));
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QList<sPluginSlotInfo> rows = c().extensionsPart().ScanPlugins();
    QDir::setCurrent(before);
    EXPECT_TRUE(rows.isEmpty());
    // A file name that is not a plain name of that folder is refused by the loader.
    Install(QStringLiteral("real.hvplug"));
    c().extensionsPart().ScanPlugins();
    ASSERT_EQ(Plugins.count, 1u);
    Plugins.Slots[0].fileName = QStringLiteral("../Plugins/real.hvplug");
    EXPECT_FALSE(Plugins.LoadPluginLibrary(0));
    Plugins.Slots[0].fileName = QStringLiteral("real.HVPLUG.txt");
    EXPECT_FALSE(Plugins.LoadPluginLibrary(0));
    Plugins.Slots[0].fileName = QStringLiteral("real.hvplug");
}

TEST_F(PluginTest, ThirtyTwoSlotsAtMost)
{
    for (int i = 0; i < 33; ++i)
        Install(QStringLiteral("p%1.hvplug").arg(i, 2, 10, QLatin1Char('0')));
    const QList<sPluginSlotInfo> rows = c().extensionsPart().ScanPlugins();
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows.last().FileName, QStringLiteral("p31.hvplug"));
    EXPECT_EQ(Plugins.FindPlugin(QStringLiteral("p32.hvplug")), -1);
    // One gone: the 33rd takes the free slot at the next scan.
    QFile::remove(PathOf(QStringLiteral("p05.hvplug")));
    const QList<sPluginSlotInfo> again = c().extensionsPart().ScanPlugins();
    ASSERT_EQ(again.size(), 32);
    EXPECT_EQ(again.last().FileName, QStringLiteral("p32.hvplug"));
}

TEST_F(PluginTest, StartHandsTheKeyAndCallbacksStopCallsStopAndUnloads)
{
    Install(QStringLiteral("s.hvplug"));
    SamplePluginState* s = ScanAndStart(QStringLiteral("s.hvplug"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->starts, 1);
    EXPECT_EQ(s->key, uint32_t(Plugins.Slots[0].key));
    EXPECT_EQ(s->request, &ProcessPluginRequest);
    EXPECT_EQ(s->getData, &GetDataForPlugin);
    EXPECT_TRUE(c().extensionsPart().PluginsLoaded());
    EXPECT_TRUE(c().extensionsPart().ScanPlugins().at(0).Started);
    // Holding the library ourselves keeps its state readable after the host lets go of it.
    void* hold = dlopen(QFile::encodeName(PathOf(QStringLiteral("s.hvplug"))).constData(), RTLD_NOW);
    c().extensionsPart().StopPluginSlot(0);
    EXPECT_EQ(s->stops, 1);
    EXPECT_EQ(Plugins.Slots[0].active, 0);
    dlclose(hold);
    EXPECT_FALSE(IsLoaded(QStringLiteral("s.hvplug")));
    // Only used slots start or stop.
    EXPECT_FALSE(c().extensionsPart().StartPlugin(-1));
    EXPECT_FALSE(c().extensionsPart().StartPlugin(int(Plugins.count)));
    c().extensionsPart().StopPluginSlot(int(Plugins.count));
    Plugins.RemovePlugin(int(Plugins.count));
    EXPECT_EQ(Plugins.count, 1u);
    // A second start loads it afresh with the same key.
    const int32_t key = Plugins.Slots[0].key;
    ASSERT_TRUE(c().extensionsPart().StartPlugin(0));
    EXPECT_EQ(Sample(QStringLiteral("s.hvplug"))->key, uint32_t(key));
}

TEST_F(PluginTest, SavedStartListStartsAndAFailedStartIsWrittenBackAsFalse)
{
    Install(QStringLiteral("on.hvplug"));
    Install(QStringLiteral("off.hvplug"));
    Install(QStringLiteral("x-nostart.hvplug"));
    Install(QStringLiteral("y-throwstart.hvplug"));
    WriteStartedIni(QStringLiteral("on.hvplug"), true);
    WriteStartedIni(QStringLiteral("x-nostart.hvplug"), true);
    WriteStartedIni(QStringLiteral("y-throwstart.hvplug"), true);
    c().extensionsPart().ScanPlugins();
    c().extensionsPart().StartSavedPlugins();
    EXPECT_TRUE(IsLoaded(QStringLiteral("on.hvplug")));
    EXPECT_FALSE(IsLoaded(QStringLiteral("off.hvplug")));
    EXPECT_FALSE(IsLoaded(QStringLiteral("x-nostart.hvplug"))) << "a library that did not start is not kept";
    EXPECT_FALSE(IsLoaded(QStringLiteral("y-throwstart.hvplug")));
    EXPECT_TRUE(StartedInIni(QStringLiteral("on.hvplug"), false));
    EXPECT_FALSE(StartedInIni(QStringLiteral("x-nostart.hvplug"), true));
    EXPECT_FALSE(StartedInIni(QStringLiteral("y-throwstart.hvplug"), true));
    // Both stay listed.
    EXPECT_EQ(Plugins.count, 4u);
    EXPECT_GE(Plugins.FindPlugin(QStringLiteral("x-nostart.hvplug")), 0);
}

TEST_F(PluginTest, TheOldSpellCheckerNeverStarts)
{
    Install(QStringLiteral("spell.hvplug"));
    c().extensionsPart().ScanPlugins();
    ASSERT_EQ(Plugins.count, 1u);
    EXPECT_EQ(Plugins.Slots[0].displayName, QStringLiteral("SpellChecker - проверка орфографии"));
    EXPECT_FALSE(c().extensionsPart().StartPlugin(0));
    EXPECT_FALSE(IsLoaded(QStringLiteral("spell.hvplug")));
}

TEST_F(PluginTest, ARenamedFileIsANewSlotWithANewKeyAndTheOldOneIsStopped)
{
    Install(QStringLiteral("old.hvplug"));
    ASSERT_NE(ScanAndStart(QStringLiteral("old.hvplug")), nullptr);
    const int32_t oldKey = Plugins.Slots[0].key;
    ASSERT_TRUE(QFile::rename(PathOf(QStringLiteral("old.hvplug")), PathOf(QStringLiteral("new.hvplug"))));
    const QList<sPluginSlotInfo> rows = c().extensionsPart().ScanPlugins();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].FileName, QStringLiteral("new.hvplug"));
    EXPECT_FALSE(rows[0].Started);
    EXPECT_NE(Plugins.Slots[0].key, oldKey);
    EXPECT_FALSE(IsLoaded(QStringLiteral("old.hvplug")));
}

TEST_F(PluginTest, TheMainFormsEndStopsAndUnloadsEveryPlugin)
{
    Install(QStringLiteral("a.hvplug"));
    Install(QStringLiteral("b.hvplug"));
    ASSERT_NE(ScanAndStart(QStringLiteral("a.hvplug")), nullptr);
    ASSERT_TRUE(c().extensionsPart().StartPlugin(1));
    void* hold = dlopen(QFile::encodeName(PathOf(QStringLiteral("b.hvplug"))).constData(), RTLD_NOW);
    SamplePluginState* b = Sample(QStringLiteral("b.hvplug"));
    rig.reset();
    EXPECT_EQ(b->stops, 1);
    dlclose(hold);
    EXPECT_FALSE(IsLoaded(QStringLiteral("a.hvplug")));
    EXPECT_FALSE(IsLoaded(QStringLiteral("b.hvplug")));
    EXPECT_EQ(Plugins.count, 0u);
    EXPECT_EQ(Plugins.Owner, nullptr);
}

TEST_F(PluginTest, CallbacksWithAForeignKeyDoNothing)
{
    Install(QStringLiteral("k.hvplug"));
    SamplePluginState* s = ScanAndStart(QStringLiteral("k.hvplug"));
    ASSERT_NE(s, nullptr);
    uint8_t out[16] = {};
    EXPECT_EQ(GetDataForPlugin(s->key, HV_REQUEST_INTERFACE, out, sizeof out, nullptr, 0), 4u);
    EXPECT_EQ(GetDataForPlugin(s->key + 1, HV_REQUEST_INTERFACE, out, sizeof out, nullptr, 0), 0u);
    const std::string line = U32(0) + U32(0) + U32(1) + W32(QStringLiteral("from a stranger"));
    ProcessPluginRequest(s->key + 1, HV_COMMAND_SYSTEM_LINE, reinterpret_cast<const uint8_t*>(line.data()),
                         uint32_t(line.size()));
    EXPECT_EQ(testpeer::SystemLines().Lines(QStringLiteral(";sys")).size(), 0);
    // A stopped plug-in's key is foreign too.
    const uint32_t key = s->key;
    c().extensionsPart().StopPluginSlot(0);
    EXPECT_EQ(GetDataForPlugin(key, HV_REQUEST_INTERFACE, out, sizeof out, nullptr, 0), 0u);
}

}  // namespace
