/*
 * Builds one client per test and gives the test two ends of it: Dispatch feeds server bodies in
 * through the session part, and the PacketCapture lambda keeps outgoing packets in sent.
 * AddOnline, Join and Conf build payload bytes for Dispatch, so the client's own handlers change
 * the state. Much of that state is global (ChatUsers, Channels, the sound and capture objects), so
 * SetUp resets it before the client is made and TearDown resets it again afterwards. SetUp leaves
 * four users online; JoinConference then joins the channel and the conference.
 */
#pragma once
// A main form on a hand-driven clock with a chat area of its own size, the test sound devices, a
// language file whose every text names itself ("MainWindow#111"), online users and the channel
// "main" joined and current: enough of one client to hold conferences whose server messages come
// through the dispatcher and whose packets are recorded.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <utility>
#include <vector>

#include "client/accounts/hvAccounts.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/wire/hvStringList.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/ConferencePackets.h"
#include "client/media/MediaPicture.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/media/hvVideoConfCapture.h"
#include "client/media/hvVideoConfWaveIn.h"
#include "client/shell/SkinSurface.h"
#include "platform/DirectSoundOut.h"
#include "platform/TickCount.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServerConference.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

// GoogleTest makes a new fixture object for each test, so sent, boxes and now start fresh without
// any reset; the globals do not, hence the long TearDown.
class ConferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads now at each call, so time stands still until a test changes the member.
        // It captures this and must be taken out again in TearDown.
        SetTickCountSource([this] { return now; });
        ChatUsers.Clear();
        Channels.Init();
        sVideoConfSettings = TVideoConfSettings();
        PendingConferenceFrames.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        // Boxes are answered with OK at once, so a test never waits on a dialog; what they said is
        // kept for checking.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes.append(box.text);
            boxIcons.append(box.icon);
            return mbResultOK;
        });
        // The conference's pictures (placeholders, marks, the cursor) come from the shipped packs.
        MainGraphics.LoadGraphicPacks(testenv::programFolder());
        ConferenceSoundOut.SetBackend(AudioBackend::Test);
        VideoConfWaveIn.Backend = AudioBackend::Test;
        VideoConfWaveIn.DeviceId = -1;
        VideoConfWaveIn.TestToneFrequency = 1000.0;
        VideoConfWaveIn.TestToneAmplitude = 8000;
        // No camera unless a test gives the conference its test cameras.
        VideoConfCapture.Backend = CameraBackend::TestNoDevice;
        client = std::make_unique<TfChatClient>();
        fChatClient = client.get();
        // QTemporaryDir::path() has no slash at its end, so one is added to make it a folder
        // prefix.
        client->foundationPart().DataFolder = dataFolder.path() + QLatin1Char('/');
        client->foundationPart().HistoryFolder = dataFolder.path() + QLatin1Char('/');
        client->resize(900, 700);
        client->shellSkinPart().EnsureMainSurface()->resize(900, 700);
        // Both areas fit the 900 x 700 form without overlapping: the chat ends at x = 640, the
        // user list runs from 660 to 890, and both end at y = 600.
        client->shellSkinPart().pChatWindow->setGeometry(0, 40, 640, 560);
        client->shellSkinPart().UserListView->setGeometry(660, 40, 230, 560);
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        QByteArray lng;
        // Each section gets 160 texts, numbered 0 to 159, such as "System#42|%NAME%|%VER%"; the
        // placeholders let a test see which values were put in.
        for (const char* section : {"MainWindow", "System", "UserList", "Buttons"}) {
            lng += QByteArray(30, '=') + section + "=====\r\n";
            for (int i = 0; i < 160; ++i)
                lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%NAME%|%VER%\r\n";
        }
        client->languagePart().LanguageFile.LoadFromBytes(lng);
        // The default input, saved as a user would have chosen it: joining takes the saved devices.
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ConferenceAudioCaptureDevice, -1);
        // Session and connection are marked as up by hand; no login takes place.
        client->sessionPart().OutOfSession = false;
        client->connectionPart().Connected = true;
        client->connectionPart().NoteServerVersion(592);
        fullScreen = new TfVideoConferenceFullScreen();
        fVideoConferenceFullScreen = fullScreen;
        client->mediaPart().CreateConferenceControls();
        client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
        // These go through Dispatch, so the client and its session part must be set up by now.
        for (const QString& name : {QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid")})
            AddOnline(name);
    }

    void TearDown() override
    {
        // The media is stopped first, while the form, the full-screen view and the global pointers
        // still exist.
        client->mediaPart().StopConferenceMedia();
        client->mediaPart().FreeConferenceRenderer();
        delete fullScreen;
        fVideoConferenceFullScreen = nullptr;
        // The form is destroyed while fChatClient still points to it; the pointer is cleared only
        // afterwards.
        client.reset();
        fChatClient = nullptr;
        VideoConfAudioOut.CloseAll();
        ConferenceSoundOut.DeviceName.clear();
        ConferenceSoundOut.SetBackend(DefaultAudioBackend());
        VideoConfWaveIn.Backend = DefaultAudioBackend();
        VideoConfCapture.Backend = DefaultCameraBackend();
        PendingConferenceFrames.Clear();
        sVideoConfSettings = TVideoConfSettings();
        Channels.Init();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        // Both hooks capture this fixture and would be left pointing to a dead object if they
        // outlived it.
        SetMessageBoxHook(nullptr);
        SetTickCountSource(nullptr);
    }

    void Dispatch(int code, const QByteArray& payload)
    {
        // The code goes in front as one byte: Conf(3, fields) arrives here as code 99 and makes a
        // body of 99, 3, then the fields.
        QByteArray body;
        AppendByte(body, code);
        body += payload;
        hvDataGet data;
        data.SetData(body);
        client->sessionPart().DispatchServerPacket(data);
    }

    // A user comes online (code 20) with his client version.
    void AddOnline(const QString& name, int version = 595)
    {
        QByteArray p;
        AppendWord(p, 0);
        AppendByte(p, 0x11);
        AppendWord(p, version);
        AppendStringW8(p, name);
        // The length 4 is needed because the bytes contain zeros; without it the array would end
        // after the first byte.
        AppendStringA8(p, QByteArray("\x0A\x00\x00\x07", 4));
        AppendByte(p, 0);
        AppendByte(p, 1);
        Dispatch(20, p);
    }

    // Joins a channel the way code 12 does, with the online users named as members, and makes it
    // the current chat window.
    void Join(const QString& channel, const QStringList& members)
    {
        QByteArray p;
        AppendByte(p, 0);
        AppendStringW8(p, channel);
        AppendByte(p, 0);
        AppendByte(p, 0);
        AppendStringW8(p, QString());
        AppendStringW8(p, QString());
        AppendDouble(p, 45000.5);
        AppendStringA16(p, QByteArray());
        QByteArray m;
        // The member list is a block of its own, the count and then one entry per name, so four
        // members make five words. The names must already be online, since FindByName looks them
        // up in ChatUsers.
        AppendWord(m, int(members.size()));
        for (const QString& name : members)
            AppendWord(m, ChatUsers.FindByName(name));
        AppendStringA24(p, m);
        Dispatch(12, p);
        client->chatLines().SwitchChatWindow(channel, false);
    }

    // Server command 99 with a sub-kind and its fields.
    void Conf(int sub, const QByteArray& fields = QByteArray()) { Dispatch(99, ByteToBin(sub) + fields); }
    void Settings(const ConferenceRecordFields& f) { Conf(0, ConferenceSettingsRecord(f)); }
    void Tribune(const QString& channel, const QString& user, int state)
    {
        Conf(3, PackStringW8(channel) + PackStringW8(user) + ByteToBin(state));
    }

    // The joined channel's record.
    hvChannels::sChans& Channel(const QString& name = QStringLiteral("main"))
    {
        // The channel must have been joined before, as the index found is used directly.
        return *Channels.Items[size_t(Channels.FindByName(name))];
    }

    std::vector<QByteArray> SentConference(int sub) const
    {
        std::vector<QByteArray> out;
        // The empty check guards payload[0], and the cast to quint8 lets sub-kinds above 127 match
        // where char is signed. Payloads come back in sending order with the sub-kind still in
        // front.
        for (const auto& [c, payload] : sent)
            if (c == 198 && !payload.isEmpty() && quint8(payload[0]) == sub)
                out.push_back(payload);
        return out;
    }

    // The settings, "main" joined and current with every online user in it, and the conference joined.
    void JoinConference(const ConferenceRecordFields& f = ConferenceRecordFields())
    {
        // The channel comes first so that it is the current window when the connect handler runs,
        // and the settings arrive before that click too.
        Join(QStringLiteral("main"), {QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid")});
        Settings(f);
        client->mediaPart().btVideoConferenceConnectClick();
    }

    uint32_t now = 0x20000000;
    QTemporaryDir dataFolder;
    std::unique_ptr<TfChatClient> client;
    TfVideoConferenceFullScreen* fullScreen = nullptr;
    // Command and payload of each packet, in sending order; the payload does not include the
    // command.
    std::vector<std::pair<int, QByteArray>> sent;
    // Filled in step with boxIcons: the same index in both is the same box.
    QStringList boxes;
    QList<int> boxIcons;
};
