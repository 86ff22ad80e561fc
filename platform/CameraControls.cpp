#include "platform/CameraControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds against a driver that answers without end: more controls, or menu entries of one
// control, than any camera has.
constexpr int kMaxControls = 1024;
constexpr int kMaxMenuEntries = 256;

testseams::CameraControlsSeam& controlsSeam()
{
    static testseams::CameraControlsSeam seam;
    return seam;
}

// A fixed-size name field of the driver: up to its first zero byte, control characters left out.
QString driverText(const __u8* bytes, size_t size)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    QString out = QString::fromUtf8(text, qsizetype(strnlen(text, size)));
    out.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return out.trimmed();
}

class V4l2Controls : public CameraControls {
public:
    explicit V4l2Controls(V4l2Request request) : request_(std::move(request)) {}

    QList<CameraControl> List() override
    {
        QList<CameraControl> out;
        QString group;
        v4l2_queryctrl query{};
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        bool asked = false;
        quint32 last = 0;
        for (int n = 0; n < kMaxControls && request_(VIDIOC_QUERYCTRL, &query) == 0; ++n) {
            asked = true;
            const quint32 id = query.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
            // Each answer names a control after the one asked about; one that does not moves on
            // no further.
            if (n > 0 && id <= last)
                break;
            last = id;
            take(query, group, out);
            query = v4l2_queryctrl{};
            query.id = id | V4L2_CTRL_FLAG_NEXT_CTRL;
        }
        if (asked)
            return out;
        // A driver that cannot list its controls in one walk is asked control by control: the
        // standard ones, then its private ones until the first it does not know.
        for (quint32 id = V4L2_CID_BASE; id < V4L2_CID_LASTP1; ++id) {
            query = v4l2_queryctrl{};
            query.id = id;
            if (request_(VIDIOC_QUERYCTRL, &query) == 0)
                take(query, group, out);
        }
        for (quint32 id = V4L2_CID_PRIVATE_BASE; id < V4L2_CID_PRIVATE_BASE + kMaxControls; ++id) {
            query = v4l2_queryctrl{};
            query.id = id;
            if (request_(VIDIOC_QUERYCTRL, &query) != 0)
                break;
            take(query, group, out);
        }
        return out;
    }

    bool Value(quint32 id, int& value) override
    {
        v4l2_control control{};
        control.id = id;
        if (request_(VIDIOC_G_CTRL, &control) != 0)
            return false;
        value = control.value;
        return true;
    }

    bool SetValue(quint32 id, int value) override
    {
        v4l2_control control{};
        control.id = id;
        control.value = value;
        return request_(VIDIOC_S_CTRL, &control) == 0;
    }

private:
    void take(const v4l2_queryctrl& query, QString& group, QList<CameraControl>& out)
    {
        if (query.flags & V4L2_CTRL_FLAG_DISABLED)
            return;
        CameraControl c;
        switch (query.type) {
        case V4L2_CTRL_TYPE_CTRL_CLASS:
            // A heading for the controls that follow.
            group = driverText(query.name, sizeof query.name);
            return;
        case V4L2_CTRL_TYPE_INTEGER:
            c.kind = CameraControl::Kind::Integer;
            break;
        case V4L2_CTRL_TYPE_BOOLEAN:
            c.kind = CameraControl::Kind::Boolean;
            break;
        case V4L2_CTRL_TYPE_MENU:
            c.kind = CameraControl::Kind::Menu;
            break;
        case V4L2_CTRL_TYPE_INTEGER_MENU:
            c.kind = CameraControl::Kind::IntegerMenu;
            break;
        case V4L2_CTRL_TYPE_BUTTON:
            c.kind = CameraControl::Kind::Button;
            break;
        default:
            // 64-bit values, strings, bit masks and compound controls have no simple form.
            return;
        }
        if (query.maximum < query.minimum && c.kind != CameraControl::Kind::Button)
            return;
        c.id = query.id;
        c.name = driverText(query.name, sizeof query.name);
        c.group = group;
        c.minimum = query.minimum;
        c.maximum = query.maximum;
        c.step = query.step > 0 ? query.step : 1;
        c.defaultValue = query.default_value;
        c.readOnly = query.flags & V4L2_CTRL_FLAG_READ_ONLY;
        c.writeOnly = query.flags & V4L2_CTRL_FLAG_WRITE_ONLY;
        c.inactive = query.flags & V4L2_CTRL_FLAG_INACTIVE;
        if (c.kind == CameraControl::Kind::Menu || c.kind == CameraControl::Kind::IntegerMenu) {
            const qint64 first = std::max<qint64>(query.minimum, 0);
            const qint64 end = std::min<qint64>(qint64(query.maximum) + 1, first + kMaxMenuEntries);
            for (qint64 i = first; i < end; ++i) {
                v4l2_querymenu item{};
                item.id = query.id;
                item.index = quint32(i);
                // An index the driver does not name is no entry (menus may have gaps).
                if (request_(VIDIOC_QUERYMENU, &item) != 0)
                    continue;
                const QString text = c.kind == CameraControl::Kind::Menu ? driverText(item.name, sizeof item.name)
                                                                          : QString::number(qint64(item.value));
                c.entries.append(CameraControl::Entry{int(i), text});
            }
            if (c.entries.isEmpty())
                return;
        }
        out.append(c);
    }

