// The bodies of the session fixture that reach the connection and the session parts, kept out of
// its header so that the tests including it do not rebuild when those parts change.
#include "tests/protocol/SessionFixture.h"

#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"

void SessionTest::SetUp() {
    SetTickCountSource([this] { return now; });
    SetUserActivitySource(&desktop);
    sServerOptions = ServerOptionsRecord();
    sServerOptions.Flags = 0x10;
    ChatUsers.Clear();
    client = new TfChatClient();
    client->connectionPart().Connected = true;
    client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
    Accounts.CurrentLogin = QStringLiteral("me");
}

void SessionTest::Dispatch(int code, const QByteArray& payload) {
    QByteArray body;
    AppendByte(body, code);
    body += payload;
    hvDataGet data;
    data.SetData(body);
    client->sessionPart().DispatchServerPacket(data);
}
