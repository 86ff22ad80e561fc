// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/accounts/hvAccounts.h"
#include "client/parts/SupportObjects.h"

hvAccounts Accounts HV_SUPPORT_OBJECT(Accounts);
