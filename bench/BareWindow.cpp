// The floor for the client's start-up: a bare Qt window, started and measured the way the client
// is (HALVENOR_QUIT_AFTER_START=1 prints the time from main() to the window's first paint and the
// resident size then, and quits). bench_startup launches both in one run. Started with "-text", the
// window shows one line of text as well: what the first text on a screen costs (the font
// configuration, the font list and the first shaping), which the bare window never pays.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QLabel>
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

void report(qint64 startedAtMs, const QWidget& window)
{
    std::printf("startup-ms=%lld rss-kb=%lld window=%s\n",
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - startedAtMs), residentKilobytes(),
                window.isVisible() ? "shown" : "hidden");
    std::fflush(stdout);
}

// Reports once the window's first round of painting is over, as the client's own report does.
struct FirstPaint : QObject {
    QWidget* window = nullptr;
    qint64 startedAtMs = 0;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched == window) {
            painted = true;
            QTimer::singleShot(0, this, [this] {
                report(startedAtMs, *window);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QWidget window;
    FirstPaint paint;
    paint.window = &window;
    paint.startedAtMs = startedAtMs;
    app.installEventFilter(&paint);
    if (QApplication::arguments().contains(QStringLiteral("-text")))
        (new QLabel(QStringLiteral("Welcome to the chat"), &window))->move(20, 20);
    window.resize(800, 600);
    window.setWindowTitle(QStringLiteral("Halvenor"));
    window.show();
    return app.exec();
}
