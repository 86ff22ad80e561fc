#pragma once
#include <QColor>
#include <QString>

class hvAudioPreprocess;
class hvStringList;

// Support objects of the conference built with the others at start (their order is kept in
// SupportObjects.cpp).
// The preprocessor of the conference microphone; its switches come with the settings record.
extern hvAudioPreprocess ConferencePreprocess;
// Markers of the conference pictures being decoded or scaled; a result whose marker has gone is
// dropped.
extern hvStringList PendingConferenceFrames;

// The user this client is logged in as: the name the conference's own tile and pictures go by.
QString ConferenceOwnName();

// The colours the conference panel and its tiles share.
inline const QColor kConferencePanelFill(0xE0, 0xE0, 0xE0);
inline const QColor kConferenceSilver(192, 192, 192);
