// The main form's side of the plug-in host: scanning and starting at start-up, events, errors,
// the options page's actions and the two callbacks every started plug-in receives.
#include "client/extensions/ExtensionsPart.h"
#include "client/parts/Checkpoints.h"

#include <QTimer>

#include <cstring>
#include <memory>

#include "client/extensions/PluginHost.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/model/UserRecords.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/PluginEvents.h"
#include "client/parts/FormWindows.h"
#include "platform/IniFile.h"
#include "platform/Library.h"
#include "client/parts/MainWindowShell.h"
#include "platform/WindowMessages.h"

namespace {

// A plug-in's callback blocks are copied; none larger than this is taken.
constexpr uint32_t kMaxCallbackInput = 16 * 1024 * 1024;

void WriteStarted(const hvLinks& c, const QString& fileName, bool started)
{
    if (c.formFacts().DataFolder.isEmpty())
        return;
    TMemIniFile ini(c.formFacts().DataFolder + QStringLiteral("Config/Plugins.ini"));
    ini.WriteBool(QStringLiteral("Started"), fileName, started);
    ini.UpdateFile();
}

// Marks a slot busy while a plug-in's callback runs, so that a stop inside it (an error report)
// does not unload the code the callback returns into; such a library goes at the next turn of
// the event loop.
class CallbackScope {
public:
    explicit CallbackScope(int slot) : slot(slot) { ++Plugins.Slots[size_t(slot)].callDepth; }
    ~CallbackScope()
    {
        hvPluginsClass::sHalvenorPlugins& s = Plugins.Slots[size_t(slot)];
        if (--s.callDepth == 0 && s.unloadWhenIdle) {
            s.unloadWhenIdle = false;
            std::shared_ptr<hvLibrary> library(s.library.release());
            QTimer::singleShot(0, [library] {});
        }
    }

private:
    int slot;
};

QByteArray CopyBlock(const uint8_t* data, uint32_t length)
{
    if (!data || length == 0 || length > kMaxCallbackInput)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
}

}  // namespace

extern "C" void ProcessPluginRequest(uint32_t key, uint32_t command, const uint8_t* data, uint32_t length)
{
    const int slot = Plugins.FindActiveKey(key);
    if (slot < 0 || !Plugins.Owner)
        return;
    hvLinks& c = *Plugins.Owner;
    const QByteArray copy = CopyBlock(data, length);
    if (copy.isEmpty() && length > kMaxCallbackInput)
        return;
    CallbackScope scope(slot);
    hvDataGet reader;
    reader.SetData(copy);
    try {
        ExecutePluginCommand(c, slot, int(command), reader);
    } catch (...) {
        ReportPluginError(c, slot, 2, int(command));
    }
}

extern "C" uint32_t GetDataForPlugin(uint32_t key, uint32_t request, uint8_t* output, uint32_t outputSize,
                                     const uint8_t* input, uint32_t inputLength)
{
    const int slot = Plugins.FindActiveKey(key);
    if (slot < 0 || !Plugins.Owner)
        return 0;
    const QByteArray copy = CopyBlock(input, inputLength);
    CallbackScope scope(slot);
    hvDataGet reader;
    reader.SetData(copy);
    bool refused = false;
    QByteArray answer;
    try {
        answer = PluginDataAnswer(*Plugins.Owner, int(request), reader, refused);
    } catch (...) {
        return 0;
    }
    if (refused)
        return 0;
    if (output && outputSize != 0 && !answer.isEmpty()) {
        const uint32_t n = std::min<uint32_t>(uint32_t(answer.size()), outputSize);
        std::memcpy(output, answer.constData(), n);
        return n;
    }
    return uint32_t(answer.size());
}

namespace {
void TakeHost(hvLinks& c)
{
    Plugins.Owner = &c;
    Plugins.PluginFolder = c.formFacts().CompanionsFolder().isEmpty() ? QString() : c.formFacts().CompanionsFolder() + QStringLiteral("Plugins/");
}
}  // namespace

void ExtensionsPart::NotifyPlugins(PluginEvent event, const QByteArray& data)
{
    formFacts().TraceCheckpoint(checkpoint::NotifyPlugins);
    if (Plugins.count == 0 || Plugins.Owner != &links())
        return;
    Plugins.QueueEvent(event, data);
    PostMessage(&formWindow(), hvMainWindowShell::WM_PLUGIN_EVENTS, 0, 0);
}

bool ExtensionsPart::PluginsLoaded() const
{
    return Plugins.count > 0 && Plugins.Owner == &links();
}

bool ExtensionsPart::Premoderate(int kind, QString& text, uint32_t limit)
{
    return Plugins.Premoderate(kind, text, limit);
}

// 103: data another user's plug-in sent to the plug-ins here.
void ExtensionsPart::HandlePluginData(hvDataGet& data)
{
    if (data.ReadByte() != 0) return;
    if (!pluginEvents().PluginsLoaded()) return;
    const int sender = ChatUsers.FindByName(data.ReadStringW8());
    if (sender < 0) return;
    QByteArray event = BuildUserRecord(sender);
    AppendStringA32(event, data.ReadStringA24());
    pluginEvents().NotifyPlugins(PluginEvent::PluginData, event);
}

