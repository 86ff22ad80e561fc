// The program's icon for the desktop's icon theme: the logo's mark alone, square, at each size a
// desktop asks the theme for (menus and panels 16 to 48, launchers and software centres 64 to 256).
#include "ArtPainter.h"
#include "Generators.h"

#include <QFileInfo>

using namespace art;

bool GenerateProgramIcons(const QString& themeFolder, const QString& iconName)
{
    bool ok = true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image = canvas(size, size);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            glyph(p, QStringLiteral("logo"), QRectF(0, 0, size, size), QColor());
        }
        const QString path = themeFolder + QStringLiteral("%1x%1/apps/").arg(size) + iconName + QStringLiteral(".png");
        savePng(image, path);
        ok = ok && QFileInfo(path).size() > 0;
    }
    return ok;
}
