// The parent rows' captions as the English language file words them.
#include <QLocale>

#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "tests/contacts/ContactsFixture.h"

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
        client->OpenChatWindow(w.name, 0);
        ASSERT_TRUE(client->SwitchChatWindow(w.name, false));
        ASSERT_EQ(client->CurrentChatWindowName(), w.name);
        UsersListMain.Rebuild();
        ASSERT_NE(UsersListMain.InChannelNode, nullptr);
        const QString caption = UsersListMain.GetText(UsersListMain.InChannelNode, 0);
        EXPECT_TRUE(caption.startsWith(w.expected)) << caption.toStdString();
    }
}

}  // namespace
