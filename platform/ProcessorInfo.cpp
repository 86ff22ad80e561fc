#include "platform/ProcessorInfo.h"

#include <QFile>

#include <thread>

#include <sched.h>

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
    // The processors the calling thread may run on, which a start pinned to some of them (taskset,
    // a container's share) has fewer of than the machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}
