// The commands a started plug-in runs through ProcessPluginRequest. Each goes through the same
// operation the user's own command uses, with the same rights: a plug-in cannot do what the
// user could not.
#include "client/extensions/PluginHost.h"
#include "client/parts/MainForm.h"
#include "client/parts/ServerLink.h"

#include <QMainWindow>
#include <QBuffer>

#include "client/accounts/TfSetupProfiles.h"
#include "client/accounts/hvAccounts.h"
#include "client/parts/ChatLines.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/composer/hvComposer.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/parts/ChatLines.h"
#include "client/parts/AccountPanels.h"
#include "client/protocol/Session.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/parts/MainWindowShell.h"
#include "platform/WindowMessages.h"

namespace {

constexpr int kPluginDataMax = 200000;

// Text cut to n code units, then trimmed.
QString CutTrim(const QString& text, int n) { return text.left(n).trimmed(); }

// The picture kind of a plug-in's format number: 0 BMP, 1 JPEG, 2 PNG; -1 for any other.
int PictureKindOfFormat(quint32 format)
{
    static const char* const extensions[] = {"bmp", "jpg", "png"};
    if (format > 2)
        return -1;
    return ExtensionToPictureKind(QString::fromLatin1(extensions[format]));
}

// The user may add restrictions when the administration panel shows its restrictions page.
bool MayAddRestrictions() { return (Accounts.Rights & (0x08 | 0x10 | 0x20)) != 0; }

QByteArray RestrictionPacket(hvDataGet& d)
{
    const quint32 objectKind = quint32(d.ReadInt());
    const QString object = d.ReadStringW32();
    const quint32 type = quint32(d.ReadInt());
    const QString channel = d.ReadStringW32();
    const double period = d.ReadDouble();
    const QString reason = d.ReadStringW32().trimmed().left(255);
    const quint32 anonymous = quint32(d.ReadInt());

    int objectBits = 0;
    QString name;
    QByteArray ip, range, id;
    switch (objectKind) {
    case 0:
        if (!IsValidIPv4(object))
            return {};
        objectBits = 0x04;
        ip = IPv4ToBin(object);
        break;
    case 1:
        objectBits = 0x20;
        range = IPv4RangeToBin(object);
        break;
    case 2:
        if (object.size() != 32)
            return {};
        objectBits = 0x10;
        id = HexToBin16(object.toLatin1());
        break;
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: {
        static const int bits[] = {0x01, 0x02, 0x08, 0x03, 0x09, 0x0A, 0x0B};
        name = NormaliseNick(object, true);
        if (name.isEmpty())
            return {};
        objectBits = bits[objectKind - 3];
        break;
    }
    default: break;
    }
    if (type > 5 || reason.isEmpty())
        return {};
    QByteArray p;
    AppendByte(p, 1);
    AppendByte(p, type);
    AppendStringW8(p, channel);
    AppendDouble(p, period);
    AppendByte(p, objectBits);
    AppendStringW8(p, name);
    AppendStringA8(p, ip);
    AppendStringA8(p, range);
    AppendStringA8(p, id);
    AppendStringW8(p, reason);
    AppendByte(p, anonymous == 1 ? 1 : 0);
    return p;
}

QByteArray GreetingField(const QString& greeting)
{
    if (greeting.isEmpty())
        return {};
    const QByteArray raw = StringWToBin(greeting);
    const QByteArray packed = CompressString(raw);
    if (!packed.isEmpty() && packed.size() < raw.size())
        return ByteToBin(1) + packed;
    return ByteToBin(0) + raw;
}

}  // namespace

