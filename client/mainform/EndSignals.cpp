#include "client/mainform/EndSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe from the handler to the event loop: writing one byte is all a handler may safely do.
int endPipe[2] = {-1, -1};

extern "C" void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already carries the request.
    [[maybe_unused]] const ssize_t n = ::write(endPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void InstallEndSignalHandler(QObject* owner, std::function<void()> onEnd)
{
    // A program started with SIGTERM ignored keeps ignoring it.
    struct sigaction current {};
    if (::sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    if (endPipe[0] < 0 && ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onEnd = std::move(onEnd)] {
        char bytes[16];
        while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
        }
        // Once: the quit is on its way, and the next signal ends the process as it always would.
        notifier->setEnabled(false);
        onEnd();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the handler runs once; the next SIGTERM meets the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
}
