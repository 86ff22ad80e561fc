// The pages of the accounts list, account activation, bulletin-board sections and forcing: the
// frame calls these; their contents come with those pages.
#include "client/admin/TfAdminPanel.h"

#include "client/foundation/wire/hvDataGet.h"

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
