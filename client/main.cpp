// The client program.
#include "client/mainform/ProgramEntry.h"
#include "client/mainform/hvApplication.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/SessionBus.h"

#include <QDateTime>

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    // The font configuration is read beside the toolkit's own setting up; the font list waits
    // for it.
    StartFontConfigWarmUp();
    // One device pixel is one pixel: the forms scale themselves by the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    KeepFromStartingSessionBus();
    hvApplication app(argc, argv);
    return RunClientProgram(QApplication::arguments().mid(1), startedAtMs);
}
