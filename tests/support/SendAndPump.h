#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace testpeer {

// Sends a block over the program channel from a worker thread (sending blocks until the
// receiver answers) while this thread runs the receiver's events; bounded by a 5 s deadline.
// Returns what the send returned.
bool SendCopyDataAndPump(const QString& window, const QByteArray& token, quintptr tag, const QByteArray& data,
                         qint32* result = nullptr);

}
