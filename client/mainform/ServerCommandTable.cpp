/*
 * Maps the numeric codes of server commands to what the client does with them. A fixed list of
 * rows pairs a code with a description, a kind and a plain function pointer; on first use the rows
 * are spread into a 256-entry array indexed by code. The functions are generated from
 * member-function pointers: the part class is deduced from the pointer type, that part is fetched
 * from the links passed in, and the member is called with the received data. Lookups and handler
 * replacement work on that one shared array, so a replacement shows in later lookups through
 * either the free function or the class.
 */
#include "client/mainform/ServerCommandTable.h"

#include "client/parts/Links.h"

#include <array>
#include <type_traits>

#include "client/accounts/AccountsPart.h"
#include "client/admin/AdminPart.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/language/LanguagePart.h"
#include "client/media/MediaPart.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/transfer/TransferPart.h"

namespace {

// The part of a class in the main form whose links a handler is given.
template <class Part>
Part& PartOf(hvLinks& client) {
    // The choice is made at compile time by exact type, so a base or derived class of a listed
    // part does not match. A part whose handlers are to appear in the table needs its own branch
    // here. The condition of the final assertion depends on Part, which keeps it from firing until
    // some instantiation really reaches that branch.
    const hvLinks& links = hvLinks::Of(client);
    if constexpr (std::is_same_v<Part, ConnectionPart>) return links.connectionPart();
    else if constexpr (std::is_same_v<Part, LoginPart>) return links.loginPart();
    else if constexpr (std::is_same_v<Part, SessionPart>) return links.sessionPart();
    else if constexpr (std::is_same_v<Part, AccountsPart>) return links.accountsPart();
    else if constexpr (std::is_same_v<Part, LanguagePart>) return links.languagePart();
    else if constexpr (std::is_same_v<Part, ShellSettingsPart>) return links.shellSettingsPart();
    else if constexpr (std::is_same_v<Part, ShellSkinPart>) return links.shellSkinPart();
    else if constexpr (std::is_same_v<Part, ChatPart>) return links.chatPart();
    else if constexpr (std::is_same_v<Part, ContactsPart>) return links.contactsPart();
    else if constexpr (std::is_same_v<Part, MessagesPart>) return links.messagesPart();
    else if constexpr (std::is_same_v<Part, TransferPart>) return links.transferPart();
    else if constexpr (std::is_same_v<Part, MediaPart>) return links.mediaPart();
    else if constexpr (std::is_same_v<Part, AdminPart>) return links.adminPart();
    else if constexpr (std::is_same_v<Part, ExtensionsPart>) return links.extensionsPart();
    else static_assert(sizeof(Part) == 0, "a part the main form does not link");
}

// Left undefined on purpose of the check it gives: a member with another parameter, another return
// type or a const qualifier matches no specialisation, so a table row naming it does not compile.
template <class Member>
struct HandlerOwner;
// Example: &ChatPart::HandleOwnJoin has the type void (ChatPart::*)(hvDataGet&), so type is
// ChatPart and PartCommand calls the member on links.chatPart(). For a member inherited from a
// base class the pointer type names the base, and PartOf would then need a branch for that base.
template <class Part>
struct HandlerOwner<void (Part::*)(hvDataGet&)> {
    using type = Part;
};

// The one form of a handler in the table: the member of the part that owns the command.
template <auto Handler>
void PartCommand(hvLinks& links, hvDataGet& data) {
    using Part = typename HandlerOwner<decltype(Handler)>::type;
    (PartOf<Part>(links).*Handler)(data);
}

// For codes that are known but trigger nothing; their rows carry a null handler. This differs from
// Unknown, which is what codes without a row get.
constexpr auto kNone = ServerCommandKind::NoEffect;
// Rows of this kind carry a handler when the table is built. The kind is not updated when a
// handler is replaced later.
constexpr auto kDone = ServerCommandKind::Handled;

// The order of the fields must match the braced initialisers in kRows.
struct Row {
    // Used as an array index without a check, so it must lie in 0 to 255. It should also be
    // unique: of two rows with the same code the later one silently wins.
    int code;
    // Descriptive only and not a key: 58 and 59 share the same text, as do the rows without
    // effect.
    const char* name;
    ServerCommandKind kind;
    // An instantiation of PartCommand, which needs no object of its own because the links arrive
    // as an argument; null in the kNone rows.
    ServerCommandHandler handler;
};

// Every command the server sends.
const Row kRows[] = {
    {8, "cipher mode and session key", kDone, PartCommand<&ConnectionPart::HandleCipherMode>},
    {9, "greeting: server version, greeting text, login template", kDone, PartCommand<&LoginPart::HandleGreeting>},
    {10, "connection refused, with a reason", kDone, PartCommand<&LoginPart::HandleConnectionRefused>},
    {11, "no effect", kNone, nullptr},
    {12, "own channel join", kDone, PartCommand<&ChatPart::HandleOwnJoin>},
    {13, "channel message", kDone, PartCommand<&ChatPart::HandleChannelMessage>},
    {14, "private message", kDone, PartCommand<&ChatPart::HandlePrivateMessage>},
    {17, "list of online users", kDone, PartCommand<&ContactsPart::HandleUserList>},
    {18, "server parameter, read and not used", kDone, PartCommand<&SessionPart::HandleServerParameter18>},
    {19, "server parameter, read and not used", kDone, PartCommand<&SessionPart::HandleServerParameter19>},
    {20, "user came online", kDone, PartCommand<&ContactsPart::HandleUserOnline>},
    {21, "no effect", kNone, nullptr},
    {22, "user went offline", kDone, PartCommand<&ContactsPart::HandleUserOffline>},
    {23, "user joined a channel", kDone, PartCommand<&ChatPart::HandleUserJoinedChannel>},
    {24, "user left a channel", kDone, PartCommand<&ChatPart::HandleUserLeftChannel>},
    {25, "own identity after an account switch", kDone, PartCommand<&LoginPart::HandleAccountSwitched>},
    {26, "login accepted (rights, server options)", kDone, PartCommand<&LoginPart::HandleLoginAccepted>},
    {27, "server option flags", kDone, PartCommand<&SessionPart::HandleOptionsChanged>},
    {29, "login refused, with a reason", kDone, PartCommand<&LoginPart::HandleLoginRefused>},
    {30, "channel changes: topic, options, closing, renaming", kDone, PartCommand<&ChatPart::HandleChannelChange>},
    {31, "personal message", kDone, PartCommand<&MessagesPart::HandlePersonalMessage>},
    {33, "session begins", kDone, PartCommand<&SessionPart::HandleSessionBegins>},
    {34, "no effect", kNone, nullptr},
    {35, "registered user name added or removed", kDone, PartCommand<&ContactsPart::HandleRegisteredNameChange>},
    {36, "list of channels", kDone, PartCommand<&ChatPart::HandleChannelList>},
    {37, "user switched account", kDone, PartCommand<&ContactsPart::HandleUserSwitchedAccount>},
    {38, "user's rights word", kDone, PartCommand<&ContactsPart::HandleUserRights>},
    {39, "own administrator rights and moderated channels", kDone, PartCommand<&AdminPart::HandleOwnAdminRights>},
    {40, "restriction notice about a user", kDone, PartCommand<&ChatPart::HandleRestrictionNotice>},
    {41, "restriction notice for the own user", kDone, PartCommand<&ConnectionPart::HandleOwnRestriction>},
    {42, "administration tab data", kDone, PartCommand<&AdminPart::HandleAdminTabData>},
    {43, "no effect", kNone, nullptr},
    {44, "no effect", kNone, nullptr},
    {45, "list of registered user names", kDone, PartCommand<&ContactsPart::HandleRegisteredNames>},
    {46, "newest bulletin-board post time", kDone, PartCommand<&MessagesPart::HandleNewestBoardPost>},
    {47, "no effect", kNone, nullptr},
    {48, "user's female flag", kDone, PartCommand<&ContactsPart::HandleUserFemale>},
    {49, "user's state text", kDone, PartCommand<&ContactsPart::HandleUserState>},
    {50, "channel message deleted", kDone, PartCommand<&ChatPart::HandleChannelMessageDeleted>},
    {51, "channel invitation", kDone, PartCommand<&ChatPart::HandleChannelInvitation>},
    {52, "administrator notice", kDone, PartCommand<&ChatPart::HandleAdminNotice>},
    {53, "no effect", kNone, nullptr},
    {54, "piece of an emoticon pack", kDone, PartCommand<&ChatPart::HandleSmiliesPiece>},
    {55, "pending account-activation requests shown or hidden", kDone, PartCommand<&AdminPart::HandleActivationRequests>},
    {56, "no effect", kNone, nullptr},
    {57, "user's address", kDone, PartCommand<&ContactsPart::HandleUserAddress>},
    {58, "banner", kDone, PartCommand<&ShellSkinPart::HandleBannerRow>},
    {59, "banner", kDone, PartCommand<&ShellSkinPart::HandleBannerData>},
    {60, "refusals and limits of chat actions", kDone, PartCommand<&ChatPart::HandleRefusalNotice>},
    {61, "account operation result", kDone, PartCommand<&LoginPart::HandleAccountOperationResult>},
    {74, "call signalling", kDone, PartCommand<&MediaPart::HandleCallSignalling>},
    {75, "own profile wanted", kDone, PartCommand<&LoginPart::HandleProfileWanted>},
    {76, "user profile", kDone, PartCommand<&ContactsPart::HandleUserProfile>},
    {77, "request for the own profile", kDone, PartCommand<&ContactsPart::HandleProfileRequest>},
    {78, "user photo", kDone, PartCommand<&ContactsPart::HandleUserPhoto>},
    {79, "no effect", kNone, nullptr},
    {80, "bulletin board", kDone, PartCommand<&MessagesPart::HandleBulletinBoard>},
    {81, "answer to a restriction", kDone, PartCommand<&AdminPart::HandleRestrictionVerdict>},
    {82, "answer to a channel rename", kDone, PartCommand<&AdminPart::HandleChannelRenameResult>},
    {83, "file-transfer signalling", kDone, PartCommand<&TransferPart::HandleFileTransferSignal>},
    {84, "no effect", kNone, nullptr},
    {85, "ignore rules from the server", kDone, PartCommand<&ContactsPart::HandleIgnoreInformation>},
    {86, "no effect", kNone, nullptr},
    {87, "no effect", kNone, nullptr},
    {89, "no effect", kNone, nullptr},
    {90, "piece of a server log file", kDone, PartCommand<&AdminPart::HandleServerLogPiece>},
    {91, "stored channel messages replay", kDone, PartCommand<&ChatPart::HandleStoredReplay>},
    {92, "enforced settings", kDone, PartCommand<&ShellSettingsPart::HandleEnforcedSettings>},
    {93, "replacement language texts", kDone, PartCommand<&LanguagePart::HandleReplacementTexts>},
    {94, "forced channels", kDone, PartCommand<&SessionPart::HandleForcedChannels>},
    {95, "server file store", kDone, PartCommand<&ChatPart::HandleServerFileStore>},
    {96, "contact groups from the server", kDone, PartCommand<&ContactsPart::HandleServerGroups>},
    {97, "picture transfer", kDone, PartCommand<&ChatPart::HandlePictureTransfer>},
    {98, "update notice", kDone, PartCommand<&ExtensionsPart::HandleUpdateNotice>},
    {99, "conferences", kDone, PartCommand<&MediaPart::HandleConference>},
    {100, "activity of online users", kDone, PartCommand<&ContactsPart::HandleUsersActivity>},
    {101, "desktop sharing", kDone, PartCommand<&MediaPart::HandleScreenSharing>},
    {102, "working-time control", kDone, PartCommand<&SessionPart::HandleWorkingTimeControl>},
    {103, "plug-in data", kDone, PartCommand<&ExtensionsPart::HandlePluginData>},
    {201, "no effect", kNone, nullptr},
    {202, "no effect", kNone, nullptr},
    {203, "no effect", kNone, nullptr},
    {204, "greeting after a reconnect", kDone, PartCommand<&LoginPart::HandleReGreeting>},
};

// Returns a reference to the live array, not a copy, which is what lets a replaced handler persist
// until the program ends.
std::array<ServerCommandInfo, 256>& table() {
    // Built once, on the first call, and the language guards that construction against concurrent
    // first calls. Later reads and writes of the entries take no lock.
    static std::array<ServerCommandInfo, 256> t = [] {
        std::array<ServerCommandInfo, 256> init;
        // Filling comes first so that gaps in the numbering have a defined answer: 15, 16, 28 and
        // 88, for instance, have no row and stay Unknown with a null handler.
        init.fill(ServerCommandInfo{"", ServerCommandKind::Unknown, nullptr});
        // The row for code 13 lands in init[13], so a lookup is a single index operation and the
        // order of the rows does not matter as long as codes are unique.
        for (const Row& row : kRows) init[row.code] = ServerCommandInfo{row.name, row.kind, row.handler};
        return init;
    }();
    return t;
}

}  // namespace

