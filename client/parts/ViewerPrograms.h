#pragma once

// What the composer asks of the programs the client starts: the image viewer on a full-size
// picture it fetched. The main form answers it over the extensions, which send through the
// composer themselves.

#include <QString>

class hvViewerPrograms {
public:
    virtual void RunImageViewer(const QString& picturePath) = 0;

protected:
    ~hvViewerPrograms() = default;
};
