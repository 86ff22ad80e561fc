// A click on the notifier windows themselves, as a desktop without a taskbar shows them (open, as
// small windows of their own): the message, chat and screen-request notifier and the file-transfer
// notifier each report a left-button click on the window as the user's click, and nothing else
// the mouse does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <vector>

#include "notify/NotifierWindow.h"
#include "platform/NotifierContract.h"
#include "transfernotify/TransferNotifyLine.h"
#include "transfernotify/TransferNotifyWindow.h"

namespace {

using namespace notifier;

// One notifier window, started as its program starts it, with what it reports.
struct MadeNotifier {
    std::unique_ptr<QWidget> window;
    QByteArray custom;
};

using Maker = std::function<MadeNotifier(QList<QByteArray>& reports)>;

MadeNotifier makeNotifier(const QByteArray& custom, QList<QByteArray>& reports)
{
    sCommandLine line;
    line.CustomData = custom;
    line.Caption = QStringLiteral("ann");
    line.DataWindow = QStringLiteral("client");
    line.Flash = true;
    auto* w = new NotifierWindow(line, [&reports](const QByteArray& m) { reports << m; }, [](int) {});
    w->Start();
    return {std::unique_ptr<QWidget>(w), custom};
}

MadeNotifier makeTransferNotifier(QList<QByteArray>& reports)
{
    sTransferNotifyLine line = ParseTransferNotifyLine(
        {QStringLiteral("-halvenor"), QStringLiteral("-customdata"), QStringLiteral("0D"), QStringLiteral("-data_window"),
         QStringLiteral("main"), QStringLiteral("-popup_window"), QStringLiteral("fFilesTransfer")});
    line.Caption = QStringLiteral("Files");
    line.FlashText = QStringLiteral("1");
    auto* w = new TransferNotifyWindow(line, [&reports](const QByteArray& m) { reports << m; }, [](int) {});
    w->Start();
    return {std::unique_ptr<QWidget>(w), QByteArray(1, '\x0d')};
}

struct Notifier {
    const char* name;
    Maker make;
};

const Notifier kNotifiers[] = {
    {"message", [](QList<QByteArray>& r) { return makeNotifier(MessageCustomData(7), r); }},
    {"screenRequest", [](QList<QByteArray>& r) { return makeNotifier(ScreenRequestCustomData(QStringLiteral("ann")), r); }},
    {"chatWindow", [](QList<QByteArray>& r) { return makeNotifier(ChatWindowCustomData(QStringLiteral("&ann")), r); }},
    {"fileTransfer", [](QList<QByteArray>& r) { return makeTransferNotifier(r); }},
};

// What the mouse does on the window: presses and releases, each with its button and place
// (inside the window, or just past its right edge).
struct MouseStep {
    bool press;
    Qt::MouseButton button;
    bool inside;
};

struct Gesture {
    const char* name;
    std::vector<MouseStep> steps;
    int clicks;
};

const Gesture kGestures[] = {
    {"leftClick", {{true, Qt::LeftButton, true}, {false, Qt::LeftButton, true}}, 1},
    {"twoLeftClicks",
     {{true, Qt::LeftButton, true}, {false, Qt::LeftButton, true}, {true, Qt::LeftButton, true}, {false, Qt::LeftButton, true}},
     2},
    {"rightClick", {{true, Qt::RightButton, true}, {false, Qt::RightButton, true}}, 0},
    {"middleClick", {{true, Qt::MiddleButton, true}, {false, Qt::MiddleButton, true}}, 0},
    {"pressOnlyNotYetLetGo", {{true, Qt::LeftButton, true}}, 0},
    {"letGoPastTheEdge", {{true, Qt::LeftButton, true}, {false, Qt::LeftButton, false}}, 0},
    // The next press that is let go on the window is a click again.
    {"letGoPastTheEdgeThenAClick",
     {{true, Qt::LeftButton, true}, {false, Qt::LeftButton, false}, {true, Qt::LeftButton, true}, {false, Qt::LeftButton, true}},
     1},
};

TEST(NotifierClicks, ALeftClickOnTheWindowItselfIsTheUsersClick)
{
    for (const Notifier& n : kNotifiers) {
        for (const Gesture& g : kGestures) {
            SCOPED_TRACE(std::string(n.name) + " " + g.name);
            QList<QByteArray> reports;
            MadeNotifier made = n.make(reports);
            QWidget* w = made.window.get();
            // Started as its program starts it: minimised, which a display without a window
            // manager ignores, showing the window open; the mouse reaches it there.
            QCoreApplication::processEvents();
            ASSERT_TRUE(reports.isEmpty());
            const QPoint inside = w->rect().center();
            const QPoint outside(w->width(), w->height() / 2);
            for (const MouseStep& s : g.steps) {
                const QPoint at = s.inside ? inside : outside;
                if (s.press)
                    QTest::mousePress(w, s.button, {}, at);
                else
                    QTest::mouseRelease(w, s.button, {}, at);
                QCoreApplication::processEvents();
            }
            ASSERT_EQ(reports.size(), g.clicks);
            for (const QByteArray& r : reports)
                EXPECT_EQ(r, ReportMessage(CD_NOTIFIER_CLICKED, made.custom));
        }
    }
}

}  // namespace