// Returns a copy, so a caller that keeps it does not notice a later replacement. Codes outside the
// array, such as -1 or 256, give the same answer as an unlisted code such as 88. A null handler
// alone does not tell the cases apart: 11 is NoEffect, 88 is Unknown, and both have none.
ServerCommandInfo GetServerCommandInfo(int code) {
    if (code < 0 || code > 255) return ServerCommandInfo{"", ServerCommandKind::Unknown, nullptr};
    return table()[code];
}

// Swaps only the handler and returns the previous one, so that the caller can put it back with a
// second call. For code 13 the first replacement returns the function that leads to
// ChatPart::HandleChannelMessage. Name and kind stay as they were: a handler set for 88 leaves its
// kind Unknown, and a null set for 13 leaves it Handled. A null result means either that the code
// was out of range and nothing changed, or that the entry had no handler before.
ServerCommandHandler ReplaceServerCommandHandler(int code, ServerCommandHandler handler) {
    if (code < 0 || code > 255) return nullptr;
    // Has to be a reference; a copy would take the new handler and leave the shared table
    // unchanged.
    ServerCommandInfo& info = table()[code];
    ServerCommandHandler old = info.Handler;
    info.Handler = handler;
    return old;
}

// Reads the shared table and no state of the object, so a replaced handler is seen through any
// instance. Null comes back for codes out of range, unlisted or without effect, unless a handler
// was set for the latter two.
ServerCommandHandler ServerCommandTable::HandlerFor(int code) const { return GetServerCommandInfo(code).Handler; }
