#pragma once
// Stand-ins, private to the accounts code, for foundation helpers that have not landed yet.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace accinterim {

inline bool VerifyKindedPictureBytes(const QByteArray& bytes) {
    if (bytes.size() < 3) return false;
    const QByteArray b = bytes.mid(1);
    switch (static_cast<unsigned char>(bytes[0])) {
    case 0: return b.startsWith("GIF8");
    case 1: return b.startsWith("\xFF\xD8");
    case 2: return b.startsWith("BM");
    case 3: return b.startsWith("\x89PNG");
    default: return false;
    }
}

}  // namespace accinterim

using accinterim::VerifyKindedPictureBytes;
