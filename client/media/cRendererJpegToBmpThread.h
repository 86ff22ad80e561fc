#pragma once
#include <QByteArray>
#include <QImage>

#include <functional>

// Decoding of received pictures off the user-interface thread, for the conference and the remote
// screen viewer. Each picture is one job on a worker of a small shared set; the decoded bitmap
// goes back on the user-interface thread to the job's own completion, which carries whatever the
// caller needs to place it. A picture that cannot be decoded, or whose header names more than the
// caller's bounds, comes back empty (0 x 0), as an empty picture does. Pictures from other
// computers never get more pixel memory than the caller allows.
//
// Everything here is called on the user-interface thread.
class cRendererJpegToBmpThread {
public:
    enum Mode { Conference = 0, RemoteScreen = 1 };
    // Workers that decode at once; more pictures wait in arrival order.
    static constexpr int kWorkers = 4;
    // Pictures of one mode that may wait for a worker; a picture beyond them is dropped (false).
    // The remote screens never reach it: each viewer has at most a few records out (the sharer
    // waits for each answer), and sixteen viewers' worth fit.
    static constexpr int kWaiting = 64;

    // Runs on the user-interface thread with the decoded picture (not after StopAll).
    using Done = std::function<void(const QImage& picture)>;
    // Decodes the JPEG on a worker and hands the picture to done; false when it was dropped (done
    // never runs then). maxWidth and maxHeight bound the decoded picture (its header is read
    // before any pixel memory is taken); the mode only decides which pictures wait together.
    static bool Start(Mode mode, const QByteArray& jpeg, int maxWidth, int maxHeight, Done done);
    // Ends every worker; results still on their way are dropped (at exit, and between tests).
    static void StopAll();
    // Pictures decoding or waiting now.
    static int InFlight();

    // The decoding itself, as a worker runs it.
    static QImage Decode(const QByteArray& jpeg, int maxWidth, int maxHeight);
};
