#pragma once
// The test server's part in conferences (TestServerConference.cpp).
//
// What it does, the simplest plausible way a server would:
//  - Each client gets the conference settings record (command 99 sub-kind 0) right after its
//    login, when the test set one; SendConferenceSettings sends a new one to everybody.
//  - Packet 198 sub-kind 4 joins (1) or leaves (0) a channel's conference for a member of that
//    channel; the other participants hear of it as 99 sub-kind 4, and a joiner is told the
//    channel's current speaker (99 sub-kind 3 with state 1).
//  - Sub-kind 3 takes or gives up the tribune, or, with a user name after the state, invites that
//    user or releases him (the server does not check who may manage the channel). Every
//    participant of the channel, the sender included, hears the change as 99 sub-kind 3. Taking
//    the tribune while another holds it passes it on.
//  - Sub-kind 1 (participant picture) and sub-kind 5 (audio) go to the participants of every
//    conference the sender takes part in, each recipient once, never back to the sender; sub-kind
//    2 (speaker picture) goes to the other participants of its channel, and only while the sender
//    holds that channel's tribune.
//  - A participant who logs out or leaves the channel leaves its conference (and its tribune).
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TestServer;

struct TestServerConference {
    // Sent at every login; empty: none.
    QByteArray SettingsRecord;
    // Participants and speaker of each channel's conference (channel names as the server keeps them).
    QHash<QString, QStringList> Participants;
    QHash<QString, QString> Speakers;
};

// The conference state of one server; it starts empty when the server's handlers are made.
TestServerConference& Conference(TestServer& server);

// One conference settings record in its wire layout.
struct ConferenceRecordFields {
    quint16 flags = 0x01 | 0x04 | 0x08 | 0x10 | 0x20;
    QStringList channels{QStringLiteral("main")};
    quint8 legacySpeakMode = 0;
    int speakerWidth = 320, speakerHeight = 240;
    quint8 speakerRate = 1, speakerQuality = 50;
    int tileWidth = 160, tileHeight = 120;
    quint8 tileRate = 1, tileQuality = 50;
    quint8 desktopRate = 1, desktopQuality = 50;
    quint8 audioQuality = 1;
    int audioBufferMs = 150;
    int preprocessSwitches = -1;  // -1: the record ends before the switches
    int speakMode = -1;           // -1: the record ends before the speak mode
};
QByteArray ConferenceSettingsRecord(const ConferenceRecordFields& fields);

// Sends a settings record to every logged-in client (and keeps it for the next logins).
void SendConferenceSettings(TestServer& server, const QByteArray& record);
// 99 sub-kind 6: the server took a client out of a channel's conference.
void SendConferenceRemoved(TestServer& server, const QString& login, const QString& channel);

// The handlers (registered with the standard ones).
void RegisterConferenceServerHandlers(TestServer& server);
