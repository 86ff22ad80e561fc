#pragma once

#include "client/parts/ServerCommandHandler.h"

// The command table: one row per command code the server sends, with its name, its kind and its
// handler. Every handler is a member `void HandleX(hvDataGet&)` of the part of the feature that
// owns the command, declared in that part's header and defined in its folder; the row names it
// as PartCommand<&ChatPart::HandleOwnJoin> (ServerCommandTable.cpp), which finds the part of
// that class through the main form's links. The session's dispatcher asks for a code's handler
// through hvServerCommands, which ServerCommandTable implements, so the protocol folder does not
// reach up to the table.

enum class ServerCommandKind {
    Unknown,   // not a command the server sends: nothing happens
    NoEffect,  // a known command the client reads and ignores
    Handled,   // a handler runs
};

struct ServerCommandInfo {
    const char* Name;
    ServerCommandKind Kind;
    ServerCommandHandler Handler;
};

// What the command code means and who handles it (code 0..255; other values give Unknown).
ServerCommandInfo GetServerCommandInfo(int code);

// Puts another handler in place of the one for a code and returns the one it replaced (tests
// use it to see that a failing handler is survived).
ServerCommandHandler ReplaceServerCommandHandler(int code, ServerCommandHandler handler);

// The table as the main form registers it for the session's dispatcher.
class ServerCommandTable final : public hvServerCommands {
public:
    ServerCommandHandler HandlerFor(int code) const override;
};
