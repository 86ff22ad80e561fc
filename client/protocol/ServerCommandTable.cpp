#include "client/protocol/ServerCommandTable.h"

#include "client/admin/AdminReplies.h"
#include "client/chat/hvComposer.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/messages/TfForum.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/wire/hvDataGet.h"

#include <array>

// The handlers of the session part are private; this struct is its friend and gives the table
// plain functions that call them.
struct ServerCommandRoutes {
    static void SessionBegins(TfChatClient& c, hvDataGet& d) { c.HandleSessionBegins(d); }
    // The server asks for an update check now.
    static void UpdateNotice(TfChatClient&, hvDataGet&) { if (fCheckForUpdates) fCheckForUpdates->StartCheck(false, true); }
    static void NewestBoardPost(TfChatClient& c, hvDataGet& d) { c.HandleNewestBoardPost(d); }
    static void UserList(TfChatClient& c, hvDataGet& d) { c.HandleUserList(d); }
    static void UserOnline(TfChatClient& c, hvDataGet& d) { c.HandleUserOnline(d); }
    static void UserOffline(TfChatClient& c, hvDataGet& d) { c.HandleUserOffline(d); }
    static void UserSwitchedAccount(TfChatClient& c, hvDataGet& d) { c.HandleUserSwitchedAccount(d); }
    static void UserRights(TfChatClient& c, hvDataGet& d) { c.HandleUserRights(d); }
    static void UserFemale(TfChatClient& c, hvDataGet& d) { c.HandleUserFemale(d); }
    static void UserState(TfChatClient& c, hvDataGet& d) { c.HandleUserState(d); }
    static void UserAddress(TfChatClient& c, hvDataGet& d) { c.HandleUserAddress(d); }
    static void UsersActivity(TfChatClient& c, hvDataGet& d) { c.HandleUsersActivity(d); }
    static void ServerParameter18(TfChatClient& c, hvDataGet& d) { c.HandleServerParameter18(d); }
    static void ServerParameter19(TfChatClient& c, hvDataGet& d) { c.HandleServerParameter19(d); }
    static void OptionsChanged(TfChatClient& c, hvDataGet& d) { c.HandleOptionsChanged(d); }
    static void ActivationRequests(TfChatClient& c, hvDataGet& d) { c.HandleActivationRequests(d); }
    static void ForcedChannels(TfChatClient& c, hvDataGet& d) { c.HandleForcedChannels(d); }
    static void WorkingTimeControl(TfChatClient& c, hvDataGet& d) { c.HandleWorkingTimeControl(d); }
    static void EnforcedSettings(TfChatClient& c, hvDataGet& d) { c.HandleEnforcedSettings(d); }
    static void BannerRow(TfChatClient& c, hvDataGet& d) { c.HandleBannerRow(d); }
    static void BannerData(TfChatClient& c, hvDataGet& d) { c.HandleBannerData(d); }
    static void OwnAdminRights(TfChatClient& c, hvDataGet& d) { c.HandleOwnAdminRights(d); }
    static void ReplacementTexts(TfChatClient& c, hvDataGet& d) { c.HandleReplacementTexts(d); }
    static void PluginData(TfChatClient& c, hvDataGet& d) { c.HandlePluginData(d); }
    static void ChannelMessage(TfChatClient& c, hvDataGet& d) { c.HandleChannelMessage(d); }
    static void PrivateMessage(TfChatClient& c, hvDataGet& d) { c.HandlePrivateMessage(d); }
    static void ChannelMessageDeleted(TfChatClient& c, hvDataGet& d) { c.HandleChannelMessageDeleted(d); }
    static void RestrictionNotice(TfChatClient& c, hvDataGet& d) { c.HandleRestrictionNotice(d); }
    static void RegisteredNameChange(TfChatClient& c, hvDataGet& d) { c.HandleRegisteredNameChange(d); }
    static void RegisteredNames(TfChatClient& c, hvDataGet& d) { c.HandleRegisteredNames(d); }
    static void PersonalMessage(TfChatClient& c, hvDataGet& d) { HandlePersonalMessage(c, d); }
    static void BulletinBoard(TfChatClient&, hvDataGet& d) { if (fForum) fForum->HandleBoardReply(d); }
    static void CallSignalling(TfChatClient& c, hvDataGet& d) { c.HandleCallSignalling(d); }
    static void Conference(TfChatClient& c, hvDataGet& d) { c.HandleConference(d); }
    static void ScreenSharing(TfChatClient& c, hvDataGet& d) { c.HandleScreenSharing(d); }
    static void FileTransferSignal(TfChatClient& c, hvDataGet& d) { HandleFileTransferSignal(c, d); }
    // Commands of the connection and login parts.
    static void CipherMode(TfChatClient& c, hvDataGet& d) { c.HandleCipherMode(d); }
    static void OwnRestriction(TfChatClient& c, hvDataGet& d) { c.HandleOwnRestriction(d); }
    static void Greeting(TfChatClient& c, hvDataGet& d) { c.HandleGreeting(d); }
    static void ReGreeting(TfChatClient& c, hvDataGet& d) { c.HandleReGreeting(d); }
    static void ConnectionRefused(TfChatClient& c, hvDataGet& d) { c.HandleConnectionRefused(d); }
    static void LoginAccepted(TfChatClient& c, hvDataGet& d) { c.HandleLoginAccepted(d); }
    static void AccountSwitched(TfChatClient& c, hvDataGet& d) { c.HandleAccountSwitched(d); }
    static void LoginRefused(TfChatClient& c, hvDataGet& d) { c.HandleLoginRefused(d); }
    static void AccountOperationResult(TfChatClient& c, hvDataGet& d) { c.HandleAccountOperationResult(d); }
    static void ProfileWanted(TfChatClient& c, hvDataGet& d) { c.HandleProfileWanted(d); }
    // Channels, emoticon pack, rules and groups.
    static void OwnJoin(TfChatClient& c, hvDataGet& d) { c.HandleOwnJoin(d); }
    static void UserJoinedChannel(TfChatClient& c, hvDataGet& d) { c.HandleUserJoinedChannel(d); }
    static void UserLeftChannel(TfChatClient& c, hvDataGet& d) { c.HandleUserLeftChannel(d); }
    static void SmiliesPiece(TfChatClient& c, hvDataGet& d) { c.HandleSmiliesPiece(d); }
    static void IgnoreInformation(TfChatClient& c, hvDataGet& d) { c.HandleIgnoreInformation(d); }
    static void ServerGroups(TfChatClient& c, hvDataGet& d) { c.HandleServerGroups(d); }
    static void ChannelList(TfChatClient& c, hvDataGet& d) { c.HandleChannelList(d); }
    static void ChannelInvitation(TfChatClient& c, hvDataGet& d) { c.HandleChannelInvitation(d); }
    static void UserProfile(TfChatClient& c, hvDataGet& d) { c.HandleUserProfile(d); }
    static void ProfileRequest(TfChatClient& c, hvDataGet& d) { c.HandleProfileRequest(d); }
    static void UserPhoto(TfChatClient& c, hvDataGet& d) { c.HandleUserPhoto(d); }
    static void ChannelChange(TfChatClient& c, hvDataGet& d) { c.HandleChannelChange(d); }
    static void AdminNotice(TfChatClient& c, hvDataGet& d) { c.HandleAdminNotice(d); }
    static void RefusalNotice(TfChatClient& c, hvDataGet& d) { c.HandleRefusalNotice(d); }
    static void StoredReplay(TfChatClient& c, hvDataGet& d) { c.HandleStoredReplay(d); }
    static void ServerFileStore(TfChatClient& c, hvDataGet& d) { Composer.HandleServerFileStore(c, d); }
    static void PictureTransfer(TfChatClient& c, hvDataGet& d) { Composer.HandlePictureTransfer(c, d); }
    // The administration panel and its dialogs.
    static void AdminTabData(TfChatClient& c, hvDataGet& d) { HandleAdminTabData(c, d); }
    static void RestrictionVerdict(TfChatClient& c, hvDataGet& d) { HandleRestrictionVerdict(c, d); }
    static void ChannelRenameResult(TfChatClient& c, hvDataGet& d) { HandleChannelRenameResult(c, d); }
    static void ServerLogPiece(TfChatClient& c, hvDataGet& d) { HandleServerLogPiece(c, d); }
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
