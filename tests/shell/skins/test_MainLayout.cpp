// The skinned main window with the shipped default skin: the layout's geometry, the cut-out
// region, docking by double click, and screenshots at 100 % and 150 % for the eye.
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/FileCache.h"
#include "client/chat/hvChanVis.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/SkinDraw.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvBtPanel.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/Banners.h"
#include "client/messages/TfChatInTip.h"
#include "richview/RichView.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/dialogs/TImage.h"

namespace {

class MainLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Application.ResetForTest();
        WindowPlaces[1] = sWindowPlace();
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            messages.append(box.text);
            return mbResultOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        delete form;
        fChatClient = nullptr;
        WindowPlaces[1] = sWindowPlace();
        Application.ResetForTest();
    }
    void applyAt(double scale, int width, int height)
    {
        form->foundationPart().ScreenScale = scale;
        form->shellSettingsPart().PanelSizeUserList = int(200 * scale);
        form->shellSettingsPart().PanelSizeInput = int(60 * scale);
        form->shellSkinPart().CreatePanelButtons();
        form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
        ASSERT_TRUE(form->shellSkinPart().SkinApplied);
        form->resize(width, height);
        form->show();
        QCoreApplication::processEvents();
        form->shellSkinPart().RelayoutMainWindow(true);
    }
    // The detached user-list window, 300 x 240, beside the main window under the default skin.
    void showDetachedList()
    {
        fUsersStat = new TfUsersStat();
        applyAt(1.0, 900, 600);
        fUsersStat->resize(300, 240);
        fUsersStat->show();
        QCoreApplication::processEvents();
        fUsersStat->UpdateLayout();
    }
    QTemporaryDir dir;
    TfChatClient* form = nullptr;
    QStringList messages;
};

TEST_F(MainLayout, AreasTileTheWindowWithoutGaps)
{
    applyAt(1.0, 900, 600);
    const int W = form->shellSkinPart().MainSurface->width();
    const int H = form->shellSkinPart().MainSurface->height();
    ASSERT_EQ(W, 900);
    hvGraphics& g = MainGraphics;
    const hvBorders& top = g.borders[hvGraphics::bTop];
    const hvBorders& panel = g.borders[hvGraphics::bMainPanel];
    const hvBorders& tabs = g.borders[hvGraphics::bChannelsList];
    const hvBorders& chat = g.borders[hvGraphics::bChat];
    const hvBorders& list = g.borders[hvGraphics::bUserList];
    const hvBorders& input = g.borders[hvGraphics::bInput];
    // Top band across the whole width, the main panel a column below it to the bottom.
    EXPECT_EQ(QRect(top.outerLeft, top.outerTop, top.outerWidth, top.outerHeight), QRect(0, 0, W, 34));
    EXPECT_EQ(QRect(panel.outerLeft, panel.outerTop, panel.outerWidth, panel.outerHeight), QRect(0, 34, 53, H - 34));
    const int X = 53;
    EXPECT_EQ(tabs.outerLeft, X);
    EXPECT_EQ(tabs.outerLeft + tabs.outerWidth, W);
    const int afterTabs = tabs.outerTop + tabs.outerHeight;
    EXPECT_EQ(afterTabs, 34 + 30 + 1);
    // Text panels side by side from X to the right edge.
    const QRect topic = g.topicPanel.image->geometry();
    const QRect name = g.namePanel.image->geometry();
    const QRect state = g.statePanel.image->geometry();
    EXPECT_EQ(topic.topLeft(), QPoint(X, afterTabs));
    EXPECT_EQ(name.left(), topic.right() + 1);
    EXPECT_EQ(state.left(), name.right() + 1);
    EXPECT_EQ(state.right() + 1, W);
    // Chat, user list and input: frames meet and reach the window's edges.
    EXPECT_EQ(chat.outerLeft, X);
    EXPECT_EQ(chat.outerTop, topic.bottom() + 1);
    EXPECT_EQ(list.outerLeft, chat.outerLeft + chat.outerWidth);
    EXPECT_EQ(list.outerLeft + list.outerWidth, W);
    EXPECT_EQ(form->shellSkinPart().UserListView->width(), 200);
    EXPECT_EQ(input.outerTop, chat.outerTop + chat.outerHeight);
    EXPECT_EQ(input.outerTop, list.outerTop + list.outerHeight);
    EXPECT_EQ(input.outerLeft, X);
    EXPECT_EQ(input.outerLeft + input.outerWidth, W);
    EXPECT_EQ(input.outerTop + input.outerHeight, H);
    EXPECT_EQ(form->shellSkinPart().InputView->height(), 60);
    // Buttons: the close button at the top right, the column below the band.
    EXPECT_EQ(g.buttons[12].image->geometry().right() + 1, W - 4);
    EXPECT_EQ(g.buttons[0].image->y(), 34 + 8);
    EXPECT_TRUE(g.buttons[13].image->isVisible());
    EXPECT_FALSE(g.buttons[14].image->isVisible());
    // Size constraints follow the skin.
    EXPECT_EQ(form->minimumWidth(), 480);
    EXPECT_TRUE(messages.isEmpty());
}

