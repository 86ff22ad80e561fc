#pragma once
// Shared fixture of the plug-in host's tests: a main form (ConnectionRig) whose program folder
// is a temporary folder with a "Plugins/" folder, into which a test copies the sample plug-in
// under the file names it needs; the state of a loaded copy is read through its "SampleState"
// export. The language file names every text it gives ("Plugins#6|...").
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/extensions/hvPluginsClass.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/IniFile.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "tests/support/plugin/SamplePluginState.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"

namespace plugintest {

// The sample plug-in as the build made it (beside the test programs).
inline QString SampleBuild(bool withWindows = true)
{
    return QCoreApplication::applicationDirPath()
           + (withWindows ? QStringLiteral("/plugins/halvenor_sample_plugin.hvplug")
                          : QStringLiteral("/plugins/halvenor_sample_plugin_bare.hvplug"));
}

// Texts that name themselves, for every section the plug-in host and the chat code use here.
inline QByteArray SelfNamingLanguage()
{
    QByteArray lng;
    for (const char* section : {"MainWindow", "System", "Plugins", "Topic", "CheckForUpdates"}) {
        lng += QByteArray(30, '=') + section + "=====\r\n";
        for (int i = 0; i < 120; ++i)
            lng += QByteArray(section) + "#" + QByteArray::number(i)
                   + "|%SERV%|%CODE%|%NAME%|%NUM%|%CHAN%\r\n";
    }
    return lng;
}

// A UTF-16LE W32 text as the plug-in interface carries it.
inline std::string W32(const QString& text)
{
    std::string out(4, '\0');
    const uint32_t n = uint32_t(text.size());
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(n >> (8 * i));
    out.append(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2);
    return out;
}
inline std::string U32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(v >> (8 * i));
    return out;
}
inline std::string A32(const std::string& bytes) { return U32(uint32_t(bytes.size())) + bytes; }
inline std::string F64(double v)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}
inline QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(SampleBuild())) << "the sample plug-in is built with the test program";
        programFolder = programDir.path() + QStringLiteral("/");
        ASSERT_TRUE(QDir().mkpath(programFolder + QStringLiteral("Plugins")));
        ASSERT_TRUE(QDir().mkpath(c().foundationPart().DataFolder + QStringLiteral("Config")));
        c().foundationPart().ProgramFolder = programFolder;
        c().languagePart().LanguageFile.LoadFromBytes(SelfNamingLanguage());
    }
    void TearDown() override
    {
        rig.reset();
        Plugins.Init();
    }

    TfChatClient& c() { return *rig->client; }

    // Copies the sample plug-in into the plug-in folder under that name.
    void Install(const QString& fileName, bool withWindows = true, const QString& folder = QString())
    {
        const QString target = (folder.isEmpty() ? programFolder + QStringLiteral("Plugins/") : folder) + fileName;
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(SampleBuild(withWindows), target)) << qPrintable(target);
    }
    QString PathOf(const QString& fileName) const { return programFolder + QStringLiteral("Plugins/") + fileName; }

    // True while the library of that file is loaded in the process.
    bool IsLoaded(const QString& fileName) const
    {
        void* h = dlopen(QFile::encodeName(PathOf(fileName)).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return false;
        dlclose(h);
        return true;
    }
    // The state of a loaded copy; null when it is not loaded.
    SamplePluginState* Sample(const QString& fileName) const
    {
        void* h = dlopen(QFile::encodeName(PathOf(fileName)).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!h)
            return nullptr;
        auto fn = reinterpret_cast<void* (*)()>(dlsym(h, "SampleState"));
        dlclose(h);
        return fn ? static_cast<SamplePluginState*>(fn()) : nullptr;
    }
    // Scans, then starts the plug-in of that file; its state.
    SamplePluginState* ScanAndStart(const QString& fileName)
    {
        c().extensionsPart().ScanPlugins();
        const int slot = Plugins.FindPlugin(fileName);
        if (slot < 0 || !c().extensionsPart().StartPlugin(slot))
            return nullptr;
        return Sample(fileName);
    }
    bool StartedInIni(const QString& fileName, bool fallback)
    {
        TMemIniFile ini(c().foundationPart().DataFolder + QStringLiteral("Config/Plugins.ini"));
        return ini.ReadBool(QStringLiteral("Started"), fileName, fallback);
    }
    void WriteStartedIni(const QString& fileName, bool started)
    {
        TMemIniFile ini(c().foundationPart().DataFolder + QStringLiteral("Config/Plugins.ini"));
        ini.WriteBool(QStringLiteral("Started"), fileName, started);
        ini.UpdateFile();
    }
    // Delivers the queued events (the posted message) and runs what it posted.
    void Pump() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
    // The events a started copy received, as (id, bytes).
    static std::vector<std::pair<uint32_t, std::string>> Events(const SamplePluginState* s)
    {
        std::vector<std::pair<uint32_t, std::string>> out;
        if (s)
            for (const SampleEvent& e : s->events)
                out.emplace_back(e.id, e.data);
        return out;
    }
    // The error lines of the system window.
    QStringList ErrorLines() const
    {
        QStringList out;
        for (const sSystemLine& l : testpeer::SystemLines().Lines(QStringLiteral(";sys")))
            if (l.style == QLatin1String("error"))
                out << l.text;
        return out;
    }

    std::unique_ptr<ConnectionRig> rig = std::make_unique<ConnectionRig>();
    QTemporaryDir programDir;
    QString programFolder;
};

}  // namespace plugintest
