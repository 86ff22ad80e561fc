#pragma once
#include <QIcon>

// The state pictures of the plug-ins list: picture 1 for a started plug-in, 0 for a stopped one.
QIcon PluginStateIcon(bool started);
