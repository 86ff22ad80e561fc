#include "client/shell/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace desktopopen {

namespace {
Hook& hook()
{
    static Hook h;
    return h;
}
}  // namespace

void Open(const QString& target)
{
    if (hook()) {
        hook()(target);
        return;
    }
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
}

void SetHook(Hook h)
{
    hook() = std::move(h);
}

}  // namespace desktopopen