// Whether the state panel shows its whole caption, by the panel's own fitting in its own font.
bool StateCaptionShowsWhole(const hvBtPanel& p)
{
    for (const hvBtPanel::sBtPanelObject& st : p.states) {
        const QFontMetrics fm(SkinFont(st.font.name, st.font.size, st.font.bold, st.font.italic));
        const int room = p.image->width() - p.spaceLeft - p.spaceRight;
        if (hvBtPanel::FitCaption(p.caption, room, [&fm](const QString& t) { return fm.horizontalAdvance(t); }) != p.caption)
            return false;
    }
    return true;
}

// A user list narrower than the state caption (a width kept from a smaller scale, or dragged
// narrow) still leaves the state panel room for the whole caption; the topic panel gives it up and
// the three panels still tile the row to the right edge. One pixel of room short is widened, an
// exact fit is left as it is.
TEST_F(MainLayout, StatePanelKeepsRoomForItsCaption)
{
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        applyAt(scale, int(900 * scale), int(600 * scale));
        hvBtPanel& state = MainGraphics.statePanel;
        state.SetCaption(QStringLiteral("Available"));
        const hvBorders& list = MainGraphics.borders[hvGraphics::bUserList];
        const int need = state.CaptionWidth();
        const int W = form->shellSkinPart().MainSurface->width();
        // U gives the state panel half the list's span (the larger half): short by `gap` pixels.
        for (const int gap : {60, 1, 0}) {
            SCOPED_TRACE(gap);
            const int span = 2 * (need - gap);
            form->shellSkinPart().UserListWidth = span - list.leftWidth - list.rightWidth;
            form->shellSkinPart().RelayoutMainWindow(true);
            ASSERT_EQ(form->shellSkinPart().UserListView->width(), span - list.leftWidth - list.rightWidth);
            const QRect topic = MainGraphics.topicPanel.image->geometry();
            const QRect name = MainGraphics.namePanel.image->geometry();
            const QRect box = state.image->geometry();
            EXPECT_EQ(box.width(), gap > 0 ? need : span / 2);
            EXPECT_TRUE(StateCaptionShowsWhole(state));
            EXPECT_EQ(name.width(), span / 2);
            EXPECT_EQ(name.left(), topic.right() + 1);
            EXPECT_EQ(box.left(), name.right() + 1);
            EXPECT_EQ(box.right() + 1, W);
        }
        // A longer caption arriving later lays the row out again at once.
        state.SetCaption(QStringLiteral("Available for a long talk about anything"));
        EXPECT_EQ(state.image->width(), state.CaptionWidth());
        EXPECT_TRUE(StateCaptionShowsWhole(state));
        EXPECT_EQ(state.image->geometry().right() + 1, W);
    }
}

TEST_F(MainLayout, UpperBoundsWinOnATinyWindow)
{
    applyAt(1.0, 900, 600);
    form->shellSkinPart().UserListWidth = 5000;
    form->shellSkinPart().InputHeight = 5000;
    form->shellSkinPart().RelayoutMainWindow(true);
    const hvBorders& chat = MainGraphics.borders[hvGraphics::bChat];
    const hvBorders& list = MainGraphics.borders[hvGraphics::bUserList];
    EXPECT_EQ(form->shellSkinPart().UserListView->width(), 900 - form->shellSkinPart().pChatWindow->x() - chat.rightWidth - list.leftWidth - list.rightWidth - 50);
    EXPECT_GE(form->shellSkinPart().ChatView->height(), 5);
}

