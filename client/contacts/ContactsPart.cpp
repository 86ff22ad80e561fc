#include "client/contacts/ContactsPart.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/chat/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

TfChatClient& ContactsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ContactsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ContactsPart::RebuildAccountsMenu()
{
    // Waits for the account and presence-state menus.
}

void ContactsPart::SetAccountServerOpsEnabled(bool)
{
    // Waits for the account and presence-state menus.
}

void ContactsPart::SetNameStatePanelsEnabled(bool)
{
    // Waits for the main window's Name and State panels.
}

QStringList ContactsPart::UserGroupNames() const
{
    QStringList names;
    for (int i = 0; i < UserGroups.Count(); ++i)
        names.append(UserGroups.Group(i).Name);
    return names;
}

void ContactsPart::RefreshUserLists()
{
    // Waits for the user-list views.
}

void ContactsPart::UpdateUserActivity(int, const QString&, bool)
{
    // Waits for the user-list views.
}

int ServerGroupsMode = 0;

void ContactsPart::HandleIgnoreInformation(hvDataGet& data)
{
    const int sub = data.ReadByte();
    if (sub == 10) {
        const QString name = data.ReadStringW8();
        const int i = ChatUsers.FindByName(name);
        if (i < 0)
            return;
        QByteArray packet;
        AppendByte(packet, 1);
        AppendStringW8(packet, name);
        AppendWord(packet, IgnoreList.RuleMask(name, ChatUsers.At(i)->Address));
        client().SendPacket(203, packet);
    }
    if (sub == 11) {
        const QString name = data.ReadStringW8();
        const int summary = data.ReadWord();
        if (fIgnoreInformation)
            fIgnoreInformation->ShowAnswer(name, summary);
    }
}

void ContactsPart::HandleServerGroups(hvDataGet& data)
{
    // Showing the groups menu item and the options button waits for those controls.
    UserGroups.ServerLockedNames.reset();
    ServerGroupsMode = data.ReadByte();
    switch (ServerGroupsMode) {
    case 1:
        if (FileOrFolderExists(client().DataFolder + QStringLiteral("Config/Groups.ini")))
            return;
        UserGroups.LoadFromPacket(data);
        break;
    case 2:
        UserGroups.MergeFromPacket(data);
        break;
    case 3:
        UserGroups.LoadFromPacket(data);
        break;
    default:
        return;
    }
    IgnoreList.RebuildOfflineList(true);
    // Rebuilding the two user lists waits for the user lists.
}

void ContactsPart::SelectState(int)
{
    // waits for the saved presence states menu
}
