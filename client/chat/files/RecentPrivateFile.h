#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// The recent messages of a private chat (System/prv_<name>.hvph under the account's history
// folder): a 2-byte count (at most 10), then the records oldest first, each with a 4-byte length.
struct sRecentPrivateRecord {
    quint8 kind = 0;        // 0 text, 1 action, 2 picture, 3 server-stored file
    double time = 0;
    QString author;
    QString address;        // dotted IPv4 or "N/A"
    QString text;           // kinds 0 and 1
    QByteArray data;        // kinds 2 (picture bytes) and 3 (file description)
    QByteArray pictureRef;  // kind 2 only
};

constexpr int kMaxRecentPrivate = 10;

QByteArray EncodeRecentPrivateRecord(const sRecentPrivateRecord& record);
bool DecodeRecentPrivateRecord(const QByteArray& bytes, sRecentPrivateRecord& record);
// The file content with `record` appended and only the last 10 records kept. A damaged or foreign
// `file` counts as empty.
QByteArray AppendRecentPrivateRecord(const QByteArray& file, const QByteArray& record);
// The records of a file; reading stops at the first record that does not fit.
std::vector<QByteArray> SplitRecentPrivateFile(const QByteArray& file);
