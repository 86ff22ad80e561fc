#include "client/extensions/hvPluginsClass.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "client/extensions/PluginHost.h"
#include "client/parts/MainForm.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/Library.h"

namespace {

// What a plug-in receives for an empty block: a valid address with nothing behind it.
const uint8_t kEmptyBlock[1] = {0};

template <typename F>
F Bind(hvLibrary& library, const char* name)
{
    return reinterpret_cast<F>(library.GetProcAddress(name));
}

uint32_t ReadU32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

}  // namespace

hvPluginsClass::~hvPluginsClass()
{
    // The main form stops and removes every plug-in at exit; what is left here is only unloaded.
    for (sHalvenorPlugins& s : Slots)
        s.library.reset();
}

void hvPluginsClass::Init()
{
    count = 0;
    for (int i = 0; i < PluginSlotCount; ++i)
        ClearSlot(i);
}

void hvPluginsClass::ClearSlot(int slot)
{
    sHalvenorPlugins& s = Slots[size_t(slot)];
    s.library.reset();
    s.PluginStart = nullptr;
    s.PluginStop = nullptr;
    s.PluginProcess = nullptr;
    s.PluginGetData = nullptr;
    s.PluginPremoderation = nullptr;
    s.PluginShowOptions = nullptr;
    s.PluginShowAbout = nullptr;
    s.active = 0;
    s.queue.clear();
    s.displayName.clear();
    s.callDepth = 0;
    s.unloadWhenIdle = false;
}

int hvPluginsClass::FindPlugin(const QString& fileName) const
{
    for (int i = 0; i < int(count); ++i)
        if (Slots[size_t(i)].fileName == fileName)
            return i;
    return -1;
}

int hvPluginsClass::FindActiveKey(uint32_t key) const
{
    for (int i = 0; i < int(count); ++i)
        if (Slots[size_t(i)].active && uint32_t(Slots[size_t(i)].key) == key)
            return i;
    return -1;
}

int32_t hvPluginsClass::NewPluginKey() const
{
    for (;;) {
        const int32_t key = int32_t(QRandomGenerator::system()->generate() % 50000);
        bool taken = false;
        for (const sHalvenorPlugins& s : Slots)
            taken = taken || s.key == key;
        if (!taken)
            return key;
    }
}

bool hvPluginsClass::LoadPluginLibrary(int slot)
{
    sHalvenorPlugins& s = Slots[size_t(slot)];
    // Only a plain file name inside the program's own plug-in folder is ever loaded.
    if (PluginFolder.isEmpty() || s.fileName.isEmpty() || s.fileName.contains(QLatin1Char('/'))
        || s.fileName == QLatin1String("..") || QFileInfo(s.fileName).suffix().toLower() != QLatin1String("hvplug"))
        return false;
    auto library = std::make_unique<hvLibrary>();
    if (!library->Load(PluginFolder + s.fileName))
        return false;
    s.PluginStart = Bind<hv_plugin_start_fn>(*library, "PluginStart");
    s.PluginStop = Bind<hv_plugin_stop_fn>(*library, "PluginStop");
    s.PluginProcess = Bind<hv_plugin_process_fn>(*library, "PluginProcess");
    s.PluginGetData = Bind<hv_plugin_get_data_fn>(*library, "PluginGetData");
    s.PluginPremoderation = Bind<hv_plugin_premoderation_fn>(*library, "PluginPremoderation");
    s.PluginShowOptions = Bind<hv_plugin_show_fn>(*library, "PluginShowOptions");
    s.PluginShowAbout = Bind<hv_plugin_show_fn>(*library, "PluginShowAbout");
    s.library = std::move(library);
    return true;
}

void hvPluginsClass::unloadLibrary(sHalvenorPlugins& s)
{
    s.unloadWhenIdle = false;
    if (s.callDepth > 0) {
        // Its code is still on the stack: unload when the outermost call returns.
        s.unloadWhenIdle = true;
        return;
    }
    s.library.reset();
}

