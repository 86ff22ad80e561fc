#include "platform/ProcessorInfo.h"

#include <QFile>

#include <thread>

QString ProcessorNameString()
{
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (!info.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The file is small, but read line by line with a bound all the same.
    for (int lines = 0; lines < 4096 && !info.atEnd(); ++lines) {
        const QByteArray line = info.readLine(4096);
        if (!line.startsWith("model name"))
            continue;
        const int colon = line.indexOf(':');
        return colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return QString();
}

int ProcessorCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}