TEST_F(MainLayout, RegionIsTheXorOfTheCutOuts)
{
    applyAt(1.0, 900, 600);
    const QRegion mask = form->mask();
    for (QPoint p : {QPoint(0, 0), QPoint(2, 0), QPoint(0, 2), QPoint(899, 0), QPoint(897, 0), QPoint(899, 599), QPoint(0, 599)})
        EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(3, 0), QPoint(1, 1), QPoint(896, 0), QPoint(450, 300), QPoint(898, 598)})
        EXPECT_TRUE(mask.contains(p)) << p.x() << "," << p.y();
    // A square at the top right counted from the right edge, and two overlapping rectangles
    // whose overlap belongs to the window again.
    MainGraphics.rectCounts[0] = 3;
    MainGraphics.rects[0][0] = {-10, 0, -1, 10};
    MainGraphics.rects[0][1] = {0, 100, 20, 120};
    MainGraphics.rects[0][2] = {10, 110, 30, 130};
    const QRegion r = form->shellSkinPart().MainWindowRegion(300, 200);
    EXPECT_FALSE(r.contains(QPoint(290, 0)));
    EXPECT_FALSE(r.contains(QPoint(299, 9)));
    EXPECT_TRUE(r.contains(QPoint(289, 0)));
    EXPECT_TRUE(r.contains(QPoint(299, 10)));
    EXPECT_FALSE(r.contains(QPoint(5, 105)));
    EXPECT_TRUE(r.contains(QPoint(15, 115)));
    EXPECT_FALSE(r.contains(QPoint(25, 125)));
}

TEST_F(MainLayout, DoubleClickOnTheBandDocksAndUndocks)
{
    applyAt(1.0, 900, 600);
    const QRect before = form->geometry();
    WindowPlaces[1].Placed = true;
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 300, 15);
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 300, 15);
    EXPECT_TRUE(WindowPlaces[1].Maximized);
    EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(MainGraphics.buttons[14].image->isVisible());
    EXPECT_FALSE(MainGraphics.buttons[13].image->isVisible());
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 300, 15);
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 300, 15);
    EXPECT_FALSE(WindowPlaces[1].Maximized);
    EXPECT_EQ(form->geometry().size(), before.size());
    EXPECT_TRUE(MainGraphics.buttons[13].image->isVisible());
    // Clicks at different places are no double click.
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 300, 15);
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 301, 15);
    EXPECT_FALSE(WindowPlaces[1].Maximized);
}

TEST_F(MainLayout, ActiveLookSwitchesTheFrames)
{
    applyAt(1.0, 900, 600);
    form->shellSkinPart().SetSkinActiveLook(1);
    const QColor active = MainGraphics.borders[hvGraphics::bTop].background->RenderedPicture().pixelColor(100, 10);
    form->shellSkinPart().SetSkinActiveLook(0);
    const QColor inactive = MainGraphics.borders[hvGraphics::bTop].background->RenderedPicture().pixelColor(100, 10);
    EXPECT_NE(active, inactive);
}

// A server's banner row goes into the frame the layout reserves for it beside the main panel:
// never over the panel's buttons, and the tabs move down by the row's frame.
TEST_F(MainLayout, BannersSitInTheirFrameBesideTheMainPanel)
{
    applyAt(1.0, 900, 600);
    const int tabsTopBefore = MainGraphics.borders[hvGraphics::bChannelsList].outerTop;
    BannerRow& row = form->shellSkinPart().Banners();
    const QString cache = dir.path() + QStringLiteral("/Cache/");
    ASSERT_TRUE(QDir().mkpath(cache));
    SetCacheFolder(cache);
    const QByteArray key(16, 'k');
    QImage picture(300, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(cache + QString::fromLatin1(BannerCacheKey(key)) + QStringLiteral(".hvad"), "PNG"));
    QByteArray p;
    AppendByte(p, 30);  // row height
    AppendByte(p, 1);
    AppendByte(p, 0);
    AppendByte(p, 3);  // PNG
    AppendStringA8(p, key);
    AppendStringW16(p, QString());
    AppendWord(p, 0);  // at the row's own left edge
    AppendByte(p, 0);
    hvDataGet data;
    data.SetData(p);
    form->shellSkinPart().HandleBannerRow(data);
    SetCacheFolder(QString());
    QCoreApplication::processEvents();

    const hvBorders& frame = MainGraphics.borders[hvGraphics::bAdvertising];
    const hvBorders& panel = MainGraphics.borders[hvGraphics::bMainPanel];
    ASSERT_NE(row.Controls[0], nullptr);
    const QRect banner = row.Controls[0]->geometry();
    EXPECT_EQ(banner, QRect(frame.outerLeft + frame.leftWidth, frame.outerTop + frame.topHeight, 300, 20));
    EXPECT_GE(banner.left(), panel.outerLeft + panel.outerWidth);
    EXPECT_EQ(MainGraphics.borders[hvGraphics::bChannelsList].outerTop, tabsTopBefore + frame.outerHeight);
    // The tabs stand on the strip where it is now, not under the banners.
    EXPECT_EQ(ChanVis.TabStripTop, MainGraphics.borders[hvGraphics::bChannelsList].outerTop +
                                       MainGraphics.borders[hvGraphics::bChannelsList].topHeight);
    for (const auto& button : MainGraphics.buttons) {
        if (!button.image || !button.image->isVisible())
            continue;
        const QRect place(button.image->mapTo(form, QPoint(0, 0)), button.image->size());
        EXPECT_FALSE(place.intersects(banner)) << place.x() << "," << place.y();
    }
    // The banner is what the window shows there.
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(shot.pixelColor(banner.center()), QColor(Qt::red));
}

