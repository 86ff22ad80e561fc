#pragma once
class QScreen;
#include <QString>

#include "client/parts/PluginEvent.h"

#include <QByteArray>
#include <QList>
#include "client/parts/CompanionPrograms.h"
#include "client/parts/PluginEvents.h"
#include "client/parts/Links.h"
#include "client/extensions/PluginSlotInfo.h"

struct TMessage;
class hvDataGet;

class TfChatClient;

// The main form's members for plug-ins, updates and linked programs. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class ExtensionsPart : public hvLinks, public hvCompanionPrograms, public hvPluginEvents {
public:
    // Plug-ins: event queue, whether any is loaded, start and removal, their window messages.
    void NotifyPlugins(PluginEvent event, const QByteArray& data) override;
    bool PluginsLoaded() const override;
    bool Premoderate(int kind, QString& text, uint32_t limit) override;
    void StartSavedPlugins();
    void RemoveAllPlugins();
    void WMPluginEvents(TMessage& message);
    void WMPluginStop(TMessage& message);
    // Server code 103: data another user's plug-in sent to the plug-ins here.
    void HandlePluginData(hvDataGet& data);
    // The settings dialog's plug-ins page: the known plug-ins after a rescan, in slot order, and
    // the host's actions on a slot.
    QList<sPluginSlotInfo> ScanPlugins();
    bool StartPlugin(int slot);
    void StopPluginSlot(int slot);
    void ShowPluginOptions(int slot);
    void ShowPluginAbout(int slot);
    // The update check the user asked for (the About box's button).
    void StartManualUpdateCheck() override;
    // Server code 98: the server asks for an update check now.
    void HandleUpdateNotice(hvDataGet& data);
    // Starts the history viewer for an account, optionally on a source, on that screen.
    void RunHistoryViewer(const QString& windowName, const QString& fileName, const QString& userName) override;
    // Starts the image viewer on a picture file.
    void RunImageViewer(const QString& picturePath) override;

public:
    ExtensionsPart() = default;
    ~ExtensionsPart() = default;

};

