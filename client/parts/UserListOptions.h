#pragma once

// The options of a user list that the settings dialog edits and the server may impose. The
// settings table names them by row, the user lists keep them; both include this header.
enum class UserListOption {
    FastSearch,
    GroupByGroups,
    ShowOther,
    ShowOfflineUsersInGroups,
    ColumnsIP,
    ColumnsIT,
    ColumnsAP,
    GridLinesHoriz,
    GridLinesVert,
};
