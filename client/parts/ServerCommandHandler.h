#pragma once

class hvDataGet;
class hvPartLinks;

// The handler of one server command code. It reads the command's fields with the reader the
// dispatcher hands it, which stands just after the code byte, and reaches its part through the
// links of the main form whose connection received the command.
using ServerCommandHandler = void (*)(hvPartLinks& client, hvDataGet& data);
