#pragma once

class hvDataGet;
class hvLinks;

// The handler of one server command code. It reads the command's fields with the reader the
// dispatcher hands it, which stands just after the code byte, and reaches its part through the
// links of the main form whose connection received the command.
using ServerCommandHandler = void (*)(hvLinks& client, hvDataGet& data);

// The command table as the session's dispatcher asks it for a code's handler. The table at the
// top of the program implements it, so the protocol folder does not reach up to the features
// whose handlers the table names.
class hvServerCommands {
public:
    // The handler for a command code (0..255); nullptr for a code the client reads and ignores
    // or does not know.
    virtual ServerCommandHandler HandlerFor(int code) const = 0;

protected:
    ~hvServerCommands() = default;
};

// What links.serverCommands() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvServerCommands& ServerCommandsOf(const hvLinks& links);
