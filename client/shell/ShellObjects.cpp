// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtSmilies.h"
#include "client/shell/hvGraphics.h"
#include "client/parts/SupportObjects.h"

hvGraphics MainGraphics HV_SUPPORT_OBJECT(MainGraphics);
hvBtSmilies BtSmilies HV_SUPPORT_OBJECT(BtSmilies);
hvBorders SmiliesPanelBorders HV_SUPPORT_OBJECT(SmiliesPanelBorders);
