#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "client/contacts/hvUsersList.h"
#include "client/shell/SkinFiles.h"
#include "tests/contacts/UsersListFixture.h"

namespace {

QImage Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

TEST_F(UsersListTest, ASkinWithoutDescriptionFilesGivesTheDefaults)
{
    QTemporaryDir skin;
    list->LoadSkin(skin.path() + QStringLiteral("/UserList/"));
    EXPECT_EQ(list->BackgroundStyle, QStringLiteral("tiled"));
    EXPECT_EQ(list->GroupBlend, 128.f);
    EXPECT_EQ(list->GroupColor, QColor(200, 200, 200));
    EXPECT_EQ(list->SelectionColor, QColor(0, 0, 255));
    EXPECT_EQ(list->GridLineColor, QColor(200, 200, 200));
    EXPECT_EQ(list->FontColor, QColor(0, 0, 0));
    EXPECT_EQ(list->OfflineColor, list->FontColor);
    EXPECT_EQ(list->SearchHeight, 16);
    EXPECT_EQ(tree->header()->height(), 17);
    EXPECT_EQ(list->BackgroundReady, 1);
}

TEST_F(UsersListTest, ListColoursAndTheSearchHeightComeFromTheSkin)
{
    QTemporaryDir skin;
    QDir(skin.path()).mkpath(QStringLiteral("UserList/Header"));
    QDir(skin.path()).mkpath(QStringLiteral("UserListSearch"));
    auto write = [&](const QString& rel, const QByteArray& text) {
        QFile f(skin.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("UserList/properties.ini"),
          "[Groups]\r\nBlendValue=40\r\nColor=RGB(10,20,30) // tint\r\n[Font]\r\nOfflineColor=RGB(128,128,128)\r\n"
          "[Background]\r\nDrawStyle=TopRight\r\n");
    write(QStringLiteral("UserList/Header/properties.ini"), "[Size]\r\nHeight=23\r\n");
    write(QStringLiteral("UserListSearch/properties.ini"), "[Size]\r\nHeight=21\r\n");
    list->LoadSkin(skin.path() + QStringLiteral("/UserList/"));
    EXPECT_EQ(list->GroupBlend, 40.f);
    EXPECT_EQ(list->GroupColor, QColor(10, 20, 30));
    EXPECT_EQ(list->OfflineColor, QColor(128, 128, 128));
    EXPECT_EQ(list->BackgroundStyle, QStringLiteral("topright"));
    EXPECT_EQ(tree->header()->height(), 23);
    EXPECT_EQ(list->SearchHeight, 21);
}

TEST_F(UsersListTest, ATopRightBackgroundMeetsTheRightEdgeAfterEveryResize)
{
    list->Background = Solid(40, 30, Qt::red);
    list->BackgroundStyle = QStringLiteral("topright");
    list->ApplyBackground();
    EXPECT_EQ(list->BackgroundOffsetX + 40, tree->viewport()->width());
    EXPECT_EQ(list->BackgroundOffsetY, 0);
    host->show();
    tree->resize(200, 300);
    EXPECT_EQ(list->BackgroundOffsetX + 40, tree->viewport()->width());
}

TEST_F(UsersListTest, HeaderPiecesArePreparedPerCellSizeAndEmptyPiecesDrawNothing)
{
    list->HeaderSource[0] = Solid(2, 2, Qt::red);     // left
    list->HeaderSource[2] = Solid(3, 2, Qt::blue);    // right
    list->HeaderSource[1] = QImage();                 // top: no pixels, tiled
    list->HeaderSource[8] = Solid(4, 4, Qt::green);   // background
    for (int k = 0; k < 9; ++k)
        list->HeaderStyles[k] = QStringLiteral("tiled");
    list->PrepareHeaderImages(30, 17);
    EXPECT_EQ(list->HeaderPreparedWidth, 30);
    EXPECT_EQ(list->HeaderPrepared[8].size(), QSize(25, 17));
    EXPECT_EQ(list->HeaderPrepared[0].size(), QSize(2, 17));
    EXPECT_EQ(QColor(list->HeaderPrepared[8].pixel(24, 16)), QColor(Qt::green));  // tiled to the corner
    EXPECT_TRUE(list->HeaderPrepared[1].isNull());

    // A cell narrower than its two borders keeps the pieces of the last size that fitted.
    list->PrepareHeaderImages(4, 17);
    EXPECT_EQ(list->HeaderPreparedWidth, 30);

    QImage cell(30, 17, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    list->PaintHeaderCell(p, QRect(0, 0, 30, 17));
    p.end();
    EXPECT_EQ(QColor(cell.pixel(0, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(cell.pixel(10, 5)), QColor(Qt::green));
    EXPECT_EQ(QColor(cell.pixel(29, 5)), QColor(Qt::blue));
}

}  // namespace
