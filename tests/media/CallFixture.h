#pragma once
// A main form on a hand-driven clock with the call window, the test sound devices and a remote
// peer on a loopback UDP socket: enough of one client to hold calls whose signalling comes
// through the dispatcher and whose media go over real datagrams.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>

#include <utility>
#include <vector>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "client/media/VideoImage.h"
#include "client/media/hvWaveIn.h"
#include "platform/AsyncSocket.h"
#include "platform/DirectSoundOut.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/SessionPart.h"
#include "client/protocol/ConnectionPart.h"

class CallFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        formBefore = fChatClient;
        fChatClient = rig.client.get();
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        c.foundationPart().OwnUserFlags = 0x10;
        c.sessionPart().OutOfSession = false;
        // Counts as connected, so the dispatcher takes the bodies the tests hand it.
        c.connectionPart().Connected = true;
        c.connectionPart().LocalIpText = "127.0.0.1";
        c.connectionPart().ConnSettings.Client_UDP_port = 0;  // any free port
        c.connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        // Every text names itself: "Voice#40|ben" is text 40 of section Voice with the name put in.
        QByteArray lng;
        for (const char* section : {"MainWindow", "System", "Voice", "Buttons"}) {
            lng += QByteArray(30, '=') + section + "=====\r\n";
            for (int i = 0; i < 60; ++i)
                lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%NAME%\r\n";
        }
        c.languagePart().LanguageFile.LoadFromBytes(lng);
        CallSoundOut.SetBackend(AudioBackend::Test);
        CallWaveIn.Backend = AudioBackend::Test;
        CallWaveIn.TestToneFrequency = 1000.0;
        CallWaveIn.TestToneAmplitude = 8000;
        video = new TfVideo(hvLinks::OfMainForm());
        fVideo = video;
        ASSERT_TRUE(remote.bind(QHostAddress::LocalHost, 0));
    }

    void TearDown() override
    {
        delete video;
        fVideo = nullptr;
        c.connectionPart().CloseUdpSocket();
        c.connectionPart().Connected = false;
        CallWaveIn.Close();
        CallSoundOut.SetBackend(DefaultAudioBackend());
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        fChatClient = formBefore;
    }

    // Hands one body (code byte and payload) to the dispatcher.
    void Dispatch(int code, const QByteArray& payload)
    {
        QByteArray body;
        AppendByte(body, code);
        body += payload;
        hvDataGet data;
        data.SetData(body);
        c.sessionPart().DispatchServerPacket(data);
    }

    // A user comes online (command 20) with his client flags and version.
    void Online(const QString& name, int version = 595, int flags = 0x11)
    {
        QByteArray p;
        AppendWord(p, 0);
        AppendByte(p, flags);
        AppendWord(p, version);
        AppendStringW8(p, name);
        AppendStringA8(p, QByteArray("\x7F\x00\x00\x01", 4));
        AppendByte(p, 0);
        AppendByte(p, 1);
        Dispatch(20, p);
    }

    static QByteArray Address(quint16 port, const QByteArray& ip = QByteArray("\x7F\x00\x00\x01", 4))
    {
        QByteArray a = ip;
        a.append(char(port & 0xFF));
        a.append(char(port >> 8));
        return a;
    }

    QByteArray RemoteAddress() const { return Address(remote.localPort()); }

    // Server command 74 sub-kinds 0 and 1: [sub][W8 name][A8 key][A8 address].
    void CallSignal(int sub, const QString& name, const QByteArray& key, const QByteArray& address)
    {
        QByteArray p;
        AppendByte(p, sub);
        AppendStringW8(p, name);
        AppendStringA8(p, key);
        AppendStringA8(p, address);
        Dispatch(74, p);
    }

    void HangUpFrom(const QString& name)
    {
        QByteArray p;
        AppendByte(p, 2);
        AppendStringW8(p, name);
        Dispatch(74, p);
    }

    std::vector<QByteArray> SentWith(int command, int sub) const
    {
        std::vector<QByteArray> out;
        for (const auto& p : sent)
            if (p.first == command && !p.second.isEmpty() && quint8(p.second[0]) == sub)
                out.push_back(p.second);
        return out;
    }

    quint16 ClientPort() const
    {
        quint32 a = 0;
        quint16 p = 0;
        hvSocketGetName(c.connectionPart().UdpSocket, a, p);
        return p;
    }

    // Datagrams that reached the remote peer, read off its socket.
    QList<QByteArray> RemoteDatagrams()
    {
        QList<QByteArray> got;
        while (remote.hasPendingDatagrams()) {
            QByteArray d(int(remote.pendingDatagramSize()), '\0');
            remote.readDatagram(d.data(), d.size());
            got.append(d);
        }
        return got;
    }

    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    TfVideo* video = nullptr;
    QUdpSocket remote;
    std::vector<std::pair<int, QByteArray>> sent;
};
