// Drawing skin pictures: the draw styles, the skinned borders, text panels, buttons and the
// frame hit test, checked pixel by pixel on offscreen images.
#include "client/shell/SkinDraw.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvBorders.h"
#include "client/shell/hvBtPanel.h"
#include "client/shell/hvBtSmilies.h"
#include "client/shell/hvGraphics.h"
#include "tests/shell/skins/SkinFixture.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace skinfixture;

// A picture of w x h whose every pixel is c, drawn into a white W x H target.
QImage drawn(int W, int H, int w, int h, const QString& style, QColor c = Qt::red)
{
    QImage target = solid(W, H, Qt::white);
    DrawSkinPicture(target, w > 0 && h > 0 ? solid(w, h, c) : QImage(), style);
    return target;
}

bool isRed(const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(Qt::red); }

TEST(SkinDrawStyles, PlacementOfEachStyle)
{
    struct Case {
        const char* style;
        int x, y;  // where the 3 x 3 picture's top-left lands in 10 x 8
    } cases[] = {{"centered", 5 - 1, 4 - 1}, {"topleft", 0, 0}, {"topright", 7, 0}, {"bottomleft", 0, 5},
                 {"bottomright", 7, 5},      {"other", 0, 0},   {"", 0, 0}};
    for (const Case& c : cases) {
        const QImage img = drawn(10, 8, 3, 3, QString::fromLatin1(c.style));
        EXPECT_TRUE(isRed(img, c.x, c.y)) << c.style;
        EXPECT_TRUE(isRed(img, c.x + 2, c.y + 2)) << c.style;
        if (c.x > 0) {
            EXPECT_FALSE(isRed(img, c.x - 1, c.y)) << c.style;
        }
        if (c.x + 3 < 10) {
            EXPECT_FALSE(isRed(img, c.x + 3, c.y)) << c.style;
        }
    }
}

TEST(SkinDrawStyles, CentredHalvesTruncate)
{
    // W = 4, w = 3: x = 2 - 1 = 1.
    const QImage img = drawn(4, 3, 3, 3, QStringLiteral("centered"));
    EXPECT_FALSE(isRed(img, 0, 0));
    EXPECT_TRUE(isRed(img, 1, 0));
    EXPECT_TRUE(isRed(img, 3, 0));
}

TEST(SkinDrawStyles, TiledCopiesAreCutAtTheEdge)
{
    // W = 10, w = 4: copies at 0, 4 and 8, the last cut to 2 pixels.
    QImage stripe = solid(4, 1, Qt::white);
    stripe.setPixelColor(0, 0, Qt::red);
    QImage target = solid(10, 1, Qt::black);
    DrawSkinPicture(target, stripe, QStringLiteral("tiled"));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(isRed(target, x, 0), x == 0 || x == 4 || x == 8) << x;
    EXPECT_EQ(target.pixelColor(9, 0), QColor(Qt::white));
}

TEST(SkinDrawStyles, NoneAndZeroSizedTilesDrawNothing)
{
    EXPECT_EQ(drawn(6, 6, 2, 2, QStringLiteral("none")), solid(6, 6, Qt::white));
    EXPECT_EQ(drawn(6, 6, 0, 0, QStringLiteral("tiled")), solid(6, 6, Qt::white));
    EXPECT_EQ(drawn(6, 6, 0, 0, QStringLiteral("stretched")), solid(6, 6, Qt::white));
}

TEST(SkinDrawStyles, StretchedFillsTheArea)
{
    const QImage img = drawn(9, 5, 2, 2, QStringLiteral("stretched"));
    EXPECT_TRUE(isRed(img, 0, 0));
    EXPECT_TRUE(isRed(img, 8, 4));
}

TEST(SkinFrameHitTest, RegionsOfA300By200Window)
{
    hvGraphics g;
    struct Case {
        int x, y, code;
    } cases[] = {{5, 5, 0},     {295, 5, 1},   {295, 195, 2}, {5, 195, 3},   {2, 100, 4},   {150, 2, 5},
                 {298, 100, 6}, {150, 198, 7}, {150, 20, 8},  {150, 21, -1}, {10, 10, 0},   {11, 10, 8},
                 {150, 100, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(g.HitTestFrame(300, 200, 0, c.y, c.x), c.code) << c.x << "," << c.y;
}

TEST(SkinFrameHitTest, MoveBandHeightPerWindow)
{
    hvGraphics g;
    g.mainMoveRegionHeight = 0;
    g.userListMoveRegionHeight = 40;
    EXPECT_EQ(g.HitTestFrame(300, 200, 0, 3, 150), 5);
    EXPECT_EQ(g.HitTestFrame(300, 200, 0, 4, 150), -1);
    EXPECT_EQ(g.HitTestFrame(300, 200, 1, 40, 150), 8);
    EXPECT_EQ(g.HitTestFrame(300, 200, 1, 41, 150), -1);
}

// A border set area written into a fresh folder skin; pieces 2 pixels thick in their colours.
class SkinBorders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QLatin1Char('/');
        root = program + QStringLiteral("Skins/Test/");
        writeFile(root + QStringLiteral("Main.ini"), "[Size]\r\n");
        ASSERT_TRUE(OpenSkinStore(program, root));
    }
    void writeArea(const QString& area, const QString& look, QColor c, bool corners = true)
    {
        const QString base = root + area + QLatin1Char('/') + look + QStringLiteral("/borders/");
        writeImage(base + QStringLiteral("left.bmp"), solid(2, 4, c), "BMP");
        writeImage(base + QStringLiteral("right.bmp"), solid(3, 4, c), "BMP");
        writeImage(base + QStringLiteral("top.bmp"), solid(4, 2, c), "BMP");
        writeImage(base + QStringLiteral("bottom.bmp"), solid(4, 1, c), "BMP");
        if (corners)
            for (const char* n : {"corner1.bmp", "corner2.bmp", "corner3.bmp", "corner4.bmp"})
                writeImage(base + QLatin1String(n), solid(2, 2, c.darker()), "BMP");
    }
    void createImages(hvBorders& b)
    {
        for (auto& piece : b.pieces)
            piece.image = new SkinImage(&host);
        b.background = new SkinImage(&host);
    }
    QTemporaryDir dir;
    QString program;
    QString root;
    QWidget host;
};

