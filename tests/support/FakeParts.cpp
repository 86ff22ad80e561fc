/*
 * Lets a window run under test without the program around it: calls made through its links end in
 * fakes that write down a line or a packet and hand back what the test stored. The FakePartSet
 * constructor joins the fakes, a plain window and the links through one hvPartSet of raw pointers,
 * so the set has to outlive whatever was made with its links. Each fake keeps its own list, so the
 * order of calls can be checked within one fake but not between two. StandAsMainForm also swaps
 * the program's main form source, which the destructor puts back.
 */
#include "tests/support/FakeParts.h"

#include <QMainWindow>

#include "client/parts/Links.h"
#include "client/parts/MainForm.h"
#include "client/parts/PartLinks.h"

namespace {
// Bools go into the recorded lines as one digit, so a test's expected string has to say 1 or 0,
// not true or false.
QString Flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
// The set standing as the program's main form, if one does.
hvLinks* standingForm = nullptr;
}  // namespace

void FakeFormFacts::ReportModuleError(ErrorModule module, int code, bool isError)
{
    // Enums are recorded by number, so reordering ErrorModule changes the lines that tests compare
    // with.
    calls << QStringLiteral("ReportModuleError %1 %2 %3").arg(int(module)).arg(code).arg(Flag(isError));
}
void FakeFormFacts::TraceCheckpoint(int checkpoint) { calls << QStringLiteral("TraceCheckpoint %1").arg(checkpoint); }
void FakeFormFacts::Close1Click() { calls << QStringLiteral("Close1Click"); }
void FakeFormFacts::EnterStartupStage(int stage)
{
    // StartupStage is a field inherited from hvFormFacts: code that reads the stage after this
    // call sees the new value, as well as the test seeing the line.
    StartupStage = stage;
    calls << QStringLiteral("EnterStartupStage %1").arg(stage);
}
void FakeFormFacts::ApplicationException(QObject*, const QString& message)
{
    calls << QStringLiteral("ApplicationException ") + message;
}
void FakeFormFacts::TakeUpStartedState(QWidget*, const char* className)
{
    calls << QStringLiteral("TakeUpStartedState ") + QString::fromLatin1(className);
}

// Filters the record by command and copies the payloads out; a command that was not sent gives an
// empty list. Keys are left out, so a test of a cancellable packet's key reads `sent` itself.
QList<QByteArray> FakeServerLink::SentWith(int command) const
{
    QList<QByteArray> out;
    for (const Sent& s : sent)
        if (s.command == command)
            out << s.payload;
    return out;
}
void FakeServerLink::SendPacket(int command, QByteArray payload) { sent.push_back({command, std::move(payload), {}}); }
// The payload comes by non-const reference, but the fake copies it and leaves the caller's bytes
// as they were.
void FakeServerLink::SendCancellablePacket(int command, QByteArray& payload, const QByteArray& key)
{
    sent.push_back({command, payload, key});
}

