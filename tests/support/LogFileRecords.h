#pragma once

#include "client/chat/files/HistoryLogRecord.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <vector>

// Every record of a month log, in order. The writer leaves only whole records, so damage is a
// test failure and ends the list where it starts.
inline std::vector<sLogRecord> ReadWholeLogFile(const QString& path)
{
    std::vector<sLogRecord> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = file.readAll();
    sLogRecord r;
    qint64 used = 0;
    for (qint64 p = 0; p < bytes.size(); p += used) {
        if (DecodeWholeLogRecord(bytes.constData() + p, bytes.size() - p, r, used) != LogDecode::Record) {
            ADD_FAILURE() << "damage at " << p << " of " << path.toStdString();
            break;
        }
        out.push_back(r);
    }
    return out;
}

// Every file below a folder by its path inside it, with its bytes.
inline QMap<QString, QByteArray> FilesBelow(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}
