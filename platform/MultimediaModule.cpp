#include "platform/MultimediaModule.h"
#include "platform/LazyLibrary.h"
#include "platform/ProgramLayout.h"

#include <QFile>
#include <QSysInfo>

namespace {

struct ModuleLoader {
    multimedia::Module* module = nullptr;
    OptionalLibrary library{QStringLiteral("sound devices, cameras and sounds are unavailable"),
                            [] { return MultimediaModuleFile(); },
                            [this](const OptionalLibrary::Exports& loaded, QString& why) {
                                module = nullptr;
                                auto entry = reinterpret_cast<hvMultimediaModuleEntry>(loaded.Symbol(kMultimediaModuleEntryName));
                                if (!entry) {
                                    why = loaded.File() + QStringLiteral(": no entry point ") +
                                          QLatin1String(kMultimediaModuleEntryName);
                                    return false;
                                }
                                module = entry(multimedia::kInterfaceVersion);
                                if (!module) {
                                    why = loaded.File() + QStringLiteral(": built for another version of the program");
                                    return false;
                                }
                                return true;
                            }};
};

ModuleLoader& moduleLoader()
{
    // Never destroyed: device objects released by other globals at exit may still ask.
    static auto* s = new ModuleLoader;
    return *s;
}

}  // namespace

QString MultimediaModuleFile()
{
    return ProgramLayoutFor(RunningExecutableFolder()).CompanionFolder + QLatin1String(kMultimediaModuleFileName);
}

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
    return s.library.Load() ? s.module : nullptr;
}

multimedia::Module* LoadedSystemMultimedia()
{
    ModuleLoader& s = moduleLoader();
    return s.library.Loaded() ? s.module : nullptr;
}

QString SystemMultimediaError() { return moduleLoader().library.Error(); }

namespace testseams {
void SetMultimediaModuleSeam(MultimediaModuleSeam location)
{
    moduleLoader().library.SetFileForTests(std::move(location));
}
}  // namespace testseams
