/*
 * Builds log records in memory and reads and writes whole files, so that a test can lay out a
 * history on disk and compare its bytes afterwards.
 */
#pragma once
// Small histories built in the tests: records encoded by the shared writer code, month folders
// laid out as the client lays them out.
#include "tests/support/TestPictures.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/HistorySystemFiles.h"
#include "client/chat/files/VclTime.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QString>

namespace fixture {

inline sLogRecord Text(double time, const QString& name, const QString& text, quint8 flags = 0x09)
{
    sLogRecord r;
    r.time = time;
    r.kind = LogKind::Text;
    r.flags = flags;
    r.name = name;
    // The length is given because the address contains zero bytes, at which a plain literal would
    // end.
    r.ipv4 = QByteArray("\x0a\x00\x00\x01", 4);
    r.text = text;
    return r;
}

inline sLogRecord Kind(double time, quint8 kind, const QString& name, quint8 flags = 0)
{
    sLogRecord r;
    r.time = time;
    r.kind = kind;
    r.flags = flags;
    r.name = name;
    r.ipv4 = QByteArray("\x0a\x00\x00\x02", 4);
    return r;
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Creates the missing folders above the file; the path must contain a slash, as everything
    // before the last one is taken as the folder.
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QByteArray Jpeg(int w, int h, QColor colour) { return testpeer::SolidJpeg(w, h, colour); }

// <hist><account>/<YYYY_MM>/<Channels|Users>/<name>.hvlog
inline QString MonthLog(const QString& hist, const QString& account, double time, bool channel, const QString& name)
{
    // hist is joined to the account directly, so it must end with a slash. The month folder comes
    // from time, so records of different months need separate calls.
    return hist + account + '/' + MonthFolderName(VclMonthNumber(time)) + (channel ? "/Channels/" : "/Users/") + name
           + ".hvlog";
}

}