    V4l2Request request_;
};

// The controls of an open device node, which they close.
class NodeControls : public V4l2Controls {
public:
    explicit NodeControls(int fd)
        : V4l2Controls([fd](unsigned long request, void* argument) {
              int r;
              do
                  r = ::ioctl(fd, request, argument);
              while (r == -1 && errno == EINTR);
              return r;
          }),
          fd_(fd)
    {
    }
    ~NodeControls() override { ::close(fd_); }

private:
    const int fd_;
};

// The number after a node's name ("video12" -> 12); -1 for another name.
int nodeNumber(const QString& entry)
{
    bool ok = false;
    const int n = entry.mid(5).toInt(&ok);
    return entry.startsWith(QLatin1String("video")) && ok ? n : -1;
}

QByteArray readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(256);
}

}  // namespace

QString CameraDeviceNode(const QByteArray& cameraId, const QString& cameraName, const QString& sysClassRoot, const QString& devRoot)
{
    if (cameraId.startsWith('/')) {
        const QString path = QFile::decodeName(cameraId);
        if (QFileInfo::exists(path))
            return path;
    }
    if (cameraName.isEmpty())
        return QString();
    // The nodes whose driver calls them by the camera's name, in number order; a camera with
    // several (its pictures and its metadata) is its first, index 0 when the driver says so.
    QList<std::pair<int, QString>> named;
    const QStringList entries = QDir(sysClassRoot).entryList({QStringLiteral("video*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        const int n = nodeNumber(entry);
        if (n < 0)
            continue;
        const QString name = QString::fromUtf8(readSmallFile(sysClassRoot + QLatin1Char('/') + entry + QStringLiteral("/name"))).trimmed();
        if (name != cameraName || !QFileInfo::exists(devRoot + QLatin1Char('/') + entry))
            continue;
        const QByteArray index = readSmallFile(sysClassRoot + QLatin1Char('/') + entry + QStringLiteral("/index")).trimmed();
        // Nodes with index 0 come first, each group in number order.
        named.append({(index.isEmpty() || index == "0" ? 0 : 1 << 20) + n, entry});
    }
    if (named.isEmpty())
        return QString();
    std::sort(named.begin(), named.end());
    return devRoot + QLatin1Char('/') + named.first().second;
}

std::unique_ptr<CameraControls> V4l2CameraControls(V4l2Request request)
{
    return std::make_unique<V4l2Controls>(std::move(request));
}

std::unique_ptr<CameraControls> OpenCameraControls(const QByteArray& cameraId, const QString& cameraName)
{
    if (controlsSeam())
        return controlsSeam()(cameraId, cameraName);
    const QString node = CameraDeviceNode(cameraId, cameraName);
    if (node.isEmpty())
        return nullptr;
    const QByteArray path = QFile::encodeName(node);
    // Only a character device is a camera's node: nothing else is opened for its controls.
    int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<NodeControls>(fd);
}

namespace testseams {

void SetCameraControlsSeam(CameraControlsSeam seam) { controlsSeam() = std::move(seam); }

}  // namespace testseams
