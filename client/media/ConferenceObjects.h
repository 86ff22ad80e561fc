#pragma once
#include <QColor>
#include <QString>

class QTimer;
class hvAudioPreprocess;
class hvStringList;

// Support objects of the conference built with the others at start (their order is kept in
// client/parts/SupportObjects.h).
// The preprocessor of the conference microphone; its switches come with the settings record.
extern hvAudioPreprocess ConferencePreprocess;
// Markers of the conference pictures being decoded or scaled; a result whose marker has gone is
// dropped.
extern hvStringList PendingConferenceFrames;

// Switches one of the conference's timers on. A timer that runs already keeps its phase: the
// device controller asks for the desktop timer on every one of its ticks, and restarting a 33 ms
// timer every 30 ms would keep it from ever firing.
void EnableConferenceTimer(QTimer* timer);

// The user this client is logged in as: the name the conference's own tile and pictures go by.
QString ConferenceOwnName();

// The colours the conference panel and its tiles share.
inline const QColor kConferencePanelFill(0xE0, 0xE0, 0xE0);
inline const QColor kConferenceSilver(192, 192, 192);
