#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <vector>

namespace {
class RecordingWindow : public QObject, public hvMessageWindow {
public:
    std::vector<TMessage> seen;
    void WndProc(TMessage& m) override
    {
        seen.push_back(m);
        m.Result = static_cast<LRESULT>(m.WParam + 1);
    }
    bool event(QEvent* e) override
    {
        if (DeliverWindowMessage(this, e))
            return true;
        return QObject::event(e);
    }
};
}

TEST(WindowMessages, PostedMessagesArriveInOrderOnlyFromTheEventLoop)
{
    RecordingWindow w;
    ASSERT_TRUE(PostMessage(&w, 0x8001, 7, -3));
    ASSERT_TRUE(PostMessage(&w, 0x8002, 9, 4));
    EXPECT_TRUE(w.seen.empty()) << "posting must not run the message map at once";
    QCoreApplication::sendPostedEvents(&w);
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[0].Msg, 0x8001u);
    EXPECT_EQ(w.seen[0].WParam, 7u);
    EXPECT_EQ(w.seen[0].LParam, -3);
    EXPECT_EQ(w.seen[1].Msg, 0x8002u);
}

TEST(WindowMessages, SendMessageRunsTheMapAtOnceAndReturnsItsResult)
{
    RecordingWindow w;
    EXPECT_EQ(SendMessage(&w, WM_USER + 5, 41, 0), 42);
    ASSERT_EQ(w.seen.size(), 1u);
    QObject plain;
    EXPECT_EQ(SendMessage(&plain, WM_USER, 1, 1), 0) << "an object without a message map answers 0";
    EXPECT_FALSE(PostMessage(nullptr, WM_USER));
}