void FakeChatLines::AddSystemLine(const QString& text, const QString& window, bool toHistory, bool withTime,
                                  const QString& style)
{
    // The window is written before the text, the other way round from the parameters: text "hi"
    // for window "main" with history and no time gives "AddSystemLine main hi 1 0 normal". Passing
    // the strings to one arg() call fills the places in a single pass, so a "%1" inside the text
    // stays as text.
    calls << QStringLiteral("AddSystemLine %1 %2 %3 %4 %5").arg(window, text, Flag(toHistory), Flag(withTime), style);
}
void FakeChatLines::AddSystemLineToAll(const QString& text, const QString& style)
{
    calls << QStringLiteral("AddSystemLineToAll %1 %2").arg(text, style);
}
// Only records the call. openWindows is left alone, so a test that wants the window to be open
// afterwards adds its name there itself.
void FakeChatLines::OpenChatWindow(const QString& name, ChatWindowOpening opening)
{
    calls << QStringLiteral("OpenChatWindow %1 %2").arg(name).arg(int(opening));
}
// Succeeds only for a name in openWindows, and then CurrentChatWindowName answers that name. A
// refused switch is recorded too but leaves currentWindow unchanged, so a line in `calls` does not
// prove that the switch took place.
bool FakeChatLines::SwitchChatWindow(const QString& name, bool focus)
{
    calls << QStringLiteral("SwitchChatWindow %1 %2").arg(name, Flag(focus));
    if (!openWindows.contains(name))
        return false;
    currentWindow = name;
    return true;
}
// Records without removing the name from openWindows or clearing currentWindow, so a later
// SwitchChatWindow to this name still succeeds if it was listed.
void FakeChatLines::CloseChatWindow(const QString& name, bool ask)
{
    calls << QStringLiteral("CloseChatWindow %1 %2").arg(name, Flag(ask));
}
void FakeChatLines::CloseChatWindowsKeeping(int keep) { calls << QStringLiteral("CloseChatWindowsKeeping %1").arg(keep); }
void FakeChatLines::FocusChatInput() { calls << QStringLiteral("FocusChatInput"); }
void FakeChatLines::CloseTransferWindows() { calls << QStringLiteral("CloseTransferWindows"); }
// Leaves no line in `calls`; a link the test has not described gives an empty string.
QString FakeChatLines::DescribeInternalLink(const QString& link) { return linkDescriptions.value(link); }
void FakeChatLines::FollowInternalLink(const QString& link, int source)
{
    calls << QStringLiteral("FollowInternalLink %1 %2").arg(link).arg(source);
}
void FakeChatLines::SaveViewerLanguage(const QString& language) { calls << QStringLiteral("SaveViewerLanguage ") + language; }
void FakeChatLines::SelectSmiliesPack(const QByteArray& announcement)
{
    // Binary data is recorded as lowercase hex, so that zero bytes and unprintable ones can be
    // compared: bytes 01 FF give "SelectSmiliesPack 01ff".
    calls << QStringLiteral("SelectSmiliesPack ") + QString::fromLatin1(announcement.toHex());
}
void FakeChatLines::SetHistoryAccount(const QString& login) { calls << QStringLiteral("SetHistoryAccount ") + login; }
void FakeChatLines::LoadChannelOrder(const QString& folder) { calls << QStringLiteral("LoadChannelOrder ") + folder; }
bool FakeChatLines::CheckActionRate(int category)
{
    calls << QStringLiteral("CheckActionRate %1").arg(category);
    // True means refused, so with refusedRates empty the actions asked about go ahead.
    return refusedRates.contains(category);
}
void FakeChatLines::ShowSmiliesPanel(bool show) { calls << QStringLiteral("ShowSmiliesPanel ") + Flag(show); }
void FakeChatLines::RunDueSmiliesDownload() { calls << QStringLiteral("RunDueSmiliesDownload"); }
void FakeChatLines::SmiliesSessionEnded() { calls << QStringLiteral("SmiliesSessionEnded"); }
void FakeChatLines::JoinChannelByName(const QString& name) { calls << QStringLiteral("JoinChannelByName ") + name; }
void FakeChatLines::JoinChannel(const QString& name, bool listed, bool inviteOnly)
{
    calls << QStringLiteral("JoinChannel %1 %2 %3").arg(name, Flag(listed), Flag(inviteOnly));
}
void FakeChatLines::InviteToChannel(int channel, const QString& name)
{
    calls << QStringLiteral("InviteToChannel %1 %2").arg(channel).arg(name);
}
void FakeChatLines::AddressUserInChatInput(const QString& name) { calls << QStringLiteral("AddressUserInChatInput ") + name; }
void FakeChatLines::ShowPrivateMessageList(const QByteArray& packed, const QString& user, bool firstIsPartner)
{
    calls << QStringLiteral("ShowPrivateMessageList %1 %2 %3").arg(QString::fromLatin1(packed.toHex()), user, Flag(firstIsPartner));
}
void FakeChatLines::SendChatText(const QString& text, const QString& target, bool action)
{
    // The target comes first in the line, then the text, unlike the parameter order.
    calls << QStringLiteral("SendChatText %1 %2 %3").arg(target, text, Flag(action));
}
void FakeChatLines::ClearNamedChatWindow(const QString& name) { calls << QStringLiteral("ClearNamedChatWindow ") + name; }
// The name alone decides whether there is an inviter: with inviterName empty the answer is false,
// even if inviterAddress is set, and both output arguments keep what the caller had in them.
bool FakeChatLines::ChannelInviter(QString& name, QString& address) const
{
    if (inviterName.isEmpty())
        return false;
    name = inviterName;
    address = inviterAddress;
    return true;
}
void FakeChatLines::RememberOnlineSound(const QString& name, quint32 tick)
{
    calls << QStringLiteral("RememberOnlineSound %1 %2").arg(name).arg(tick);
}
void FakeChatLines::ForgetAuthorsLines(const QString& name) { calls << QStringLiteral("ForgetAuthorsLines ") + name; }

QString FakeLanguageTexts::GetLangString(const QString& section, int index) const
{
    // Recorded before the lookup, so a request for a text the test did not supply shows up as
    // well. `asked` is mutable because this method is const.
    asked << QStringLiteral("%1 %2").arg(section).arg(index);
    // An unknown section gives an empty list, and value() on an index outside the list gives an
    // empty string, so neither case fails.
    return texts.value(section).value(index);
}