void ExecutePluginCommand(hvLinks& c, int slot, int command, hvDataGet& d)
{
    // Logged in: connected, and the session of an accepted login has begun.
    const bool loggedIn = ServerLinkOf(c).IsConnected() && !SessionOf(c).IsOutOfSession() && !Accounts.CurrentLogin.isEmpty();
    auto sendPicture = [&](const QString& target, quint32 format, const QByteArray& picture) {
        const int kind = PictureKindOfFormat(format);
        if (picture.isEmpty() || kind < 0)
            return;
        QByteArray bytes = picture;
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        Composer.SendPicture(c, target, QString(), false, kind, &stream, nullptr);
    };
    switch (command) {
    case HV_COMMAND_CHANNEL_TEXT: {
        if (!loggedIn)
            return;
        const QString channel = d.ReadStringW32();
        const quint32 kind = quint32(d.ReadInt());
        const QString text = d.ReadStringW32();
        if (IsValidChannelName(channel) && kind <= 1)
            ChatLinesOf(c).SendChatText(text, channel, kind == 1);
        return;
    }
    case HV_COMMAND_CHANNEL_PICTURE: {
        if (!loggedIn)
            return;
        const QString channel = d.ReadStringW32();
        const quint32 format = quint32(d.ReadInt());
        const QByteArray picture = d.ReadStringA32();
        if (IsValidChannelName(channel))
            sendPicture(channel, format, picture);
        return;
    }
    case HV_COMMAND_RESTRICTION: {
        if (!loggedIn || !MayAddRestrictions())
            return;
        const QByteArray p = RestrictionPacket(d);
        if (!p.isEmpty())
            ServerLinkOf(c).SendPacket(230, p);
        return;
    }
    case HV_COMMAND_STATE: {
        if (!loggedIn)
            return;
        const QString state = NormaliseStateText(d.ReadStringW32()).trimmed();
        const bool noImportant = d.ReadInt() == 1;
        const bool noSounds = d.ReadInt() == 1;
        const bool noPopups = d.ReadInt() == 1;
        AccountPanelsOf(c).SetState(state, !noSounds, !noPopups, !noImportant);
        return;
    }
    case HV_COMMAND_TOPIC: {
        if (!loggedIn)
            return;
        const QString channel = d.ReadStringW32();
        const QString topic = d.ReadStringW32().left(255);
        AccountPanelsOf(c).SendChannelTopic(topic, channel);
        return;
    }
    case HV_COMMAND_GREETING: {
        if (!loggedIn)
            return;
        const QString channel = d.ReadStringW32();
        const QString greeting = CutTrim(d.ReadStringW32(), 15000);
        const int joined = Channels.FindByName(channel);
        // Channel options are the moderators' own, as on the administration panel's page.
        if (joined < 0 || !Accounts.CanManageChannel(channel))
            return;
        const hvChannels::sChans& ch = *Channels.Items[size_t(joined)];
        QByteArray p;
        AppendByte(p, 1);
        AppendStringW8(p, channel);
        AppendByte(p, ch.Flags);
        AppendByte(p, ch.PictureLevel);
        AppendStringA16(p, GreetingField(greeting));
        ServerLinkOf(c).SendPacket(227, p);
        return;
    }
    case HV_COMMAND_PRIVATE_TEXT: {
        if (!loggedIn)
            return;
        const QString name = d.ReadStringW32();
        const quint32 kind = quint32(d.ReadInt());
        const QString text = d.ReadStringW32();
        if (!IsValidNick(name))
            return;
        ChatLinesOf(c).OpenChatWindow(QStringLiteral("&") + name, ChatWindowOpening::WithSound);
        if (kind <= 1)
            ChatLinesOf(c).SendChatText(text, QStringLiteral("&") + name, kind == 1);
        return;
    }
    case HV_COMMAND_PRIVATE_PICTURE: {
        if (!loggedIn)
            return;
        const QString name = d.ReadStringW32();
        const quint32 format = quint32(d.ReadInt());
        const QByteArray picture = d.ReadStringA32();
        if (IsValidNick(name))
            sendPicture(QStringLiteral("&") + name, format, picture);
        return;
    }
    case HV_COMMAND_CLOSE_PRIVATE:
        ChatLinesOf(c).CloseChatWindow(QStringLiteral("&") + d.ReadStringW32(), false);
        return;
    case HV_COMMAND_LEAVE_CHANNEL: {
        if (!loggedIn)
            return;
        const QString channel = d.ReadStringW32();
        if (channel == QLatin1String(";sys") || SessionOf(c).IsForcedChannel(channel))
            return;
        ChatLinesOf(c).CloseChatWindow(channel, false);
        return;
    }
    case HV_COMMAND_JOIN_CHANNEL: {
        if (!loggedIn)
            return;
        const quint32 flags = quint32(d.ReadInt());
        const QString channel = NormaliseChannelName(d.ReadStringW32(), true);
        if (channel.isEmpty() || channel.startsWith(QLatin1Char(';')))
            return;
        ChatLinesOf(c).JoinChannel(channel, flags == 1 || flags == 3, flags == 2 || flags == 3);
        return;
    }
    case HV_COMMAND_PERSONAL_MESSAGE: {
        if (!loggedIn)
            return;
        const QString name = d.ReadStringW32();
        const bool important = d.ReadInt() == 1;
        const int limit = sServerOptions.PrivateTextMax;
        if (!IsValidNick(name) || limit < 3)
            return;
        const QString text = d.ReadStringW32().left(limit - 2);
        QByteArray block;
        AppendWord(block, 1);
        AppendStringW16(block, text);
        QByteArray p;
        AppendByte(p, important ? 2 : 0);
        AppendStringW8(p, name);
        AppendStringA16(p, CompressString(block));
        ServerLinkOf(c).SendPacket(242, p);
        return;
    }
    case HV_COMMAND_CLEAR_WINDOW: {
        const QString window = d.ReadStringW32();
        ChatLinesOf(c).ClearNamedChatWindow(window);
        return;
    }
    case HV_COMMAND_PROFILE: {
        const bool female = d.ReadInt() != 0;
        Accounts.FullName = CutTrim(d.ReadStringW32(), 50);
        Accounts.Birthday = CutTrim(d.ReadStringW32(), 25);
        Accounts.Contacts = CutTrim(d.ReadStringW32(), 350);
        Accounts.Work = CutTrim(d.ReadStringW32(), 350);
        Accounts.Notes = CutTrim(d.ReadStringW32(), 1000);
        const int photoKind = d.ReadInt();
        const QByteArray photo = d.ReadStringA32();
        Accounts.Photo = photo.isEmpty() ? QByteArray() : TfSetupProfiles::PreparePhoto(photo, photoKind, true, &FormWindowOf(c));
        Accounts.SendProfileInfo();
        Accounts.SaveAccountData();
        if (female != Accounts.IsCurrentFemale())
            ServerLinkOf(c).SendPacket(222, ByteToBin(female ? 1 : 0));
        return;
    }
    case HV_COMMAND_SYSTEM_LINE: {
        const quint32 style = quint32(d.ReadInt());
        const bool noTime = d.ReadInt() != 0;
        const bool noHistory = d.ReadInt() != 0;
        const QString text = d.ReadStringW32();
        static const char* const styles[] = {"normal", "system", "error"};
        const QString styleName = style <= 2 ? QString::fromLatin1(styles[style]) : QString();
        ChatLinesOf(c).AddSystemLine(text, QStringLiteral(";sys"), !noHistory, !noTime, styleName);
        return;
    }
    case HV_COMMAND_SEND_PLUGIN_DATA: {
        if (Accounts.CurrentLogin.isEmpty() || ServerLinkOf(c).ServerVersionNumber() < 589)
            return;
        const QString name = d.ReadStringW32();
        const QByteArray data = d.ReadStringA32();
        if (ChatUsers.FindByName(name) < 0 || data.size() > kPluginDataMax)
            return;
        QByteArray p;
        AppendByte(p, 0);
        AppendStringW8(p, name);
        AppendStringA24(p, data);
        ServerLinkOf(c).SendPacket(195, p);
        return;
    }
    case HV_COMMAND_STOP_ME:
        // The plug-in's own code is running: it is stopped once this call has returned.
        PostMessage(&FormWindowOf(c), hvMainWindowShell::WM_PLUGIN_STOP, 0, LPARAM(Plugins.Slots[size_t(slot)].key));
        return;
    default:
        return;
    }
}
