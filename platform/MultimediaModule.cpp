#include "platform/MultimediaModule.h"

#include <QFile>
#include <QSysInfo>

#include <cstdio>
#include <mutex>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

struct ModuleLoader {
    std::mutex lock;
    bool tried = false;
    multimedia::Module* module = nullptr;
    QString error;
    testseams::MultimediaModuleSeam seam;
};

ModuleLoader& moduleLoader()
{
    // Never destroyed: device objects released by other globals at exit may still ask.
    static auto* s = new ModuleLoader;
    return *s;
}

// The folder of the running executable, from the kernel: the module is taken from beside the
// program that runs, never from a folder named by the environment or the command line.
QString executableFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return QString();
    const QString exe = QFile::decodeName(QByteArray(path, int(n)));
    return exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1);
}

multimedia::Module* loadModule(const QString& file, QString& error)
{
    const QByteArray encoded = QFile::encodeName(file);
    // Every symbol is bound now, so that a module that does not fit the libraries installed fails
    // here, with the loader's words, and not in the middle of a call.
    // A module once loaded stays for the process, also one that is refused below: what its
    // libraries set up when they were loaded must not be pulled away under them.
    void* handle = dlopen(encoded.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = QString::fromLocal8Bit(why ? why : "cannot be loaded");
        if (!error.contains(file))
            error = file + QStringLiteral(": ") + error;
        return nullptr;
    }
    auto entry = reinterpret_cast<hvMultimediaModuleEntry>(dlsym(handle, kMultimediaModuleEntryName));
    if (!entry) {
        error = file + QStringLiteral(": no entry point ") + QLatin1String(kMultimediaModuleEntryName);
        return nullptr;
    }
    multimedia::Module* module = entry(multimedia::kInterfaceVersion);
    if (!module) {
        error = file + QStringLiteral(": built for another version of the program");
        return nullptr;
    }
    return module;
}

}  // namespace

QString MultimediaCacheFile(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // One file per processor kind, as the framework keeps them: a profile on a shared disk may
    // serve machines of both kinds.
    return base + QStringLiteral("media-plugins-") + QSysInfo::buildCpuArchitecture() + QStringLiteral(".bin");
}

void SetMultimediaCacheFolder(const QString& folder)
{
    static const char* const kRegistryVariable = "GST_REGISTRY_1_0";
    if (folder.isEmpty() || qEnvironmentVariableIsSet(kRegistryVariable) || qEnvironmentVariableIsSet("GST_REGISTRY"))
        return;
    qputenv(kRegistryVariable, QFile::encodeName(MultimediaCacheFile(folder)));
}

multimedia::Module* SystemMultimedia()
{
    ModuleLoader& s = moduleLoader();
    std::lock_guard guard(s.lock);
    if (!s.tried) {
        s.tried = true;
        const QString file = s.seam ? s.seam() : executableFolder() + QLatin1String(kMultimediaModuleFileName);
        s.module = loadModule(file, s.error);
        if (!s.module) {
            s.error = QStringLiteral("sound devices, cameras and sounds are unavailable: ") + s.error;
            std::fprintf(stderr, "%s\n", s.error.toLocal8Bit().constData());
        }
    }
    return s.module;
}

multimedia::Module* LoadedSystemMultimedia()
{
    ModuleLoader& s = moduleLoader();
    std::lock_guard guard(s.lock);
    return s.module;
}

QString SystemMultimediaError()
{
    ModuleLoader& s = moduleLoader();
    std::lock_guard guard(s.lock);
    return s.error;
}

namespace testseams {
void SetMultimediaModuleSeam(MultimediaModuleSeam location)
{
    ModuleLoader& s = moduleLoader();
    std::lock_guard guard(s.lock);
    s.seam = std::move(location);
    s.tried = false;
    s.module = nullptr;
    s.error.clear();
}
}  // namespace testseams
