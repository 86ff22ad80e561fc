#pragma once
#include "client/chat/files/hvIgnoreList.h"
#include "client/chat/files/hvUserGroups.h"

// The user's per-user rules and contact groups (support objects of the main form).
extern hvIgnoreList IgnoreList;
extern hvUserGroups UserGroups;
// The mode of the server's last contact-groups message (0 none, 1 taken when the user has no
// groups file, 2 merged and locked, 3 imposed).
extern int ServerGroupsMode;