TEST_F(SkinBorders, LoadMeasuresAndPlacesAroundTheRectangle)
{
    writeArea(QStringLiteral("Chat"), QStringLiteral("focused"), Qt::blue);
    writeFile(root + QStringLiteral("Chat/properties.ini"), "[Borders]\r\nDrawStyleLeft=None // off\r\nDrawStyleTop=Tiled\r\n");
    hvBorders b;
    ASSERT_TRUE(b.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("Chat"), false));
    EXPECT_EQ(b.leftWidth, 2);
    EXPECT_EQ(b.rightWidth, 3);
    EXPECT_EQ(b.topHeight, 2);
    EXPECT_EQ(b.bottomHeight, 1);
    EXPECT_EQ(b.pieces[hvBorders::Left].drawStyle, QStringLiteral("none"));
    EXPECT_EQ(b.pieces[hvBorders::Top].drawStyle, QStringLiteral("tiled"));
    createImages(b);
    b.PlaceAround(10, 20, 50, 30);
    EXPECT_EQ(b.pieces[hvBorders::Left].image->geometry(), QRect(8, 20, 2, 30));
    EXPECT_EQ(b.pieces[hvBorders::Top].image->geometry(), QRect(10, 18, 50, 2));
    EXPECT_EQ(b.pieces[hvBorders::Right].image->geometry(), QRect(60, 20, 3, 30));
    EXPECT_EQ(b.pieces[hvBorders::Bottom].image->geometry(), QRect(10, 50, 50, 1));
    EXPECT_EQ(b.pieces[hvBorders::Corner1].image->geometry(), QRect(8, 18, 2, 2));
    EXPECT_EQ(b.pieces[hvBorders::Corner2].image->geometry(), QRect(61, 18, 2, 2));
    EXPECT_EQ(b.pieces[hvBorders::Corner3].image->geometry(), QRect(61, 49, 2, 2));
    EXPECT_EQ(b.pieces[hvBorders::Corner4].image->geometry(), QRect(8, 49, 2, 2));
    EXPECT_EQ(QRect(b.outerLeft, b.outerTop, b.outerWidth, b.outerHeight), QRect(8, 18, 55, 33));
    // "none" leaves the left side undrawn; the top is painted blue.
    EXPECT_NE(b.pieces[hvBorders::Left].image->RenderedPicture().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(b.pieces[hvBorders::Top].image->RenderedPicture().pixelColor(49, 1), QColor(Qt::blue));
}

TEST_F(SkinBorders, NegativeSizeCountsAsZeroAndMovesDoNotRepaint)
{
    writeArea(QStringLiteral("Chat"), QStringLiteral("focused"), Qt::blue);
    hvBorders b;
    ASSERT_TRUE(b.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("Chat"), false));
    createImages(b);
    b.PlaceAround(10, 10, -5, 20);
    EXPECT_EQ(b.pieces[hvBorders::Top].image->width(), 0);
    EXPECT_EQ(b.pieces[hvBorders::Right].image->x(), 10);
    EXPECT_EQ(b.pieces[hvBorders::Corner2].image->size(), QSize(2, 2));
    b.PlaceAround(0, 0, 40, 20);
    // Scribble on a piece; a pure move must not repaint it.
    QImage marked = b.pieces[hvBorders::Left].image->RenderedPicture();
    marked.setPixelColor(0, 0, Qt::green);
    b.pieces[hvBorders::Left].image->AssignBitmap(marked);
    b.PlaceAround(5, 5, 40, 20);
    EXPECT_EQ(b.pieces[hvBorders::Left].image->RenderedPicture().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(b.pieces[hvBorders::Left].image->pos(), QPoint(3, 5));
}

TEST_F(SkinBorders, UnfocusedLookAndItsCopies)
{
    writeArea(QStringLiteral("A"), QStringLiteral("focused"), Qt::blue);
    writeArea(QStringLiteral("A"), QStringLiteral("unfocused"), Qt::gray);
    writeArea(QStringLiteral("B"), QStringLiteral("focused"), Qt::blue);
    hvBorders a, b;
    ASSERT_TRUE(a.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("A"), false));
    ASSERT_TRUE(b.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("B"), false));
    createImages(a);
    createImages(b);
    a.PlaceAround(10, 10, 20, 20);
    b.PlaceAround(10, 10, 20, 20);
    a.SetFocused(2);  // anything but 1 is the unfocused look
    b.SetFocused(0);
    EXPECT_EQ(a.pieces[hvBorders::Top].image->RenderedPicture().pixelColor(5, 0), QColor(Qt::gray));
    EXPECT_EQ(b.pieces[hvBorders::Top].image->RenderedPicture().pixelColor(5, 0), QColor(Qt::blue));
    a.SetFocused(1);
    EXPECT_EQ(a.pieces[hvBorders::Top].image->RenderedPicture().pixelColor(5, 0), QColor(Qt::blue));
}

// Activating and deactivating a window repaints its backgrounds only when the look, the size or
// the control changed: a background painted once in a look is not painted again.
TEST_F(SkinBorders, BackgroundRepaintsOnlyWhenItsLookSizeOrControlChanged)
{
    writeArea(QStringLiteral("Chat"), QStringLiteral("focused"), Qt::blue);
    writeArea(QStringLiteral("Chat"), QStringLiteral("unfocused"), Qt::gray);
    writeImage(root + QStringLiteral("Chat/focused/background.png"), solid(4, 4, Qt::blue), "PNG");
    writeImage(root + QStringLiteral("Chat/unfocused/background.png"), solid(4, 4, Qt::gray), "PNG");
    hvBorders b;
    ASSERT_TRUE(b.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("Chat"), true));
    createImages(b);
    b.PlaceAround(10, 10, 20, 20);
    b.SetFocused(1);
    auto pixel = [&b](int x, int y) { return b.background->RenderedPicture().pixelColor(x, y); };
    auto mark = [&b] {
        QImage marked = b.background->RenderedPicture();
        marked.setPixelColor(0, 0, Qt::green);
        b.background->AssignBitmap(marked);
    };
    ASSERT_EQ(b.background->size(), QSize(20, 20));
    EXPECT_EQ(pixel(19, 19), QColor(Qt::blue));
    mark();
    b.SetFocused(1);
    EXPECT_EQ(pixel(0, 0), QColor(Qt::green)) << "the same look again is not repainted";
    b.SetFocused(0);
    EXPECT_EQ(pixel(0, 0), QColor(Qt::gray));
    b.SetFocused(1);
    EXPECT_EQ(pixel(0, 0), QColor(Qt::blue));
    mark();
    b.PlaceAround(10, 10, 21, 20);
    EXPECT_EQ(pixel(0, 0), QColor(Qt::blue)) << "a new size is repainted";
    EXPECT_EQ(pixel(20, 19), QColor(Qt::blue));
    // A control made anew in place of the old one is painted, wherever it happens to live.
    delete b.background;
    b.background = new SkinImage(&host);
    b.background->setGeometry(10, 10, 21, 20);
    b.SetFocused(1);
    EXPECT_EQ(pixel(20, 19), QColor(Qt::blue));
    // A skin loaded again is painted again.
    mark();
    ASSERT_TRUE(b.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("Chat"), true));
    b.SetFocused(1);
    EXPECT_EQ(pixel(0, 0), QColor(Qt::blue));
}

