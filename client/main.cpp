// The client program.
#include "client/foundation/startup/ProgramEntry.h"
#include "client/foundation/startup/hvApplication.h"

#include <QDateTime>

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    // One device pixel is one pixel: the forms scale themselves by the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    return RunClientProgram(QApplication::arguments().mid(1), startedAtMs);
}
