// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/parts/SupportObjects.h"

hvPopupMenuInputText InputTextMenu HV_SUPPORT_OBJECT(InputTextMenu);
