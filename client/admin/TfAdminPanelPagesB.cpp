// The pages of the accounts list, account activation, bulletin-board sections and forcing: the
// frame calls these; their contents come with those pages.
#include "client/admin/TfAdminPanel.h"

#include "client/foundation/wire/hvDataGet.h"

void TfAdminPanel::BuildAccountsPage()
{
    // waits for the accounts list page
}

void TfAdminPanel::BuildActivationPage()
{
    // waits for the account activation page
}

void TfAdminPanel::BuildForumPage()
{
    // waits for the bulletin-board sections page
}

void TfAdminPanel::BuildForceChannelsPage()
{
    // waits for the forced channels page
}

void TfAdminPanel::BuildForceGroupsPage()
{
    // waits for the forced groups page
}

void TfAdminPanel::StoreAccountsList(const QByteArray&)
{
    // waits for the accounts list and its cache
}

void TfAdminPanel::LoadActivation(hvDataGet&)
{
    // waits for the account activation page
}

void TfAdminPanel::LoadForumSections(hvDataGet&)
{
    // waits for the bulletin-board sections page
}

void TfAdminPanel::LoadForcedChannels(hvDataGet&)
{
    // waits for the forced channels page
}

void TfAdminPanel::LoadForcedGroups(hvDataGet&)
{
    // waits for the forced groups page
}

void TfAdminPanel::RequestAccountsList()
{
    // waits for the accounts list and its cache
}

void TfAdminPanel::LoadAccountIcons()
{
    // waits for the accounts list's icons
}

void TfAdminPanel::FreeActivationRequests()
{
    // waits for the account activation page
}

void TfAdminPanel::ClearAccountsList()
{
    // waits for the accounts list and its cache
}

void TfAdminPanel::FreeForumSections()
{
    // waits for the bulletin-board sections page
}

void TfAdminPanel::tsAccountsShow()
{
    if (Tag(tabAccounts) != 1)
        RequestTabData(tabAccounts);
}

void TfAdminPanel::tsActivationShow()
{
    if (Tag(tabActivation) != 1)
        RequestTabData(tabActivation);
}

void TfAdminPanel::tsForumShow()
{
    if (Tag(tabForum) != 1)
        RequestTabData(tabForum);
}

void TfAdminPanel::tsForceChannelsShow()
{
    if (Tag(tabForceChannels) != 1)
        RequestTabData(tabForceChannels);
}

void TfAdminPanel::tsForceGroupsShow()
{
    if (Tag(tabForceGroups) != 1)
        RequestTabData(tabForceGroups);
}
