/*
 * Checks the table of text and paragraph styles behind the viewer as it is filled, given a font
 * and given colours. SetDesignStyles lays down the fixed styles, CreateTextStyles appends the
 * generated ones after them, and ApplyFont and ApplyColors then change the entries in place. The
 * order matters: the generated styles are expected at indexes following the designed ones, and are
 * looked up by names made of a family and its marks.
 */
#include "historyviewer/ViewerStyles.h"
#include "richview/RVStyle.h"

#include <gtest/gtest.h>

using namespace ViewerStyles;

TEST(ViewerStyles, FortyFiveGeneratedStylesFollowTheDesignedOnes)
{
    RVStyle style;
    SetDesignStyles(style);
    ASSERT_EQ(style.TextStyleCount(), 9);
    ASSERT_EQ(style.ParaStyleCount(), 6);
    // Three families times the 15 non-empty mixes of B, I, U and S give 45, and 9 + 45 = 54. The
    // family blocks begin at 9, 24 and 39.
    CreateTextStyles(style);
    ASSERT_EQ(style.TextStyleCount(), 54);
    EXPECT_EQ(style.TextStyle(9).StyleName, ":PLAIN: :B:");
    EXPECT_EQ(style.TextStyle(14).StyleName, ":PLAIN: :B: :I: :U:");   // B+I+U is the sixth combination
    EXPECT_EQ(style.TextStyle(23).StyleName, ":PLAIN: :S:");
    EXPECT_EQ(style.TextStyle(24).StyleName, ":SYSTEM: :B:");
    EXPECT_EQ(style.TextStyle(39).StyleName, ":URL: :B:");
    EXPECT_EQ(style.TextStyle(53).StyleName, ":URL: :S:");
    // Link styles are underlined and jump styles whatever their name says.
    EXPECT_TRUE(style.TextStyle(53).Underline);
    EXPECT_TRUE(style.TextStyle(53).Jump);
    EXPECT_FALSE(style.TextStyle(24).Jump);
    EXPECT_FALSE(style.TextStyle(24).Standard);
    EXPECT_EQ(FindTextStyle(style, Plain, true, false, true, false), style.FindTextStyleByName(":PLAIN: :B: :U:"));
    EXPECT_EQ(FindTextStyle(style, Url, false, false, false, false), 2);
    // The error family has only its base style: with any mark there is no style of that name,
    // which gives style 0.
    EXPECT_EQ(FindTextStyle(style, Error, false, false, false, false), 3);
    EXPECT_EQ(FindTextStyle(style, Error, true, true, false, false), 0);
    EXPECT_EQ(FindTextStyle(style, Error, false, false, false, true), 0);
}

TEST(ViewerStyles, FontReachesEveryStyleAndNamedPartsStay)
{
    RVStyle style;
    SetDesignStyles(style);
    CreateTextStyles(style);
    QFont font("DejaVu Sans");
    font.setPointSize(13);
    font.setItalic(true);
    ApplyFont(style, font);
    for (int i = 0; i < style.TextStyleCount(); ++i) {
        EXPECT_EQ(style.TextStyle(i).FontName, "DejaVu Sans") << i;
        EXPECT_EQ(style.TextStyle(i).Size, 13) << i;
        EXPECT_TRUE(style.TextStyle(i).Italic) << i;
    }
    // The font is not bold, so Bold here comes from the mark in the style's name.
    const int bold = style.FindTextStyleByName(":SYSTEM: :B:");
    EXPECT_TRUE(style.TextStyle(bold).Bold);
    EXPECT_FALSE(style.TextStyle(0).Bold);
    EXPECT_TRUE(style.TextStyle(2).Underline);
    font.setItalic(false);
    ApplyFont(style, font);
    EXPECT_FALSE(style.TextStyle(0).Italic);
    EXPECT_TRUE(style.TextStyle(style.FindTextStyleByName(":PLAIN: :I:")).Italic);
}

TEST(ViewerStyles, ColoursGoToDesignedStylesAndFamilies)
{
    RVStyle style;
    SetDesignStyles(style);
    CreateTextStyles(style);
    sColors c = DefaultColors();
    // TColor keeps red in its lowest byte, so 0x123456 reads back as red 0x56, green 0x34, blue
    // 0x12.
    c.c[1] = 0x123456;   // message background
    c.c[2] = 0x0000FF;   // text: red in TColor
    c.c[4] = 0x00FF00;   // link: green
    const QColor background = ApplyColors(style, c);
    EXPECT_TRUE(background.isValid());
    EXPECT_EQ(style.ParaStyle(3).BackgroundColor, QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(style.ParaStyle(5).BackgroundColor, QColor(0x56, 0x34, 0x12));
    // An invalid colour means that no background was set on this paragraph style.
    EXPECT_FALSE(style.ParaStyle(0).BackgroundColor.isValid());
    EXPECT_EQ(style.TextStyle(0).Color, QColor(255, 0, 0));
    EXPECT_EQ(style.TextStyle(style.FindTextStyleByName(":PLAIN: :B: :I:")).Color, QColor(255, 0, 0));
    EXPECT_EQ(style.TextStyle(style.FindTextStyleByName(":URL: :U:")).Color, QColor(0, 255, 0));
    // Designed styles from 6 on keep their own colours.
    EXPECT_EQ(style.TextStyle(6).Color, QColor(Qt::red));
    EXPECT_EQ(style.TextStyle(4).Color, TColorToQColor(c.c[6]));
}
