#pragma once
#include "client/model/hvMessageStoreModel.h"

// The received personal messages of the main form's account: the list in ReceivedMessages and
// its store in the account's folder of the history root.
extern hvMessageStoreModel ReceivedMessageStore;
