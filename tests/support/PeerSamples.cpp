#include "tests/support/PeerSamples.h"

#include "tests/support/TestServer.h"
#include "tests/support/TestServerAdmin.h"
#include "tests/support/TestServerBoardPosts.h"
#include "tests/support/TestServerConference.h"

#include "client/foundation/wire/WideStrings.h"

namespace peersamples {

const char* const kServerLogPath = "2026\\12\\server.log";
const char* const kLoginsLogPath = "2026\\12\\logins.log";
const char* const kServerLogText = "2026-12-14 09:00:01 server started\r\n2026-12-14 09:00:02 listening on 127.0.0.1\r\n";
const char* const kLoginsLogText = "2026-12-14 09:05:11 alice logged in\r\n";

ConferenceRecordFields Conference()
{
    ConferenceRecordFields conference;
    conference.flags = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;
    conference.audioQuality = 1;
    conference.audioBufferMs = 150;
    // The speak mode comes after the switches byte: both are written. Mode 1 leaves the speak
    // button to everybody and lets the channel's managers free and hand out the tribune (mode 0,
    // what a record without the byte means, would leave the tribune unmanaged).
    conference.preprocessSwitches = 0x3F;
    conference.speakMode = 1;
    return conference;
}

QByteArray ServerLogBytes(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + StringWToBin(text);
}

void AddTo(TestServer& server)
{
    AddSampleBoardPosts(server);
    ::Conference(server).SettingsRecord = ConferenceSettingsRecord(Conference());
    AdminServerState& admin = AdminStateOf(server);
    admin.LogFiles.insert(QString::fromLatin1(kServerLogPath), ServerLogBytes(QString::fromLatin1(kServerLogText)));
    admin.LogFiles.insert(QString::fromLatin1(kLoginsLogPath), ServerLogBytes(QString::fromLatin1(kLoginsLogText)));
}

}  // namespace peersamples
