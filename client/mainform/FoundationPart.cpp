#include "client/mainform/FoundationPart.h"
#include "client/parts/ServerLink.h"
#include "client/model/hvConversations.h"
#include "client/parts/ChatLines.h"
#include "platform/TickCount.h"


void FoundationPart::TraceCheckpoint(int checkpoint)
{
    LastCheckpoint = checkpoint;
    LastCheckpointTick = GetTickCount();
}

namespace {

// Writing a report line runs methods that record checkpoints of their own; the line is no step
// of the program, so the checkpoint and its time stay those of the method that ran last: a fault
// that repeats there is still seen as the same, and its time still counts from that method.
class KeptCheckpoint {
public:
    KeptCheckpoint(int& checkpoint, uint32_t& tick) : checkpoint_(checkpoint), tick_(tick), c_(checkpoint), t_(tick) {}
    ~KeptCheckpoint()
    {
        checkpoint_ = c_;
        tick_ = t_;
    }
    KeptCheckpoint(const KeptCheckpoint&) = delete;
    KeptCheckpoint& operator=(const KeptCheckpoint&) = delete;

private:
    int& checkpoint_;
    uint32_t& tick_;
    const int c_;
    const uint32_t t_;
};

}  // namespace

FoundationPart::FoundationPart()
    : systemLinesListener(Conversations.SubscribeAll([this](const sConversationEntry& e) {
          const sConversationSystemLine* line = e.As<sConversationSystemLine>();
          if (line && line->window == QLatin1String(";sys"))
              ++SystemLinesAppended;
      }))
{
}

FoundationPart::~FoundationPart() { Conversations.UnsubscribeAll(systemLinesListener); }

void FoundationPart::ReportModuleError(ErrorModule module, int code, bool isError)
{
    const QString text = isError
        ? QStringLiteral("Error in module %1 (%2)").arg(static_cast<int>(module)).arg(code)
        : QStringLiteral("Module %1 (%2) is activated").arg(static_cast<int>(module)).arg(code);
    // A server can make the same fault as often as it sends packets: the system window and the
    // history get one line a second for it, not one per packet. The line is the same each time,
    // so that whatever reads the history finds the module lines it knows.
    const uint32_t now = GetTickCount();
    if (text == LastModuleErrorText) {
        // Folded only while the line shown last is still the newest of the system window.
        const bool stillNewest = SystemLinesAppended == LastModuleErrorLine;
        if (stillNewest && uint32_t(now - LastModuleErrorTick) < 1000)
            return;
    } else {
        LastModuleErrorText = text;
    }
    LastModuleErrorTick = now;
    const KeptCheckpoint kept(LastCheckpoint, LastCheckpointTick);
    chatLines().AddSystemLine(text, QStringLiteral(";sys"), true, true, QStringLiteral("error"));
    LastModuleErrorLine = SystemLinesAppended;
}

void FoundationPart::ApplicationException(QObject*, const QString& message)
{
    const int checkpoint = LastCheckpoint;
    const uint32_t elapsed = GetTickCount() - LastCheckpointTick;
    const uint32_t now = GetTickCount();
    // A fault that repeats from the same place within a second would flood the system window.
    if (checkpoint == LastReportedCheckpoint && message == LastReportedMessage
        && uint32_t(now - LastReportTick) < 1000)
        return;
    LastReportTick = now;
    LastReportedMessage = message;
    LastReportedCheckpoint = checkpoint;
    const QString text = QStringLiteral("Application error (%1, %2, %3, %4): \"%5\"")
                             .arg(ClientBuild)
                             .arg(serverLink().ServerVersionNumber())
                             .arg(checkpoint)
                             .arg(elapsed)
                             .arg(message);
    const KeptCheckpoint kept(LastCheckpoint, LastCheckpointTick);
    chatLines().AddSystemLine(text, QStringLiteral(";sys"), true, true, QStringLiteral("error"));
}