void hvPluginsClass::ScanPlugins()
{
    QStringList files;
    if (!PluginFolder.isEmpty()) {
        // Sorted by name, so that the slot order is the same on every start.
        files = QDir(PluginFolder).entryList({QStringLiteral("*.hvplug")},
                                             QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    for (int i = 0; i < int(count);) {
        if (!files.contains(Slots[size_t(i)].fileName))
            RemovePlugin(i);
        else
            ++i;
    }
    for (const QString& file : files) {
        if (count >= uint32_t(PluginSlotCount))
            break;
        if (FindPlugin(file) >= 0)
            continue;
        const int slot = int(count);
        sHalvenorPlugins& s = Slots[size_t(slot)];
        ClearSlot(slot);
        s.fileName = file;
        if (!QFileInfo(PluginFolder + file).isFile())
            continue;
        s.key = NewPluginKey();
        if (!LoadPluginLibrary(slot))
            continue;
        if (!s.PluginGetData) {
            ClearSlot(slot);
            continue;
        }
        uint32_t kind = 0;
        QByteArray name;
        // A plug-in that throws while it is asked who it is is not listed; it cannot stop the
        // client from starting.
        const bool answered = Guarded(slot, [&](sHalvenorPlugins& p) {
            uint8_t kindBuffer[4] = {0, 0, 0, 0};
            p.PluginGetData(HV_DATA_KIND, kEmptyBlock, 0, kindBuffer, 4);
            kind = ReadU32(reinterpret_cast<const char*>(kindBuffer));
            if (kind != 0 && kind != 2)
                return;
            const uint32_t needed = std::min(p.PluginGetData(HV_DATA_NAME, kEmptyBlock, 0, nullptr, 0),
                                             MaxNameAnswerBytes);
            name = QByteArray(qsizetype(needed), '\0');
            if (needed > 0)
                p.PluginGetData(HV_DATA_NAME, kEmptyBlock, 0, reinterpret_cast<uint8_t*>(name.data()), needed);
        });
        if (!answered || (kind != 0 && kind != 2)) {
            ClearSlot(slot);
            continue;
        }
        hvDataGet d;
        d.SetData(name);
        s.displayName = d.ReadStringW32();
        if (s.displayName.isEmpty())
            s.displayName = file;
        // The entry points stay bound; they are bound again when the plug-in is started.
        s.library.reset();
        ++count;
    }
}

bool hvPluginsClass::StartPlugin(int slot)
{
    if (!IsSlot(slot) || !Owner)
        return false;
    sHalvenorPlugins& s = Slots[size_t(slot)];
    if (s.active)
        return true;
    if (s.displayName == QStringLiteral("SpellChecker - проверка орфографии"))
        return false;
    if (!LoadPluginLibrary(slot) || !s.library || !s.PluginStart) {
        s.library.reset();
        return false;
    }
    s.active = 1;
    if (CallPluginStart(*Owner, slot))
        return true;
    s.active = 0;
    // A library that did not start is not kept loaded.
    unloadLibrary(s);
    return false;
}

void hvPluginsClass::StopPlugin(int slot)
{
    if (!IsSlot(slot))
        return;
    sHalvenorPlugins& s = Slots[size_t(slot)];
    s.active = 0;
    s.queue.clear();
    if (!s.library)
        return;
    if (s.PluginStop && !s.unloadWhenIdle) {
        // A stop that throws cannot keep the library loaded: it is unloaded all the same.
        Guarded(slot, [](sHalvenorPlugins& p) { p.PluginStop(); });
    }
    unloadLibrary(s);
}

void hvPluginsClass::RemovePlugin(int slot)
{
    if (!IsSlot(slot))
        return;
    if (Slots[size_t(slot)].library && Slots[size_t(slot)].active)
        StopPlugin(slot);
    // A library still running its own code (it cannot be here at a scan or at exit) would keep
    // the slot; everything else moves one place down.
    for (int i = slot; i + 1 < int(count); ++i)
        std::swap(Slots[size_t(i)], Slots[size_t(i + 1)]);
    --count;
    sHalvenorPlugins& last = Slots[size_t(count)];
    const int32_t key = last.key;
    const QString file = last.fileName;
    ClearSlot(int(count));
    last.key = key;
    last.fileName = file;
}

bool hvPluginsClass::QueueEvent(PluginEvent event, const QByteArray& data)
{
    bool any = false;
    QByteArray head;
    AppendInt(head, qint32(data.size() + 4));
    AppendInt(head, static_cast<qint32>(event));
    for (int i = 0; i < int(count); ++i) {
        sHalvenorPlugins& s = Slots[size_t(i)];
        if (!s.active)
            continue;
        s.queue += head;
        s.queue += data;
        any = true;
    }
    return any;
}

void hvPluginsClass::DeliverEvents()
{
    // A plug-in that runs the event loop inside its call (a dialog of its own) gets no second
    // pass inside the first; the outer pass goes on with what was queued meanwhile.
    if (delivering || !Owner)
        return;
    delivering = true;
    for (int i = 0; i < int(count); ++i) {
        sHalvenorPlugins& s = Slots[size_t(i)];
        if (!s.active || s.queue.isEmpty())
            continue;
        for (int n = 0; n < MaxEventsPerPass && s.active && s.queue.size() >= 8; ++n) {
            const uint32_t length = ReadU32(s.queue.constData());
            if (length < 4 || qsizetype(length) > s.queue.size() - 4) {
                s.queue.clear();
                break;
            }
            const uint32_t event = ReadU32(s.queue.constData() + 4);
            // The item is taken off first: the plug-in may queue further events while it runs.
            const QByteArray rest = s.queue.mid(8, qsizetype(length) - 4);
            s.queue.remove(0, qsizetype(length) + 4);
            if (!s.PluginProcess)
                continue;
            const bool ok = Guarded(i, [&](sHalvenorPlugins& p) {
                p.PluginProcess(event, rest.isEmpty() ? kEmptyBlock : reinterpret_cast<const uint8_t*>(rest.constData()),
                                uint32_t(rest.size()));
            });
            if (!ok) {
                ReportPluginError(*Owner, i, 1, int(event));
                delivering = false;
                return;
            }
        }
    }
    delivering = false;
}

bool hvPluginsClass::Premoderate(int kind, QString& text, uint32_t limit)
{
    if (count == 0)
        return false;
    bool prepared = false;
    bool changed = false;
    uint32_t length = 0;
    for (int i = 0; i < int(count); ++i) {
        sHalvenorPlugins& s = Slots[size_t(i)];
        if (!s.active || !s.PluginPremoderation)
            continue;
        if (!prepared) {
            std::memset(PremoderationBuffer.data(), 0, sizeof PremoderationBuffer);
            length = uint32_t(std::min<qsizetype>(text.size(), PremoderationUnits));
            std::memcpy(PremoderationBuffer.data(), text.utf16(), size_t(length) * 2);
            prepared = true;
        }
        int32_t result = 0;
        const bool ok = Guarded(i, [&](sHalvenorPlugins& p) {
            result = p.PluginPremoderation(uint32_t(kind), reinterpret_cast<uint16_t*>(PremoderationBuffer.data()),
                                           &length);
        });
        // The buffer holds no more than its size, whatever a plug-in claims.
        length = std::min<uint32_t>(length, PremoderationUnits);
        if (!ok) {
            if (Owner)
                ReportPluginError(*Owner, i, 3, kind);
            continue;
        }
        if (result == 1)
            changed = true;
    }
    if (!changed)
        return false;
    length = std::min(length, limit);
    text = QString(reinterpret_cast<const QChar*>(PremoderationBuffer.data()), qsizetype(length));
    return true;
}
