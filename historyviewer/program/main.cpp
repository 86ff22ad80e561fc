// halvenor-history-viewer: browses, searches and exports the history the client writes. The
// client starts it with "-halvenor" and the options -ld, -language, -source and -monitor.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "platform/SessionBus.h"
#include "historyviewer/TfLogViewerMain.h"
#include "platform/PlainText.h"

int main(int argc, char** argv)
{
    // One device pixel is one pixel, as everywhere in the program.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    KeepFromStartingSessionBus();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Halvenor History Viewer"));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    try {
        TfLogViewerMain window(arguments);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        PlainMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Halvenor History Viewer"), QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
