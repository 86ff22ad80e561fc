// The icon-size pictures of the main-window page and the server's announcement of stored channel
// messages (command 91, sub-code 2), which brings out the dialog's box for them.
#include "tests/shell/options/OptionsFixture.h"

#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include "client/shell/ShellSettingsPart.h"

namespace {

using OptionsPictures = OptionsFixture;

}  // namespace

// Walks the three sizes in one table, so each picture is checked for its pixels, its dimensions
// and the radio button it stands for. SelectPage comes after show, so the clicks go to labels on
// the page in view.
TEST_F(OptionsPictures, IconSizePicturesShowTheListIconAndChooseTheirRadio)
{
    options->FillControls();
    options->show();
    options->SelectPage(pgMainWindowView);
    const struct {
        const char* picture;
        const char* radio;
        int side;
    } sizes[] = {{"imIconUser16", "rbUserList16", 16}, {"imIconUser24", "rbUserList24", 24}, {"imIconUser32", "rbUserList32", 32}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.picture);
        auto* picture = static_cast<QLabel*>(options->Control(s.picture));
        ASSERT_NE(picture, nullptr);
        // The graphic pack's user icon of that size.
        const QPixmap shown = picture->pixmap();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(s.side, s.side));
        // mid(6) cuts off "imIcon", so "imIconUser24" asks the pack for "User24". Both sides are
        // converted to one pixel format, so a mere difference in storage cannot fail the
        // comparison.
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                  MainGraphics.GetIcon(QStringLiteral("UserList"), QString::fromLatin1(s.picture).mid(6))
                      .convertToFormat(QImage::Format_ARGB32));
        QTest::mouseClick(picture, Qt::LeftButton);
        EXPECT_TRUE(static_cast<QRadioButton*>(options->Control(s.radio))->isChecked());
    }
    // The loop ends with 32 pixels chosen. Apply may stay disabled only if the stored size is
    // already 2, since the choice is then no change.
    EXPECT_TRUE(options->btApply->isEnabled() || client->shellSettingsPart().MainSettings().UserListItemSize == 2);
    options->close();
}

TEST_F(OptionsPictures, APictureLeavesASizeTheServerLockedAlone)
{
    options->FillControls();
    options->show();
    // The lock arrives while the dialog is already showing. The assertion after it makes sure 16
    // is the checked size before the click; otherwise an unchanged radio button would prove
    // nothing.
    Dispatch(92, Command92({{10046, 0, {}}}, 0));
    ASSERT_TRUE(static_cast<QRadioButton*>(options->Control("rbUserList16"))->isChecked());
    QTest::mouseClick(static_cast<QLabel*>(options->Control("imIconUser32")), Qt::LeftButton);
    EXPECT_TRUE(static_cast<QRadioButton*>(options->Control("rbUserList16"))->isChecked());
    EXPECT_FALSE(static_cast<QRadioButton*>(options->Control("rbUserList32"))->isChecked());
    options->close();
}

TEST_F(OptionsPictures, StoredMessagesAnnouncementShowsItsBoxBelowTheStateLines)
{
    options->FillControls();
    options->show();
    options->SelectPage(pgChannelsView);
    QWidget* page = options->Pages[pgChannelsView];
    // Forces the pending layout now, so the height and top read below are settled values to
    // measure the growth against.
    page->layout()->activate();
    auto* box = options->cbPublicChannelsPreviousMessages;
    QWidget* group = options->Control("gbChannelsView");
    QWidget* below = options->Control("GroupBox23");
    const int groupHeight = group->height();
    const int belowTop = below->y();
    ASSERT_TRUE(box->isHidden());

    // Sub-code 2 carries nothing more.
    Dispatch(91, QByteArray(1, '\x02'));
    page->layout()->activate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->isHidden());
    QWidget* stateLines = options->Control("cbSystemMesVisible3");
    EXPECT_GT(box->y(), stateLines->y()) << "one row below the state-change box";
    EXPECT_EQ(box->x(), options->Control("cbShowPictures")->x());
    EXPECT_GT(group->height(), groupHeight) << "the group grows to hold it";
    // Compares two differences and not fixed pixels: if the group grows by 20, the box below must
    // move down by 20, whatever the font or style.
    EXPECT_EQ(below->y() - belowTop, group->height() - groupHeight) << "what lies below moves down by the growth";
    // A second announcement changes nothing; the box now belongs to the change test and Apply.
    const int grown = group->height();
    Dispatch(91, QByteArray(1, '\x02'));
    page->layout()->activate();
    EXPECT_EQ(group->height(), grown);
    box->setChecked(false);
    options->btApplyClick();
    const auto sent241 = SentWith(241);
    ASSERT_EQ(sent241.size(), 1u);
    // The length 2 is given because the first byte is zero and would otherwise end the string,
    // leaving an empty array.
    EXPECT_EQ(sent241[0], QByteArray("\x00\x08", 2));
    options->close();
}
