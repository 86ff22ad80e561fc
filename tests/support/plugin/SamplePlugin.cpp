// A plug-in built in the tree for the tests (never shipped): it records the events it receives,
// premoderates as the test sets it up, and sends commands and asks for data from inside its own
// calls. What it does at scan time depends on its file name (SamplePluginState.h).
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/support/plugin/SamplePluginState.h"

#ifndef SAMPLE_WITHOUT_WINDOWS
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#endif

// C linkage keeps the plain, unmangled names, so a host can look the functions up by name; default
// visibility exports them even in a build that hides symbols.
#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

SamplePluginState state;
#ifndef SAMPLE_WITHOUT_WINDOWS
// A QPointer turns null when its dialog is destroyed, for instance along with its parent.
// ShowWindow then builds a new one, and the delete in PluginStop has no effect.
QPointer<QDialog> optionsWindow;
QPointer<QDialog> aboutWindow;
#endif

// Asks the loader which file holds this function's own address, so a renamed copy sees its new
// name: "/tmp/kind1.so" gives "kind1.so". If the lookup fails the result is empty and NameHas
// finds no word, which leaves the default behaviour.
std::string OwnFileName()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFileName), &info) == 0 || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool NameHas(const char* word) { return OwnFileName().find(word) != std::string::npos; }

// Lowest byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(v >> (8 * i));
}

std::u16string DisplayName()
{
    if (NameHas("noname"))
        return {};
    if (NameHas("spell"))
        return u"SpellChecker - \u043f\u0440\u043e\u0432\u0435\u0440\u043a\u0430 \u043e\u0440\u0444\u043e\u0433\u0440\u0430\u0444\u0438\u0438";
    std::u16string name = u"Sample ";
    // One unit per byte; the step through uint8_t stops a byte above 0x7F from being sign-extended
    // where char is signed.
    for (char ch : OwnFileName())
        name += char16_t(uint8_t(ch));
    return name;
}

}  // namespace

SAMPLE_EXPORT void* SampleState() { return &state; }

// "throwstart" leaves before the state is touched, so starts stays unchanged, while a "nostart"
// refusal is still counted and keeps the key and both callbacks.
SAMPLE_EXPORT int32_t PluginStart(uint32_t key, hv_process_plugin_request_fn request, hv_get_data_for_plugin_fn data)
{
    if (NameHas("throwstart"))
        throw std::runtime_error("start");
    state.key = key;
    state.request = request;
    state.getData = data;
    ++state.starts;
    return NameHas("nostart") ? 0 : 1;
}

SAMPLE_EXPORT void PluginStop(void)
{
    ++state.stops;
#ifndef SAMPLE_WITHOUT_WINDOWS
    // The windows go before the library is unloaded.
    delete optionsWindow;
    delete aboutWindow;
#endif
}

SAMPLE_EXPORT void PluginProcess(uint32_t event, const uint8_t* data, uint32_t length)
{
    SampleEvent e;
    e.id = event;
    e.data.assign(reinterpret_cast<const char*>(data), length);
    state.events.push_back(e);
    // The handler gets the local copy, not the element in state.events: a command sent from inside
    // it may deliver another event, and that push_back could move the elements.
    if (state.onEvent)
        state.onEvent(e);
    if (state.throwOnEvent != 0 && event == state.throwOnEvent)
        throw std::runtime_error("event");
}

// Returns the bytes the answer needs even when output is null or too small, and writes only when
// all of it fits, so a caller can ask for the size first. An unknown id gives 0.
SAMPLE_EXPORT uint32_t PluginGetData(uint32_t id, const uint8_t*, uint32_t, uint8_t* output, uint32_t size)
{
    if (id == HV_DATA_KIND) {
        if (NameHas("throwscan"))
            throw std::runtime_error("scan");
        if (output && size >= 4)
            PutU32(output, NameHas("kind1") ? 1 : NameHas("kind2") ? 2 : 0);
        return 4;
    }
    if (id == HV_DATA_NAME) {
        const std::u16string name = DisplayName();
        // A 32-bit count of UTF-16 units, then the units without a terminator: "Sample a.so" has
        // 11 units and needs 4 + 22 = 26 bytes. An empty name still needs 4.
        const uint32_t needed = uint32_t(4 + name.size() * 2);
        if (output && size >= needed) {
            PutU32(output, uint32_t(name.size()));
            std::memcpy(output + 4, name.data(), name.size() * 2);
        }
        return needed;
    }
    return 0;
}

