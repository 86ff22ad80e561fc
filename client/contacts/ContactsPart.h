#pragma once

#include <QString>
#include <QStringList>

class TfChatClient;
class hvDataGet;

// The main form's members for user lists, contact groups and ignore rules. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ContactsPart {
public:
    // The account menus: rebuilt whenever the saved accounts or the current one change; the
    // items that need the server follow the connection.
    void RebuildAccountsMenu();
    void SetAccountServerOpsEnabled(bool enabled);
    // The Name and State panels of the main window.
    void SetNameStatePanelsEnabled(bool enabled);
    // Names of the user's contact groups, in their order.
    QStringList UserGroupNames() const;
    // Both user-list views drawn again from the online list.
    void RefreshUserLists();
    // One online user's idle text and active flag in both user-list views.
    void UpdateUserActivity(int user, const QString& idleText, bool active);
    // Server code 85: another user asks which of the user's rules block him (answered with packet
    // 203), or the answer to the user's own question (shown by the ignore-information window).
    void HandleIgnoreInformation(hvDataGet& data);
    // Server code 96: contact groups imposed by the server, in one of four modes.
    void HandleServerGroups(hvDataGet& data);
    // Selects a saved presence state (Alt+digit).
    void SelectState(int index);

protected:
    ContactsPart() = default;
    ~ContactsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