// A frame piece draws its picture when it paints, at the size it has then: it holds no picture
// of that size, and after a resize it shows exactly what a fresh white canvas of the new size with
// the picture drawn on it would show, in every draw style (a centred picture leaves no copy at
// its old place when the piece grows).
TEST_F(SkinBorders, PiecesShowTheirPictureAtEverySizeTheyAreGiven)
{
    QImage top(5, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            top.setPixelColor(x, y, QColor(40 * x, 100 * y, 200));
    const char* const styles[] = {"tiled", "stretched", "centered", "topleft", "topright", "bottomright", "none"};
    for (const char* style : styles) {
        writeArea(QStringLiteral("Chat"), QStringLiteral("focused"), Qt::blue);
        writeImage(root + QStringLiteral("Chat/focused/borders/top.bmp"), top, "BMP");
        writeFile(root + QStringLiteral("Chat/properties.ini"), QByteArray("[Borders]\r\nDrawStyleTop=") + style + "\r\n");
        hvBorders b;
        ASSERT_TRUE(b.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("Chat"), false)) << style;
        createImages(b);
        TImage* piece = b.pieces[hvBorders::Top].image;
        for (int width : {50, 23, 77, 1, 64}) {
            b.PlaceAround(10, 20, width, 30);
            ASSERT_EQ(piece->size(), QSize(width, 2)) << style;
            EXPECT_TRUE(piece->PictureImage().isNull()) << style << " " << width;
            QImage expected = solid(width, 2, Qt::white);
            DrawSkinPicture(expected, b.pieces[hvBorders::Top].focused, QString::fromLatin1(style));
            EXPECT_EQ(piece->grab().toImage().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
                << style << " at width " << width;
        }
        // The unfocused look (the focused pictures here) is drawn the same way.
        b.SetFocused(0);
        QImage expected = solid(64, 2, Qt::white);
        DrawSkinPicture(expected, b.pieces[hvBorders::Top].unfocused, QString::fromLatin1(style));
        EXPECT_EQ(piece->grab().toImage().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32)) << style;
        for (auto& p : b.pieces)
            delete p.image;
        delete b.background;
    }
}

TEST_F(SkinBorders, MissingPiecesAndFolders)
{
    writeArea(QStringLiteral("UserList"), QStringLiteral("focused"), Qt::blue, false);
    hvBorders list, search, missing;
    ASSERT_TRUE(list.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("UserList"), false));
    createImages(list);
    list.PlaceAround(10, 10, 20, 20);
    EXPECT_EQ(list.pieces[hvBorders::Corner1].image->size(), QSize(0, 0));
    EXPECT_EQ(list.pieces[hvBorders::Top].image->width(), 20);
    // The search frame borrows the list's pictures; another missing area fails unchanged.
    EXPECT_TRUE(search.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("UserList2Search"), false));
    EXPECT_EQ(search.leftWidth, 2);
    EXPECT_FALSE(missing.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("ChatWindow"), false));
    EXPECT_FALSE(missing.loaded);
    // A background asked for but missing fails the load.
    EXPECT_FALSE(missing.LoadFromSkin(QStringLiteral("Test"), QStringLiteral("UserList"), true));
}

TEST(SkinTextPanel, CaptionFitting)
{
    auto width = [](const QString& t) { return int(t.size()) * 10; };  // 10 pixels a character
    // Fits: A - 6 > width.
    EXPECT_EQ(hvBtPanel::FitCaption(QStringLiteral("abc"), 37, width), QStringLiteral("abc"));
    // A = 100, text 120 wide: drop until text + ".." < 94, i.e. 7 characters + "..".
    EXPECT_EQ(hvBtPanel::FitCaption(QStringLiteral("abcdefghijkl"), 100, width), QStringLiteral("abcdefg.."));
    EXPECT_EQ(hvBtPanel::FitCaption(QStringLiteral("W"), 5, width), QStringLiteral("W.."));
    EXPECT_EQ(hvBtPanel::FitCaption(QString(), 6, width), QStringLiteral(".."));
}

TEST(SkinButtons, PlacementFromEitherEdgeAndTheEnabledState)
{
    hvGraphics g;
    QWidget host;
    host.resize(800, 600);
    g.buttons[0].image = new SkinImage(&host);
    g.buttons[0].Left = -40;
    g.buttons[0].Top = 5;
    g.buttons[0].normal = solid(4, 4, Qt::green);
    g.buttons[0].disabled = solid(4, 4, Qt::gray);
    g.buttons[0].over = solid(4, 4, Qt::yellow);
    g.buttons[1].image = new SkinImage(&host);
    g.buttons[1].Left = 10;
    g.buttons[1].Top = -30;
    g.PlaceButtons();
    EXPECT_EQ(g.buttons[0].image->pos(), QPoint(760, 5));
    EXPECT_EQ(g.buttons[1].image->pos(), QPoint(10, 570));
    g.SetButtonEnabled(0, 0);
    EXPECT_FALSE(g.IsButtonEnabled(0));
    EXPECT_EQ(g.buttons[0].image->PictureImage().pixelColor(0, 0), QColor(Qt::gray));
    g.ButtonMouseEnter(g.buttons[0].image);  // hovering a disabled button changes nothing
    EXPECT_EQ(g.buttons[0].image->PictureImage().pixelColor(0, 0), QColor(Qt::gray));
    g.SetButtonEnabled(0, 1);
    g.ButtonMouseEnter(g.buttons[0].image);
    EXPECT_EQ(g.buttons[0].image->PictureImage().pixelColor(0, 0), QColor(Qt::yellow));
    g.SetButtonEnabled(20, 0);
    g.SetButtonEnabled(-1, 0);
    EXPECT_FALSE(g.IsButtonEnabled(20));
    EXPECT_TRUE(g.IsButtonEnabled(0));
}

