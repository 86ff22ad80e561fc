// The clipboard watch of remote control: changes are reported while joined, and the change made by
// putting a peer's text there is not taken for the user's own, even when reported late.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "platform/ClipboardWatch.h"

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
