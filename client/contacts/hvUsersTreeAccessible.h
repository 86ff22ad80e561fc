#pragma once
#include <QString>

#include "client/contacts/hvUsersList.h"

// What assistive technology sees of a user list: a tree whose items are the rows shown (the
// parent rows and the users under the expanded ones), each named by its user (or the parent
// row's caption), with the user's states as its description, and the selected, current and
// expanded rows as states. Every user list tree registers it when it is made.
void InstallUsersTreeAccessibility();

// The states a user row is read with, joined by ", ": online or offline, away (the user's program
// is not the active one), in a call with this user, speaking in the conference, the microphone
// off (the user's own row only, while the user has muted it in a conference or a call), and the
// user's own state text. Empty for a parent row.
QString UserRowStates(const hvUsersList& list, const hvUsersList::Node* node);

class hvUsersTree;
class QModelIndex;
// Tells assistive technology of the tree's current row (the tree calls it as the row moves).
void NotifyUsersTreeCurrent(hvUsersTree* tree, const QModelIndex& current);
