#pragma once
// What the hand-run test server (halvenor-test-peer, scripts/peer.sh) holds besides its users: the
// board's posts, a conference in "main" and two server logs. Kept apart from the program's entry
// so that tests can check what a user trying the client by hand meets.
#include <QByteArray>
#include <QString>

#include "tests/support/TestServerConference.h"

class TestServer;

namespace peersamples {

// The conference of "main": a tribune with the speaker's picture, everybody's small picture and
// open microphones, Speex audio in 150 ms buffers. Every participant may take the tribune, and an
// account that may manage the channel may also free it or invite a participant to it.
ConferenceRecordFields Conference();

// The two log files of the server-logs page, stored as the server stores its logs: a byte-order
// mark, then UTF-16LE text.
QByteArray ServerLogBytes(const QString& text);
extern const char* const kServerLogPath;
extern const char* const kLoginsLogPath;
extern const char* const kServerLogText;
extern const char* const kLoginsLogText;

// Puts everything above (and the board's posts) into the server.
void AddTo(TestServer& server);

}  // namespace peersamples
