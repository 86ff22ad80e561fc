#pragma once
#include <QString>
class hvLinks;
#include "client/parts/UserListOptions.h"

class TfChatClient;

// The two user lists (UsersListMain, then UsersListStat) follow the online-user list: a user
// came online at position i, went offline, changed, entered or left the current chat window's
// channel; or the whole layout changed.
void RebuildUserLists();
void UserListsAddUser(int user);
void UserListsRemoveUser(const QString& name);
void UserListsUpdateUser(int user);
void UserListsMarkInChannel(const QString& name);
void UserListsMarkOutOfChannel(const QString& name);
// An activity report for user i: the texts the report did not carry are passed empty.
void UserListsUpdateActivity(int user, const QString& idleText, bool active, const QString& program);
// Repaints the visible rows of both lists once (after a batch of activity reports).
void RepaintUserLists();
// Start-up: the main window's list control goes into the skinned layout's list area.
void CreateMainUserList(hvLinks& client);
// After a skin is loaded: both lists take their skin folders and state images.
void ApplyUserListsSkin(const QString& skinRoot);
// List 0 is UsersListMain, 1 UsersListStat. The dialog reads and stores an option as 0 or 1;
// storing rebuilds nothing (the dialog's Apply hands each list its options in one step).
int UserListOptionValue(int list, UserListOption option);
void SetUserListOption(int list, UserListOption option, int value);
// A user-list option the server forces: the menu items are locked in any case; true when the
// value changed. After the batch, FinishForcedUserListSettings.
bool ApplyForcedUserListSetting(int list, UserListOption option, int value);
// The server forces the icon size (kept by the main settings): the lists' size items are locked.
void LockUserListItemSizeItems();
void FinishForcedUserListSettings();
// The lists' option items the server locked are free again.
void EnableUserListOptionItems();
