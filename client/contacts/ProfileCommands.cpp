// Users' profiles and photos between clients through the server: the profile and photo of the
// user the information window waits for, and the answer to another client's request for the own
// profile.
#include "client/contacts/ContactsPart.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/contacts/TfUserInfo.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

void ContactsPart::HandleUserProfile(hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    if (name.isEmpty() || !fUserInfo.Made() || fUserInfo->RequestedName != name)
        return;
    const QString version = data.ReadStringW8();
    const QByteArray profile = data.ReadStringA16();
    fUserInfo->ShowProfile(version, profile, name);
}

void ContactsPart::HandleProfileRequest(hvDataGet& data)
{
    const uint32_t now = GetTickCount();
    const bool handle = now < Accounts.ProfileRequestTick || now - Accounts.ProfileRequestTick > 500;
    Accounts.ProfileRequestTick = now;
    if (!handle)
        return;
    const QString requester = data.ReadStringW8();
    const QString wanted = data.ReadStringW8();
    if (wanted.isEmpty() || wanted != Accounts.CurrentLogin)
        return;
    QByteArray payload = PackStringA24(Accounts.ProfileBlob);
    payload += PackStringW8(requester);
    serverLink().SendPacket(210, payload);
}

void ContactsPart::HandleUserPhoto(hvDataGet& data)
{
    const QString name = data.ReadStringW8();
    const QByteArray photo = data.ReadStringA24();
    if (name.isEmpty() || !fUserInfo.Made() || fUserInfo->RequestedName != name)
        return;
    fUserInfo->ShowPhoto(photo, true);
}