TEST(SkinButtons, BannerRowMovesOnlyMainPanelButtonsRightOfIt)
{
    hvGraphics g;
    QWidget host;
    host.resize(800, 600);
    g.borders[hvGraphics::bAdvertising].outerLeft = 60;
    g.borders[hvGraphics::bAdvertising].outerHeight = 40;
    g.BannersShown = true;
    for (int n : {0, 5, 1})
        g.buttons[n].image = new SkinImage(&host);
    g.buttons[0].Left = 100;  // "MainPanel_0", right of the banner row
    g.buttons[0].Top = 3;
    g.buttons[5].Left = 100;  // "Picture": not a main-panel button
    g.buttons[5].Top = 3;
    g.buttons[1].Left = 100;
    g.buttons[1].Top = -20;  // from the bottom: never moves
    g.PlaceButtons();
    EXPECT_EQ(g.buttons[0].image->y(), 43);
    EXPECT_EQ(g.buttons[5].image->y(), 3);
    EXPECT_EQ(g.buttons[1].image->y(), 580);
}

TEST(SkinButtons, MouseDownHidesTheEmoticonPanelExceptForItsOwnButton)
{
    hvGraphics g;
    QWidget host;
    int hidden = 0;
    g.OnHideSmiliesPanel = [&hidden] { ++hidden; };
    for (int n : {3, 6})
        g.buttons[n].image = new SkinImage(&host);
    g.BindButtonEvents();
    g.ButtonMouseDown(g.buttons[6].image, Qt::LeftButton);
    EXPECT_EQ(hidden, 0);
    g.ButtonMouseDown(g.buttons[3].image, Qt::RightButton);
    EXPECT_EQ(hidden, 1);
}

}  // namespace

namespace {

// The emoticon tabs, loaded from the shipped default skin.
class EmoticonTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = testenv::programFolder();
        root = program + QStringLiteral("Skins/Modern/");
        ASSERT_TRUE(OpenSkinStore(program, root));
        tabs.installedFonts = {QStringLiteral("DejaVu Sans")};
        tabs.SystemText = [](int n) { return QStringLiteral("System text %1").arg(n); };
        ASSERT_TRUE(tabs.LoadFromSkin(root + QStringLiteral("SmiliesPanel/Buttons/")));
        for (int i = 0; i < 2; ++i) {
            tabs.tabs[i] = new SkinImage(&host);
            tabs.tabs[i]->resize(60, 10);
        }
    }
    QString program;
    QString root;
    QWidget host;
    hvBtSmilies tabs;
};

TEST_F(EmoticonTabs, LanguageCaptionsAndHints)
{
    EXPECT_GT(tabs.tabHeight, 0);
    tabs.PaintButton(0, 0, QStringLiteral("LNG12"));
    EXPECT_EQ(tabs.captions[0], QStringLiteral("System text 12"));
    EXPECT_EQ(tabs.tabs[0]->height(), tabs.tabHeight);
    tabs.PaintButton(0, 0, QStringLiteral("LNGx"));
    EXPECT_EQ(tabs.captions[0], QStringLiteral("x"));
    EXPECT_TRUE(tabs.tabs[0]->toolTip().isEmpty());
    tabs.PaintButton(1, 0, QStringLiteral("A caption far too long for a sixty pixel tab"));
    EXPECT_EQ(tabs.tabs[1]->toolTip(), QStringLiteral("A caption far too long for a sixty pixel tab"));
}

TEST_F(EmoticonTabs, ActiveTabKeepsItsLookAndOnlyTheLeftButtonPresses)
{
    tabs.PaintButton(0, 3, QStringLiteral("a"));
    tabs.TabMouseEnter(0);
    tabs.TabMouseDown(0, Qt::LeftButton);
    tabs.TabMouseLeave(0);
    EXPECT_EQ(tabs.tabStates[0], 3);
    tabs.PaintButton(1, 0, QStringLiteral("b"));
    tabs.TabMouseDown(1, Qt::RightButton);
    EXPECT_EQ(tabs.tabStates[1], 0);
    tabs.TabMouseDown(1, Qt::LeftButton);
    EXPECT_EQ(tabs.tabStates[1], 2);
    tabs.TabMouseUp(1, Qt::LeftButton, 200, 5);  // released after dragging off the tab
    EXPECT_EQ(tabs.tabStates[1], 0);
    tabs.TabMouseDown(1, Qt::LeftButton);
    tabs.TabMouseUp(1, Qt::LeftButton, 5, 5);
    EXPECT_EQ(tabs.tabStates[1], 1);
}

TEST_F(EmoticonTabs, OnlyTheLowerCaseWordTiles)
{
    // A center picture with one marked column: tiled it repeats, stretched it does not.
    for (const char* style : {"tiled", "Tiled"}) {
        hvBtSmilies t;
        for (auto& l : t.looks) {
            l.left = solid(1, 4, Qt::white);
            l.right = solid(1, 4, Qt::white);
            l.center = solid(4, 4, Qt::white);
            l.center.setPixelColor(1, 0, Qt::red);
            l.drawStyle = QLatin1String(style);
        }
        t.tabs[0] = new SkinImage(&host);
        t.tabs[0]->resize(40, 4);
        t.PaintButton(0, 0, QString());
        const QImage img = t.tabs[0]->PictureImage();
        int reds = 0;
        for (int x = 0; x < 40; ++x)
            reds += img.pixelColor(x, 0) == QColor(Qt::red) ? 1 : 0;
        if (QLatin1String(style) == QLatin1String("tiled")) {
            EXPECT_EQ(reds, 10);
        } else {
            EXPECT_LT(reds, 10);
        }
        delete t.tabs[0];
        t.tabs[0] = nullptr;
    }
}

