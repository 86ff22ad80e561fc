#pragma once

// The options of one user list that the settings dialog edits (kept in that list's own settings
// file, Config/UsersList1.ini for the main window's list and UsersList2.ini for the separate one).
struct sUserListOptions {
    bool GroupByGroups = false;        // [Groups] Custom
    bool ColumnsIP = false;            // [Visible] IP
    bool ColumnsIT = false;            // [Visible] IT
    bool ColumnsAP = false;            // [Visible] AW
    bool FastSearch = false;           // [FastSearch] Visible
    bool ShowOfflineInGroups = true;   // [Groups] ShowOffline
    bool ShowOther = true;             // [OtherUsers] Visible
    bool GridHoriz = false;            // [Grid] Horiz
    bool GridVert = false;             // [Grid] Vert
    bool operator==(const sUserListOptions&) const = default;
};

// The options of the main window's user list (0) and of the separate user-list window (1) as the
// settings dialog last stored them; the user-list controls take them from here.
extern sUserListOptions UserListOptions[2];
