#pragma once
#include "client/chat/files/hvIgnoreList.h"
#include "client/chat/files/hvUserGroups.h"

// The user's per-user rules and contact groups: support objects of the main form that the
// handlers and the lists write and every window that acts on a user reads.
extern hvIgnoreList IgnoreList;
extern hvUserGroups UserGroups;
