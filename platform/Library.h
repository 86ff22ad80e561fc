#pragma once
#include <QString>

class QLibrary;

// A shared library loaded by its file name, and its exports looked up by name: the shims and the
// plug-ins are found this way.
class hvLibrary {
public:
    hvLibrary() = default;
    ~hvLibrary();
    hvLibrary(const hvLibrary&) = delete;
    hvLibrary& operator=(const hvLibrary&) = delete;

    // Loads exactly that file; false (and nothing loaded) when it cannot be loaded.
    bool Load(const QString& filePath);
    bool IsLoaded() const { return library != nullptr; }
    // The export of that name, null when there is none or nothing is loaded.
    void* GetProcAddress(const char* name) const;
    void Free();
    QString ErrorText() const { return error; }

private:
    QLibrary* library = nullptr;
    QString error;
};
