#pragma once

// The event lines of a channel that ChatPart::ShowChannelEvent draws and logs, by the kind its
// callers pass.
enum ChannelEventKind : int {
    ceJoined = 2,       // a user came into the channel
    ceLeft = 3,         // a user left it
    ceTopic = 4,        // the topic was set
    ceState = 5,        // a user's state text changed
    ceInvitedIn = 10,   // a user came in by an invitation
};
