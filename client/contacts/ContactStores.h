#pragma once
#include "client/model/IgnoreRulesAndGroups.h"

// The mode of the server's last contact-groups message (0 none, 1 taken when the user has no
// groups file, 2 merged and locked, 3 imposed).
extern int ServerGroupsMode;
