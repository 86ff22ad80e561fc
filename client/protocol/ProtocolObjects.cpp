// This library's support objects, each in its row of the program's one order
// (client/parts/SupportObjects.h).
#include "client/protocol/hvCryptClient.h"
#include "client/parts/SupportObjects.h"

hvCryptClient CryptClient HV_SUPPORT_OBJECT(CryptClient);