// The shipped skin's folder, its store opened as the client opens it; empty when it cannot be.
QString openShippedSkin()
{
    const QString program = testenv::programFolder();
    const QString root = program + QStringLiteral("Skins/Modern/");
    return OpenSkinStore(program, root) ? root : QString();
}

// The shipped skin's topic field loaded into panel, in the font the tests draw with.
bool loadTopicPanel(hvBtPanel& panel, const QString& root)
{
    panel.installedFonts = {QStringLiteral("DejaVu Sans")};
    return panel.LoadFromSkin(root + QStringLiteral("Topic/"));
}

// A text panel on the shipped skin: clicks inside the text area, margins to the window.
TEST(SkinTextPanelMouse, ClicksInsideAndMarginsToTheWindow)
{
    const QString root = openShippedSkin();
    ASSERT_FALSE(root.isEmpty());
    QWidget host;
    hvBtPanel panel;
    ASSERT_TRUE(loadTopicPanel(panel, root));
    panel.image = new SkinImage(&host);
    panel.image->Tag = 10;
    int clicks = 0, parentDowns = 0;
    panel.OnClick = [&clicks](int tag, Qt::MouseButton) { clicks += tag == 10 ? 1 : 0; };
    panel.ParentMouseDown = [&parentDowns](Qt::MouseButton, int, int) { ++parentDowns; };
    panel.SetWidth(200);
    EXPECT_EQ(panel.image->width(), 200);
    panel.ImageMouseMove(100, 10);
    EXPECT_EQ(panel.shownState, 1);
    panel.ImageMouseDown(Qt::RightButton, 100, 10);
    EXPECT_EQ(panel.shownState, 2);
    panel.ImageMouseMove(1, 1);  // pressed stays pressed while moving
    EXPECT_EQ(panel.shownState, 2);
    panel.ImageMouseUp(Qt::RightButton, 1, 1);  // released outside: no click
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(panel.shownState, 0);
    panel.ImageMouseDown(Qt::LeftButton, 1, 1);  // in the margin: the window's own handling
    EXPECT_EQ(parentDowns, 1);
    EXPECT_EQ(panel.shownState, 0);
    panel.ImageMouseUp(Qt::LeftButton, 100, 10);
    EXPECT_EQ(clicks, 1);
    // A disabled panel shows the normal picture but still reports the release.
    panel.enabled = false;
    panel.Paint(1);
    EXPECT_EQ(panel.shownState, 0);
    panel.ImageMouseUp(Qt::LeftButton, 100, 10);
    EXPECT_EQ(clicks, 2);
    panel.SetHint(QStringLiteral("a|b"));
    EXPECT_EQ(panel.image->toolTip(), QStringLiteral("a/b"));
}


// A panel's picture at a width and look is the same however it got there: translucent pieces are
// drawn on a white ground each time, not over what an earlier width left, and a state composed
// when the pointer came at another width or look is composed again when shown at this one.
TEST(SkinTextPanel, APictureDependsOnTheWidthAndLookNotOnEarlierOnes)
{
    const QString root = openShippedSkin();
    ASSERT_FALSE(root.isEmpty());
    QWidget host;
    auto panelAfter = [&](const std::function<void(hvBtPanel&)>& steps) {
        auto panel = std::make_unique<hvBtPanel>();
        EXPECT_TRUE(loadTopicPanel(*panel, root));
        for (hvBtPanel::sBtPanelObject& state : panel->states)
            for (hvBtPanel::sPanelBorderObject& piece : state.pieces)
                if (!piece.sourceActive.isNull())
                    piece.sourceActive = solid(piece.sourceActive.width(), piece.sourceActive.height(), QColor(0, 0, 255, 100));
        panel->image = new SkinImage(&host);
        steps(*panel);
        return panel;
    };
    const auto fresh = panelAfter([](hvBtPanel& p) { p.SetWidth(200); });
    // The field draws its state when it paints: it keeps no picture of its width.
    EXPECT_TRUE(fresh->image->PictureImage().isNull());
    EXPECT_TRUE(fresh->image->HasDrawing());
    const auto travelled = panelAfter([](hvBtPanel& p) {
        p.SetWidth(120);
        p.SetActive(0);
        p.Paint(1);
        p.SetWidth(260);
        p.Paint(2);
        p.SetActive(1);
        p.SetWidth(200);
        p.SetActive(0);
        p.Paint(1);
        p.SetActive(1);
        p.Paint(0);
    });
    for (int s = 0; s < 3; ++s) {
        ASSERT_FALSE(fresh->Composed(s).isNull());
        EXPECT_EQ(travelled->Composed(s), fresh->Composed(s)) << "state " << s;
    }
    EXPECT_EQ(travelled->image->RenderedPicture(), fresh->image->RenderedPicture());
    // The inactive look is the skin's own pictures, not the translucent blue.
    const auto inactive = panelAfter([](hvBtPanel& p) {
        p.SetWidth(200);
        p.SetActive(0);
    });
    EXPECT_NE(inactive->Composed(1), fresh->Composed(1));
    // Translucent blue on white: lighter than the blue itself.
    const QColor middle = fresh->Composed(0).pixelColor(100, fresh->Composed(0).height() / 2);
    EXPECT_GT(middle.red(), 100);
    EXPECT_EQ(middle.blue(), 255);
}

