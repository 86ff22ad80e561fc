#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A camera's own controls (brightness, contrast, saturation, white balance, exposure, focus,
// power-line frequency...), as its driver offers them on the camera's video device node. The
// camera may be capturing meanwhile: a change reaches the running picture at once.

struct CameraControl {
    enum class Kind {
        Integer,      // a value from minimum to maximum in steps
        Boolean,      // on or off
        Menu,         // one of the named entries
        IntegerMenu,  // one of the entries, each a number
        Button,       // an action (a value written does it)
    };
    struct Entry {
        int index = 0;  // the value that chooses it
        QString text;   // the driver's name for it, or its number
    };
    quint32 id = 0;
    Kind kind = Kind::Integer;
    QString name;   // the driver's name: text of the device, never markup
    QString group;  // the heading it stands under (the driver's control class), empty before any
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    QList<Entry> entries;     // Menu and IntegerMenu: the entries the driver names, gaps left out
    bool readOnly = false;    // shown, never written
    bool writeOnly = false;   // written, never read back (its value is its default)
    bool inactive = false;    // has no effect now: another control decides (an automatic mode)
};

class CameraControls {
public:
    virtual ~CameraControls() = default;
    // The controls in the driver's order; empty for a device without any.
    virtual QList<CameraControl> List() = 0;
    virtual bool Value(quint32 id, int& value) = 0;
    virtual bool SetValue(quint32 id, int value) = 0;
};

// The video device node of a camera known by its identifier and name from the camera list: the
// identifier itself when it is a path that exists, else the node whose driver name (sysfs
// "name") is the camera's name, the first of the device if it has several. Empty when there is
// none. The roots are the system's unless a test gives folders of its own.
QString CameraDeviceNode(const QByteArray& cameraId, const QString& cameraName,
                         const QString& sysClassRoot = QStringLiteral("/sys/class/video4linux"),
                         const QString& devRoot = QStringLiteral("/dev"));

// The controls of a device through its driver's ioctl requests (VIDIOC_QUERYCTRL,
// VIDIOC_QUERYMENU, VIDIOC_G_CTRL, VIDIOC_S_CTRL); the function is the request on the open node,
// -1 with errno set on failure as ioctl(2) answers.
using V4l2Request = std::function<int(unsigned long request, void* argument)>;
std::unique_ptr<CameraControls> V4l2CameraControls(V4l2Request request);

// Opens the camera's node for its controls; nullptr when it has none or the node cannot be opened.
std::unique_ptr<CameraControls> OpenCameraControls(const QByteArray& cameraId, const QString& cameraName);

namespace testseams {

// Answers OpenCameraControls in place of the device nodes (a camera of a test has none). Empty:
// the system's nodes.
using CameraControlsSeam = std::function<std::unique_ptr<CameraControls>(const QByteArray& cameraId, const QString& cameraName)>;
void SetCameraControlsSeam(CameraControlsSeam seam);

}  // namespace testseams
