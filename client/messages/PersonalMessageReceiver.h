#pragma once
#include <QString>
class hvLinks;

class TfChatClient;

// After a login under another account: its message store (the unread private chats come with
// TfChatClient::LoadUnreadPrivateChats).
void LoadMessageStore(const QString& login);
// Writes the list of private chats with unread text of the store's account (nothing while the
// list is being loaded).
void SaveUnreadPrivateChats(hvLinks& client);
