#include "client/admin/AdminPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& AdminPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& AdminPart::client() const { return static_cast<const TfChatClient&>(*this); }

void AdminPart::OpenAdminTab(int, const QString&, const QString&)
{
    // waits for the administration panel's tabs
}

void AdminPart::ShowAdminTabs(const sAdminRightsView&)
{
    // waits for the administration panel's tabs
}

void AdminPart::UpdateAdminWaitIndicator()
{
    // waits for the administration panel's waiting indicator
}
