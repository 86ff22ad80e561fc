#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "client/parts/PluginEvent.h"
#include "plugin-sdk/halvenor_plugin.h"
class hvLinks;

#include "platform/Library.h"
class TfChatClient;

// The plug-in host: up to 32 plug-in libraries from the program's "Plugins/" folder, each in a
// slot that is free, listed (known, not loaded) or started (loaded, fed events). Everything runs
// on the user-interface thread. The main form that scans and starts the plug-ins is their host
// (Owner): errors, commands and data requests go to it.
class hvPluginsClass {
public:
    static constexpr int PluginSlotCount = 32;
    static constexpr int PremoderationUnits = HV_PREMODERATION_UNITS;
    // No delivery pass hands one plug-in more events than this.
    static constexpr int MaxEventsPerPass = 1000000;
    // The largest display-name answer taken from a plug-in at scan time.
    static constexpr uint32_t MaxNameAnswerBytes = 4 + 2 * 1024;

    struct sHalvenorPlugins {
        uint8_t active = 0;
        int32_t key = 0;
        std::unique_ptr<hvLibrary> library;
        hv_plugin_start_fn PluginStart = nullptr;
        hv_plugin_stop_fn PluginStop = nullptr;
        hv_plugin_process_fn PluginProcess = nullptr;
        hv_plugin_get_data_fn PluginGetData = nullptr;
        hv_plugin_premoderation_fn PluginPremoderation = nullptr;
        hv_plugin_show_fn PluginShowOptions = nullptr;
        hv_plugin_show_fn PluginShowAbout = nullptr;
        QByteArray queue;
        QString fileName;
        QString displayName;
        // Calls into the plug-in now running; a library is never unloaded under its own code.
        int callDepth = 0;
        bool unloadWhenIdle = false;
    };

    // Constant-initialised: the empty slots and buffer take no memory until plug-ins load.
    constexpr hvPluginsClass() = default;
    ~hvPluginsClass();

    std::array<char16_t, PremoderationUnits> PremoderationBuffer{};
    uint32_t count = 0;
    std::array<sHalvenorPlugins, PluginSlotCount> Slots;
    // The folder the plug-ins come from: the program folder's "Plugins/", ending with '/'.
    QString PluginFolder;
    hvLinks* Owner = nullptr;

    void Init();
    void Cleanup() {}
    void ScanPlugins();
    bool StartPlugin(int slot);
    void StopPlugin(int slot);
    void RemovePlugin(int slot);
    int FindPlugin(const QString& fileName) const;
    bool LoadPluginLibrary(int slot);
    int32_t NewPluginKey() const;
    void ClearSlot(int slot);
    // The started slot holding that key, or -1.
    int FindActiveKey(uint32_t key) const;
    bool IsSlot(int slot) const { return slot >= 0 && slot < int(count); }

    // Appends one event to the queue of every started plug-in; false when none is started.
    bool QueueEvent(PluginEvent event, const QByteArray& data);
    void DeliverEvents();
    // Passes the text through every started plug-in's premoderation in slot order; true when one
    // of them changed it, and the text then holds the result cut to the limit. Board titles,
    // poll questions and texts (kind 20) come through here from the board's post view.
    bool Premoderate(int kind, QString& text, uint32_t limit);

    // Runs a call into a slot's code with the slot marked busy; false when it threw.
    template <typename Call>
    bool Guarded(int slot, Call&& call);

private:
    void unloadLibrary(sHalvenorPlugins& s);
    bool delivering = false;
};

extern hvPluginsClass Plugins;

// The two callbacks every started plug-in receives.
extern "C" void ProcessPluginRequest(uint32_t key, uint32_t command, const uint8_t* data, uint32_t length);
extern "C" uint32_t GetDataForPlugin(uint32_t key, uint32_t request, uint8_t* output, uint32_t outputSize,
                                     const uint8_t* input, uint32_t inputLength);

template <typename Call>
bool hvPluginsClass::Guarded(int slot, Call&& call)
{
    sHalvenorPlugins& s = Slots[size_t(slot)];
    ++s.callDepth;
    bool ok = true;
    try {
        call(s);
    } catch (...) {
        ok = false;
    }
    // The slot array does not move while a plug-in runs (slots only shift at a scan or at exit).
    --s.callDepth;
    if (s.callDepth == 0 && s.unloadWhenIdle)
        unloadLibrary(s);
    return ok;
}
