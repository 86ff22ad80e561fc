#pragma once
#include <QByteArray>

// Reads what a non-blocking stream socket has ready, appending it to `into`. A fast writer cannot
// hold the caller's event loop: at most about a megabyte is taken per call, and the rest waits
// for the next readiness event. True when the stream has ended or failed.
bool ReadReadyBytes(int descriptor, QByteArray& into);
