// The client program.
#include "client/mainform/ProgramEntry.h"
#include "client/mainform/hvApplication.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/HeapPrefault.h"

#include <QDateTime>

namespace {

// What the start adds to the heap between main and the first window, measured with the shipped
// skin and language on a first start (about 1.75 MB); a returning user's start adds more.
constexpr std::size_t StartHeapBytes = 1760 * 1024;
// Of that, what the font configuration's reading leaves on the heap (about 0.3 MB). Read on a
// thread of its own, it lands on that thread's heap instead.
constexpr std::size_t FontConfigHeapBytes = 320 * 1024;

}  // namespace

int main(int argc, char** argv)
{
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    // The font configuration is read beside the toolkit's own setting up; the font list waits
    // for it.
    StartFontConfigWarmUp();
    PrefaultHeap(FontConfigWarmUpPending() ? StartHeapBytes - FontConfigHeapBytes : StartHeapBytes);
    // One device pixel is one pixel: the forms scale themselves by the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    hvApplication app(argc, argv);
    return RunClientProgram(QApplication::arguments().mid(1), startedAtMs);
}