// With a skin applied, a tray popup wears the skin's "TrayPopupMessages" frame around its text and
// the area's background behind it; a click on the frame counts as a click on the popup.
TEST_F(MainLayout, TrayPopupsWearTheSkinsFrame)
{
    applyAt(1.0, 900, 600);
    const hvBorders& skin = MainGraphics.trayPopupBorders;
    ASSERT_TRUE(skin.loaded);
    ASSERT_GT(skin.leftWidth + skin.topHeight, 0);
    TfChatInTip tip(hvLinks::OfMainForm());
    tip.SetTextContent(QStringLiteral("ann in #main"), QStringLiteral("hello there"), QByteArray(), 0, 0, 0);
    ASSERT_TRUE(tip.Framed);
    const QRect view = tip.rvTrayPopupMessage->geometry();
    EXPECT_EQ(view.topLeft(), QPoint(skin.leftWidth, skin.topHeight));
    EXPECT_EQ(tip.size(), QSize(skin.leftWidth + view.width() + skin.rightWidth,
                                skin.topHeight + view.height() + skin.bottomHeight));
    TImage* left = tip.Borders.pieces[hvBorders::Left].image;
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->parentWidget(), &tip);
    EXPECT_EQ(left->geometry(), QRect(0, skin.topHeight, skin.leftWidth, view.height()));
    int clicks = 0;
    tip.OnMouseUp = [&clicks](Qt::MouseButton, const QPoint&) { ++clicks; };
    tip.show();
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(0, 1));
    EXPECT_EQ(clicks, 1);
    const QImage shot = tip.grab().toImage();
    const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(out);
    EXPECT_TRUE(shot.save(out + QStringLiteral("tray-popup-skinned.png")));
}

// Screenshots of the main window, saved beside the test programs for the eye, at both scales.
TEST_F(MainLayout, ScreenshotsAtBothScales)
{
    for (double scale : {1.0, 1.5}) {
        applyAt(scale, int(900 * scale), int(600 * scale));
        MainGraphics.topicPanel.SetCaption(QStringLiteral("Welcome to the lobby - be kind and stay on topic"));
        MainGraphics.namePanel.SetCaption(QStringLiteral("alice"));
        MainGraphics.statePanel.SetCaption(QStringLiteral("Online"));
        QCoreApplication::processEvents();
        const QImage shot = form->grab().toImage();
        const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
        QDir().mkpath(out);
        ASSERT_TRUE(shot.save(out + QStringLiteral("main-%1.png").arg(int(scale * 100))));
        // The band is the skin's dark frame; the chat view is white paper.
        const QPoint inChat = form->shellSkinPart().pChatWindow->geometry().center();
        EXPECT_EQ(shot.pixelColor(inChat), QColor(Qt::white));
        const QColor band = shot.pixelColor(int(400 * scale), int(12 * scale));
        EXPECT_LT(band.lightness(), 140);  // the active or the inactive frame, never paper
        EXPECT_GT(form->shellSkinPart().UserListView->width(), int(150 * scale));
        // The frame is closed on the right: the user list's and the input's right pieces end at
        // the window's right edge and are drawn there.
        EXPECT_EQ(form->shellSkinPart().MainSurface->width(), form->width());
        for (int set : {hvGraphics::bUserList, hvGraphics::bInput, hvGraphics::bChannelsList}) {
            const hvBorders& b = MainGraphics.borders[set];
            const QRect right = b.pieces[hvBorders::Right].image->geometry();
            EXPECT_EQ(right.x() + right.width(), form->width()) << set << " scale " << scale;
            EXPECT_GT(right.width(), 0) << set;
            EXPECT_TRUE(b.pieces[hvBorders::Right].image->isVisible()) << set;
            const QColor edge = shot.pixelColor(form->width() - 2, right.center().y());
            EXPECT_NE(edge, QColor(Qt::white)) << set << " scale " << scale;
        }
        delete form;
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
    }
}

}  // namespace

