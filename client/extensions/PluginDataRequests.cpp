// The answers to a started plug-in's data requests (GetDataForPlugin), built from the client's
// live state in the byte formats of the plug-in events.
#include "client/extensions/PluginHost.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/UserRecords.h"
#include "client/parts/ChatLines.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/hvUsersList.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/parts/FormFacts.h"
#include "client/protocol/Session.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/TickCount.h"

namespace {

// Request 19: whether the own account holds one right.
quint32 HasRight(quint32 query, hvDataGet& input)
{
    const quint16 rights = Accounts.Rights;
    const int low = rights & 0xFF;
    const int high = rights >> 8;
    switch (query) {
    case HV_RIGHT_MANAGE_RIGHTS: return (low & 0x02) ? 1 : 0;
    case HV_RIGHT_MANAGE_ACCOUNTS: return (low & 0x01) ? 1 : 0;
    case HV_RIGHT_MANAGE_ACTIVATION: return (high & 0x01) ? 1 : 0;
    case HV_RIGHT_MODERATE_BOARD: return (low & 0x08) ? 1 : 0;
    case HV_RIGHT_MODERATE_ALL_CHANNELS: return (low & 0x10) ? 1 : 0;
    case HV_RIGHT_CHANNEL: {
        if (low & 0x10)
            return 1;
        const QString channel = input.ReadStringW32();
        return ((low & 0x20) && Accounts.ChannelRights && Accounts.ChannelRights->contains(channel, Qt::CaseSensitive))
                   ? 1 : 0;
    }
    case HV_RIGHT_MANY_RECIPIENTS: return (low & 0x04) ? 1 : 0;
    case HV_RIGHT_HIDDEN_ADDRESS: return (low & 0x40) ? 1 : 0;
    case HV_RIGHT_NO_FLOOD_PROTECTION: return (low & 0x80) ? 1 : 0;
    case HV_RIGHT_SERVER_LOGS: return (high & 0x02) ? 1 : 0;
    case HV_RIGHT_FORCED_CHANNELS_AND_GROUPS: return (high & 0x04) ? 1 : 0;
    default: return 0;
    }
}

// Request 20: idle seconds grown by the time since the value arrived.
quint32 IdleSecondsOf(hvChatUsers::sUsers& u)
{
    quint32 idle = u.IdleSeconds == hvChatUsers::IdleUnknown ? 0 : quint32(u.IdleSeconds);
    if (idle > 9) {
        const uint32_t now = GetTickCount();
        if (int32_t(u.IdleTick - now) > 0)
            u.IdleTick = now;
        idle += (now - u.IdleTick) / 1000;
    }
    return idle;
}

}  // namespace

