#pragma once

// What the handlers of server commands and the login ask of the plug-ins: whether any is
// loaded, the events queued for them, and their premoderation of received chat text. The main
// form implements it on the plug-in host's behalf, so a handler that tells the plug-ins of an
// event needs neither the extensions part nor the host.

#include "client/parts/PluginEvent.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class hvPluginEvents {
public:
    virtual bool PluginsLoaded() const = 0;
    // Appends one event to the queue of every started plug-in.
    virtual void NotifyPlugins(PluginEvent event, const QByteArray& data) = 0;
    // Passes received text through every started plug-in's premoderation; true when one of them
    // changed it, and the text then holds the result cut to the limit.
    virtual bool Premoderate(int kind, QString& text, uint32_t limit) = 0;

protected:
    ~hvPluginEvents() = default;
};

// What links.pluginEvents() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvPluginEvents& PluginEventsOf(const hvLinks& links);
