// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/launcher/hvExternalProcesses.h"
#include "client/parts/SupportObjects.h"

hvExternalProcesses ExternalProcesses HV_SUPPORT_OBJECT(ExternalProcesses);
