#pragma once

// The per-user rules that hvIgnoreList::HasRule answers: each names what of a matching user's
// traffic is ignored. All but AcceptFilesWithoutAsking are one bit of a rule item's IgnoreValue.
enum class IgnoreRule : int {
    MessageImportance = 10,         // the importance flag on his personal messages (taken as unset)
    MultipleRecipients = 11,        // his personal messages sent to several recipients
    PrivateMessages = 12,           // his private-chat messages and personal messages
    PublicChannels = 13,            // his messages in public channels
    ScreenRequests = 14,            // his requests to see the screen or control it
    SystemLines = 15,               // the channels' lines about him (entering, leaving, states)
    Invitations = 16,               // his invitations to channels
    Calls = 17,
    FileOffers = 18,
    Board = 19,                     // his bulletin-board posts
    AcceptFilesWithoutAsking = 20,  // not ignoring: his files are accepted without asking
    PicturesPrivate = 21,           // pictures and media in private chats and personal messages
    PicturesPublic = 22             // pictures and media in public channels
};
