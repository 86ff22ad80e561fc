// The skinned image button: three pictures switched by the pointer and the left button, scaled
// copies only where the display size differs, and the owner's click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include "client/media/hvSpeedButton.h"

namespace {

// Each picture is filled with one colour, so a single pixel tells which of them is shown, also
// after scaling.
QImage picture(QColor colour, int size = 24)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Members are destroyed in reverse order, so the button goes first, while its pictures and the
// owner widget still exist. The button sits at (40, 40) and the pointer at (0, 0), so no real
// enter event can change the picture during a test.
struct SpeedButton : ::testing::Test {
    void SetUp() override
    {
        owner.resize(100, 100);
        button = std::make_unique<hvSpeedButton>(&owner);
        button->SetImages(normal, &hover, &pressed);
        // Away from the pointer, which rests in the corner.
        button->Control->move(40, 40);
        QCursor::setPos(owner.mapToGlobal(QPoint(0, 0)));
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    // The colour the control shows now.
    QColor Shown() const { return button->Control->pixmap().toImage().pixelColor(2, 2); }
    QWidget owner;
    QImage normal = picture(Qt::gray), hover = picture(Qt::yellow), pressed = picture(Qt::darkBlue);
    std::unique_ptr<hvSpeedButton> button;
};

}  // namespace

TEST_F(SpeedButton, ThePointerAndTheLeftButtonSwitchThePictures)
{
    EXPECT_EQ(button->Control->size(), QSize(24, 24));
    EXPECT_EQ(Shown(), QColor(Qt::gray));
    // The handlers are called directly, so this tests the switching alone, without Qt's event
    // delivery. After the release the pointer still counts as over the button, hence yellow and
    // not gray.
    button->MouseEnter();
    EXPECT_EQ(Shown(), QColor(Qt::yellow));
    button->MouseDown();
    EXPECT_TRUE(button->Pressed);
    EXPECT_EQ(Shown(), QColor(Qt::darkBlue));
    button->MouseUp();
    EXPECT_EQ(Shown(), QColor(Qt::yellow));
    button->MouseLeave();
    EXPECT_EQ(Shown(), QColor(Qt::gray));
}

TEST_F(SpeedButton, ReleasingAfterThePointerLeftShowsTheRestingPicture)
{
    button->MouseEnter();
    button->MouseDown();
    // The pointer leaves while the button is held. The release must then go by Hover, which is
    // already false, and not fall back to the hover picture.
    button->MouseLeave();
    button->MouseUp();
    EXPECT_FALSE(button->Hover);
    EXPECT_EQ(Shown(), QColor(Qt::gray));
}

TEST_F(SpeedButton, OnlyTheLeftButtonPressesAndOnlyAReleaseOverItClicks)
{
    int clicks = 0;
    button->Control->OnClick = [&] { ++clicks; };
    // Real mouse events go through the control here, because the choice between left and right is
    // made before the handlers are reached.
    QTest::mousePress(button->Control, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->Pressed);
    EXPECT_NE(Shown(), QColor(Qt::darkBlue));
    QTest::mouseRelease(button->Control, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    QTest::mousePress(button->Control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->Pressed);
    EXPECT_EQ(Shown(), QColor(Qt::darkBlue));
    QTest::mouseRelease(button->Control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    // Pressed on it, released away from it: no click.
    QTest::mousePress(button->Control, Qt::LeftButton, {}, QPoint(5, 5));
    // The position is relative to the control, which is 24 pixels wide and high, so (50, 50) lies
    // outside it. The count stays at the 1 from the full click before.
    QTest::mouseRelease(button->Control, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButton, TheNaturalSizeKeepsNoScaledCopiesAndAnotherSizeMakesThem)
{
    // 24x24 is the size of the pictures themselves, so they can be shown as they are and the three
    // pointers stay null. Code that uses a scaled copy must allow for that.
    button->SetSize(24, 24);
    EXPECT_EQ(button->NormalScaled, nullptr);
    EXPECT_EQ(button->HoverScaled, nullptr);
    EXPECT_EQ(button->PressedScaled, nullptr);
    EXPECT_EQ(button->Control->size(), QSize(24, 24));
    button->SetSize(20, 20);
    // Fatal checks, since the copies are dereferenced next and a null pointer would end the whole
    // test program.
    ASSERT_NE(button->NormalScaled, nullptr);
    ASSERT_NE(button->PressedScaled, nullptr);
    EXPECT_EQ(button->NormalScaled->size(), QSize(20, 20));
    EXPECT_EQ(button->Control->size(), QSize(20, 20));
    EXPECT_EQ(button->Control->pixmap().size(), QSize(20, 20));
    button->MouseDown();
    EXPECT_EQ(button->Control->pixmap().size(), QSize(20, 20));
    EXPECT_EQ(Shown(), QColor(Qt::darkBlue));
    // Back at the natural size the copies go.
    button->SetSize(24, 24);
    EXPECT_EQ(button->NormalScaled, nullptr);
    EXPECT_EQ(button->Control->size(), QSize(24, 24));
}

TEST_F(SpeedButton, AMissingHoverOrPressedPictureIsTheRestingOne)
{
    // This replaces the three pictures given in SetUp, so the earlier yellow and dark blue must
    // not show up again.
    button->SetImages(normal);
    button->MouseEnter();
    EXPECT_EQ(Shown(), QColor(Qt::gray));
    button->MouseDown();
    EXPECT_EQ(Shown(), QColor(Qt::gray));
}
