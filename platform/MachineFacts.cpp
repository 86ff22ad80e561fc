#include "platform/MachineFacts.h"

#include <QFile>
#include <QHash>

#include <climits>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <linux/if_packet.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

bool MachineFacts::VolumeInformation(quint32& serial, quint32& maxComponentLength) const {
    struct statvfs st {};
    if (statvfs("/", &st) != 0) return false;
    serial = static_cast<quint32>(st.f_fsid & 0xFFFFFFFFu);
    long nameMax = pathconf("/", _PC_NAME_MAX);
    maxComponentLength = static_cast<quint32>(nameMax > 0 ? nameMax : static_cast<long>(st.f_namemax));
    return true;
}

QByteArray MachineFacts::VolumePathName() const {
    // The machine id stands in for the volume GUID: 32 hex digits shown as 8-4-4-4-12.
    QFile f(QStringLiteral("/etc/machine-id"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray id = f.read(64).trimmed().toLower();
    if (id.size() != 32) return {};
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    const QByteArray guid = id.mid(0, 8) + '-' + id.mid(8, 4) + '-' + id.mid(12, 4) + '-' + id.mid(16, 4) +
                            '-' + id.mid(20, 12);
    return QByteArray("\\\\?\\Volume{") + guid + "}\\";
}

QVector<MachineFacts::Adapter> MachineFacts::Adapters() const {
    QVector<Adapter> result;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    QHash<QByteArray, int> indexByName;
    // First pass: the hardware addresses, in interface order.
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
        if (a->ifa_flags & IFF_LOOPBACK) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen == 0) continue;
        const QByteArray name(a->ifa_name);
        if (indexByName.contains(name)) continue;
        Adapter ad;
        ad.hardwareAddress = QByteArray(reinterpret_cast<const char*>(ll->sll_addr),
                                        qMin<int>(ll->sll_halen, static_cast<int>(sizeof(ll->sll_addr))));
        indexByName.insert(name, result.size());
        result.push_back(ad);
    }
    // Second pass: how many IPv4 addresses each of them carries.
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        auto it = indexByName.constFind(QByteArray(a->ifa_name));
        if (it != indexByName.constEnd()) ++result[it.value()].addressCount;
    }
    freeifaddrs(list);
    return result;
}

static const struct passwd* ownPasswdEntry() { return getpwuid(getuid()); }

QString MachineFacts::UserName() const {
    if (const passwd* pw = ownPasswdEntry(); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString MachineFacts::ComputerName() const {
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof(buf) - 1) != 0) return {};
    return QString::fromLocal8Bit(buf);
}

QString MachineFacts::UserDisplayName() const {
    const passwd* pw = ownPasswdEntry();
    if (!pw || !pw->pw_gecos) return {};
    // The first comma-separated field of the user database's comment is the full name.
    return QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString MachineFacts::UserCanonicalName() const { return {}; }

namespace {
const MachineFacts& realMachine() {
    static const MachineFacts facts;
    return facts;
}
const MachineFacts* g_facts = nullptr;
}  // namespace

const MachineFacts& machineFacts() { return g_facts ? *g_facts : realMachine(); }

void setMachineFacts(const MachineFacts* facts) { g_facts = facts; }
