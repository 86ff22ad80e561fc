#include "client/protocol/ServerCommandTable.h"

#include "client/admin/AdminReplies.h"
#include "client/composer/hvComposer.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/messages/TfForum.h"
#include "client/transfer/TransferPart.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/FileWrite.h"

#include <array>

// The handlers of the session part are private; this struct is its friend and gives the table
// plain functions that call them.
struct ServerCommandRoutes {
    static void SessionBegins(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleSessionBegins(d); }
    // The server asks for an update check now.
    static void UpdateNotice(hvPartLinks&, hvDataGet&) { if (fCheckForUpdates) fCheckForUpdates->StartCheck(false, true); }
    static void NewestBoardPost(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleNewestBoardPost(d); }
    static void UserList(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserList(d); }
    static void UserOnline(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserOnline(d); }
    static void UserOffline(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserOffline(d); }
    static void UserSwitchedAccount(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserSwitchedAccount(d); }
    static void UserRights(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserRights(d); }
    static void UserFemale(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserFemale(d); }
    static void UserState(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserState(d); }
    static void UserAddress(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUserAddress(d); }
    static void UsersActivity(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleUsersActivity(d); }
    static void ServerParameter18(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleServerParameter18(d); }
    static void ServerParameter19(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleServerParameter19(d); }
    static void OptionsChanged(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleOptionsChanged(d); }
    static void ActivationRequests(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleActivationRequests(d); }
    static void ForcedChannels(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleForcedChannels(d); }
    static void WorkingTimeControl(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleWorkingTimeControl(d); }
    static void EnforcedSettings(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleEnforcedSettings(d); }
    static void BannerRow(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleBannerRow(d); }
    static void BannerData(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleBannerData(d); }
    static void OwnAdminRights(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleOwnAdminRights(d); }
    static void ReplacementTexts(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleReplacementTexts(d); }
    static void PluginData(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandlePluginData(d); }
    static void ChannelMessage(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleChannelMessage(d); }
    static void PrivateMessage(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandlePrivateMessage(d); }
    static void ChannelMessageDeleted(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleChannelMessageDeleted(d); }
    static void RestrictionNotice(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleRestrictionNotice(d); }
    static void RegisteredNameChange(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleRegisteredNameChange(d); }
    static void RegisteredNames(hvPartLinks& c, hvDataGet& d) { c.sessionPart().HandleRegisteredNames(d); }
    static void PersonalMessage(hvPartLinks& c, hvDataGet& d) { HandlePersonalMessage(c, d); }
    static void BulletinBoard(hvPartLinks&, hvDataGet& d) { if (fForum) fForum->HandleBoardReply(d); }
    static void CallSignalling(hvPartLinks& c, hvDataGet& d) { c.mediaLines().HandleCallSignalling(d); }
    static void Conference(hvPartLinks& c, hvDataGet& d) { c.mediaLines().HandleConference(d); }
    static void ScreenSharing(hvPartLinks& c, hvDataGet& d) { c.mediaLines().HandleScreenSharing(d); }
    static void FileTransferSignal(hvPartLinks& c, hvDataGet& d) { HandleFileTransferSignal(c, d); }
    // Commands of the connection and login parts.
    static void CipherMode(hvPartLinks& c, hvDataGet& d) { c.connectionPart().HandleCipherMode(d); }
    static void OwnRestriction(hvPartLinks& c, hvDataGet& d) { c.connectionPart().HandleOwnRestriction(d); }
    static void Greeting(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleGreeting(d); }
    static void ReGreeting(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleReGreeting(d); }
    static void ConnectionRefused(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleConnectionRefused(d); }
    // From the log-in on the program writes what the user receives: a start that still holds
    // its files lets them out first, and holds nothing after.
    static void LoginAccepted(hvPartLinks& c, hvDataGet& d)
    {
        hvReleaseReplacements();
        c.loginPart().HandleLoginAccepted(d);
    }
    static void AccountSwitched(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleAccountSwitched(d); }
    static void LoginRefused(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleLoginRefused(d); }
    static void AccountOperationResult(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleAccountOperationResult(d); }
    static void ProfileWanted(hvPartLinks& c, hvDataGet& d) { c.loginPart().HandleProfileWanted(d); }
    // Channels, emoticon pack, rules and groups.
    static void OwnJoin(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleOwnJoin(d); }
    static void UserJoinedChannel(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleUserJoinedChannel(d); }
    static void UserLeftChannel(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleUserLeftChannel(d); }
    static void SmiliesPiece(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleSmiliesPiece(d); }
    static void IgnoreInformation(hvPartLinks& c, hvDataGet& d) { c.contactsPart().HandleIgnoreInformation(d); }
    static void ServerGroups(hvPartLinks& c, hvDataGet& d) { c.contactsPart().HandleServerGroups(d); }
    static void ChannelList(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleChannelList(d); }
    static void ChannelInvitation(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleChannelInvitation(d); }
    static void UserProfile(hvPartLinks& c, hvDataGet& d) { c.contactsPart().HandleUserProfile(d); }
    static void ProfileRequest(hvPartLinks& c, hvDataGet& d) { c.contactsPart().HandleProfileRequest(d); }
    static void UserPhoto(hvPartLinks& c, hvDataGet& d) { c.contactsPart().HandleUserPhoto(d); }
    static void ChannelChange(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleChannelChange(d); }
    static void AdminNotice(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleAdminNotice(d); }
    static void RefusalNotice(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleRefusalNotice(d); }
    static void StoredReplay(hvPartLinks& c, hvDataGet& d) { c.chatPart().HandleStoredReplay(d); }
    static void ServerFileStore(hvPartLinks& c, hvDataGet& d) { Composer.HandleServerFileStore(c, d); }
    static void PictureTransfer(hvPartLinks& c, hvDataGet& d) { Composer.HandlePictureTransfer(c, d); }
    // The administration panel and its dialogs.
    static void AdminTabData(hvPartLinks& c, hvDataGet& d) { HandleAdminTabData(c, d); }
    static void RestrictionVerdict(hvPartLinks& c, hvDataGet& d) { HandleRestrictionVerdict(c, d); }
    static void ChannelRenameResult(hvPartLinks& c, hvDataGet& d) { HandleChannelRenameResult(c, d); }
    static void ServerLogPiece(hvPartLinks& c, hvDataGet& d) { HandleServerLogPiece(c, d); }
};

