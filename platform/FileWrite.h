#pragma once
#include <QtGlobal>

// Writes all of data at the open file's position, through short writes and interruptions: false
// as soon as the file refuses (a full disk, a file-size limit), with errno saying why.
bool hvWriteAll(int fileDescriptor, const char* data, qint64 size);
