// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/extensions/hvPluginsClass.h"
#include "client/parts/SupportObjects.h"

constinit hvPluginsClass Plugins HV_SUPPORT_OBJECT(Plugins);
