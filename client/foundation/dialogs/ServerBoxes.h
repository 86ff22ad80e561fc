#pragma once
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// The boxes the server's commands raise (a restriction, a refusal, an account operation's result,
// a conference notice). A box's own loop goes on reading the server, so a box for every message
// would open inside the one before, thousands deep in a burst, and a box opened inside a command's
// handler would stop the connection being read until it closed. So:
//  - a box is shown once the current handler returned, from the event loop, never inside it;
//  - one box at a time: the boxes of other kinds wait for the one on screen and come after it;
//  - one box of a kind at a time: a message that finds its kind's box on its way or on screen is
//    folded into it when it says the same (or the same as the line written last), and is written
//    as a line (WriteLine) when it says something else.
// A question is a box with an answer: Answered runs with the button's result once it closed,
// unless the program ended meanwhile.
class hvServerBoxes {
public:
    using Answered = std::function<void(int result)>;

    // The boxes are shown from turns of the event loop that belong to the context (the main form):
    // once it is gone, no box is shown.
    explicit hvServerBoxes(QObject* context);
    ~hvServerBoxes();
    hvServerBoxes(const hvServerBoxes&) = delete;
    hvServerBoxes& operator=(const hvServerBoxes&) = delete;

    // Where a message that cannot be folded into its kind's box goes (the system window).
    std::function<void(const QString& text)> WriteLine;

    // Queues a box of the kind (any name its owner chooses) with an icon and a button set of
    // MessageBox.h; defaultResult is the button Return presses (0: the box's own default).
    void Show(const QString& kind, const QString& text, int icon, int buttons = 0, Answered answered = {},
              int defaultResult = 0);
    // A box of the kind is on its way or on screen.
    bool Busy(const QString& kind) const;
    // Boxes on their way or on screen.
    int Count() const { return int(waiting.size()); }

private:
    struct sBox {
        QString kind;
        QString text;
        int icon = 0;
        int buttons = 0;
        int defaultResult = 0;
        Answered answered;
        // The text last written as a line while this box was on its way or on screen.
        QString lastLine;
    };
    sBox* find(const QString& kind);
    void showWaiting();

    QPointer<QObject> context;
    // In order; the first is on screen while showing.
    QList<sBox> waiting;
    bool showing = false;
    // Tells a box's loop, when the box closed, whether this object still exists.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
