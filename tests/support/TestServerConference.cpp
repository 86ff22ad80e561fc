/*
 * Keeps the conference state of each test server and turns packet 198 requests into command 99
 * packets for the clients concerned. The handlers registered at the end read a request, check the
 * sender against that state, change the participant list or the speaker where needed, and send the
 * result on. Broadcasts go through participantsOf, so a stored name counts only while its user is
 * logged in and a member of the channel. The state sits in one static table keyed by server
 * address, which registration resets, and login and logout hooks tie it to the sessions.
 */
#include "tests/support/TestServerConference.h"
#include "tests/support/TestServer.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

// An entry is created on first access. QHash does not promise that references survive an
// insertion, so a reference obtained here should not be kept while another server's entry is
// added.
QHash<const TestServer*, TestServerConference>& all()
{
    static QHash<const TestServer*, TestServerConference> states;
    return states;
}

// The participants who are still members of the channel (a member who left it left its conference).
QStringList participantsOf(TestServer& server, const QString& channel)
{
    // The stored list is filtered, not changed, and an unknown channel gives an empty result.
    QStringList out;
    ServerChannel* ch = server.Channel(channel);
    for (const QString& user : Conference(server).Participants.value(channel))
        if (ch && ch->Members.contains(user) && server.SessionOf(user))
            out << user;
    return out;
}

void sendToParticipants(TestServer& server, const QString& channel, const QByteArray& payload, const QString& except = QString())
{
    for (const QString& user : participantsOf(server, channel))
        if (user != except)
            server.SendTo(user, 99, payload);
}

QByteArray tribune(const QString& channel, const QString& user, bool on)
{
    QByteArray p;
    AppendByte(p, 3);
    AppendStringW8(p, channel);
    AppendStringW8(p, user);
    AppendByte(p, on ? 1 : 0);
    return p;
}

QByteArray participant(const QString& channel, const QString& user, bool joined)
{
    QByteArray p;
    AppendByte(p, 4);
    AppendStringW8(p, channel);
    AppendStringW8(p, user);
    AppendByte(p, joined ? 1 : 0);
    return p;
}

// Switching on overwrites the previous holder and sends a single packet naming the new one; no
// release is sent for the old holder.
void setSpeaker(TestServer& server, const QString& channel, const QString& user, bool on)
{
    TestServerConference& conf = Conference(server);
    if (on) {
        conf.Speakers[channel] = user;
    } else {
        // Only the current holder can release. If A holds the tribune and B takes it, a late
        // release for A stops here and B keeps it.
        if (conf.Speakers.value(channel) != user)
            return;
        conf.Speakers.remove(channel);
    }
    sendToParticipants(server, channel, tribune(channel, user, on));
}

void leaveConference(TestServer& server, const QString& channel, const QString& user)
{
    TestServerConference& conf = Conference(server);
    // This reference stays valid through setSpeaker below, which changes Speakers but only reads
    // Participants.
    QStringList& list = conf.Participants[channel];
    if (!list.contains(user))
        return;
    // The tribune is released before the name is removed, so a leaver who is still a member and
    // logged in hears his own release. The leave packet goes out after the removal and reaches
    // only those who remain.
    if (conf.Speakers.value(channel) == user)
        setSpeaker(server, channel, user, false);
    list.removeAll(user);
    sendToParticipants(server, channel, participant(channel, user, false));
}

// The channels whose conference a user takes part in.
QStringList conferencesOf(TestServer& server, const QString& user)
{
    QStringList out;
    const TestServerConference& conf = Conference(server);
    for (auto it = conf.Participants.begin(); it != conf.Participants.end(); ++it)
        if (participantsOf(server, it.key()).contains(user))
            out << it.key();
    return out;
}

// To every participant of the sender's conferences, once each, not to the sender.
void sendToFellowParticipants(TestServer& server, const QString& sender, const QByteArray& payload)
{
    // A user who shares two conferences with the sender turns up twice in these loops. The
    // payloads sent this way name no channel, so a second copy would tell him nothing new.
    QSet<QString> done;
    for (const QString& channel : conferencesOf(server, sender))
        for (const QString& user : participantsOf(server, channel))
            if (user != sender && !done.contains(user)) {
                done.insert(user);
                server.SendTo(user, 99, payload);
            }
}

void joinOrLeave(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString channel = data.ReadStringW8();
    const bool joined = data.ReadByte() != 0;
    ServerChannel* ch = server.Channel(channel);
    if (!ch || !ch->Members.contains(session.Login))
        return;
    if (!joined) {
        leaveConference(server, ch->Name, session.Login);
        return;
    }
    TestServerConference& conf = Conference(server);
    // The key is the name the server holds for the channel, not the spelling in the request.
    QStringList& list = conf.Participants[ch->Name];
    // A repeated join adds no second entry and announces nothing.
    if (list.contains(session.Login))
        return;
    list << session.Login;
    sendToParticipants(server, ch->Name, participant(ch->Name, session.Login, true), session.Login);
    const QString speaker = conf.Speakers.value(ch->Name);
    if (!speaker.isEmpty())
        server.SendTo(session.Login, 99, tribune(ch->Name, speaker, true));
}

