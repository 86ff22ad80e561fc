#include "platform/Library.h"

#include <QFileInfo>
#include <QLibrary>

hvLibrary::~hvLibrary() { Free(); }

bool hvLibrary::Load(const QString& filePath)
{
    Free();
    // QLibrary would also try other suffixes and folders; only the named file may be loaded.
    if (!QFileInfo(filePath).isFile()) {
        error = QStringLiteral("no such file");
        return false;
    }
    auto* lib = new QLibrary(QFileInfo(filePath).absoluteFilePath());
    if (!lib->load()) {
        error = lib->errorString();
        delete lib;
        return false;
    }
    library = lib;
    error.clear();
    return true;
}

void* hvLibrary::GetProcAddress(const char* name) const
{
    return library ? reinterpret_cast<void*>(library->resolve(name)) : nullptr;
}

void hvLibrary::Free()
{
    if (!library)
        return;
    library->unload();
    delete library;
    library = nullptr;
}
