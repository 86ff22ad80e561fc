#pragma once

// Why a file transfer ended: each reason has its own status text, which is also the reason the
// chat line gives.
enum class TransferEndReason : int {
    None = -1,                 // the transfer has not ended
    ReceiverAborted = 0,       // a receiver that hears its peer abort ends as SenderAborted
    SenderAborted = 1,         // or, for the sender, the server connection went before the list
    OfferWithdrawn = 2,        // the sender withdrew the offer
    PeerOffline = 3,           // the peer is not online, or left before acceptance
    Declined = 4,              // the receiver declined the offer
    ListTooLarge = 6,          // the file list is too large
    UnreadableFile = 7,        // a file to be sent cannot be opened for reading
    OfferMismatch = 8,         // the objects do not match the offer
    UnwritableFile = 9,        // a received file cannot be opened for writing
    NothingToSend = 10,        // the chosen objects hold no bytes
    NoConnection = 11,         // the receiver: no connection in either direction and no relay
    PeerCouldNotConnect = 12,  // the sender: the receiver failed to connect
    WaitExpired = 13,          // the reconnection or relay waiting time ran out
    AddressInUse = 20,         // the listening socket's address is in use
    SocketFailed = 21,         // any other failure of the listening or accepted socket
    EmptyResumeObject = 50,    // a resume request names an object of size 0
    UnknownRecord = 52,        // a data record of an unrecognised type
    RecordTooLong = 53         // a data record longer than allowed
};
