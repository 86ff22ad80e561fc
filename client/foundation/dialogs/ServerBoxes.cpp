#include "client/foundation/dialogs/ServerBoxes.h"

#include "client/foundation/dialogs/MessageBox.h"

#include <QObject>
#include <QTimer>

hvServerBoxes::hvServerBoxes(QObject* owner) : context(owner) {}

hvServerBoxes::~hvServerBoxes() { *alive = false; }

hvServerBoxes::sBox* hvServerBoxes::find(const QString& kind)
{
    for (sBox& box : waiting)
        if (box.kind == kind)
            return &box;
    return nullptr;
}

bool hvServerBoxes::Busy(const QString& kind) const
{
    for (const sBox& box : waiting)
        if (box.kind == kind)
            return true;
    return false;
}

void hvServerBoxes::Show(const QString& kind, const QString& text, int icon, int buttons, Answered answered,
                         int defaultResult)
{
    if (sBox* box = find(kind)) {
        if (text != box->text && text != box->lastLine) {
            box->lastLine = text;
            if (WriteLine)
                WriteLine(text);
        }
        return;
    }
    waiting.append(sBox{kind, text, icon, buttons, defaultResult, std::move(answered), QString()});
    // The boxes of the other kinds wait for the one on screen and come after it, not inside it.
    if (showing || waiting.size() > 1 || !context)
        return;
    QTimer::singleShot(0, context, [this] { showWaiting(); });
}

void hvServerBoxes::showWaiting()
{
    if (showing)
        return;
    showing = true;
    const std::shared_ptr<bool> stillHere = alive;
    while (!waiting.isEmpty()) {
        // A copy: what comes while the box is open is added to the list.
        const sBox box = waiting.first();
        const int result = ShowMessageBoxWithDefault(box.text, box.icon, box.buttons, box.defaultResult);
        // The program may have ended while the box was open.
        if (!*stillHere || !context)
            return;
        const Answered answered = std::move(waiting.first().answered);
        waiting.removeFirst();
        if (answered) {
            answered(result);
            if (!*stillHere)
                return;
        }
    }
    showing = false;
}
