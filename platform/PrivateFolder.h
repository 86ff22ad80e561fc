#pragma once
#include <QString>

// Folders only their owner may enter, and places anybody may write to.

// Makes the folder (and any missing folder above it) readable, writable and enterable by its
// owner alone. A folder that is already there, of this user and open to others (made by an older
// start, or by hand), is closed to them; one of another user is left as it is. False when the
// folder is not there afterwards.
bool MakePrivateFolder(const QString& folder);

// The path itself, or the nearest folder above it, that every user of the machine may write to
// (a folder such as /tmp, sticky or not, or a file or folder made writable by all); empty when
// there is none. Whatever lies there can be replaced by another user, or made again under the
// same name once it is gone. Parts of the path that do not exist are judged by the folder that
// would hold them.
QString NearestPlaceAnybodyMayWrite(const QString& path);