void ExtensionsPart::StartSavedPlugins()
{
    formFacts().TraceCheckpoint(checkpoint::StartSavedPlugins);
    if (Plugins.Owner != &links())
        return;
    hvLinks& c = links();
    if (Plugins.count == 0 || c.formFacts().DataFolder.isEmpty())
        return;
    TMemIniFile ini(c.formFacts().DataFolder + QStringLiteral("Config/Plugins.ini"));
    bool changed = false;
    for (int i = 0; i < int(Plugins.count); ++i) {
        const QString file = Plugins.Slots[size_t(i)].fileName;
        if (ini.ReadBool(QStringLiteral("Started"), file, false) && !Plugins.StartPlugin(i)) {
            ini.WriteBool(QStringLiteral("Started"), file, false);
            changed = true;
        }
    }
    if (changed)
        ini.UpdateFile();
}

void ExtensionsPart::RemoveAllPlugins()
{
    if (Plugins.Owner != &links())
        return;
    for (int i = 0; i < hvPluginsClass::PluginSlotCount && Plugins.count > 0; ++i)
        Plugins.RemovePlugin(0);
    Plugins.Owner = nullptr;
}

void ExtensionsPart::WMPluginEvents(TMessage&)
{
    formFacts().TraceCheckpoint(checkpoint::WMPluginEvents);
    if (Plugins.Owner == &links())
        Plugins.DeliverEvents();
}

void ExtensionsPart::WMPluginStop(TMessage& message)
{
    formFacts().TraceCheckpoint(checkpoint::WMPluginStop);
    if (Plugins.Owner != &links())
        return;
    const int slot = Plugins.FindActiveKey(uint32_t(message.LParam));
    if (slot < 0)
        return;
    WriteStarted(links(), Plugins.Slots[size_t(slot)].fileName, false);
    Plugins.StopPlugin(slot);
    // The settings dialog marks the row and its buttons the way its own Stop button does; one not
    // built yet reads the plug-ins' state when it is.
    if (hvSettingsWindow* options = MadeSettingsWindow())
        options->StopPlugin(slot);
}

QList<sPluginSlotInfo> ExtensionsPart::ScanPlugins()
{
    hvLinks& c = links();
    if (Plugins.Owner && Plugins.Owner != &c)
        return {};
    TakeHost(c);
    Plugins.ScanPlugins();
    QList<sPluginSlotInfo> rows;
    for (int i = 0; i < int(Plugins.count); ++i) {
        const hvPluginsClass::sHalvenorPlugins& s = Plugins.Slots[size_t(i)];
        sPluginSlotInfo row;
        row.FileName = s.fileName;
        row.DisplayName = s.displayName;
        row.Started = s.active != 0;
        row.HasOptions = s.PluginShowOptions != nullptr;
        row.HasAbout = s.PluginShowAbout != nullptr;
        rows.append(row);
    }
    return rows;
}

bool ExtensionsPart::StartPlugin(int slot)
{
    if (Plugins.Owner != &links())
        return false;
    return Plugins.StartPlugin(slot);
}

void ExtensionsPart::StopPluginSlot(int slot)
{
    if (Plugins.Owner == &links())
        Plugins.StopPlugin(slot);
}

void ExtensionsPart::ShowPluginOptions(int slot)
{
    if (Plugins.Owner != &links() || !Plugins.IsSlot(slot))
        return;
    hvPluginsClass::sHalvenorPlugins& s = Plugins.Slots[size_t(slot)];
    if (s.active && s.library && s.PluginShowOptions)
        Plugins.Guarded(slot, [](hvPluginsClass::sHalvenorPlugins& p) { p.PluginShowOptions(); });
}

void ExtensionsPart::ShowPluginAbout(int slot)
{
    if (Plugins.Owner != &links() || !Plugins.IsSlot(slot))
        return;
    hvPluginsClass::sHalvenorPlugins& s = Plugins.Slots[size_t(slot)];
    if (s.active && s.library && s.PluginShowAbout)
        Plugins.Guarded(slot, [](hvPluginsClass::sHalvenorPlugins& p) { p.PluginShowAbout(); });
}

bool CallPluginStart(hvLinks&, int slot)
{
    if (!Plugins.IsSlot(slot) || !Plugins.Slots[size_t(slot)].PluginStart)
        return false;
    int32_t result = 0;
    const bool ok = Plugins.Guarded(slot, [&](hvPluginsClass::sHalvenorPlugins& p) {
        result = p.PluginStart(uint32_t(p.key), &ProcessPluginRequest, &GetDataForPlugin);
    });
    return ok && result != 0;
}

void ReportPluginError(hvLinks& c, int slot, int type, int number)
{
    if (!Plugins.IsSlot(slot))
        return;
    QString text;
    switch (type) {
    case 1: text = c.languageTexts().GetLangString(QStringLiteral("Plugins"), 6); break;
    case 2: text = c.languageTexts().GetLangString(QStringLiteral("Plugins"), 8); break;
    case 3: text = QStringLiteral("Error in plugin '%NAME%' (Premoderation %NUM%). Plugin is disactivated."); break;
    default: break;
    }
    text.replace(QStringLiteral("%NAME%"), Plugins.Slots[size_t(slot)].fileName);
    text.replace(QStringLiteral("%NUM%"), QString::number(number));
    c.chatLines().AddSystemLine(text, QStringLiteral(";sys"), true, true, QStringLiteral("error"));
    if (Plugins.Slots[size_t(slot)].active)
        Plugins.StopPlugin(slot);
}
