#pragma once
#include <QByteArray>
class hvLinks;

class TfChatClient;
class hvDataGet;

// The main form's side of the plug-in host: what the host asks of the form that owns it.
// A plug-in's start; the report of a plug-in call that failed (type 1 an event, 2 a command,
// 3 premoderation), which stops the plug-in; a started plug-in's command; and the answer to its
// data request, with refused set when the request answers 0 at once.
bool CallPluginStart(hvLinks& c, int slot);
void ReportPluginError(hvLinks& c, int slot, int type, int number);
void ExecutePluginCommand(hvLinks& c, int slot, int command, hvDataGet& data);
QByteArray PluginDataAnswer(hvLinks& c, int request, hvDataGet& input, bool& refused);
