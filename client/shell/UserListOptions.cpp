#include "client/shell/UserListOptions.h"

sUserListOptions UserListOptions[2] = {
    {},
    // The separate window starts grouped by contact groups, with its idle, program and search
    // columns and horizontal grid lines.
    {true, false, true, true, true, true, true, true, false},
};
