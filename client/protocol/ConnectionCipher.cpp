// Server command 8 (cipher mode and session key) and the cipher error report.
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/hvCryptClient.h"

void ConnectionPart::HandleCipherMode(hvDataGet& data)
{
    const int mode = data.ReadByte();
    CryptClient.SetMode(mode);
    if (mode != 2)
        return;
    const QByteArray blob = data.ReadStringA16();
    int rc = CryptClient.ImportSessionKey(blob);
    if (rc > 0)
        ReportCryptError(rc);
}

void ConnectionPart::ReportCryptError(int code)
{
    if (code < 1)
        return;
    const QString text = ReplaceFirst(LangText(QStringLiteral("System"), 56), QStringLiteral("%CODE%"),
                                      QString::number(code));
    ShowConnectionLine(text, QStringLiteral("error"));
    CryptClient.DisableKeyExchange();
    sessionPart().EndSession();
    // EndSession may belong to a session layer that leaves the socket to us.
    if (ServerSocket)
        CloseServerSocket();
    ScheduleReconnect(2, 3, false, false);
}
