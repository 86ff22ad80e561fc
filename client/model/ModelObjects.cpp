// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvConversations.h"
#include "client/parts/SupportObjects.h"

constinit hvChatUsers ChatUsers HV_SUPPORT_OBJECT(ChatUsers);
hvIgnoreList IgnoreList HV_SUPPORT_OBJECT(IgnoreList);
hvChannels Channels HV_SUPPORT_OBJECT(Channels);
hvUserGroups UserGroups HV_SUPPORT_OBJECT(UserGroups);
// It writes into ClientLogs (client/chat): built after it and gone before it.
hvConversations Conversations HV_SUPPORT_OBJECT_AFTER(ClientLogs);
