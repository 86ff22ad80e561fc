#pragma once
#include "platform/AudioDevices.h"
#include "platform/Camera.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QImage;

// The system's sound devices, cameras and sound effects are reached through Qt Multimedia, which
// with the sound server's libraries and codecs behind it is more than a tenth of what the program
// maps and a good part of its start-up. The first window needs none of it, so it lives in a module
// of its own, libhv_multimedia.so in the program's companion folder (beside the program in a build
// tree, ProgramLayout.h), loaded the first time a device, a camera or a sound is asked for. The
// test backends never load it.
//
// Without the module (not built, removed, broken) the system backend behaves as a machine without
// devices: the lists are empty, nothing opens, nothing plays, and the callers report that as they
// report a missing device. Why the module is missing is said once on the standard error and kept
// in SystemMultimediaError().
namespace multimedia {

// Raised whenever the classes below change, so that a module from another build is refused
// instead of called through a table it does not have.
constexpr int kInterfaceVersion = 1;

// A recording device; it records from its creation until it is destroyed.
class AudioInput {
public:
    virtual ~AudioInput() = default;
};

// A playing device, fed in push mode.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Gives the device what it takes of the bytes now; the count taken.
    virtual qint64 Write(const char* data, qint64 size) = 0;
};

// A frame from a running camera, valid only during the frame handler's call.
class VideoFrame {
public:
    virtual QSize Size() const = 0;
    // The frame as a 32-bit RGB bitmap; false when it cannot be read.
    virtual bool ToImage(QImage& image) const = 0;

protected:
    ~VideoFrame() = default;
};

// A running camera; it stops when destroyed, and once the destructor returned no frame handler
// runs any more.
class CameraStream {
public:
    virtual ~CameraStream() = default;
};

class Module {
public:
    virtual QList<AudioDevice> AudioInputs() = 0;
    virtual QList<AudioDevice> AudioOutputs() = 0;
    // The output to play on: the wanted one while it is present, else the system's default; an
    // empty id when there is no output at all.
    virtual QByteArray ChooseAudioOutput(const QByteArray& wanted) = 0;
    // Mono PCM of 8 (unsigned) or 16 (signed) bits. An empty id is the system's default input.
    // onData gets what the device delivers, in the device's own chunks. Null when the device is
    // missing, refuses the format or does not start.
    virtual std::unique_ptr<AudioInput> OpenAudioInput(const QByteArray& deviceId, int sampleRate, int bits,
                                                       int deviceBufferBytes,
                                                       std::function<void(const char*, qint64)> onData) = 0;
    virtual std::unique_ptr<AudioOutput> OpenAudioOutput(const QByteArray& deviceId, int sampleRate, int bits,
                                                         int deviceBufferBytes) = 0;

    virtual QList<CameraDevice> Cameras() = 0;
    virtual QList<CameraFormat> CameraFormats(const QByteArray& deviceId) = 0;
    // Starts the camera in that format (the camera's own when it has no such format). onFrame
    // runs on the thread that decodes the camera's frames. Null when the camera does not start.
    virtual std::unique_ptr<CameraStream> StartCamera(const QByteArray& deviceId, const CameraFormat& format,
                                                      std::function<void(const VideoFrame&)> onFrame) = 0;

    // Short effects and MP3 files, as client/shell/SoundPlayback.h describes them.
    virtual void PlayWav(const QString& path) = 0;
    virtual void PlayMp3(const QString& path, std::function<void()> finished) = 0;
    virtual void StopSounds() = 0;

protected:
    // The module's one instance lives as long as the process.
    ~Module() = default;
};

}  // namespace multimedia

// The module's one export, looked up by this name: the module for that interface version, or null
// when the module was built for another.
extern "C" {
using hvMultimediaModuleEntry = multimedia::Module* (*)(int interfaceVersion);
}
inline constexpr const char* kMultimediaModuleEntryName = "hvMultimediaModule";
inline constexpr const char* kMultimediaModuleFileName = "libhv_multimedia.so";

// The media framework behind the module keeps a cache (the list of its plug-ins) in the user's
// cache folder, outside the program's profile. This puts it into folder instead (the file is the
// framework's own); called once at the start, before any thread or the module exists. A cache
// the user's environment places already stays where it is.
void SetMultimediaCacheFolder(const QString& folder);
// The file the media framework's cache goes to in that folder.
QString MultimediaCacheFile(const QString& folder);

// The file the module is loaded from: in the running program's companion folder
// (ProgramLayout.h), never in a folder named by the environment or the command line.
QString MultimediaModuleFile();
// The module, loaded on the first call; null when it cannot be had. Thread-safe.
multimedia::Module* SystemMultimedia();
// The module when an earlier call loaded it, else null; never loads it (nothing of it can run yet).
multimedia::Module* LoadedSystemMultimedia();
// Why the module could not be had (the file and the loader's own words); empty while it is
// loaded or was never asked for.
QString SystemMultimediaError();

namespace testseams {
// Where the module is looked for, in place of the program's own folder (the folder of the running
// executable, never a path from the environment or the command line): the seam gives the module's
// whole file path. Setting it, or clearing it with an empty function, makes the next call look
// again.
using MultimediaModuleSeam = std::function<QString()>;
void SetMultimediaModuleSeam(MultimediaModuleSeam location);
}  // namespace testseams