// A frame with a piece that comes out empty (a side the skin lacks leaves no room for it, a missing
// corner has no size) is plain white, as a frame that cannot be put together; the corners are drawn
// as they are, whatever draw style they might carry.
TEST(SkinTextPanel, AnEmptyPieceLeavesTheFrameWhiteAndCornersIgnoreStyles)
{
    const QString root = openShippedSkin();
    ASSERT_FALSE(root.isEmpty());
    const int width = 90;
    auto frameWith = [&](const std::function<void(hvBtPanel::sBtPanelObject&)>& change) {
        hvBtPanel panel;
        EXPECT_TRUE(loadTopicPanel(panel, root));
        change(panel.states[0]);
        QWidget host;
        panel.image = new SkinImage(&host);
        panel.SetWidth(width);
        const QImage frame = panel.Composed(0);
        delete panel.image;
        panel.image = nullptr;
        return frame.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage whole = frameWith([](hvBtPanel::sBtPanelObject&) {});
    const QImage white = solid(whole.width(), whole.height(), Qt::white).convertToFormat(QImage::Format_ARGB32);
    ASSERT_NE(whole, white);
    const struct {
        const char* what;
        int piece;
    } empties[] = {{"left side (no width)", 0}, {"top side (no height)", 1}, {"right side", 2}, {"bottom side", 3}, {"corner", 4}};
    for (const auto& e : empties) {
        const QImage frame = frameWith([&e](hvBtPanel::sBtPanelObject& st) {
            st.pieces[e.piece].sourceActive = QImage();
        });
        EXPECT_EQ(frame, white) << e.what;
    }
    // A corner ignores a draw style: "none" would leave it undrawn.
    for (int corner = 4; corner < 8; ++corner) {
        const QImage frame = frameWith([corner](hvBtPanel::sBtPanelObject& st) { st.pieces[corner].drawStyle = QStringLiteral("none"); });
        EXPECT_EQ(frame, whole) << "corner " << corner;
    }
}

// The text field shows its state's frame with the caption over it, drawn when it paints: after a
// new width the frame is the one of that width, and the field keeps no picture of its own.
TEST(SkinTextPanel, TheFieldShowsItsFrameAndCaptionAtEachWidth)
{
    const QString root = openShippedSkin();
    ASSERT_FALSE(root.isEmpty());
    QWidget host;
    hvBtPanel panel;
    ASSERT_TRUE(loadTopicPanel(panel, root));
    panel.image = new SkinImage(&host);
    panel.SetCaption(QStringLiteral("WWWWWWWW"));
    for (int width : {200, 120, 260}) {
        panel.SetWidth(width);
        const QImage frame = panel.Composed(0).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(frame.size(), QSize(width, panel.states[0].height));
        EXPECT_TRUE(panel.image->PictureImage().isNull());
        const QImage shown = panel.image->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), frame.size()) << width;
        // The frame everywhere but where the caption is printed, in the middle of the field.
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != frame.pixel(x, y)) {
                    ++differing;
                    EXPECT_GT(x, panel.spaceLeft) << width;
                    EXPECT_LT(x, width - panel.spaceRight) << width;
                }
        EXPECT_GT(differing, 20) << "the caption is printed at width " << width;
        for (int y = 0; y < shown.height(); ++y) {
            EXPECT_EQ(shown.pixel(0, y), frame.pixel(0, y));
            EXPECT_EQ(shown.pixel(width - 1, y), frame.pixel(width - 1, y));
        }
    }
    // The pointer's state is drawn from its own pieces when it is shown.
    panel.Paint(1);
    EXPECT_EQ(panel.image->grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(0, 0),
              panel.Composed(1).convertToFormat(QImage::Format_ARGB32).pixel(0, 0));
    delete panel.image;
    panel.image = nullptr;
}

// The content decides how skin picture bytes are read, whatever format their file name gives: the
// picture is the one a reader that asks every format for the bytes makes.
TEST(SkinPictureDecoding, TheContentDecidesTheFormat)
{
    QImage picture(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixelColor(x, y, QColor(x * 30, y * 50, 200, x == 3 ? 255 : 255 - y * 40));
    auto encoded = [&picture](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        EXPECT_TRUE(writer.write(format == QByteArray("gif") ? picture.convertToFormat(QImage::Format_Indexed8) : picture))
            << format << writer.errorString().toStdString();
        return bytes;
    };
    auto byEveryReader = [](const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char* format : {"png", "bmp", "ico", "jpeg", "gif"}) {
        if (!writable.contains(format))
            continue;  // a format this Qt cannot write here cannot be made to read back
        const QByteArray bytes = encoded(format);
        const QImage expected = byEveryReader(bytes);
        ASSERT_FALSE(expected.isNull()) << format;
        EXPECT_EQ(expected.size(), QSize(7, 5)) << format;
        for (const char* named : {static_cast<const char*>(nullptr), "png", "bmp", "ico", "jpg"}) {
            const QImage decoded = DecodeSkinPicture(bytes, named);
            EXPECT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied) << format << " named " << (named ? named : "-");
            EXPECT_EQ(decoded, expected) << format << " named " << (named ? named : "-");
        }
    }
    // Bytes that start like a format and are not that format are offered to every reader; bytes
    // no reader takes are no picture.
    const QByteArray xpm = "/* XPM */\nstatic char *p[] = {\"2 1 1 1\", \"a c #FF0000\", \"aa\"};\n";
    EXPECT_EQ(DecodeSkinPicture(xpm, "png").size(), QSize(2, 1));
    EXPECT_TRUE(DecodeSkinPicture(QByteArray("BM") + xpm, "bmp").isNull());
    EXPECT_TRUE(DecodeSkinPicture(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(40, 'x'), "png").isNull());
    EXPECT_TRUE(DecodeSkinPicture(QByteArray(), "png").isNull());
}

// A file whose size the system does not know beforehand (it says 0) is still read to its end.
TEST(SkinFileReading, AFileLargerThanItsStatedSizeIsReadWhole)
{
    // Skin files are read from the disk (not from an archive skin another test opened).
    ASSERT_TRUE(OpenSkinStore(testenv::programFolder(), testenv::programFolder() + QStringLiteral("Skins/Modern/")));
    QByteArray bytes;
    ASSERT_TRUE(ReadSkinFileBytes(QStringLiteral("/proc/self/status"), bytes));
    EXPECT_TRUE(bytes.startsWith("Name:")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.contains("\nPid:"));
    EXPECT_TRUE(bytes.endsWith('\n'));
}

