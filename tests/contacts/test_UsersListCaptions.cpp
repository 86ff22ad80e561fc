// The parent rows' captions as the English language file words them.
#include <QLocale>

#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"

#include <QFont>
#include <QFontMetrics>
#include "tests/contacts/ContactsFixture.h"
#include "client/parts/ChatLines.h"

namespace {

// The in-channel row names the current chat window by its caption: a private chat by the
// partner's name without the private mark, a channel by its name.
TEST_F(ContactsTest, TheInChannelRowNamesTheCurrentWindowByItsCaption)
{
    // Names sort in the user's collation; the lists' tests fix the user's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CreateMainUserList(*client);
    UsersListMain.Options.GroupsCustom = 0;
    UsersListMain.Options.OtherUsersVisible = 1;
    struct Window {
        QString name;
        QString expected;
    };
    for (const Window& w : {Window{QStringLiteral("&bob"), QStringLiteral("In bob (")},
                            Window{QStringLiteral("#lobby"), QStringLiteral("In #lobby (")}}) {
        client->chatLines().OpenChatWindow(w.name, ChatWindowOpening::Silent);
        ASSERT_TRUE(client->chatLines().SwitchChatWindow(w.name, false));
        ASSERT_EQ(client->chatLines().CurrentChatWindowName(), w.name);
        UsersListMain.Rebuild();
        ASSERT_NE(UsersListMain.InChannelNode, nullptr);
        const QString caption = UsersListMain.GetText(UsersListMain.InChannelNode, 0);
        EXPECT_TRUE(caption.startsWith(w.expected)) << caption.toStdString();
    }
}

}  // namespace

namespace {

// A parent row too long for the list keeps its count whole and shortens the words before it.
TEST(GroupRowText, TheCountStaysWholeWhenTheRowIsShortened)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics m(font);
    const QString row = QStringLiteral("In a channel with a long name (12)");
    const int whole = m.horizontalAdvance(row);
    const int count = m.horizontalAdvance(QStringLiteral(" (12)"));
    EXPECT_EQ(FitGroupRowText(row, m, whole), row) << "exactly as wide: whole";
    const QString shortened = FitGroupRowText(row, m, whole - 1);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("\u2026 (12)"))) << shortened.toStdString();
    EXPECT_LE(m.horizontalAdvance(shortened), whole - 1);
    EXPECT_EQ(FitGroupRowText(row, m, count), QStringLiteral("(12)")) << "no room for words: the count alone";
    const QString plain = QStringLiteral("A row without a count at its end");
    EXPECT_EQ(FitGroupRowText(plain, m, m.horizontalAdvance(plain) - 1),
              m.elidedText(plain, Qt::ElideRight, m.horizontalAdvance(plain) - 1));
}

}  // namespace