namespace {

// Buttons 16 and 17 sit on the detached user-list window, placed by its layout from its own
// edges; 17 closes that window. The window going first takes the buttons with it.
TEST_F(MainLayout, DetachedListCarriesItsTwoButtons)
{
    showDetachedList();
    SkinImage* drag = MainGraphics.buttons[16].image;
    SkinImage* close = MainGraphics.buttons[17].image;
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(drag->parentWidget(), fUsersStat);
    EXPECT_EQ(close->parentWidget(), fUsersStat);
    const hvGraphics::sMyButtons& b17 = MainGraphics.buttons[17];
    const QPoint expected(b17.Left >= 0 ? b17.Left : 300 + b17.Left, b17.Top >= 0 ? b17.Top : 240 + b17.Top);
    EXPECT_EQ(close->pos(), expected);
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(drag->isVisible());
    const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(out);
    const QImage shot = fUsersStat->grab().toImage();
    EXPECT_TRUE(shot.save(out + QStringLiteral("userlist-100.png")));
    // The default skin draws the window's own band under the two buttons.
    const QImage& band = MainGraphics.userListBorders[hvGraphics::bUL2Top].focusedBackground;
    ASSERT_FALSE(band.isNull());
    EXPECT_EQ(shot.pixelColor(150, 12), band.pixelColor(0, 12 - MainGraphics.userListBorders[hvGraphics::bUL2Top].topHeight));
    // Placed again when the window changes size.
    fUsersStat->resize(360, 240);
    fUsersStat->UpdateLayout();
    EXPECT_EQ(close->x(), b17.Left >= 0 ? b17.Left : 360 + b17.Left);
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(fUsersStat->isVisible());
    delete fUsersStat;
    fUsersStat = nullptr;
    EXPECT_EQ(MainGraphics.buttons[16].image, nullptr);
    EXPECT_EQ(MainGraphics.buttons[17].image, nullptr);
    form->shellSkinPart().RelayoutMainWindow(true);  // the buttons gone, the layout still runs
}

// Under a skinned frame the search box sits below the window's band and the list below the
// search box's frame: neither covers the other.
TEST_F(MainLayout, TheSkinnedDetachedListSitsBelowItsSearchBox)
{
    showDetachedList();
    ASSERT_FALSE(MainGraphics.UserListSystemFrame);
    UsersListStat.Options.FastSearchVisible = 1;
    UsersListStat.UpdateFastSearch();
    ASSERT_FALSE(fUsersStat->SearchEdit->isHidden());
    const hvBorders& band = MainGraphics.userListBorders[hvGraphics::bUL2Top];
    const hvBorders& search = MainGraphics.userListBorders[hvGraphics::bUL2Search];
    const hvBorders& list = MainGraphics.userListBorders[hvGraphics::bUL2];
    EXPECT_EQ(fUsersStat->SearchEdit->y(), band.outerHeight + search.topHeight);
    EXPECT_EQ(fUsersStat->Tree->y(), search.outerTop + search.outerHeight + list.topHeight);
    EXPECT_EQ(fUsersStat->Tree->y() + fUsersStat->Tree->height() + list.bottomHeight, 240);
    UsersListStat.Options.FastSearchVisible = 0;
    UsersListStat.UpdateFastSearch();
    delete fUsersStat;
    fUsersStat = nullptr;
}

// Where the skinned detached window shows itself bare, a move over its edges gives the sizing
// cursor of the zone, as the frame pieces do; inside it, and once the mouse is in the list, none.
TEST_F(MainLayout, TheBareDetachedWindowShowsTheSizingCursorsAtItsEdges)
{
    showDetachedList();
    ASSERT_FALSE(MainGraphics.UserListSystemFrame);
    struct Zone {
        QPoint at;
        Qt::CursorShape cursor;
    };
    const Zone zones[] = {
        {{1, 120}, Qt::SizeHorCursor},   {{298, 120}, Qt::SizeHorCursor}, {{150, 1}, Qt::SizeVerCursor},
        {{150, 238}, Qt::SizeVerCursor}, {{2, 2}, Qt::SizeFDiagCursor},   {{297, 237}, Qt::SizeFDiagCursor},
        {{297, 2}, Qt::SizeBDiagCursor}, {{2, 237}, Qt::SizeBDiagCursor}, {{150, 120}, Qt::ArrowCursor},
    };
    for (const Zone& z : zones) {
        SCOPED_TRACE(testing::Message() << z.at.x() << "," << z.at.y());
        QMouseEvent move(QEvent::MouseMove, QPointF(z.at), fUsersStat->mapToGlobal(QPointF(z.at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(fUsersStat, &move);
        EXPECT_EQ(fUsersStat->cursor().shape(), z.cursor);
    }
    QMouseEvent edge(QEvent::MouseMove, QPointF(1, 120), fUsersStat->mapToGlobal(QPointF(1, 120)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(fUsersStat, &edge);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), fUsersStat->Tree->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(fUsersStat->Tree, &enter);
    EXPECT_EQ(fUsersStat->Tree->cursor().shape(), Qt::ArrowCursor);
    delete fUsersStat;
    fUsersStat = nullptr;
}

// Every chat view and input editor takes the sizes the layout gives the chat panel and the input
// band; a view scrolled to its end is still at its end afterwards, one scrolled up is left alone.
TEST_F(MainLayout, ChatViewsAndInputsFollowTheLayout)
{
    applyAt(1.0, 900, 600);
    form->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    form->chatLines().OpenChatWindow(QStringLiteral("#b"), ChatWindowOpening::Silent);
    form->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    form->shellSkinPart().RelayoutMainWindow(true);
    RichView* a = form->chatPart().FindChatView(QStringLiteral("#a"));
    RichView* b = form->chatPart().FindChatView(QStringLiteral("#b"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), form->shellSkinPart().pChatWindow->size());
    EXPECT_EQ(b->size(), form->shellSkinPart().pChatWindow->size());
    EXPECT_EQ(form->chatPart().FindChatInput(QStringLiteral("#b"))->size(), form->shellSkinPart().InputView->size());
    for (int i = 0; i < 200; ++i) {
        a->AddText(QStringLiteral("line %1").arg(i), 0, 0);
        b->AddText(QStringLiteral("line %1").arg(i), 0, 0);
    }
    a->Format();
    b->Format();
    a->ScrollToEnd();
    b->ScrollToEnd();
    ASSERT_GT(a->VScrollMax(), 0);
    b->SetVScrollPos(0);
    form->resize(700, 500);
    QCoreApplication::processEvents();
    form->shellSkinPart().RelayoutMainWindow(true);
    EXPECT_EQ(a->size(), form->shellSkinPart().pChatWindow->size());
    EXPECT_EQ(a->VScrollPos(), a->VScrollMax());
    EXPECT_EQ(b->VScrollPos(), 0);
    EXPECT_EQ(a->verticalScrollBar()->singleStep(), 1);
    EXPECT_EQ(form->chatPart().FindChatInput(QStringLiteral("#a"))->size(), form->shellSkinPart().InputView->size());
}

// The shipped skin's tab margins keep the tabs inside the tab strip: right of the main panel's
// column (whose buttons they would cover) and left of the frame, at every scale.
TEST_F(MainLayout, TabsStayInsideTheTabStrip)
{
    for (const double scale : {1.0, 1.5, 2.25}) {
        SCOPED_TRACE(scale);
        applyAt(scale, int(900 * scale), int(600 * scale));
        form->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
        form->chatLines().OpenChatWindow(QStringLiteral("#b"), ChatWindowOpening::Silent);
        form->shellSkinPart().RelayoutMainWindow(true);
        const hvBorders& tabs = MainGraphics.borders[hvGraphics::bChannelsList];
        const QRect strip(tabs.outerLeft, tabs.outerTop, tabs.outerWidth, tabs.outerHeight);
        const hvBorders& panel = MainGraphics.borders[hvGraphics::bMainPanel];
        for (const QString& name : {QStringLiteral("#a"), QStringLiteral("#b")}) {
            const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(ChanVis.FindWindow(name));
            ASSERT_TRUE(s && s->TabLeft && s->TabRight);
            const QRect tab = s->TabLeft->geometry().united(s->TabRight->geometry());
            EXPECT_GE(tab.left(), panel.outerLeft + panel.outerWidth) << name.toStdString();
            EXPECT_TRUE(strip.contains(tab)) << name.toStdString();
        }
        form->chatLines().CloseChatWindow(QStringLiteral("#a"), false);
        form->chatLines().CloseChatWindow(QStringLiteral("#b"), false);
    }
}

// A press on the frame, the window surface or a grip closes the emoticon panel first.
TEST_F(MainLayout, FrameAndGripPressesHideTheEmoticonPanel)
{
    applyAt(1.0, 900, 600);
    form->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    form->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    Smilies.State = 3;  // a pack is in use: the panel can open
    form->chatLines().ShowSmiliesPanel(true);
    ASSERT_TRUE(form->chatPart().SmiliesPanelShown());
    form->shellSkinPart().FormMouseDown(Qt::LeftButton, 450, 300);
    EXPECT_FALSE(form->chatPart().SmiliesPanelShown());
    form->chatLines().ShowSmiliesPanel(true);
    form->shellSkinPart().UserListGripMouseDown(Qt::LeftButton);
    EXPECT_FALSE(form->chatPart().SmiliesPanelShown());
    form->shellSkinPart().tmResize()->stop();
    form->chatLines().ShowSmiliesPanel(true);
    form->shellSkinPart().InputGripMouseDown(Qt::LeftButton);
    EXPECT_FALSE(form->chatPart().SmiliesPanelShown());
    form->shellSkinPart().tmResize()->stop();
    Smilies.State = 0;
}

}  // namespace

namespace {

QColor skinColour(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Applying a skin reaches the chat windows: the message colours by style number and by style
// name, the input text colour, and the topic panel's menu.
TEST_F(MainLayout, TheSkinReachesChatStylesAndTheTopicMenu)
{
    form->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    for (int i = form->chatPart().styleMain->TextStyleCount(); i < 7; ++i)
        form->chatPart().styleMain->AddTextStyle(RVTextStyle());
    RVTextStyle link;
    link.StyleName = QStringLiteral("msg:URL:1");
    const int linkNo = form->chatPart().styleMain->AddTextStyle(link);
    RVTextStyle plain;
    plain.StyleName = QStringLiteral("msg:PLAIN:1");
    const int plainNo = form->chatPart().styleMain->AddTextStyle(plain);
    RVTextStyle system;
    system.StyleName = QStringLiteral("msg:SYSTEM:1");
    const int systemNo = form->chatPart().styleMain->AddTextStyle(system);
    applyAt(1.0, 900, 600);
    const RVStyle& main = *form->chatPart().styleMain;
    EXPECT_EQ(main.TextStyle(4).Color, skinColour(MainGraphics.colorOtherMessages));
    EXPECT_EQ(main.TextStyle(5).Color, skinColour(MainGraphics.colorMyMessages));
    EXPECT_EQ(main.TextStyle(6).Color, skinColour(MainGraphics.colorMyNick));
    EXPECT_EQ(main.TextStyle(linkNo).Color, skinColour(MainGraphics.colorHyperlink));
    EXPECT_EQ(main.TextStyle(linkNo).HoverColor, skinColour(MainGraphics.colorHyperlinkOver));
    EXPECT_EQ(main.TextStyle(plainNo).Color, skinColour(MainGraphics.colorMain));
    EXPECT_EQ(main.TextStyle(systemNo).Color, skinColour(MainGraphics.colorSystem));
    EXPECT_EQ(form->chatPart().styleIn->TextStyle(0).Color, skinColour(MainGraphics.inputTextColor));
    EXPECT_EQ(skinColour(MainGraphics.colorHyperlink), QColor(36, 110, 230));  // the default skin's link colour
    EXPECT_EQ(form->shellSkinPart().pChatWindow->palette().color(QPalette::Window), QColor(36, 51, 82));  // the conference colour

    SkinImage* topic = MainGraphics.topicPanel.image;
    ASSERT_NE(topic, nullptr);
    QMenu* pmTopic = form->chatPart().ChatMenuOf(ChatPart::ChatMenu::Topic);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), topic->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(topic, &menuEvent);
    EXPECT_TRUE(pmTopic->isVisible());
    pmTopic->hide();
}

}  // namespace