namespace {

// The picture the toolkit's own reader of that format makes of the bytes, premultiplied as the
// skin's pictures are.
QImage pictureByTheToolkit(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// The frame pieces' bitmaps are read without the toolkit's reader: every such bitmap comes out
// as that reader reads it, and every other one is left to it.
TEST(SkinPictureDecoding, PlainBitmapsReadAsTheToolkitReadsThem)
{
    // A 24-bit bitmap with the plain header; `gap` bytes between the headers and the pixels,
    // `cut` bytes taken off the end, `extra` bytes after the pixels.
    auto bitmap = [](int width, int height, int gap, int cut, int extra, int bits = 24, int compression = 0) {
        const int rows = qAbs(height);
        const int stride = (width * 3 + 3) & ~3;
        QByteArray b(54 + gap, '\0');
        auto put32 = [&b](int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, quint32(54 + gap + stride * rows));
        put32(10, quint32(54 + gap));
        put32(14, 40);
        put32(18, quint32(width));
        put32(22, quint32(height));
        b[26] = 1;
        b[28] = char(bits);
        put32(30, quint32(compression));
        put32(34, quint32(stride * rows));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < stride; ++x)
                b.append(char(x < width * 3 ? (x * 37 + y * 91 + 11) & 0xFF : 0));
        b.append(QByteArray(extra, '\x5A'));
        b.chop(cut);
        return b;
    };
    auto byTheToolkit = [](const QByteArray& bytes) { return pictureByTheToolkit(bytes, "bmp"); };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool plain;  // read here, not by the toolkit
        // Rows at the top whose bytes are cut off: the toolkit leaves their pixels as the memory
        // held them, so only the rows below are compared.
        int cutRows = 0;
    };
    const Case cases[] = {
        {"one pixel", bitmap(1, 1, 0, 0, 0), true},
        {"a column (row padding)", bitmap(1, 8, 0, 0, 0), true},
        {"a row", bitmap(8, 1, 0, 0, 0), true},
        {"width 2", bitmap(2, 3, 0, 0, 0), true},
        {"width 3", bitmap(3, 2, 0, 0, 0), true},
        {"width 5", bitmap(5, 4, 0, 0, 0), true},
        {"rows from the top", bitmap(5, -4, 0, 0, 0), true},
        {"a gap before the pixels", bitmap(3, 3, 6, 0, 0), true},
        {"bytes after the pixels", bitmap(3, 3, 0, 0, 5), true},
        {"the last byte missing", bitmap(3, 3, 0, 1, 0), false, 1},
        {"the last row missing", bitmap(4, 3, 0, 12, 0), false, 1},
        {"only the headers", bitmap(4, 3, 0, 36, 0), false, 3},
        {"32 bits a pixel", bitmap(3, 3, 0, 0, 0, 32), false},
        {"compressed", bitmap(3, 3, 0, 0, 0, 24, 1), false},
        {"no rows", bitmap(3, 0, 0, 0, 0), false},
        {"no columns", bitmap(0, 3, 0, 0, 0), false},
        {"the widest read here", bitmap(16384, 1, 0, 0, 0), true},
        {"the tallest read here", bitmap(1, -16384, 0, 0, 0), true},
        {"the tallest read here, from the bottom up", bitmap(1, 16384, 0, 0, 0), true},
    };
    for (const Case& c : cases) {
        const QImage expected = byTheToolkit(c.bytes);
        EXPECT_EQ(!DecodePlainBitmap(c.bytes).isNull(), c.plain) << c.what;
        const QImage decoded = DecodeSkinPicture(c.bytes, "bmp");
        if (c.cutRows == 0 || expected.isNull()) {
            EXPECT_EQ(decoded, expected) << c.what;
        } else {
            ASSERT_EQ(decoded.size(), expected.size()) << c.what;
            EXPECT_EQ(decoded.format(), expected.format()) << c.what;
            const int kept = expected.height() - c.cutRows;
            EXPECT_EQ(decoded.copy(0, c.cutRows, decoded.width(), kept), expected.copy(0, c.cutRows, expected.width(), kept)) << c.what;
        }
        if (c.plain) {
            ASSERT_FALSE(decoded.isNull()) << c.what;
            EXPECT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied) << c.what;
            // The first stored byte of the bottom row is the blue of its first pixel.
            qint32 height = 0;
            std::memcpy(&height, c.bytes.constData() + 22, 4);
            const int bottom = height < 0 ? 0 : decoded.height() - 1;
            const int firstPixel = c.bytes[10];
            EXPECT_EQ(qBlue(decoded.pixel(0, bottom)), uchar(c.bytes[firstPixel])) << c.what;
        }
    }
    // Larger sides are the toolkit's to read or refuse.
    EXPECT_TRUE(DecodePlainBitmap(bitmap(16385, 1, 0, 0, 0)).isNull());
    EXPECT_TRUE(DecodePlainBitmap(bitmap(1, 16385, 0, 0, 0)).isNull());
    EXPECT_TRUE(DecodePlainBitmap(bitmap(1, -16385, 0, 0, 0)).isNull());
}

}  // namespace

