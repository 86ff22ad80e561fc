// The clipboard watch of remote control: changes are reported while joined, and the change made by
// putting a peer's text there is not taken for the user's own, even when reported late.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/ClipboardWatch.h"
#include "tests/support/TestPeer.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

struct Watch : ::testing::Test {
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { watch.Leave(); }
    // Joins, counting the changes and keeping each user text taken.
    void Join()
    {
        watch.Join([this] {
            ++changes;
            QString text;
            if (watch.TakeUserText(text))
                texts << text;
        });
    }
    static void Copy(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    ClipboardWatch watch;
    int changes = 0;
    QStringList texts;
};

}  // namespace

TEST_F(Watch, ChangesAreReportedOnlyWhileJoined)
{
    Copy(QStringLiteral("before"));
    Join();
    EXPECT_TRUE(watch.Joined());
    Copy(QStringLiteral("one"));
    EXPECT_EQ(texts, QStringList{QStringLiteral("one")});
    watch.Leave();
    Copy(QStringLiteral("two"));
    EXPECT_EQ(changes, 1);
}

TEST_F(Watch, APeersTextIsNotTheUsersEvenWhenItsChangeIsReportedLater)
{
    Join();
    watch.SetTextFromPeer(QStringLiteral("peer"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("peer"));
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(texts.isEmpty());
    // The desktop reports the same change once more, later, as X11 may.
    emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_TRUE(texts.isEmpty());
    // The user's next copy is his own.
    Copy(QStringLiteral("user"));
    EXPECT_EQ(texts, QStringList{QStringLiteral("user")});
}

TEST_F(Watch, APeersTextEqualToTheClipboardChangesNothing)
{
    Copy(QStringLiteral("same"));
    Join();
    watch.SetTextFromPeer(QStringLiteral("same"));
    EXPECT_EQ(changes, 0);
    // The empty text stands for a clipboard without text: a picture stays.
    auto* data = new QMimeData;
    data->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(data);
    const int before = changes;
    watch.SetTextFromPeer(QString());
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(Watch, AClipboardWithoutTextGivesNoUserText)
{
    Join();
    auto* data = new QMimeData;
    data->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(texts.isEmpty());
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(ClipboardWatch::ReadText(text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
}

TEST(ClipboardAccess, AWaylandToolkitReachesTheClipboardOnlyWhileFocused)
{
    const struct {
        const char* platform;
        ClipboardWatch::Access access;
    } table[] = {{"wayland", ClipboardWatch::Access::WhileFocused},
                 {"wayland-egl", ClipboardWatch::Access::WhileFocused},
                 {"xcb", ClipboardWatch::Access::Anytime},
                 {"offscreen", ClipboardWatch::Access::Anytime},
                 {"", ClipboardWatch::Access::Anytime}};
    for (const auto& row : table)
        EXPECT_EQ(ClipboardWatch::AccessOf(QString::fromLatin1(row.platform)), row.access) << row.platform;
    // The watch goes by the toolkit it runs on.
    EXPECT_EQ(ClipboardWatch().access(), ClipboardWatch::AccessOf(QGuiApplication::platformName()));
}

namespace {

// A desktop that lets only the focused program at the clipboard: a window of this program to give
// the focus to and take it from.
struct FocusedWatch : Watch {
    void SetUp() override
    {
        Watch::SetUp();
        watch.SetAccess(ClipboardWatch::Access::WhileFocused);
    }
    void TearDown() override
    {
        window.reset();
        Watch::TearDown();
    }
    bool Focus()
    {
        window = std::make_unique<QWindow>();
        window->resize(100, 50);
        window->show();
        window->requestActivate();
        return QTest::qWaitForWindowActive(window.get(), 5000);
    }
    // The focused window goes: no window of the program has the focus.
    bool Unfocus()
    {
        window.reset();
        return testpeer::PumpUntil([] { return QGuiApplication::focusWindow() == nullptr; }, 5000);
    }
    std::unique_ptr<QWindow> window;
};

}  // namespace

TEST_F(FocusedWatch, APeersTextWaitsForTheFocusAndOnlyTheLatestGoesIn)
{
    Copy(QStringLiteral("mine"));
    Join();
    ASSERT_TRUE(Unfocus());
    watch.SetTextFromPeer(QStringLiteral("first"));
    watch.SetTextFromPeer(QStringLiteral("second"));
    EXPECT_TRUE(watch.PeerTextWaiting());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("mine")) << "set without the focus";
    ASSERT_TRUE(Focus());
    EXPECT_TRUE(testpeer::PumpUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("second"); }, 5000));
    EXPECT_FALSE(watch.PeerTextWaiting());
    EXPECT_TRUE(texts.isEmpty()) << "the peer's text was taken for the user's";
    // With the focus a peer's text goes in at once.
    watch.SetTextFromPeer(QStringLiteral("third"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("third"));
    // Leaving drops a text still waiting.
    ASSERT_TRUE(Unfocus());
    watch.SetTextFromPeer(QStringLiteral("dropped"));
    watch.Leave();
    Join();
    ASSERT_TRUE(Focus());
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("third"));
}

TEST_F(FocusedWatch, TheSameSelectionAnnouncedAgainIsNoNewCopy)
{
    ASSERT_TRUE(Focus());
    Join();
    Copy(QStringLiteral("one"));
    EXPECT_EQ(texts, QStringList{QStringLiteral("one")});
    // The desktop hands the selection over again each time the program gets the focus.
    emit QGuiApplication::clipboard()->dataChanged();
    emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_EQ(texts, QStringList{QStringLiteral("one")});
    // A peer's text, then the user's earlier text copied again: that is new to the peer.
    watch.SetTextFromPeer(QStringLiteral("peer"));
    emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_EQ(texts, QStringList{QStringLiteral("one")});
    Copy(QStringLiteral("one"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("one"), QStringLiteral("one")}));
}

TEST_F(Watch, AnywhereElseTheUsersCopyOfTheSameTextGoesAgain)
{
    watch.SetAccess(ClipboardWatch::Access::Anytime);
    Join();
    Copy(QStringLiteral("one"));
    emit QGuiApplication::clipboard()->dataChanged();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("one"), QStringLiteral("one")}));
}

// A waiting text goes in at the focus only while its sender still wants it (control between the
// two still stands); a sender that no longer does leaves the clipboard alone.
TEST_F(FocusedWatch, AWaitingTextGoesInOnlyWhileItIsStillWanted)
{
    Copy(QStringLiteral("mine"));
    Join();
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        ASSERT_TRUE(Unfocus());
        bool stands = true;
        watch.SetTextFromPeer(QStringLiteral("peer's"), [&] { return stands; });
        stands = wanted;
        ASSERT_TRUE(Focus());
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), wanted ? QStringLiteral("peer's") : QStringLiteral("mine"));
        EXPECT_FALSE(watch.PeerTextWaiting());
    }
}
