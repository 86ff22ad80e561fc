#pragma once

class hvAudioPreprocess;
class hvStringList;

// Support objects of the conference built with the others at start (their order is kept in
// SupportObjects.cpp).
// The preprocessor of the conference microphone; its switches come with the settings record.
extern hvAudioPreprocess ConferencePreprocess;
// Markers of the conference pictures being decoded or scaled; a result whose marker has gone is
// dropped.
extern hvStringList PendingConferenceFrames;
