// Hints and window titles made from outside text show its characters as typed.
#include "platform/PlainText.h"
#include "tests/support/ShownAsTyped.h"

#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(PlainHint, ShowsEveryTextAsTyped)
{
    const QString cases[] = {
        shown::PictureText,
        shown::BoldText,
        QStringLiteral("plain words"),
        QStringLiteral("a < b and c > d"),
        QStringLiteral("a&lt;b"),                       // an entity Qt would decode
        QStringLiteral("<p>two\nlines</p>"),
        QStringLiteral("<i>x</i>\r\nsecond\rthird"),
        QStringLiteral("<b>x</b>  two  blanks\tand a tab"),
        QStringLiteral("&amp; <a href=\"file:///etc/passwd\">y</a>"),
        QStringLiteral("first line\n<b>markup on the second</b>"),
        QString(),
    };
    for (const QString& typed : cases) {
        SCOPED_TRACE(typed.toStdString());
        QString expected = typed;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString hint = PlainHint(typed);
        EXPECT_EQ(shown::AsRead(hint), expected);
        // A text Qt shows plain anyway stays as it is.
        if (!Qt::mightBeRichText(typed))
            EXPECT_EQ(hint, typed);
    }
}

// The hint a widget shows through Qt's own tool tip, not only the text handed to it.
TEST(PlainHint, AWidgetsHintShowsThePictureTagAsTyped)
{
    QWidget w;
    w.resize(100, 40);
    w.show();
    for (const QString& typed : {shown::PictureText, shown::BoldText}) {
        w.setToolTip(PlainHint(typed));
        EXPECT_EQ(shown::HintAt(&w, QPoint(10, 10)), typed);
    }
}

TEST(PlainTitle, AWindowTitleKeepsItsPlaceholderLikeText)
{
    const QString cases[] = {
        QStringLiteral("Adm[*]in"), QStringLiteral("[*]"), QStringLiteral("[*][*]"), QStringLiteral("a[*]b[*]c"),
        QStringLiteral("[[*]]"), QStringLiteral("plain"), QStringLiteral("[*"),
    };
    QWidget w;
    w.winId();
    ASSERT_NE(w.windowHandle(), nullptr);
    for (const QString& typed : cases) {
        SCOPED_TRACE(typed.toStdString());
        for (bool modified : {false, true}) {
            w.setWindowTitle(PlainTitle(typed));
            w.setWindowModified(modified);
            EXPECT_EQ(w.windowHandle()->title(), typed) << modified;
        }
    }
}