namespace {

using R = ServerCommandRoutes;
constexpr auto kNone = ServerCommandKind::NoEffect;
constexpr auto kDone = ServerCommandKind::Handled;
constexpr auto kWait = ServerCommandKind::Waiting;

struct Row {
    int code;
    ServerCommandInfo info;
};

// Every command the server sends. Codes marked kWait belong to subsystems whose handlers are
// not in the program yet; they are read off the wire and dropped.
const Row kRows[] = {
    {8, {"cipher mode and session key", kDone, &R::CipherMode}},
    {9, {"greeting: server version, greeting text, login template", kDone, &R::Greeting}},
    {10, {"connection refused, with a reason", kDone, &R::ConnectionRefused}},
    {11, {"no effect", kNone, nullptr}},
    {12, {"own channel join", kDone, &R::OwnJoin}},
    {13, {"channel message", kDone, &R::ChannelMessage}},
    {14, {"private message", kDone, &R::PrivateMessage}},
    {17, {"list of online users", kDone, &R::UserList}},
    {18, {"server parameter, read and not used", kDone, &R::ServerParameter18}},
    {19, {"server parameter, read and not used", kDone, &R::ServerParameter19}},
    {20, {"user came online", kDone, &R::UserOnline}},
    {21, {"no effect", kNone, nullptr}},
    {22, {"user went offline", kDone, &R::UserOffline}},
    {23, {"user joined a channel", kDone, &R::UserJoinedChannel}},
    {24, {"user left a channel", kDone, &R::UserLeftChannel}},
    {25, {"own identity after an account switch", kDone, &R::AccountSwitched}},
    {26, {"login accepted (rights, server options)", kDone, &R::LoginAccepted}},
    {27, {"server option flags", kDone, &R::OptionsChanged}},
    {29, {"login refused, with a reason", kDone, &R::LoginRefused}},
    {30, {"channel changes: topic, options, closing, renaming", kDone, &R::ChannelChange}},
    {31, {"personal message", kDone, &R::PersonalMessage}},
    {33, {"session begins", kDone, &R::SessionBegins}},
    {34, {"no effect", kNone, nullptr}},
    {35, {"registered user name added or removed", kDone, &R::RegisteredNameChange}},
    {36, {"list of channels", kDone, &R::ChannelList}},
    {37, {"user switched account", kDone, &R::UserSwitchedAccount}},
    {38, {"user's rights word", kDone, &R::UserRights}},
    {39, {"own administrator rights and moderated channels", kDone, &R::OwnAdminRights}},
    {40, {"restriction notice about a user", kDone, &R::RestrictionNotice}},
    {41, {"restriction notice for the own user", kDone, &R::OwnRestriction}},
    {42, {"administration tab data", kDone, &R::AdminTabData}},
    {43, {"no effect", kNone, nullptr}},
    {44, {"no effect", kNone, nullptr}},
    {45, {"list of registered user names", kDone, &R::RegisteredNames}},
    {46, {"newest bulletin-board post time", kDone, &R::NewestBoardPost}},
    {47, {"no effect", kNone, nullptr}},
    {48, {"user's female flag", kDone, &R::UserFemale}},
    {49, {"user's state text", kDone, &R::UserState}},
    {50, {"channel message deleted", kDone, &R::ChannelMessageDeleted}},
    {51, {"channel invitation", kDone, &R::ChannelInvitation}},
    {52, {"administrator notice", kDone, &R::AdminNotice}},
    {53, {"no effect", kNone, nullptr}},
    {54, {"piece of an emoticon pack", kDone, &R::SmiliesPiece}},
    {55, {"pending account-activation requests shown or hidden", kDone, &R::ActivationRequests}},
    {56, {"no effect", kNone, nullptr}},
    {57, {"user's address", kDone, &R::UserAddress}},
    {58, {"banner", kDone, &R::BannerRow}},
    {59, {"banner", kDone, &R::BannerData}},
    {60, {"refusals and limits of chat actions", kDone, &R::RefusalNotice}},
    {61, {"account operation result", kDone, &R::AccountOperationResult}},
    {74, {"call signalling", kDone, &R::CallSignalling}},
    {75, {"own profile wanted", kDone, &R::ProfileWanted}},
    {76, {"user profile", kDone, &R::UserProfile}},
    {77, {"request for the own profile", kDone, &R::ProfileRequest}},
    {78, {"user photo", kDone, &R::UserPhoto}},
    {79, {"no effect", kNone, nullptr}},
    {80, {"bulletin board", kDone, &R::BulletinBoard}},
    {81, {"answer to a restriction", kDone, &R::RestrictionVerdict}},
    {82, {"answer to a channel rename", kDone, &R::ChannelRenameResult}},
    {83, {"file-transfer signalling", kDone, &R::FileTransferSignal}},
    {84, {"no effect", kNone, nullptr}},
    {85, {"ignore rules from the server", kDone, &R::IgnoreInformation}},
    {86, {"no effect", kNone, nullptr}},
    {87, {"no effect", kNone, nullptr}},
    {89, {"no effect", kNone, nullptr}},
    {90, {"piece of a server log file", kDone, &R::ServerLogPiece}},
    {91, {"stored channel messages replay", kDone, &R::StoredReplay}},
    {92, {"enforced settings", kDone, &R::EnforcedSettings}},
    {93, {"replacement language texts", kDone, &R::ReplacementTexts}},
    {94, {"forced channels", kDone, &R::ForcedChannels}},
    {95, {"server file store", kDone, &R::ServerFileStore}},
    {96, {"contact groups from the server", kDone, &R::ServerGroups}},
    {97, {"picture transfer", kDone, &R::PictureTransfer}},
    {98, {"update notice", kDone, &R::UpdateNotice}},
    {99, {"conferences", kDone, &R::Conference}},
    {100, {"activity of online users", kDone, &R::UsersActivity}},
    {101, {"desktop sharing", kDone, &R::ScreenSharing}},
    {102, {"working-time control", kDone, &R::WorkingTimeControl}},
    {103, {"plug-in data", kDone, &R::PluginData}},
    {201, {"no effect", kNone, nullptr}},
    {202, {"no effect", kNone, nullptr}},
    {203, {"no effect", kNone, nullptr}},
    {204, {"greeting after a reconnect", kDone, &R::ReGreeting}},
};

std::array<ServerCommandInfo, 256>& table() {
    static std::array<ServerCommandInfo, 256> t = [] {
        std::array<ServerCommandInfo, 256> init;
        init.fill(ServerCommandInfo{"", ServerCommandKind::Unknown, nullptr});
        for (const Row& row : kRows) init[row.code] = row.info;
        return init;
    }();
    return t;
}

}  // namespace

ServerCommandInfo GetServerCommandInfo(int code) {
    if (code < 0 || code > 255) return ServerCommandInfo{"", ServerCommandKind::Unknown, nullptr};
    return table()[code];
}

ServerCommandHandler ReplaceServerCommandHandler(int code, ServerCommandHandler handler) {
    if (code < 0 || code > 255) return nullptr;
    ServerCommandInfo& info = table()[code];
    ServerCommandHandler old = info.Handler;
    info.Handler = handler;
    return old;
}
