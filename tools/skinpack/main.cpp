// Writes, beside every skin folder under the skins folder it is given, the pack of that skin's
// pictures already decoded, which the client's start takes instead of reading and decoding each
// picture file (client/shell/SkinPrefetch.h). Run by the build once the skins are drawn.
#include "client/shell/SkinPrefetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: halvenor-skinpack <skins folder>\n");
        return 2;
    }
    const QDir skins(arguments[1]);
    int packed = 0;
    for (const QString& name : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = skins.filePath(name) + QLatin1Char('/');
        if (!QFileInfo(folder + QStringLiteral("Main.ini")).isFile())
            continue;
        QString error;
        if (!SkinPrefetch::WritePack(folder, &error)) {
            std::fprintf(stderr, "halvenor-skinpack: %s: %s\n", qPrintable(folder), qPrintable(error));
            return 1;
        }
        ++packed;
    }
    std::printf("halvenor-skinpack: %d skin(s) packed\n", packed);
    return 0;
}