// The length is in UTF-16 units, both in and out. The text is recorded before anything can throw
// or change it, and a non-empty append takes precedence over rewrite.
SAMPLE_EXPORT int32_t PluginPremoderation(uint32_t kind, uint16_t* buffer, uint32_t* length)
{
    state.premoderated.emplace_back(kind, std::u16string(reinterpret_cast<const char16_t*>(buffer), *length));
    if (state.throwOnPremoderation)
        throw std::runtime_error("premoderation");
    if (!state.append.empty()) {
        // Cuts the addition to the room left; the subtraction is unsigned, so it relies on *length
        // not exceeding HV_PREMODERATION_UNITS.
        const uint32_t n = std::min<uint32_t>(uint32_t(state.append.size()), HV_PREMODERATION_UNITS - *length);
        std::memcpy(buffer + *length, state.append.data(), n * 2);
        *length += n;
        return 1;
    }
    if (!state.rewrite)
        return 0;
    const size_t n = std::min<size_t>(state.replacement.size(), HV_PREMODERATION_UNITS);
    // The reported length can differ from what was copied: a replacement of 3 units with
    // replacementLength 10 copies 3 and reports 10, and with -1 reports 3.
    std::memcpy(buffer, state.replacement.data(), n * 2);
    *length = state.replacementLength >= 0 ? uint32_t(state.replacementLength) : uint32_t(n);
    return state.answer;
}

#ifndef SAMPLE_WITHOUT_WINDOWS
// The plug-in's own two windows, so that Configure and About on the settings dialog's Plug-ins
// page show something when the sample is tried by hand. Each is a small dialog, modal to the
// dialog it was opened from (which stays usable once it is closed), made once and shown again.
namespace {

QString WindowText(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

void ShowWindow(QPointer<QDialog>& window, const char* name, const QString& title, const QString& text)
{
    if (!window) {
        window = new QDialog(QApplication::activeModalWidget());
        window->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(window);
        auto* label = new QLabel(window);
        label->setObjectName(QStringLiteral("text"));
        label->setWordWrap(true);
        label->setMinimumWidth(320);
        layout->addWidget(label);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        // The Close button has the reject role, so it emits rejected; reject only hides the
        // dialog, which keeps it for the next call.
        QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
        layout->addWidget(buttons);
    }
    window->setWindowTitle(title);
    // Set on every call, because the options text carries an event count that grows between
    // showings.
    window->findChild<QLabel*>(QStringLiteral("text"))->setText(text);
    // Unlike exec, open returns at once, so the host's call into the plug-in does not wait for the
    // dialog to close.
    window->open();
    window->raise();
    window->activateWindow();
}

}  // namespace

SAMPLE_EXPORT void PluginShowOptions(void)
{
    ++state.optionsShown;
    const QString name = WindowText(DisplayName());
    ShowWindow(optionsWindow, "sampleOptions", name,
               QStringLiteral("%1 has nothing to set. Since it started it has received %2 events from the client.")
                   .arg(name)
                   .arg(state.events.size()));
}

SAMPLE_EXPORT void PluginShowAbout(void)
{
    ++state.aboutShown;
    const QString name = WindowText(DisplayName());
    ShowWindow(aboutWindow, "sampleAbout", name,
               QStringLiteral("%1: the plug-in the client's tests load. It records what the client tells it "
                              "and answers as a test sets it up.")
                   .arg(name));
}
#endif