void FakeUserLists::UpdateUserActivity(int user, const QString& idleText, bool active)
{
    calls << QStringLiteral("UpdateUserActivity %1 %2 %3").arg(user).arg(idleText, Flag(active));
}
void FakeUserLists::UpdateUser(int user) { calls << QStringLiteral("UpdateUser %1").arg(user); }
void FakeUserLists::RebuildUserLists() { calls << QStringLiteral("RebuildUserLists"); }
bool FakeUserLists::ApplyForcedUserListSetting(int list, UserListOption option, int value)
{
    calls << QStringLiteral("ApplyForcedUserListSetting %1 %2 %3").arg(list).arg(int(option)).arg(value);
    // Has to be read before the write below, or the answer would be false for any value. An unset
    // option reads as 0: forcing it to 1 answers true, forcing 1 again answers false, and forcing
    // 0 on an unset option answers false. The mask keeps the index inside the two-element array,
    // while the recorded line shows the list number as it was passed.
    const bool changed = options[list & 1].value(int(option)) != value;
    options[list & 1][int(option)] = value;
    return changed;
}
void FakeUserLists::LockUserListItemSizeItems() { calls << QStringLiteral("LockUserListItemSizeItems"); }
void FakeUserLists::FinishForcedUserListSettings() { calls << QStringLiteral("FinishForcedUserListSettings"); }
void FakeUserLists::EnableUserListOptionItems() { calls << QStringLiteral("EnableUserListOptionItems"); }
void FakeUserLists::ApplyUserListsSkin(const QString& skinRoot) { calls << QStringLiteral("ApplyUserListsSkin ") + skinRoot; }
void FakeUserLists::SkinLateForm(QWidget*) { calls << QStringLiteral("SkinLateForm"); }
void FakeUserLists::UpdateDetachedUserListLayout() { calls << QStringLiteral("UpdateDetachedUserListLayout"); }
void FakeUserLists::BindDetachedUserListFrameButton(SkinImage*) { calls << QStringLiteral("BindDetachedUserListFrameButton"); }
void FakeUserLists::RefreshUserLists() { calls << QStringLiteral("RefreshUserLists"); }
void FakeUserLists::RebuildUserListsForCurrentWindow() { calls << QStringLiteral("RebuildUserListsForCurrentWindow"); }
void FakeUserLists::MarkUserInCurrentWindow(const QString& name) { calls << QStringLiteral("MarkUserInCurrentWindow ") + name; }
void FakeUserLists::MarkUserOutOfCurrentWindow(const QString& name)
{
    calls << QStringLiteral("MarkUserOutOfCurrentWindow ") + name;
}
// The answer is fixed at false and the point is not recorded, only the direction.
bool FakeUserLists::ScrollUserListsAt(const QPoint&, bool up)
{
    calls << QStringLiteral("ScrollUserListsAt ") + Flag(up);
    return false;
}
void FakeUserLists::ApplyUserListOptions(int list, quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert,
                                         quint8 horiz, quint8 search, quint8 aw, quint8 it)
{
    // The tenth value has its own format string. Since + binds tighter than <<, both halves are
    // joined before they reach `calls`, making one entry. The values are not put into `options`,
    // so UserListOptionValue does not show them.
    calls << QStringLiteral("ApplyUserListOptions %1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(list).arg(groups).arg(ip).arg(other).arg(offline).arg(vert).arg(horiz).arg(search).arg(aw)
                 + QStringLiteral(" %1").arg(it);
}
void FakeUserLists::QueueUserListCommand(int code, const QByteArray& data)
{
    calls << QStringLiteral("QueueUserListCommand %1 %2").arg(code).arg(QString::fromLatin1(data.toHex()));
}
void FakeUserLists::ShowUserMenu(int ownerKind, const sUserMenuTargets&, const QPoint&)
{
    calls << QStringLiteral("ShowUserMenu %1").arg(ownerKind);
}
int FakeUserLists::UserListOptionValue(int list, UserListOption option) const
{
    // Reads with value(), which adds no entry for an option that is not set, and leaves no line in
    // `calls`.
    return options[list & 1].value(int(option));
}
void FakeUserLists::SetUserListOption(int list, UserListOption option, int value)
{
    calls << QStringLiteral("SetUserListOption %1 %2 %3").arg(list).arg(int(option)).arg(value);
    options[list & 1][int(option)] = value;
}
QString FakeUserLists::UserSoundName(const QString& userName, const QString&, int slot) const
{
    // The key is the user name, a space and the slot, so a test stores the sound of slot 2 for
    // user beta under "beta 2". The address plays no part in the lookup.
    return userSounds.value(QStringLiteral("%1 %2").arg(userName).arg(slot));
}

void FakeAccountPanels::RebuildAccountsMenu() { calls << QStringLiteral("RebuildAccountsMenu"); }
void FakeAccountPanels::SetAccountServerOpsEnabled(bool enabled)
{
    calls << QStringLiteral("SetAccountServerOpsEnabled ") + Flag(enabled);
}
void FakeAccountPanels::SetNamePanelEnabled(bool enabled) { calls << QStringLiteral("SetNamePanelEnabled ") + Flag(enabled); }
void FakeAccountPanels::SetNameStatePanelsEnabled(bool enabled)
{
    calls << QStringLiteral("SetNameStatePanelsEnabled ") + Flag(enabled);
}
void FakeAccountPanels::SetSessionPanelsEnabled(bool online) { calls << QStringLiteral("SetSessionPanelsEnabled ") + Flag(online); }
void FakeAccountPanels::RefreshPrivateChatUser(const QString& name, int present)
{
    calls << QStringLiteral("RefreshPrivateChatUser %1 %2").arg(name).arg(present);
}
void FakeAccountPanels::UserNameLeaving(const QString& oldName, const QString& newName)
{
    calls << QStringLiteral("UserNameLeaving %1 %2").arg(oldName, newName);
}
void FakeAccountPanels::UserNameArrived(int index, const QString& oldName, const QString& newName)
{
    calls << QStringLiteral("UserNameArrived %1 %2 %3").arg(index).arg(oldName, newName);
}
void FakeAccountPanels::FillUserNamesOnDropDown(QObject*) { calls << QStringLiteral("FillUserNamesOnDropDown"); }
void FakeAccountPanels::SendChannelTopic(const QString& topic, const QString& channel)
{
    calls << QStringLiteral("SendChannelTopic %1 %2").arg(topic, channel);
}
void FakeAccountPanels::SetState(const QString& text, bool sounds, bool trayPopupMessages, bool mesImportance)
{
    calls << QStringLiteral("SetState %1 %2 %3 %4").arg(text, Flag(sounds), Flag(trayPopupMessages), Flag(mesImportance));
}
void FakeAccountPanels::SelectState(int index) { calls << QStringLiteral("SelectState %1").arg(index); }
void FakeAccountPanels::PopupAccountOrStateMenu(int panel, const QPoint&)
{
    // The position is left out of the line, so tests do not depend on where the window stands on
    // the screen.
    calls << QStringLiteral("PopupAccountOrStateMenu %1").arg(panel);
}
void FakeAccountPanels::SetEnterItemEnabled(bool enabled) { calls << QStringLiteral("SetEnterItemEnabled ") + Flag(enabled); }

// Links over a set of the test's own: the form's making is the only other place that makes them.
struct FakePartSet::Links : hvLinks {
    explicit Links(const hvPartSet* set) : hvLinks(set) {}
};

// Deletes the object as the type it was created with. The cast holds because links_ is only given
// a Links, and the body stands here because Links is still incomplete in the header.
void FakePartSet::LinksDeleter::operator()(hvLinks* links) const { delete static_cast<Links*>(links); }

// The fakes are declared before window_, set_ and links_, so they exist by the time their
// addresses are taken. Destruction runs the other way: the links go first, then the set and the
// window, and the fakes last.
FakePartSet::FakePartSet() : window_(std::make_unique<QMainWindow>()), set_(std::make_unique<hvPartSet>())
{
    // The two point at each other: the set must exist before the links can be made over it, and
    // the links before `form` can name them.
    links_.reset(new Links(set_.get()));
    set_->form = links_.get();
    set_->window = window_.get();
    set_->facts = &formFacts;
    set_->serverLink = &serverLink;
    set_->chatLines = &chatLines;
    set_->languageTexts = &languageTexts;
    set_->mainSettings = &mainSettings;
    set_->userLists = &userLists;
    set_->accountPanels = &accountPanels;
}

FakePartSet::~FakePartSet()
{
    // A set that did not stand leaves the main form source alone. This body runs before the
    // members are destroyed, so the source no longer leads to links_ when they are deleted.
    if (standing_) {
        standingForm = nullptr;
        SetMainFormSource(formBefore_);
    }
}

void FakePartSet::StandAsMainForm()
{
    // A second call must not get further: it would save this set's own source in formBefore_, and
    // the earlier one could not be put back.
    if (standing_)
        return;
    standing_ = true;
    standingForm = links_.get();
    // The source is a plain function pointer, so the lambda can capture nothing and reads the
    // links from standingForm, which is therefore filled first.
    formBefore_ = SetMainFormSource([]() -> hvLinks* { return standingForm; });
}
