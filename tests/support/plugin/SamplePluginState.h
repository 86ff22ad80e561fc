#pragma once
// What the sample plug-in records and how it behaves, shared between the plug-in and the tests.
// A test reaches the state of one loaded copy through its export "SampleState" (see
// tests/extensions/PluginFixture.h); each copy of the file under another name is its own
// library with its own state.
//
// Scan-time behaviour comes from the file name, since a scan loads the library, asks and unloads
// it again: a name containing "kind1" answers kind 1, "noname" an empty display name, "spell"
// the old spell checker's name, "nostart" makes PluginStart answer 0, "throwstart" makes it throw,
// "throwscan" makes the kind question throw. Any other file is "Sample <file name>" of kind 0.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin-sdk/halvenor_plugin.h"

struct SampleEvent {
    uint32_t id = 0;
    std::string data;
};

struct SamplePluginState {
    uint32_t key = 0;
    hv_process_plugin_request_fn request = nullptr;
    hv_get_data_for_plugin_fn getData = nullptr;
    int starts = 0;
    int stops = 0;
    int optionsShown = 0;
    int aboutShown = 0;
    std::vector<SampleEvent> events;
    // Runs inside PluginProcess after the event was recorded (commands and requests from inside).
    std::function<void(const SampleEvent&)> onEvent;
    // The event id whose delivery throws; 0 = none.
    uint32_t throwOnEvent = 0;

    // Premoderation: every call is recorded as (kind, text seen); then, when rewrite is set, the
    // buffer takes `replacement` and the length `replacementLength` (or the replacement's
    // length when that is -1) and the answer is `answer`. throwOnPremoderation throws instead.
    std::vector<std::pair<uint32_t, std::u16string>> premoderated;
    bool rewrite = false;
    std::u16string replacement;
    int64_t replacementLength = -1;
    int32_t answer = 1;
    bool throwOnPremoderation = false;
    // Appends this to whatever the text is (a chain test), answering 1.
    std::u16string append;
};
