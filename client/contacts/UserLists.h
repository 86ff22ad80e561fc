#pragma once
#include <QString>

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
void CreateMainUserList(TfChatClient& client);
// After a skin is loaded: both lists take their skin folders and state images.
void ApplyUserListsSkin(const QString& skinRoot);
// A user-list setting the server forces (10046 and 10350..10480): the menu items are locked in
// any case; true when the value changed. After the batch, FinishForcedUserListSettings.
bool ApplyForcedUserListSetting(int id, int value);
void FinishForcedUserListSettings();
// The lists' option items the server locked are free again.
void EnableUserListOptionItems();