QByteArray PluginDataAnswer(hvLinks& c, int request, hvDataGet& input, bool& refused)
{
    QByteArray a;
    refused = false;
    switch (request) {
    case HV_REQUEST_SERVER_ADDRESS:
        AppendStringW32(a, ServerLinkOf(c).ServerAddressText());
        break;
    case HV_REQUEST_CONNECTION_STATE:
        AppendInt(a, !ServerLinkOf(c).IsConnected() ? 0 : (Accounts.CurrentLogin.isEmpty() || SessionOf(c).IsOutOfSession()) ? 1 : 2);
        break;
    case HV_REQUEST_OWN_USER: {
        const int own = Accounts.CurrentLogin.isEmpty() ? -1 : ChatUsers.FindByName(Accounts.CurrentLogin);
        if (own >= 0) {
            a = BuildUserRecord(own);
        } else {
            AppendStringW32(a, QString());
            AppendStringW32(a, QStringLiteral("N/A"));
            AppendInt(a, 2);
        }
        break;
    }
    case HV_REQUEST_OWN_STATE:
        AppendStringW32(a, Accounts.StateText);
        break;
    case HV_REQUEST_CURRENT_WINDOW: {
        const QString name = ChatLinesOf(c).CurrentChatWindowName();
        AppendStringW32(a, name.startsWith(QLatin1Char(';')) ? QString() : name);
        break;
    }
    case HV_REQUEST_CHANNELS:
        AppendInt(a, Channels.Count());
        for (const auto& ch : Channels.Items) {
            AppendStringW32(a, ch->Name);
            AppendStringW32(a, ch->Topic);
        }
        break;
    case HV_REQUEST_PRIVATE_CHATS: {
        QStringList names;
        for (const QString& window : ChatLinesOf(c).OpenChatWindowNames())
            if (window.startsWith(QLatin1Char('&')))
                names << window.mid(1);
        AppendInt(a, qint32(names.size()));
        for (const QString& n : names)
            AppendStringW32(a, n);
        break;
    }
    case HV_REQUEST_CHANNEL_MEMBERS: {
        if (input.Remaining() == 0) {
            refused = true;
            break;
        }
        const int ch = Channels.FindByName(input.ReadStringW32());
        if (ch < 0) {
            refused = true;
            break;
        }
        // One record per member, as many as the count says: a member the online list does not
        // hold (yet) is named by the record of a user who is not online.
        const auto& members = Channels.Items[size_t(ch)]->Members;
        AppendInt(a, qint32(members.size()));
        for (quint16 m : members) {
            if (ChatUsers.At(m))
                AppendUserRecord(a, m);
            else
                a += BuildUnknownUserRecord(QString());
        }
        break;
    }
    case HV_REQUEST_ONLINE_USERS:
        AppendInt(a, ChatUsers.Count);
        for (int i = 0; i < ChatUsers.Count; ++i)
            AppendUserRecord(a, i);
        break;
    case HV_REQUEST_RIGHT: {
        const quint32 query = quint32(input.ReadInt());
        AppendInt(a, qint32(HasRight(query, input)));
        break;
    }
    case HV_REQUEST_USER_INFO: {
        hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(input.ReadStringW32()));
        if (!u)
            break;
        AppendStringW32(a, u->Address);
        AppendInt(a, u->Female ? 1 : 0);
        AppendStringW32(a, u->StateText);
        if (sServerOptions.ActivityLevel == 4) {
            AppendInt(a, 1);
            AppendInt(a, 0);
            AppendStringW32(a, QString());
        } else {
            AppendInt(a, u->AppActive ? 1 : 0);
            AppendInt(a, qint32(IdleSecondsOf(*u)));
            AppendStringW32(a, UsersListMain.FormatActivity(u->ActiveProgram));
        }
        break;
    }
    case HV_REQUEST_CHANNEL_INFO: {
        const int ch = Channels.FindByName(input.ReadStringW32());
        if (ch < 0) {
            refused = true;
            break;
        }
        const hvChannels::sChans& s = *Channels.Items[size_t(ch)];
        AppendStringW32(a, s.Topic);
        AppendStringW32(a, s.TopicAuthor);
        AppendDouble(a, s.TopicTime);
        AppendStringW32(a, s.Greeting);
        AppendInt(a, s.PictureLevel);
        AppendInt(a, (s.Flags & 0x01) ? 1 : 0);
        AppendInt(a, (s.Flags & 0x02) ? 1 : 0);
        AppendInt(a, (s.Flags & 0x04) ? 1 : 0);
        break;
    }
    case HV_REQUEST_OWN_PROFILE:
        AppendInt(a, Accounts.IsCurrentFemale() ? 1 : 0);
        AppendStringW32(a, Accounts.FullName);
        AppendStringW32(a, Accounts.Birthday);
        AppendStringW32(a, Accounts.Contacts);
        AppendStringW32(a, Accounts.Work);
        AppendStringW32(a, Accounts.Notes);
        AppendInt(a, Accounts.Photo.isEmpty() ? 0 : quint8(Accounts.Photo.at(0)));
        AppendStringA32(a, Accounts.Photo.mid(1));
        break;
    case HV_REQUEST_INTERFACE:
        AppendInt(a, 1);
        break;
    case HV_REQUEST_VERSION:
        AppendStringW32(a, FormFactsOf(c).ProgramVersionText);
        break;
    case HV_REQUEST_DATA_FOLDER:
        AppendStringW32(a, FormFactsOf(c).DataFolder.isEmpty() ? QString() : FormFactsOf(c).DataFolder + QStringLiteral("PluginsData/"));
        break;
    default:
        break;
    }
    return a;
}
