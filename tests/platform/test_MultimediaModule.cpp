#include "platform/AudioCapture.h"
#include "platform/AudioDevices.h"
#include "platform/Camera.h"
#include "platform/DirectSoundOut.h"
#include "platform/MultimediaModule.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Points the loader at a file of the test's own, and puts the program's own lookup back after.
struct ModuleAt {
    explicit ModuleAt(const QString& file)
    {
        testseams::SetMultimediaModuleSeam([file] { return file; });
    }
    ~ModuleAt() { testseams::SetMultimediaModuleSeam(nullptr); }
};

// Everything of the system backend, asked while the module cannot be had: each answers as a
// machine without devices answers, and nothing crashes.
void ExpectNoDevices()
{
    EXPECT_TRUE(AudioInputDevices(AudioBackend::System).isEmpty());
    EXPECT_TRUE(AudioOutputDevices(AudioBackend::System).isEmpty());

    AudioCapture microphone(AudioBackend::System);
    EXPECT_FALSE(microphone.Open(QByteArray(), 32000, 16, 1280));
    EXPECT_FALSE(microphone.IsOpen());

    hvDirectSoundOut speakers(AudioBackend::System);
    EXPECT_FALSE(speakers.QueueChunk(0, QByteArray(320, '\0'), 32000, 16));
    EXPECT_TRUE(speakers.Failed()) << "a call reports this as a missing playback device";
    EXPECT_FALSE(speakers.SlotCreated(0));

    EXPECT_TRUE(CameraDevices(CameraBackend::System).isEmpty());
    EXPECT_TRUE(CameraFormats("any-camera", CameraBackend::System).isEmpty());
    CameraCapture camera(CameraBackend::System);
    bool frameSeen = false;
    EXPECT_FALSE(camera.Start("any-camera", QSize(640, 480), QByteArray(), 30, [&](const CameraFrame&) { frameSeen = true; }));
    EXPECT_FALSE(camera.Running());
    EXPECT_FALSE(frameSeen);
}

}  // namespace

// The module is looked for beside the running program only: a test program in its own folder,
// where no module lies, finds none there and says which file it looked for.
TEST(MultimediaModule, IsLookedForBesideTheRunningProgram)
{
    testseams::SetMultimediaModuleSeam(nullptr);
    EXPECT_EQ(SystemMultimedia(), nullptr);
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/libhv_multimedia.so");
    EXPECT_TRUE(SystemMultimediaError().contains(expected)) << SystemMultimediaError().toStdString();
    testseams::SetMultimediaModuleSeam(nullptr);
}

// A module that is missing, is no shared object, or is a shared object without the entry point:
// the device layer answers as on a machine without devices, and the reason names the file.
TEST(MultimediaModule, WithoutAUsableModuleTheSystemBackendHasNoDevices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("libhv_multimedia.so"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.so"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a shared object\n");
    }
    // A real shared object of the program folder that exports no multimedia entry.
    const QString foreign = testenv::programFolder() + QStringLiteral("sysshim_xp.so");
    ASSERT_TRUE(QFile::exists(foreign)) << foreign.toStdString();

    struct Case {
        QString file;
        const char* reason;
    } cases[] = {
        {missing, "No such file"},
        {garbage, "file too short"},
        {foreign, "no entry point hvMultimediaModule"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ModuleAt at(c.file);
        EXPECT_EQ(LoadedSystemMultimedia(), nullptr);
        EXPECT_TRUE(SystemMultimediaError().isEmpty()) << "nothing is said before anything was asked";
        ExpectNoDevices();
        EXPECT_EQ(SystemMultimedia(), nullptr);
        const QString error = SystemMultimediaError();
        EXPECT_TRUE(error.startsWith(QStringLiteral("sound devices, cameras and sounds are unavailable: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// The module built beside the programs loads on the first request, not before, and answers.
TEST(MultimediaModule, TheBuiltModuleLoadsOnFirstUse)
{
    const QString file = testenv::programFolder() + QLatin1String(kMultimediaModuleFileName);
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    ModuleAt at(file);
    EXPECT_EQ(LoadedSystemMultimedia(), nullptr);
    multimedia::Module* module = SystemMultimedia();
    ASSERT_NE(module, nullptr) << SystemMultimediaError().toStdString();
    EXPECT_EQ(LoadedSystemMultimedia(), module);
    EXPECT_EQ(SystemMultimedia(), module) << "loaded once";
    EXPECT_TRUE(SystemMultimediaError().isEmpty());
    // This machine may have no device at all; asking must still work.
    const QList<AudioDevice> outputs = module->AudioOutputs();
    EXPECT_EQ(module->ChooseAudioOutput(QByteArray("no-such-device")).isEmpty(), outputs.isEmpty());
    EXPECT_TRUE(module->CameraFormats("no-such-camera").isEmpty());
    EXPECT_EQ(module->StartCamera("no-such-camera", CameraFormat{640, 480, CameraSubtypeRgb32(), 30}, [](const multimedia::VideoFrame&) {}),
              nullptr);
}

// A module of another interface version refuses to hand out its table.
TEST(MultimediaModule, TheEntryRefusesAnotherInterfaceVersion)
{
    const QString file = testenv::programFolder() + QLatin1String(kMultimediaModuleFileName);
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<hvMultimediaModuleEntry>(dlsym(handle, kMultimediaModuleEntryName));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(multimedia::kInterfaceVersion + 1), nullptr);
    EXPECT_EQ(entry(multimedia::kInterfaceVersion - 1), nullptr);
    EXPECT_NE(entry(multimedia::kInterfaceVersion), nullptr);
}
