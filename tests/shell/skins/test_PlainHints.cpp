// The hints of the skinned main window that show another user's or the server's text (a link's
// text in the chat view, the topic panel, a cut tab's channel name, a user's state in the user
// list) show its characters as typed: never a picture read from a file, never a bold tag.
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatPart.h"
#include "client/chat/ChatStores.h"
#include "client/chat/hvChanVis.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/ChatLines.h"
#include "client/parts/Links.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/SkinImage.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvBtPanel.h"
#include "client/shell/hvGraphics.h"
#include "richview/RichView.h"
#include "tests/support/ShownAsTyped.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds a whole skinned main window, drives it with server packets put together by hand, and
// reads the hints it gives at chosen points. The fixture starts from cleared global stores and a
// temporary data folder, and its packet helpers all end in one dispatch call, so the window
// changes through its own packet handling. The test announces two users, joins a channel, sends a
// chat line and then a state text, in that order, because each packet refers to what the earlier
// ones set up. It collects one point per kind of hint and checks them together at the end.
class PlainHints : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // These stores are global and outlive a test, so they are cleared here as well as in
        // TearDown.
        Application.ResetForTest();
        WindowPlaces[1] = sWindowPlace();
        ChatUsers.Clear();
        Channels.Init();
        Accounts.CurrentLogin = QStringLiteral("me");
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
        // Any message box is answered with OK at once, so the test does not wait for a click.
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        form->shellSettingsPart().PanelSizeUserList = 200;
        form->shellSettingsPart().PanelSizeInput = 60;
        form->shellSkinPart().CreatePanelButtons();
        form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
        ASSERT_TRUE(form->shellSkinPart().SkinApplied);
        form->resize(900, 600);
        form->show();
        // Delivers the events posted by the resize and the show before the layout is worked out
        // again.
        QCoreApplication::processEvents();
        form->shellSkinPart().RelayoutMainWindow(true);
        // The user list as the start-up makes it.
        CreateMainUserList(*hvLinks::OfMainForm());
        QCoreApplication::processEvents();
        form->sessionPart().OutOfSession = false;
        form->connectionPart().Connected = true;
        form->connectionPart().PacketCapture = [](int, const QByteArray&) {};
    }
    // Runs even when an assertion in SetUp stopped it early; form may then still be null, which
    // delete accepts. The global pointer is cleared only after the delete, so it still points to
    // the window while the destructor starts.
    void TearDown() override
    {
        QToolTip::hideText();
        SetMessageBoxHook(nullptr);
        delete form;
        fChatClient = nullptr;
        ChatUsers.Clear();
        Channels.Init();
        Accounts.CurrentLogin.clear();
        WindowPlaces[1] = sWindowPlace();
        Application.ResetForTest();
    }
    // Puts the code byte in front of the payload, so callers build only what follows it: code 20
    // gives a body of 0x14 and then the payload.
    void Dispatch(int code, const QByteArray& payload)
    {
        QByteArray body;
        AppendByte(body, code);
        body += payload;
        hvDataGet data;
        data.SetData(body);
        form->sessionPart().DispatchServerPacket(data);
    }
    // A user coming online as the server's code 20 announces him.
    void AddOnline(const QString& name)
    {
        QByteArray p;
        AppendWord(p, 0);
        AppendByte(p, 0x11);
        AppendWord(p, 595);
        AppendStringW8(p, name);
        // The length 4 is needed because the bytes contain zeros; without it the array would end
        // after the first byte.
        AppendStringA8(p, QByteArray("\x0A\x00\x00\x07", 4));
        AppendByte(p, 0);
        AppendByte(p, 1);
        Dispatch(20, p);
    }
    // Joins a channel as the server's code 12 does, with the online users at these places in it.
    void Join(const QString& name, const QString& topic, std::vector<int> members)
    {
        QByteArray p;
        AppendByte(p, 0);
        AppendStringW8(p, name);
        AppendByte(p, 0);
        AppendByte(p, 0);
        AppendStringW8(p, topic);
        AppendStringW8(p, QStringLiteral("bob"));
        AppendDouble(p, 45000.5);
        AppendStringA16(p, QByteArray());
        // The member list is a block of its own inside the packet: a count, then one word per
        // member. For {0, 1} the words are 2, 0, 1.
        QByteArray m;
        AppendWord(m, int(members.size()));
        for (int x : members)
            AppendWord(m, x);
        AppendStringA24(p, m);
        Dispatch(12, p);
    }
    // Where in the view the item lies (viewport coordinates); (-1,-1) when nowhere.
    static QPoint PointOfItem(RichView* view, int item)
    {
        // Tries every second pixel, row by row from the top, and returns the first hit, which lies
        // at the item's upper edge. The view must be formatted before this is called.
        for (int y = 1; y < view->viewport()->height(); y += 2)
            for (int x = 1; x < view->viewport()->width(); x += 2)
                if (view->HitTest(QPoint(x, y)).item == item)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }

    // Destroyed with the fixture, after TearDown has deleted the window that uses the folder.
    QTemporaryDir dir;
    TfChatClient* form = nullptr;
};

