// Draws the program's shipped art: the default skin in its three scale variants, the default
// graphic packs and the event sounds into the program folder, and the program's icon for the
// desktop's icon theme. Usage: halvenor-artgen <program folder> [<icon theme folder> <icon name>]
#include "Generators.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: halvenor-artgen <program folder> [<icon theme folder> <icon name>]\n");
        return 2;
    }
    QString out = QString::fromLocal8Bit(argv[1]);
    if (!out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    const struct {
        const char* suffix;
        double scale;
    } variants[3] = {{"", 1.0}, {"_150", 1.5}, {"_225", 2.25}};
    for (const auto& v : variants) {
        const QString root = out + QStringLiteral("Skins/Modern") + QLatin1String(v.suffix) + QLatin1Char('/');
        QDir(root).removeRecursively();
        GenerateDefaultSkin(root, v.scale);
    }
    if (!GenerateGraphicPacks(out + QStringLiteral("Graphics/Default/"))) {
        std::fprintf(stderr, "halvenor-artgen: could not write the graphic packs\n");
        return 1;
    }
    QDir(out + QStringLiteral("Sounds/Default")).removeRecursively();
    GenerateSounds(out + QStringLiteral("Sounds/"));
    GenerateHistoryViewerButtons(out + QStringLiteral("Graphics/HistoryViewer/"));
    if (argc == 4) {
        QString theme = QString::fromLocal8Bit(argv[2]);
        if (!theme.endsWith(QLatin1Char('/')))
            theme += QLatin1Char('/');
        if (!GenerateProgramIcons(theme, QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "halvenor-artgen: could not write the program's icons\n");
            return 1;
        }
    }
    return 0;
}
