// The floor for the client's start-up: a bare Qt window, started and measured the way the client
// is (HALVENOR_QUIT_AFTER_START=1 prints the time from main() to the shown window and the
// resident size, then quits). bench_startup launches both in one run.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
long long residentKilobytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QWidget window;
    // As in the client: a timer started before the window reports once the event loop runs.
    QTimer::singleShot(10, &app, [&] {
        std::printf("startup-ms=%lld rss-kb=%lld window=%s\n",
                    static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - startedAtMs),
                    residentKilobytes(), window.isVisible() ? "shown" : "hidden");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    window.resize(800, 600);
    window.setWindowTitle(QStringLiteral("Halvenor"));
    window.show();
    return app.exec();
}
