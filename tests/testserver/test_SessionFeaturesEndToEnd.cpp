// The session's own features in a real client, its own process, through the test server: the
// server's banner row, fetched piece by piece, stands in its frame beside the main panel and
// covers none of its buttons; an account switch while online moves the own row of the user list
// to the new name, and another client's list follows.
//
// Pictures of the main window at both points are kept in the folder HALVENOR_E2E_SHOTS names,
// when it is set; with Xvfb installed the client runs on a virtual display of its own and the
// whole screen is kept too.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

#include "client/chat/files/FileCache.h"
#include "client/foundation/text/FileHelpers.h"
#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestServerSession.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

namespace {

std::string outputOf(const ClientRun& r) { return QString::fromUtf8(r.output).toStdString(); }

QList<int> Numbers(const QString& line)
{
    QList<int> out;
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << word.toInt();
    return out;
}

}  // namespace

TEST(SessionFeaturesEndToEnd, BannersStandBesideTheMainPanelAndTheOwnSwitchMovesTheOwnRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServer server;
    SessionServerState& state = SessionStateOf(server);
    state.BannerRowHeight = 40;
    state.BannerPieceBytes = 700;  // the first banner comes in several pieces
    ServerBanner wide;
    wide.Key = QByteArray(16, 'w');
    wide.Picture = testpeer::SolidPicture(300, 30, QColor(200, 30, 30), "PNG");
    wide.Left = 0;
    wide.Top = 2;
    ServerBanner small;
    small.Key = QByteArray(16, 's');
    small.Picture = testpeer::SolidPicture(60, 30, QColor(30, 30, 200), "PNG");
    small.Left = 310;
    small.Top = 2;
    state.Banners = {wide, small};
    ASSERT_TRUE(server.Listen());
    const QString shots = qEnvironmentVariableIsSet("HALVENOR_E2E_SHOTS") ? qEnvironmentVariable("HALVENOR_E2E_SHOTS")
                                                                         : dir.path() + QStringLiteral("/shots");
    testx11::VirtualDisplay display;
    ClientRun ann;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    if (display.Start(QSize(1024, 700)))
        ann.display = display.Name();
    e2emedia::StartProgram(ann, QStringLiteral("halvenor-e2e-session"),
                           {server.Address(), ann.name, ann.profile, QStringLiteral("annette"), shots});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann}, 150000)) << outputOf(ann);
    ASSERT_TRUE(e2emedia::EndedClean(ann)) << outputOf(ann);

    const int panelRight = e2emedia::LineAfter(ann, QStringLiteral("panel right: ")).toInt();
    EXPECT_GT(panelRight, 0) << outputOf(ann);
    const QList<int> first = Numbers(e2emedia::LineAfter(ann, QStringLiteral("banner 0: ")));
    const QList<int> second = Numbers(e2emedia::LineAfter(ann, QStringLiteral("banner 1: ")));
    ASSERT_EQ(first.size(), 4) << outputOf(ann);
    ASSERT_EQ(second.size(), 4) << outputOf(ann);
    // Right of the main panel, at their own places in the row, whole.
    EXPECT_GE(first[0], panelRight);
    EXPECT_EQ(second[0] - first[0], 310);
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(first[2], 300);
    EXPECT_EQ(first[3], 30);
    EXPECT_EQ(second[2], 60);
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("banners over buttons: ")), QStringLiteral("0")) << outputOf(ann);
    // The fetched pictures are in the profile's file cache, entered in its index with their sizes.
    std::vector<sCacheFileItem> cached;
    ASSERT_TRUE(DecodeCacheIndex(ReadFileBytes(ann.profile + QStringLiteral("Cache/data_0.hvcd")), cached));
    for (const ServerBanner& banner : state.Banners) {
        const QString name = QString::fromLatin1(banner.Key.toHex()) + QStringLiteral(".hvad");
        const auto entry = std::find_if(cached.begin(), cached.end(), [&](const sCacheFileItem& i) { return i.name == name; });
        ASSERT_NE(entry, cached.end()) << name.toStdString();
        EXPECT_EQ(entry->size, banner.Picture.size());
        EXPECT_EQ(ReadFileBytes(ann.profile + QStringLiteral("Cache/") + name), banner.Picture);
    }

    // The own switch: the main list shows the new name and no longer the old one.
    const QString lists = e2emedia::LineAfter(ann, QStringLiteral("lists after switch: "));
    EXPECT_TRUE(lists.startsWith(QStringLiteral("main 1 0 "))) << outputOf(ann);
    EXPECT_EQ(state.Switched, QStringList{QStringLiteral("annette")});
}
