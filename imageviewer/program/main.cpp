// halvenor-image-viewer: shows one JPEG picture full size in a window of its own. The client
// starts it with "-halvenor", the picture's path, "-language" name and "-monitor" number.
#include <QApplication>
#include <exception>

#include "platform/SessionBus.h"
#include "imageviewer/TfMainWindow.h"
#include "imageviewer/ViewerMessages.h"

int main(int argc, char** argv)
{
    // One device pixel is one pixel, as everywhere in the program.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    KeepFromStartingSessionBus();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Halvenor Image Viewer"));
    try {
        TfMainWindow window(QCoreApplication::arguments());
        if (window.Terminated())
            return 0;
        window.showMaximized();
        return app.exec();
    } catch (const std::exception& e) {
        ShowViewerError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowViewerError(QString());
    }
    return 1;
}