void tribuneRequest(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString channel = data.ReadStringW8();
    const bool on = data.ReadByte() != 0;
    // With a user after the state the request manages another participant's tribune.
    const QString target = data.Remaining() > 0 ? data.ReadStringW8() : session.Login;
    // Both the sender and the target must be participants, for a release as well as for a take.
    // Without a named target the two are the same user.
    if (!participantsOf(server, channel).contains(session.Login) || !participantsOf(server, channel).contains(target))
        return;
    setSpeaker(server, channel, target, on);
}

void participantPicture(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray jpeg = data.ReadStringA24();
    QByteArray p;
    AppendByte(p, 1);
    AppendStringW8(p, session.Login);
    AppendStringA24(p, jpeg);
    sendToFellowParticipants(server, session.Login, p);
}

// Goes out as [2][W8 channel][W8 speaker][A24 picture][A8 cursor][desktop byte]. The desktop byte
// is optional in the request and is sent on as 0 when absent.
void speakerPicture(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString channel = data.ReadStringW8();
    const QByteArray jpeg = data.ReadStringA24();
    const QByteArray cursor = data.ReadStringA8();
    const int desktop = data.Remaining() > 0 ? data.ReadByte() : 0;
    if (Conference(server).Speakers.value(channel) != session.Login)
        return;
    QByteArray p;
    AppendByte(p, 2);
    AppendStringW8(p, channel);
    AppendStringW8(p, session.Login);
    AppendStringA24(p, jpeg);
    AppendStringA8(p, cursor);
    AppendByte(p, desktop);
    sendToParticipants(server, channel, p, session.Login);
}

void audio(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray record = data.ReadStringA24();
    QByteArray p;
    AppendByte(p, 5);
    AppendStringW8(p, session.Login);
    AppendStringA24(p, record);
    sendToFellowParticipants(server, session.Login, p);
}

QByteArray settingsPacket(const QByteArray& record) { return ByteToBin(0) + record; }

}  // namespace

TestServerConference& Conference(TestServer& server) { return all()[&server]; }

// Fields are told apart by position alone, so the order of these appends is the format. The
// channel names form a block of their own, a word count followed by the W8 names, wrapped with its
// A24 length.
QByteArray ConferenceSettingsRecord(const ConferenceRecordFields& f)
{
    QByteArray r;
    AppendWord(r, f.flags);
    QByteArray list;
    AppendWord(list, f.channels.size());
    for (const QString& c : f.channels)
        AppendStringW8(list, c);
    AppendStringA24(r, list);
    AppendByte(r, f.legacySpeakMode);
    AppendStringA24(r, QByteArray());
    AppendWord(r, f.speakerWidth);
    AppendWord(r, f.speakerHeight);
    AppendByte(r, f.speakerRate);
    AppendByte(r, f.speakerQuality);
    AppendWord(r, f.tileWidth);
    AppendWord(r, f.tileHeight);
    AppendByte(r, f.tileRate);
    AppendByte(r, f.tileQuality);
    AppendByte(r, f.desktopRate);
    AppendByte(r, f.desktopQuality);
    AppendByte(r, f.audioQuality);
    AppendWord(r, f.audioBufferMs);
    // The speak mode comes after the switches, so it can be written only when they are. With
    // preprocessSwitches -1 and speakMode 2 the record ends after the audio buffer and carries
    // neither.
    if (f.preprocessSwitches >= 0) {
        AppendByte(r, f.preprocessSwitches);
        if (f.speakMode >= 0)
            AppendByte(r, f.speakMode);
    }
    return r;
}

void SendConferenceSettings(TestServer& server, const QByteArray& record)
{
    // Sessions without a login are skipped below and get the stored record from the login hook. An
    // empty record still goes out now as the lone sub-kind byte, but later logins are sent
    // nothing.
    Conference(server).SettingsRecord = record;
    for (ServerSession* s : server.Sessions())
        if (!s->Login.isEmpty())
            s->Send(99, settingsPacket(record));
}

void SendConferenceRemoved(TestServer& server, const QString& login, const QString& channel)
{
    // The others hear of the departure first. The packet to the user himself follows even if he
    // was not taking part.
    leaveConference(server, channel, login);
    QByteArray p;
    AppendByte(p, 6);
    AppendStringW8(p, channel);
    server.SendTo(login, 99, p);
}

// Meant to be called once per server: the hooks are appended, so a second call would send the
// settings twice at each login.
void RegisterConferenceServerHandlers(TestServer& server)
{
    // Clears whatever an earlier server at the same address may have left in the table.
    all()[&server] = TestServerConference();
    TestServer* s = &server;
    server.LoginHooks.push_back([s](ServerSession& session) {
        const QByteArray record = Conference(*s).SettingsRecord;
        if (!record.isEmpty())
            session.Send(99, settingsPacket(record));
    });
    server.LogoutHooks.push_back([s](const QString& login) {
        // The keys are copied, so the loop does not depend on the hash that leaveConference works
        // on.
        const QStringList channels = Conference(*s).Participants.keys();
        for (const QString& channel : channels)
            leaveConference(*s, channel, login);
    });
    server.Register(198, 1, participantPicture);
    server.Register(198, 2, speakerPicture);
    server.Register(198, 3, tribuneRequest);
    server.Register(198, 4, joinOrLeave);
    server.Register(198, 5, audio);
}
