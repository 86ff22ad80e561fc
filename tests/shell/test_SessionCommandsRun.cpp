// The main window's session commands in a real run: the real start-up with the default skin, the
// connection to the test peer, and the user's clicks on the skinned window. The topic field and
// its menu, the user lists following the current chat window and the mouse wheel, the contact-group
// entries the server offers or withdraws, the login item under a login template, the profile
// editor closed with its account, and the envelope button while nothing can write a message.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/UserMenu.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/chat/TfChangeTopic.h"
#include "client/mainform/FormCreation.h"
#include "client/mainform/ProgramEntry.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/hvCryptClient.h"
#include "client/shell/SkinImage.h"
#include "client/mainform/TfOptions.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "platform/SingleInstance.h"
#include "richview/RichView.h"
#include "tests/mainform/StartupTestSupport.h"
#include "tests/shell/RunningClientFixture.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestPeer.h"
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/contacts/ContactsPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "tests/support/MainFormParts.h"

namespace {

// Code 12 in mode 0 (the client asked for it, so it becomes current): the channel's flags, its
// topic and its members by position in the online list.
QByteArray sessionJoin(const QString& channel, int flags, const QString& topic, const std::vector<int>& members)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, channel);
    AppendByte(p, flags);
    AppendByte(p, 3);
    AppendStringW8(p, topic);
    AppendStringW8(p, QStringLiteral("ann"));
    AppendDouble(p, 46000.5);
    AppendStringA16(p, QByteArray());
    QByteArray m;
    AppendWord(m, int(members.size()));
    for (int x : members)
        AppendWord(m, x);
    AppendStringA24(p, m);
    return p;
}

QByteArray topicRequest(const QString& channel, const QString& topic)
{
    return ByteToBin(0) + PackStringW8(channel) + PackStringW8(topic);
}