// A skin piece paints its picture itself: on screen it looks exactly as a plain picture control
// (the label with its pixmap) shows the same picture over the same ground, whether the picture is
// smaller than the control, larger, or partly clear, and it holds the picture only once.
TEST(SkinImagePainting, LooksAsThePixmapLabelAndKeepsNoSecondCopy)
{
    QImage clearCorner = solid(30, 20, Qt::blue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            clearCorner.setPixelColor(x, y, QColor(0, 0, 0, 0));
    const struct {
        const char* name;
        QImage picture;
        QSize control;
    } cases[] = {
        {"smaller than the control", solid(20, 10, Qt::red), QSize(40, 30)},
        {"larger than the control", solid(60, 50, Qt::green), QSize(40, 30)},
        {"with clear pixels", clearCorner, QSize(40, 30)},
        {"none", QImage(), QSize(40, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each control over its own ground, which owns it.
        auto look = [&c](QWidget& ground, TImage* image) {
            ground.setAutoFillBackground(true);
            QPalette palette = ground.palette();
            palette.setColor(QPalette::Window, QColor(250, 240, 10));
            ground.setPalette(palette);
            ground.resize(60, 50);
            image->setParent(&ground);
            image->SetTransparent(true);
            image->setGeometry(QRect(QPoint(5, 5), c.control));
            image->AssignBitmap(c.picture);
            return ground.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QWidget plainGround, skinGround;
        auto* plain = new TImage;
        auto* skin = new SkinImage;
        const QImage expected = look(plainGround, plain);
        EXPECT_EQ(look(skinGround, skin), expected);
        EXPECT_TRUE(skin->pixmap().isNull());
        EXPECT_EQ(skin->sizeHint(), c.picture.isNull() ? plain->sizeHint() : c.picture.size());
    }
}

namespace {

// An icon of one or more pictures: each entry's sides (0 for "the bitmap's own"), and its
// bitmap's sides, bits, compression and header size; `cut` bytes taken off the end.
struct IconPicture {
    int entryWidth, entryHeight, width, height;
    int bits = 32;
    int compression = 0;
    int infoSize = 40;
    bool png = false;
};

QByteArray iconBytes(const QList<IconPicture>& pictures, int cut = 0, int type = 1)
{
    auto put16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&put16](QByteArray& b, quint32 v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
    QList<QByteArray> bodies;
    for (const IconPicture& p : pictures) {
        QByteArray body;
        if (p.png) {
            QImage image(p.width, p.height, QImage::Format_ARGB32);
            image.fill(QColor(10, 200, 30, 128));
            QBuffer buffer(&body);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "png").write(image);
        } else {
            put32(body, quint32(p.infoSize));
            put32(body, quint32(p.width));
            put32(body, quint32(p.height * 2));
            put16(body, 1);
            put16(body, quint32(p.bits));
            put32(body, quint32(p.compression));
            body.append(QByteArray(20, '\0'));
            body.append(QByteArray(p.infoSize - 40, '\0'));
            if (p.bits <= 8)
                for (int i = 0; i < (1 << p.bits); ++i)
                    put32(body, quint32(i * 0x010203));
            const int stride = ((p.width * p.bits + 31) / 32) * 4;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < stride; ++x)
                    body.append(char((x * 29 + y * 53 + 7) & 0xFF));
            const int maskStride = ((p.width + 31) / 32) * 4;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < maskStride; ++x)
                    body.append(char(x == 0 ? 0x5A : 0));
        }
        bodies << body;
    }
    QByteArray b;
    put16(b, 0);
    put16(b, quint32(type));
    put16(b, quint32(pictures.size()));
    quint32 at = quint32(6 + 16 * pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        b.append(char(pictures[i].entryWidth)).append(char(pictures[i].entryHeight)).append('\0').append('\0');
        put16(b, 1);
        put16(b, quint32(pictures[i].bits));
        put32(b, quint32(bodies[i].size()));
        put32(b, at);
        at += quint32(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        b += body;
    b.chop(cut);
    return b;
}

QImage iconByTheToolkit(const QByteArray& bytes) { return pictureByTheToolkit(bytes, "ico"); }

}  // namespace

// The icons of the graphic packs and skins are read without the toolkit's reader when their first
// picture is a plain 32-bit bitmap: every such icon comes out as that reader reads it, and every
// other one is left to it.
TEST(SkinPictureDecoding, PlainIconsReadAsTheToolkitReadsThem)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool plain;
    };
    const Case cases[] = {
        {"32 by 32", iconBytes({{32, 32, 32, 32}}), true},
        {"one pixel", iconBytes({{1, 1, 1, 1}}), true},
        {"wider than tall", iconBytes({{16, 8, 16, 8}}), true},
        {"the widest side, given by the bitmap", iconBytes({{0, 2, 256, 2}}), true},
        {"the tallest side, given by the bitmap", iconBytes({{2, 0, 2, 256}}), true},
        {"the first of two pictures", iconBytes({{16, 16, 16, 16}, {32, 32, 32, 32, 8}}), true},
        {"a 24-bit first picture", iconBytes({{16, 16, 16, 16, 24}}), false},
        {"an 8-bit first picture", iconBytes({{16, 16, 16, 16, 8}}), false},
        {"a 32-bit picture behind an 8-bit one", iconBytes({{16, 16, 16, 16, 8}, {16, 16, 16, 16}}), false},
        {"compressed", iconBytes({{16, 16, 16, 16, 32, 3}}), false},
        {"a larger header", iconBytes({{16, 16, 16, 16, 32, 0, 108}}), false},
        {"a PNG picture", iconBytes({{16, 16, 16, 16, 32, 0, 40, true}}), false},
        {"the last byte of the pixels missing", iconBytes({{4, 4, 4, 4}}, 16 + 1), false},
        {"a side past the largest", iconBytes({{0, 2, 257, 2}}), false},
        {"no columns", iconBytes({{0, 2, 0, 2}}), false},
        {"no rows", iconBytes({{2, 0, 2, 0}}), false},
        {"a cursor", iconBytes({{16, 16, 16, 16}}, 0, 2), false},
        {"no pictures", iconBytes({}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!DecodePlainIcon(c.bytes).isNull(), c.plain) << c.what;
        EXPECT_EQ(DecodeSkinPicture(c.bytes, "ico"), iconByTheToolkit(c.bytes)) << c.what;
    }
    // Every icon the program ships, in its graphic packs and its skins, takes the direct way.
    const QString program = testenv::programFolder();
    int icons = 0;
    QDirIterator packs(program + QStringLiteral("Graphics"), {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
    while (packs.hasNext()) {
        hvSkinArchive archive;
        ASSERT_TRUE(archive.Bind(packs.next()));
        for (const QString& name : archive.EntryNames()) {
            if (!name.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive))
                continue;
            const QByteArray bytes = archive.Extract(name);
            const QImage plain = DecodePlainIcon(bytes);
            EXPECT_FALSE(plain.isNull()) << name.toStdString();
            EXPECT_EQ(plain, iconByTheToolkit(bytes)) << name.toStdString();
            ++icons;
        }
    }
    QDirIterator skins(program + QStringLiteral("Skins"), {QStringLiteral("*.ico")}, QDir::Files, QDirIterator::Subdirectories);
    while (skins.hasNext()) {
        QFile file(skins.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QImage plain = DecodePlainIcon(bytes);
        EXPECT_FALSE(plain.isNull()) << file.fileName().toStdString();
        EXPECT_EQ(plain, iconByTheToolkit(bytes)) << file.fileName().toStdString();
        ++icons;
    }
    EXPECT_GT(icons, 100);
}