TEST_F(PlainHints, OtherPeoplesTextsInTheMainWindowsHintsShowAsTyped)
{
    for (const QString& typed : {shown::PictureText, shown::BoldText}) {
        SCOPED_TRACE(typed.toStdString());
        AddOnline(QStringLiteral("me"));
        AddOnline(QStringLiteral("bob"));
        // A name long enough that its tab shows it cut, and the whole name in the tab's hint.
        const QString channel = QStringLiteral("#") + typed + QString(60, QLatin1Char('n'));
        // Places 0 and 1 are "me" and "bob", in the order they were announced above.
        Join(channel, typed, {0, 1});
        ASSERT_EQ(ChanVis.GetCurrentName(), channel);
        QCoreApplication::processEvents();
        struct sSource {
            const char* what;
            QWidget* widget;
            QPoint at;
        };
        // The topic panel has to stay the first entry, since the picture saved below is taken from
        // sources[0].
        std::vector<sSource> sources;

        // The topic panel.
        ASSERT_NE(MainGraphics.topicPanel.image, nullptr);
        sources.push_back({"topic panel", MainGraphics.topicPanel.image, MainGraphics.topicPanel.image->rect().center()});

        // The channel's tab.
        const hvChanVis::sChanVisBase* tab = ChanVis.Find(channel);
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->TabCenter.data(), nullptr);
        sources.push_back({"tab", tab->TabCenter.data(), tab->TabCenter->rect().center()});

        // A link whose text is the peer's.
        QByteArray line;
        AppendByte(line, 0);
        AppendStringW8(line, QStringLiteral("bob"));
        AppendStringW8(line, channel);
        AppendWord(line, 7);
        AppendStringA16(line, CompressString(StringWToBin(QStringLiteral("see [url=http://example.com/]") + typed
                                                          + QStringLiteral("[/url]"))));
        Dispatch(13, line);
        RichView* view = form->chatPart().FindChatView(channel);
        ASSERT_NE(view, nullptr);
        view->Format();
        int link = -1;
        // Stops at the first item whose tag holds a link target; the plain word "see" before the
        // link has none and is passed over.
        for (int i = 0; i < view->ItemCount() && link < 0; ++i)
            if (!MarkupWriter::LinkTarget(view->GetItemTag(i)).isEmpty())
                link = i;
        ASSERT_GE(link, 0);
        const QPoint onLink = PointOfItem(view, link);
        ASSERT_GE(onLink.x(), 0);
        sources.push_back({"link in the chat view", view->viewport(), onLink});

        // The user list's row of a user whose state text is the peer's.
        QByteArray state;
        AppendStringW8(state, QStringLiteral("bob"));
        AppendStringW8(state, typed);
        AppendByte(state, 255);
        Dispatch(49, state);
        QCoreApplication::processEvents();
        hvUsersTree* list = UsersListMain.Tree;
        ASSERT_NE(list, nullptr);
        const hvUsersList::Node* node = UsersListMain.FindNode(QStringLiteral("bob"));
        ASSERT_NE(node, nullptr);
        const QModelIndex bob = UsersListMain.IndexOf(node);
        ASSERT_TRUE(bob.isValid());
        // visualRect gives viewport coordinates, so the point is paired with the viewport and not
        // with the tree itself.
        sources.push_back({"user list", list->viewport(), list->visualRect(bob).center()});

        for (const sSource& s : sources) {
            SCOPED_TRACE(s.what);
            const QString hint = shown::HintAt(s.widget, s.at);
            // The hint may hold more than the typed text, as the tab's does with its "#" and the
            // n's. Had the tags been taken as markup, they would be missing from the hint and the
            // search would fail.
            EXPECT_TRUE(hint.contains(typed)) << hint.toStdString();
            // Qt's text documents put this character where an image stands, so finding it means
            // the picture tag was obeyed.
            EXPECT_FALSE(hint.contains(QChar::ObjectReplacementCharacter)) << "a picture was read";
        }
        // The topic's hint as the user sees it, saved beside the test programs for the eye.
        QHelpEvent help(QEvent::ToolTip, sources[0].at, sources[0].widget->mapToGlobal(sources[0].at));
        // sendEvent returns after the event is handled, so the hint's label can be looked for
        // right away among the top-level widgets.
        QApplication::sendEvent(sources[0].widget, &help);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible()) {
                const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
                QDir().mkpath(out);
                // The picture text is saved as number 1 and the bold text as number 2; no check
                // depends on these files.
                w->grab().save(out + QStringLiteral("topic-hint-%1.png").arg(typed == shown::BoldText ? 2 : 1));
            }
        QToolTip::hideText();
        // The window is closed while its channel still exists, then both stores are emptied, so
        // the second round's users take places 0 and 1 again.
        form->chatLines().CloseChatWindow(channel, false);
        Channels.Init();
        ChatUsers.Clear();
    }
}

}  // namespace