// A notch (or part of one) of the wheel over a widget at a point of it.
void turnWheel(QWidget* widget, const QPoint& at, int delta)
{
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

QStringList childNames(const hvUsersList::Node* parent)
{
    QStringList names;
    if (parent)
        for (const hvUsersList::Node* n : parent->Children)
            names.append(n->Data.Name);
    names.sort();
    return names;
}

class SessionCommandsRun : public RunningClientTest {
protected:
    void PrepareProgramFolder() override
    {
        StartupFolders::copyFolder(folders.builtProgramFolder() + "Skins/Modern", folders.programFolder + "Skins/Modern");
    }
    void TearDown() override
    {
        RunningClientTest::TearDown();
        ServerGroupsMode = 0;
    }
    // A logged-in session: Tester, ann and bob online, the session begun.
    void StartSession(const QStringList& others = {QStringLiteral("ann"), QStringLiteral("bob")})
    {
        Start();
        LogIn();
        peer.SendCommand(17, UserList(QStringList{QStringLiteral("Tester")} + others));
        peer.SendCommand(33, QByteArray());
        ASSERT_TRUE(testpeer::PumpUntil([] { return !sessionPart().OutOfSession && ChatUsers.Count >= 3; }));
    }
    void JoinAndWait(const QString& channel, int flags, const QString& topic, const std::vector<int>& members)
    {
        peer.SendCommand(12, sessionJoin(channel, flags, topic, members));
        ASSERT_TRUE(testpeer::PumpUntil([channel] { return ChanVis.GetCurrentName() == channel; }));
    }
    // Runs act on the topic dialog once it is shown; whatever happens, the dialog ends.
    void WhenTopicDialogShows(const std::function<void()>& act)
    {
        dialogSeen = false;
        // Both timers belong to this test: one still pending when it ends never fires in the next.
        QTimer::singleShot(0, &testTimers, [this, act] {
            testpeer::PumpUntil([] { return fChangeTopic.IsVisible(); }, 5000);
            dialogSeen = fChangeTopic.IsVisible();
            if (dialogSeen)
                act();
        });
        QTimer::singleShot(8000, &testTimers, [] {
            if (fChangeTopic.IsVisible())
                fChangeTopic->reject();
        });
    }
    void ClickTopicField(Qt::MouseButton button = Qt::LeftButton)
    {
        SkinImage* field = MainGraphics.topicPanel.image;
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, button, {}, QPoint(field->width() / 2, field->height() / 2));
    }
    // Opens the topic menu the way a right click on the field does and clicks one of its items.
    void ClickTopicMenuItem(const char* name)
    {
        SkinImage* field = MainGraphics.topicPanel.image;
        QMenu* menu = chatPart().ChatMenuOf(ChatPart::ChatMenu::Topic);
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(field, &open);
        ASSERT_TRUE(testpeer::PumpUntil([menu] { return menu->isVisible(); }, 3000));
        QAction* item = menu->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        if (!item->isEnabled()) {
            menu->hide();
            clickedDisabled = true;
            return;
        }
        clickedDisabled = false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    bool dialogSeen = false;
    QObject testTimers;
    bool clickedDisabled = false;
};

TEST_F(SessionCommandsRun, TheTopicFieldAndItsMenuChangeAndDeleteTheTopicThroughTheServer)
{
    StartSession();
    JoinAndWait(QStringLiteral("#room"), 0, QStringLiteral("Old topic"), {0, 1});
    ASSERT_TRUE(chatPart().TopicActionsEnabled);

    // A left click on the field asks for the new topic, offering the old one.
    QString offered;
    WhenTopicDialogShows([&offered] {
        offered = fChangeTopic->Edit->text();
        fChangeTopic->grab().save(QStringLiteral("/tmp/fix29a-topic-dialog.png"));
        fChangeTopic->Edit->setText(QStringLiteral("Fresh topic"));
        QTest::mouseClick(fChangeTopic->btOK, Qt::LeftButton);
    });
    ClickTopicField();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(offered, QStringLiteral("Old topic"));
    PeerFrame sent;
    ASSERT_TRUE(peer.TakePacket(227, &sent));
    EXPECT_EQ(sent.payload, topicRequest(QStringLiteral("#room"), QStringLiteral("Fresh topic")));

    // Change... of the menu opens the same dialog; Cancel sends nothing, a right click on the
    // field opens no dialog at all.
    WhenTopicDialogShows([] { QTest::mouseClick(fChangeTopic->btCancel, Qt::LeftButton); });
    ClickTopicMenuItem("miTopicChange");
    ASSERT_TRUE(testpeer::PumpUntil([this] { return dialogSeen && !fChangeTopic->isVisible(); }, 10000));
    ClickTopicField(Qt::RightButton);
    testpeer::PumpFor(100);
    EXPECT_FALSE(fChangeTopic->isVisible());

    // Delete sends the empty topic.
    ClickTopicMenuItem("miTopicClear");
    EXPECT_FALSE(clickedDisabled);
    ASSERT_TRUE(peer.TakePacket(227, &sent));
    EXPECT_EQ(sent.payload, topicRequest(QStringLiteral("#room"), QString()));
}

TEST_F(SessionCommandsRun, ATopicOnlyManagersMaySetStaysAsItIsForOthers)
{
    StartSession();
    JoinAndWait(QStringLiteral("#locked"), 0x04, QStringLiteral("Rules"), {0, 1});
    WhenTopicDialogShows([] { fChangeTopic->reject(); });
    ClickTopicField();
    testpeer::PumpFor(300);
    EXPECT_FALSE(dialogSeen) << "no dialog for a topic the user may not set";
    ClickTopicMenuItem("miTopicClear");
    EXPECT_TRUE(clickedDisabled);
    chatPart().ClearCurrentTopic();
    // A channel without the flag takes the change from anyone.
    JoinAndWait(QStringLiteral("#open"), 0, QStringLiteral("Free"), {0});
    ClickTopicMenuItem("miTopicClear");
    PeerFrame sent;
    ASSERT_TRUE(peer.TakePacket(227, &sent));
    EXPECT_EQ(sent.payload, topicRequest(QStringLiteral("#open"), QString())) << "nothing went for #locked";
}

TEST_F(SessionCommandsRun, SwitchingTabsSplitsTheUserListsByTheNewChannel)
{
    StartSession({QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cid")});
    JoinAndWait(QStringLiteral("#a"), 0, QString(), {0, 1});
    JoinAndWait(QStringLiteral("#b"), 0, QString(), {0, 2, 3});
    ASSERT_NE(UsersListMain.InChannelNode, nullptr);
    EXPECT_EQ(childNames(UsersListMain.InChannelNode), (QStringList{"Tester", "bob", "cid"}));

    SkinImage* tab = ChanVis.Find(QStringLiteral("#a"))->TabCenter;
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(ChanVis.GetCurrentName(), QStringLiteral("#a"));
    EXPECT_EQ(childNames(UsersListMain.InChannelNode), (QStringList{"Tester", "ann"}));
    EXPECT_EQ(childNames(UsersListMain.OutOfChannelNode), (QStringList{"bob", "cid"}));

    // The events window has no channel: the list does not split.
    chatLines().SwitchChatWindow(QStringLiteral(";sys"), true);
    EXPECT_EQ(UsersListMain.OutOfChannelNode, nullptr);
    EXPECT_EQ(childNames(UsersListMain.InChannelNode).size(), 4);

    // Restoring the saved tabs when the saved active window is current already switches nothing,
    // and rebuilds the lists all the same.
    chatLines().SwitchChatWindow(QStringLiteral("#a"), true);
    Channels.AddMember(QStringLiteral("#a"), ChatUsers.FindByName(QStringLiteral("cid")));
    chatPart().RestoreActiveWindow();
    EXPECT_EQ(ChanVis.GetCurrentName(), QStringLiteral("#a"));
    EXPECT_EQ(childNames(UsersListMain.InChannelNode), (QStringList{"Tester", "ann", "cid"}));
}

TEST_F(SessionCommandsRun, TheWheelMovesTheChatViewAndTheMainListTwoLinesUnlessTheListHasTheFocus)
{
    QStringList many;
    for (int i = 0; i < 80; ++i)
        many.append(QStringLiteral("user%1").arg(i, 2, 10, QLatin1Char('0')));
    StartSession(many);
    JoinAndWait(QStringLiteral("#a"), 0, QString(), {0, 1});
    hvUsersTree* list = UsersListMain.Tree;
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10 * bar->singleStep()) << "the list must scroll";
    const int line = bar->singleStep();
    const QPoint middle(list->viewport()->width() / 2, list->viewport()->height() / 2);
    shellWindowPart().FocusCurrentChatInput();

    // Down one notch, then two halves of a notch up: two lines each way.
    bar->setValue(4 * line);
    turnWheel(list->viewport(), middle, -120);
    EXPECT_EQ(bar->value(), 6 * line);
    turnWheel(list->viewport(), middle, 60);
    EXPECT_EQ(bar->value(), 6 * line) << "half a notch waits for the other half";
    turnWheel(list->viewport(), middle, 60);
    EXPECT_EQ(bar->value(), 4 * line);

    // With the focus in the list it scrolls itself, by its own step.
    fChatClient->activateWindow();
    list->setFocus();
    if (list->hasFocus()) {
        EXPECT_TRUE(contactsPart().MainUserListHasFocus());
        EXPECT_FALSE(chatPart().FormMouseWheelUp(list->mapToGlobal(middle)));
        EXPECT_FALSE(chatPart().FormMouseWheelDown(list->mapToGlobal(middle)));
        // The input takes the focus back (the window's activation would leave it with a list
        // that has just taken it).
        chatPart().FocusChatInput();
    }

    // The chat view moves 30 pixels a notch.
    RichView* view = ChanVis.CurrentView();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 200; ++i)
        view->AddText(QStringLiteral("line %1").arg(i), 0, 0);
    view->Format();
    view->SetVScrollPos(300);
    const QPoint inView(view->viewport()->width() / 2, view->viewport()->height() / 2);
    turnWheel(view->viewport(), inView, -120);
    EXPECT_EQ(view->VScrollPos(), 330);
    turnWheel(view->viewport(), inView, 120);
    EXPECT_EQ(view->VScrollPos(), 300);

    // Elsewhere wheel-up is taken and wheel-down left to the widget; neither moves anything.
    const QPoint outside = fChatClient->mapToGlobal(QPoint(1, 1));
    EXPECT_TRUE(chatPart().FormMouseWheelUp(outside));
    EXPECT_FALSE(chatPart().FormMouseWheelDown(outside));
    EXPECT_EQ(view->VScrollPos(), 300);
    EXPECT_EQ(bar->value(), 4 * line);

    // Only strictly inside the list: its outermost pixels are not, the next ones in are.
    const QRect r(list->mapToGlobal(QPoint(0, 0)), list->size());
    const QPoint mid = r.center();
    const struct {
        QPoint edge, inside;
    } edges[] = {{{r.left(), mid.y()}, {r.left() + 1, mid.y()}},
                 {{r.right(), mid.y()}, {r.right() - 1, mid.y()}},
                 {{mid.x(), r.top()}, {mid.x(), r.top() + 1}},
                 {{mid.x(), r.bottom()}, {mid.x(), r.bottom() - 1}}};
    for (const auto& k : edges) {
        bar->setValue(4 * line);
        EXPECT_FALSE(chatPart().FormMouseWheelDown(k.edge)) << k.edge.x() << "," << k.edge.y();
        EXPECT_EQ(bar->value(), 4 * line);
        EXPECT_TRUE(chatPart().FormMouseWheelDown(k.inside)) << k.inside.x() << "," << k.inside.y();
        EXPECT_EQ(bar->value(), 6 * line);
    }
}

TEST_F(SessionCommandsRun, ServerGroupsOfferTheGroupEditorAndModeThreeWithdrawsIt)
{
    StartSession();
    ASSERT_NE(shellMenuPart().miMainMenuUserGroups, nullptr);
    ASSERT_NE(fOptions->btOpenGroupsConfigure, nullptr);
    QByteArray groups;
    AppendWord(groups, 1);
    AppendStringW8(groups, QStringLiteral("Staff"));
    AppendWord(groups, 1);
    AppendStringW8(groups, QStringLiteral("ann"));

    // The editor is open when the server imposes its groups: it closes, and both ways to it go.
    shellMenuPart().miMainMenuUserGroups->trigger();
    ASSERT_TRUE(fUserGroupsConfigure->isVisible());
    peer.SendCommand(96, ByteToBin(3) + groups);
    ASSERT_TRUE(testpeer::PumpUntil([] { return ServerGroupsMode == 3; }));
    EXPECT_FALSE(fUserGroupsConfigure->isVisible());
    EXPECT_FALSE(shellMenuPart().miMainMenuUserGroups->isVisible());
    EXPECT_FALSE(fOptions->btOpenGroupsConfigure->isEnabled());
    EXPECT_EQ(contactsPart().UserGroupNames(), QStringList{"Staff"});

    // Any later contact-group packet offers them again.
    for (int mode : {2, 0}) {
        peer.SendCommand(96, ByteToBin(3) + groups);
        ASSERT_TRUE(testpeer::PumpUntil([] { return !shellMenuPart().miMainMenuUserGroups->isVisible(); }));
        peer.SendCommand(96, mode == 2 ? ByteToBin(2) + groups : ByteToBin(0));
        ASSERT_TRUE(testpeer::PumpUntil([mode] { return ServerGroupsMode == mode; })) << mode;
        EXPECT_TRUE(shellMenuPart().miMainMenuUserGroups->isVisible()) << mode;
        EXPECT_TRUE(fOptions->btOpenGroupsConfigure->isEnabled()) << mode;
    }
}

TEST_F(SessionCommandsRun, TheLoginItemIsOffWhileTheServerMakesTheNameFromItsTemplate)
{
    Start();
    contactsPart().RebuildAccountsMenu();
    ASSERT_NE(contactsPart().miEnter, nullptr);
    ASSERT_TRUE(peer.TakePacket(244)) << "hello";
    peer.SendCommand(9, RunningGreeting(1, QStringLiteral("guest")));
    ASSERT_TRUE(testpeer::PumpUntil([] { return !contactsPart().miEnter->isEnabled(); }));
    // A template flag without a template is no template.
    peer.SendCommand(204, WordToBin(592) + ByteToBin(1) + PackStringW8(QString()));
    ASSERT_TRUE(testpeer::PumpUntil([] { return contactsPart().miEnter->isEnabled(); }));
    peer.SendCommand(204, WordToBin(592) + ByteToBin(1) + PackStringW8(QStringLiteral("guest")));
    ASSERT_TRUE(testpeer::PumpUntil([] { return !contactsPart().miEnter->isEnabled(); }));
    // The menu made again keeps the state.
    contactsPart().RebuildAccountsMenu();
    EXPECT_FALSE(contactsPart().miEnter->isEnabled());
}

TEST_F(SessionCommandsRun, DeletingTheAccountInUseClosesItsOpenProfileEditor)
{
    StartSession();
    const QString login = Accounts.CurrentLogin;
    ASSERT_FALSE(login.isEmpty());
    bool safetyFired = false;
    // The server's word that the account is gone, unasked: the user agrees to delete it here too.
    QStringList questions;
    SetMessageBoxHook([&questions](const sShownMessageBox& box) {
        if (box.buttons != mbButtonsYesNo)
            return mbResultOK;
        questions << box.text;
        return mbResultYes;
    });
    // Both timers belong to this test: one still pending when it ends never fires in the next.
    QTimer::singleShot(0, &testTimers, [this, login] {
        if (testpeer::PumpUntil([] { return fSetupProfiles.IsVisible(); }, 5000))
            peer.SendCommand(61, ByteToBin(4) + PackStringW8(login));
    });
    QTimer::singleShot(10000, &testTimers, [&safetyFired] {
        if (fSetupProfiles.IsVisible()) {
            safetyFired = true;
            fSetupProfiles->reject();
        }
    });
    shellMenuPart().OpenOwnProfileEditor();  // modal: returns when the editor closes
    EXPECT_FALSE(safetyFired) << "the deleted account's editor stayed open";
    EXPECT_FALSE(fSetupProfiles->isVisible());
    EXPECT_LT(Accounts.FindAccount(login), 0);
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(SessionCommandsRun, TheEnvelopeCtrlMAndTheUserMenuOfferToWriteAMessage)
{
    StartSession();
    SkinImage* envelope = MainGraphics.buttons[1].image;
    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->isVisible());
    EXPECT_TRUE(MainGraphics.IsButtonEnabled(1));
    // Ctrl+M asks for button 1 being enabled.
    EXPECT_TRUE(shellMenuPart().CurrentShortCutContext().button1Enabled);
    // A skin loaded again shows this button too.
    shellSkinPart().ApplySkin(QStringLiteral("Modern"));
    EXPECT_TRUE(MainGraphics.buttons[1].image->isVisible());

    // The user menu of the list offers "send message" and makes it the default.
    shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultPrivate, false);
    hvUserPopupMenu& menu = UserPopupMenus[0];
    sUserMenuTargets targets;
    targets.Names = QStringList{QStringLiteral("ann")};
    contactsPart().ShowUserMenu(0, targets, fChatClient->mapToGlobal(QPoint(20, 20)));
    ASSERT_NE(menu.Popup, nullptr);
    ASSERT_TRUE(testpeer::PumpUntil([&menu] { return menu.Popup->isVisible(); }, 3000));
    EXPECT_TRUE(menu.Items[0]->isVisible());
    EXPECT_EQ(menu.Popup->defaultAction(), menu.Items[0]);
    EXPECT_TRUE(menu.Items[6]->isVisible()) << "the private chat is offered too";
    menu.Popup->hide();
}

}  // namespace
