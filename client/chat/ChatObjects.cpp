// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/chat/ChatStores.h"
#include "client/chat/hvChanVis.h"
#include "client/parts/SupportObjects.h"

hvChanVis ChanVis HV_SUPPORT_OBJECT(ChanVis);
hvSmilies Smilies HV_SUPPORT_OBJECT(Smilies);
hvClientLogs ClientLogs HV_SUPPORT_OBJECT(ClientLogs);
