#pragma once

// Whether the server's lock of the settings dialog's address box has ended with the session since
// the server's flags last set it: a settings dialog built later leaves the box free then.
extern bool ServerAddressLockLifted;
