#include "client/contacts/ContactsPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& ContactsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ContactsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ContactsPart::RebuildAccountsMenu()
{
    // Waits for the account and presence-state menus.
}

void ContactsPart::SetAccountServerOpsEnabled(bool)
{
    // Waits for the account and presence-state menus.
}

void ContactsPart::SetNameStatePanelsEnabled(bool)
{
    // Waits for the main window's Name and State panels.
}

QStringList ContactsPart::UserGroupNames() const
{
    // Waits for the contact groups store; until then there are no groups.
    return QStringList();
}

void ContactsPart::RefreshUserLists()
{
    // Waits for the user-list views.
}

void ContactsPart::UpdateUserActivity(int, const QString&, bool)
{
    // Waits for the user-list views.
}
