#pragma once
// A "Save as" over a file the user already has, on a disk that fills up while it writes: what the
// file holds afterwards and the boxes the save showed.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/foundation/dialogs/MessageBox.h"
#include "tests/support/FileSizeLimit.h"

namespace fulldisk {

struct Outcome {
    QByteArray file;
    QStringList boxes;
};

// Writes `earlier` at `path`, then runs `save` with every file of the process kept to `room`
// bytes (less than the save writes), every box answered and recorded. The box hook is cleared
// afterwards.
inline Outcome SaveOver(const QString& path, const QByteArray& earlier, rlim_t room, const std::function<void()>& save)
{
    Outcome out;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(earlier) != earlier.size())
            return out;
    }
    SetMessageBoxHook([&out](const sShownMessageBox& box) {
        out.boxes << box.text;
        return mbResultOK;
    });
    {
        FileSizeLimit full(room);
        save();
    }
    SetMessageBoxHook(nullptr);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        out.file = f.readAll();
    return out;
}

}  // namespace fulldisk
