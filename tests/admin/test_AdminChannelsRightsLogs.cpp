/*
 * Drives the administration panel as a user and a server would, checking its channel options,
 * channel renaming, administrators' rights and server log pages. Tests usually add joined channels
 * and set the own rights before opening a page, because both decide what the page offers. Server
 * replies are built byte by byte by the small helpers and fed in with Dispatch, while Take hands
 * over the packets sent under one command and removes them, so a later Take sees just what
 * followed. Questions and errors end up in boxes, and answer is the reply a question gets. The log
 * download keeps its state in globals (ServerLogData, ServerLogOffset, ServerLogProgressTick),
 * which the log tests read and sometimes set directly.
 */
#include "tests/admin/AdminPanelFixture.h"

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "richview/RichView.h"
#include "richview/TFindDialog.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ChatLines.h"

namespace {
// Puts a channel straight into the joined channels, with no join exchange. Flags and picture level
// are cut to one byte each, and the greeting is stored as given, line breaks included.
void AddJoined(const QString& name, int flags = 0, int pictures = 0, const QString& greeting = QString())
{
    Channels.AddChannel(name, quint8(flags), quint8(pictures), QString(), QString(), 0, greeting, QByteArray(), 0);
}

// Reads the box from top to bottom, so comparisons with this list check the order of the channels
// as well as their presence.
QStringList ChooserItems()
{
    QStringList out;
    for (int i = 0; i < fAdminPanel->cbChannelsChanOpt->count(); ++i)
        out << fAdminPanel->cbChannelsChanOpt->itemText(i);
    return out;
}

// Builds a body for command 42 that carries the rights list: a byte 1, the count as a word, then
// for each entry the name, the rights word and the packed channels as one length-prefixed block.
// The order of the arguments is kept, which lets a test hand over an unsorted list.
QByteArray RightsList(std::initializer_list<sAdminsListClient> items)
{
    QByteArray p;
    AppendByte(p, 1);
    AppendWord(p, qint64(items.size()));
    for (const auto& item : items) {
        AppendStringW8(p, item.Name);
        AppendWord(p, item.Rights);
        AppendStringA16(p, PackStringListW8(item.Channels));
    }
    return p;
}

// Takes the texts from the view's model, top-level rows in their shown order, so the sorting and
// the channel suffix can be checked together.
QStringList ShownRights()
{
    QStringList out;
    auto* model = fAdminPanel->VSTRightsItems->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

// Builds a body for command 90. The total is written for a first piece (sub 0) alone; a following
// piece carries just its offset and bytes, so callers pass 0 as its total.
QByteArray LogPiece(int sub, qint64 total, qint32 offset, const QByteArray& bytes)
{
    QByteArray p;
    AppendByte(p, sub);
    if (sub == 0)
        AppendInt(p, qint32(total));
    AppendInt(p, offset);
    AppendStringA32(p, bytes);
    return p;
}
}  // namespace

// ---- channel options ----

TEST_F(AdminPanelTest, ListedChannelRightListsOnlyModeratedJoinedChannels)
{
    AddJoined("#a");
    AddJoined("#b");
    AddJoined("#c");
    // The list and the joined channels differ on purpose: #b is joined but not listed, #z is
    // listed but not joined. The box must hold what is in both, and in its own order, not in the
    // order #c, #a of the rights.
    Rights(0x0020, {"#c", "#a", "#z"});
    Open(1);
    EXPECT_EQ(ChooserItems(), (QStringList{"#a", "#c"}));
    EXPECT_FALSE(fAdminPanel->btRenameChannel->isEnabled());
    // With both channel rights the list still decides.
    Rights(0x0030, {"#c"});
    // The rights changed while the page was already open, so the test has the box filled again
    // before reading it.
    fAdminPanel->FillChannelChooser();
    EXPECT_EQ(ChooserItems(), (QStringList{"#c"}));
    Rights(0x0010);
    fAdminPanel->FillChannelChooser();
    EXPECT_EQ(ChooserItems(), (QStringList{"#a", "#b", "#c"}));
    EXPECT_TRUE(fAdminPanel->btRenameChannel->isEnabled());
}

// A channel whose window closes leaves the shown panel's channel box; when it was the channel
// shown, the box's next choice is shown, without a question about the gone channel's changes.
TEST_F(AdminPanelTest, AClosedChannelLeavesTheChannelBox)
{
    client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    for (const char* name : {"#a", "#b", "#c"}) {
        AddJoined(name);
        client->chatLines().OpenChatWindow(QString::fromLatin1(name), ChatWindowOpening::Silent);
    }
    Rights(0x0010);
    Open(1);
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(1);
    ASSERT_EQ(fAdminPanel->cbChannelsChanOpt->currentText(), "#b");
    // Leaves an unapplied change on #b. Without it the missing question further down would prove
    // nothing, since there would be nothing to ask about.
    fAdminPanel->cbModTopic->click();
    ASSERT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    boxes.clear();
    client->chatLines().CloseChatWindow(QStringLiteral("#b"), false);
    EXPECT_EQ(ChooserItems(), (QStringList{"#a", "#c"}));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(fAdminPanel->btApplyChannelOptions->isEnabled());
    // Which neighbour gets chosen is left open. The rest of the test works from the name found
    // here, so it holds for either.
    const QString shown = fAdminPanel->cbChannelsChanOpt->currentText();
    EXPECT_TRUE(shown == "#a" || shown == "#c") << shown.toStdString();
    // Another channel than the one shown: the choice stays.
    client->chatLines().CloseChatWindow(shown == "#a" ? QStringLiteral("#c") : QStringLiteral("#a"), false);
    EXPECT_EQ(ChooserItems(), QStringList{shown});
    EXPECT_EQ(fAdminPanel->cbChannelsChanOpt->currentText(), shown);
}

TEST_F(AdminPanelTest, ApplySendsOptionsWithTheSmallerWelcomeForm)
{
    // Flag 0x01 is the visible mode and 2 the picture level. The topic box clicked later adds
    // 0x04, which gives the 0x05 expected in the packet.
    AddJoined("#a", 0x01, 2, "hi");
    Rights(0x0010);
    Open(1);
    EXPECT_TRUE(fAdminPanel->cbVisibleMode->isChecked());
    EXPECT_EQ(fAdminPanel->cbPictures->currentIndex(), 2);
    EXPECT_FALSE(fAdminPanel->btApplyChannelOptions->isEnabled());
    // A change and its undoing leave nothing to apply.
    fAdminPanel->mWelcomeMessage->setPlainText("abc");
    EXPECT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    fAdminPanel->mWelcomeMessage->setPlainText("hi");
    EXPECT_FALSE(fAdminPanel->btApplyChannelOptions->isEnabled());

    fAdminPanel->mWelcomeMessage->setPlainText("abc");
    fAdminPanel->cbModTopic->click();
    fAdminPanel->btApplyChannelOptions->click();
    QByteArray expected = Bytes({1});
    AppendStringW8(expected, "#a");
    AppendByte(expected, 0x05);
    AppendByte(expected, 2);
    // The welcome field starts with a form byte: 0 means that the text follows as plain wide
    // characters, 1 that it follows compressed. The short text goes plain because the smaller form
    // is chosen.
    AppendStringA16(expected, Bytes({0}) + StringWToBin("abc"));
    EXPECT_EQ(Take(227), std::vector<QByteArray>{expected});
    // The button goes grey as soon as the packet is sent: the applied values become the ones to
    // compare with, without an answer from the server.
    EXPECT_FALSE(fAdminPanel->btApplyChannelOptions->isEnabled());

    // A long repetitive text goes compressed; an empty one as an empty field.
    const QString longText(2000, QLatin1Char('x'));
    fAdminPanel->mWelcomeMessage->setPlainText(longText);
    fAdminPanel->btApplyChannelOptions->click();
    auto packets = Take(227);
    ASSERT_EQ(packets.size(), 1u);
    const QByteArray welcome = WelcomeField(packets[0]);
    ASSERT_FALSE(welcome.isEmpty());
    // 2000 equal characters shrink far below their plain size, so the form byte is now 1 and the
    // rest must unpack to the same text.
    EXPECT_EQ(welcome.at(0), 1);
    EXPECT_EQ(DecompressString(welcome.mid(1)), StringWToBin(longText));
    fAdminPanel->mWelcomeMessage->clear();
    fAdminPanel->btApplyChannelOptions->click();
    packets = Take(227);
    ASSERT_EQ(packets.size(), 1u);
    // An empty greeting has no form byte at all. The field is just its two-byte length of zero, at
    // the end of the packet.
    EXPECT_TRUE(packets[0].endsWith(Bytes({0, 0})));
}

// A greeting of several lines is stored with CR LF line breaks; the memo shows it with LF alone.
// Unedited it is no change (no Apply, no question when another channel is chosen, and Apply for
// another option sends it as stored); edited, it goes with CR LF.
TEST_F(AdminPanelTest, AMultiLineGreetingIsComparedAndSentInItsStoredForm)
{
    const QString stored = QStringLiteral("Welcome!\r\nBe kind.\r\n\r\nRules: none.");
    AddJoined("#a", 0x01, 2, stored);
    AddJoined("#b");
    Rights(0x0010);
    Open(1);
    // The greeting under test belongs to #a, so #a is chosen explicitly and does not depend on
    // which channel the page opens with.
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(0);
    ASSERT_EQ(fAdminPanel->cbChannelsChanOpt->currentText(), "#a");
    EXPECT_EQ(fAdminPanel->mWelcomeMessage->toPlainText(), QStringLiteral("Welcome!\nBe kind.\n\nRules: none."));
    EXPECT_FALSE(fAdminPanel->btApplyChannelOptions->isEnabled()) << "nothing was edited";
    // Leaving #a is where a question about unsaved options would come up if the LF text of the
    // memo were compared with the CR LF text in storage.
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(1);
    EXPECT_TRUE(boxes.isEmpty()) << "no question about unsaved options";
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(0);

    // Takes the packets sent and returns the greeting in its sent form, line breaks untouched.
    // With no packet it returns an empty text, so the test fails on the comparison and does not
    // index an empty vector.
    auto sentGreeting = [this] {
        const std::vector<QByteArray> packets = Take(227);
        EXPECT_EQ(packets.size(), 1u);
        return packets.empty() ? QString() : WelcomeText(WelcomeField(packets[0]));
    };
    // Another option applied: the greeting goes exactly as stored.
    sent.clear();
    fAdminPanel->cbModTopic->click();
    ASSERT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    fAdminPanel->btApplyChannelOptions->click();
    EXPECT_EQ(sentGreeting(), stored);

    // Edited: every line break goes as CR LF; an edit undone is no change again.
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(1);
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(0);
    fAdminPanel->mWelcomeMessage->setPlainText(QStringLiteral("Welcome!\nBe kind."));
    EXPECT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    // This is the stored greeting with LF in place of CR LF. It has to count as unchanged although
    // the strings differ byte by byte.
    fAdminPanel->mWelcomeMessage->setPlainText(QStringLiteral("Welcome!\nBe kind.\n\nRules: none."));
    EXPECT_FALSE(fAdminPanel->btApplyChannelOptions->isEnabled());
    fAdminPanel->mWelcomeMessage->setPlainText(QStringLiteral("Welcome!\nBe kind.\nRules: some."));
    sent.clear();
    fAdminPanel->btApplyChannelOptions->click();
    EXPECT_EQ(sentGreeting(), QStringLiteral("Welcome!\r\nBe kind.\r\nRules: some."));
}

// The memo holds no more than Apply sends, counting each line break as the two characters it goes
// out as, so an edited greeting near the limit is never cut unseen.
TEST_F(AdminPanelTest, TheGreetingLimitCountsALineBreakAsTwo)
{
    AddJoined("#a");
    Rights(0x0010);
    Open(1);
    struct Case {
        QString typed;
        QString kept;
    };
    // The limit is 15000 characters as sent. With 14998 in place there is room for two letters or
    // for one line break. 7501 breaks would need 15002, so one is dropped. After 14998 and a "y" a
    // single character is left, too little for a break, so the break goes as a whole and is not
    // split. After 14998 and a break nothing is left for the "z".
    const QString x14998(14998, QLatin1Char('x'));
    const Case cases[] = {
        // Neighbours keep different texts, so that each one is a change to apply.
        {x14998 + QStringLiteral("yz"), x14998 + QStringLiteral("yz")},
        {QStringLiteral("\n").repeated(7501), QStringLiteral("\n").repeated(7500)},
        {x14998 + QStringLiteral("yz!"), x14998 + QStringLiteral("yz")},
        {QStringLiteral("\n").repeated(7500), QStringLiteral("\n").repeated(7500)},
        {x14998 + QStringLiteral("\n"), x14998 + QStringLiteral("\n")},
        {x14998 + QStringLiteral("y\n"), x14998 + QStringLiteral("y")},
        {x14998 + QStringLiteral("\nz"), x14998 + QStringLiteral("\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.size());
        fAdminPanel->mWelcomeMessage->setPlainText(c.typed);
        const QString kept = fAdminPanel->mWelcomeMessage->toPlainText();
        // Comparing the sizes first gives a short, readable number when the cut is wrong, next to
        // the failure that prints texts of thousands of characters.
        EXPECT_EQ(kept.size(), c.kept.size());
        EXPECT_EQ(kept, c.kept);
        // What Apply sends is the whole of what the memo shows.
        sent.clear();
        fAdminPanel->btApplyChannelOptions->click();
        const std::vector<QByteArray> packets = Take(227);
        ASSERT_EQ(packets.size(), 1u);
        const QByteArray welcome = WelcomeField(packets[0]);
        ASSERT_FALSE(welcome.isEmpty());
        // The expected text is the kept one with its breaks widened, so 7500 breaks must go out as
        // the full 15000 characters. A second cut on sending would show here.
        EXPECT_EQ(WelcomeText(welcome), QString(c.kept).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    }
}

TEST_F(AdminPanelTest, ClosingAChannelAsksFirst)
{
    AddJoined("#a");
    Rights(0x0010);
    Open(1);
    // With No as the answer the click must send nothing. The same click with Yes then sends
    // sub-command 2 and the name, which shows that the answer alone makes the difference.
    answer = mbResultNo;
    fAdminPanel->btCloseChannel->click();
    EXPECT_TRUE(Take(227).empty());
    answer = mbResultYes;
    fAdminPanel->btCloseChannel->click();
    QByteArray expected = Bytes({2});
    AppendStringW8(expected, "#a");
    EXPECT_EQ(Take(227), std::vector<QByteArray>{expected});
}

TEST_F(AdminPanelTest, PictureLevelAboveFiveCountsAsChangedAndSendsZero)
{
    // Picture level 9 has no entry in the box. The box therefore shows no choice (-1), which
    // already differs from the stored level, so Apply is on before anything was clicked.
    AddJoined("#a", 0, 9);
    Rights(0x0010);
    Open(1);
    EXPECT_EQ(fAdminPanel->cbPictures->currentIndex(), -1);
    EXPECT_TRUE(fAdminPanel->btApplyChannelOptions->isEnabled());
    fAdminPanel->btApplyChannelOptions->click();
    const auto packets = Take(227);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].at(5), 0);
}

// ---- renaming ----

TEST_F(AdminPanelTest, RenameDialogSendsTheNameAndFollowsTheAnswer)
{
    fRenameChannel->ShowFor("#old", fAdminPanel);
    // The name is typed key by key. Of "n&e;w " the "&" and ";" are swallowed on the way in, while
    // the blank is accepted, since a name may go on after it; a blank at the end just keeps OK
    // off.
    QTest::keyClicks(fRenameChannel->eChanName, QStringLiteral("n&e;w "));
    EXPECT_EQ(fRenameChannel->eChanName->text(), QStringLiteral("new "));
    EXPECT_FALSE(fRenameChannel->btOK->isEnabled());  // ends in a blank
    QTest::keyClick(fRenameChannel->eChanName, Qt::Key_Backspace);
    ASSERT_TRUE(fRenameChannel->btOK->isEnabled());
    fRenameChannel->btOK->click();
    QByteArray expected = Bytes({3});
    AppendStringW8(expected, "#old");
    AppendStringW8(expected, "new");
    EXPECT_EQ(Take(227), std::vector<QByteArray>{expected});
    EXPECT_TRUE(fRenameChannel->lbWait->isVisible());

    // A refusal ends the wait but keeps the dialog and the typed name, so the user can correct the
    // name and send it again.
    Dispatch(82, Bytes({2}));
    EXPECT_FALSE(fRenameChannel->lbWait->isVisible());
    EXPECT_EQ(fRenameChannel->eChanName->text(), QStringLiteral("new"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, mbIconError);
    // Not waiting: a late answer does nothing.
    Dispatch(82, Bytes({0}));
    EXPECT_TRUE(fRenameChannel->isVisible());
    // Sends the name again, which puts the dialog back into waiting. Without this the success
    // answer below would be ignored like the late one above.
    fRenameChannel->btOK->click();
    // The saved-change message comes with the dialog already gone, not standing behind it.
    bool dialogShownWithTheMessage = true;
    // The dialog's state has to be read at the moment the message appears; after Dispatch returns
    // the dialog is hidden in either order. The flag starts as true, so the check also fails if
    // this hook is not called.
    SetMessageBoxHook([&](const sShownMessageBox& box) {
        dialogShownWithTheMessage = fRenameChannel->isVisible();
        boxes << box;
        return mbResultOK;
    });
    Dispatch(82, Bytes({0}));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].icon, mbIconInformation);
    EXPECT_FALSE(dialogShownWithTheMessage);
    EXPECT_FALSE(fRenameChannel->isVisible());
}

TEST_F(AdminPanelTest, ARenamedChannelFollowsInChooserRightsAndDialog)
{
    AddJoined("#a");
    AddJoined("#b");
    // 0x0012 joins 0x0010, which opens the channel options, with 0x0002, which opens the rights
    // page. The rename has to reach both.
    Rights(0x0012);
    Open(1);
    fAdminPanel->cbChannelsChanOpt->setCurrentIndex(1);
    ASSERT_EQ(fAdminPanel->shownChannelName, QStringLiteral("#b"));
    // #a stands twice in ann's channels to show that each occurrence is renamed, not just the
    // first, while #x between them stays as it is.
    Dispatch(42, RightsList({{"ann", 0x20, {"#a", "#x", "#a"}}}));
    // Fills the restriction dialog's channel list with the old name beforehand, so that finding #c
    // there later proves an update and not a fresh fill.
    fAddRestriction->Prepare();

    QByteArray notice = Bytes({3});
    AppendStringW8(notice, "boss");
    AppendStringW8(notice, "#a");
    AppendStringW8(notice, "#c");
    Dispatch(30, notice);
    // The new name takes the place of the old one. The box is neither sorted again nor rebuilt in
    // another order, so index 1 still means #b and the options shown still belong to it.
    EXPECT_EQ(ChooserItems(), (QStringList{"#c", "#b"}));
    EXPECT_EQ(fAdminPanel->cbChannelsChanOpt->currentIndex(), 1);
    EXPECT_EQ(fAdminPanel->shownChannelName, QStringLiteral("#b"));
    EXPECT_EQ(fAdminPanel->RightsItems[0].Channels, (QStringList{"#c", "#x", "#c"}));
    // Index 0 is the entry for all channels, so the first joined channel, now #c, is at 1.
    EXPECT_EQ(fAddRestriction->cbChannels->findText("#c"), 1);
}

// ---- rights ----

TEST_F(AdminPanelTest, RightsListIsSortedAndShowsListedChannels)
{
    Rights(0x0002);
    Open(2);
    // The channels are shown just for the right over listed channels (0x0020). Amy has 0x0001, so
    // her #hidden stays out of the text; bob has the right but no channels, so he gets no empty
    // brackets.
    Dispatch(42, RightsList({{"zed", 0x0020, {"#a", "#b"}}, {"Amy", 0x0001, {"#hidden"}}, {"bob", 0x0020, {}}}));
    EXPECT_EQ(ShownRights(), (QStringList{"Amy", "bob", "zed <#a, #b>"}));
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRights), 0);
    EXPECT_TRUE(fAdminPanel->VSTRightsItems->isVisible());
}

TEST_F(AdminPanelTest, ReplaceSendsTheBoxesWithTheFixedBitsOfTheServerVersion)
{
    Rights(0x0002);
    Open(2);
    Dispatch(42, RightsList({{"ann", 0x0001, {}}}));
    fAdminPanel->VSTRightsItems->setCurrentIndex(fAdminPanel->VSTRightsItems->model()->index(0, 0));
    ASSERT_EQ(fAdminPanel->RightsEditedName, QStringLiteral("ann"));
    // Nothing differs from ann's rights yet, so there is nothing to replace. The click below makes
    // the difference.
    EXPECT_FALSE(fAdminPanel->btReplace->isEnabled());
    fAdminPanel->cbBoardModerator->click();
    ASSERT_TRUE(fAdminPanel->btReplace->isEnabled());
    // The word sent holds the ticked boxes and fixed high bits that depend on the server's
    // version. Ann's 0x0001 and the board box's 0x0008 make 0x0009, so version 591 gets 0x8009 and
    // version 590 gets 0xA009.
    for (const auto& [version, high] : {std::pair{591, 0x8000}, std::pair{590, 0xA000}}) {
        client->connectionPart().NoteServerVersion(version);
        Take(219);
        // The name and the handler are used directly, so both rounds start from the same point
        // whatever the sending before did to the selection or to the button.
        fAdminPanel->RightsEditedName = QStringLiteral("ann");
        fAdminPanel->btReplaceClick();
        QByteArray expected = Bytes({0});
        AppendStringW8(expected, "ann");
        AppendWord(expected, high | 0x0009);
        // No channels is still a block of one zero byte, with a length of 1 in front. It is not an
        // empty field, unlike an empty greeting.
        AppendStringA16(expected, Bytes({0}));
        EXPECT_EQ(Take(219), std::vector<QByteArray>{expected}) << version;
    }
}

TEST_F(AdminPanelTest, ServerLogAndForcingRightsAreRefusedByServersUpTo503Only)
{
    Rights(0x0002);
    Open(2);
    Dispatch(42, RightsList({{"ann", 0x0000, {}}}));
    fAdminPanel->VSTRightsItems->setCurrentIndex(fAdminPanel->VSTRightsItems->model()->index(0, 0));
    ASSERT_EQ(fAdminPanel->RightsEditedName, QStringLiteral("ann"));
    // These are the two sides of the boundary: 503 is the last version that gets the error for
    // either box, and 504 the first that gets none.
    for (const int version : {503, 504}) {
        client->connectionPart().NoteServerVersion(version);
        for (QCheckBox* box : {fAdminPanel->cbAccessToServerLogs, fAdminPanel->cbAccessToForcingSettings}) {
            boxes.clear();
            box->click();
            ASSERT_EQ(boxes.size(), version <= 503 ? 1 : 0) << version << " " << box->objectName().toStdString();
            if (!boxes.isEmpty()) {
                EXPECT_EQ(boxes[0].text, LangString(QStringLiteral("System"), 33));
                EXPECT_EQ(boxes[0].icon, mbIconError);
            }
        }
        // The other rights do not depend on the server's version.
        boxes.clear();
        fAdminPanel->cbBoardModerator->click();
        EXPECT_TRUE(boxes.isEmpty()) << version;
    }
}

TEST_F(AdminPanelTest, ChannelRightsExcludeEachOtherAndAllRightsDisablesItself)
{
    Rights(0x0002);
    Open(2);
    Dispatch(42, RightsList({{"ann", 0x0000, {}}}));
    fAdminPanel->VSTRightsItems->setCurrentIndex(fAdminPanel->VSTRightsItems->model()->index(0, 0));
    fAdminPanel->cbChannelsListedModerator->click();
    // The question is whether the label would show with the panel on screen, so visibility is
    // asked relative to the panel.
    EXPECT_TRUE(fAdminPanel->lbModerateChannels->isVisibleTo(fAdminPanel));
    fAdminPanel->cbAllChannelsModerator->click();
    EXPECT_FALSE(fAdminPanel->cbChannelsListedModerator->isChecked());
    EXPECT_FALSE(fAdminPanel->lbModerateChannels->isVisibleTo(fAdminPanel));
    // The button is on as long as some right it would give is missing. Clicking it removes that
    // reason, so it turns itself off.
    EXPECT_TRUE(fAdminPanel->btAllRights->isEnabled());
    fAdminPanel->btAllRights->click();
    EXPECT_FALSE(fAdminPanel->btAllRights->isEnabled());
    // Hiding the address is not among the rights that the button ticks; it has to be chosen by
    // itself.
    EXPECT_FALSE(fAdminPanel->cbHideIP->isChecked());
}

TEST_F(AdminPanelTest, APendingNameIsAddedWhenTheListArrives)
{
    Rights(0x0002);
    // Opens the rights page with a name to add. The name has to wait, because until the list
    // arrives the panel cannot tell whether it is already there.
    fAdminPanel->OpenTab("newbie", QString(), 2);
    Take(229);
    Dispatch(42, RightsList({{"ann", 0x0001, {}}}));
    QByteArray expected = Bytes({0});
    AppendStringW8(expected, "newbie");
    // A new entry starts with no box ticked: the word is the fixed bit 0x8000 alone.
    AppendWord(expected, 0x8000);
    AppendStringA16(expected, Bytes({0}));
    EXPECT_EQ(Take(219), std::vector<QByteArray>{expected});
    // The tag was 0 in the test where a list had just been loaded. Here the same arrival also sent
    // an addition, so the page is marked again.
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRights), 1);
    // The same name already listed is only selected.
    Dispatch(42, RightsList({{"ann", 0x0001, {}}, {"newbie", 0x8000, {}}}));
    // The pending name was used up by the first list. If it were kept, each later list would send
    // it once more.
    EXPECT_TRUE(Take(219).empty());
    fAdminPanel->AddRightsItem("newbie");
    EXPECT_EQ(fAdminPanel->RightsEditedName, QStringLiteral("newbie"));
    EXPECT_TRUE(Take(219).empty());
}

TEST_F(AdminPanelTest, DeleteSendsTheSelectedNameWithoutAsking)
{
    Rights(0x0002);
    Open(2);
    Dispatch(42, RightsList({{"ann", 0x0001, {}}}));
    fAdminPanel->VSTRightsItems->setCurrentIndex(fAdminPanel->VSTRightsItems->model()->index(0, 0));
    // Drops the requests of opening the page, so that the packets looked at next come from the
    // button.
    Take(229);
    fAdminPanel->btDeleteRightsItem->click();
    QByteArray expected = Bytes({1});
    AppendStringW8(expected, "ann");
    EXPECT_EQ(Take(219), std::vector<QByteArray>{expected});
    EXPECT_TRUE(boxes.isEmpty());
}

// ---- server logs ----

TEST_F(AdminPanelTest, LogTreeBuildsFoldersOnceAndFilesWithSizes)
{
    Rights(0x0200);
    Open(0);
    ASSERT_EQ(fAdminPanel->ActivePage(), fAdminPanel->tsServerLogs);
    EXPECT_EQ(Take(229), std::vector<QByteArray>{Bytes({5})});
    QByteArray list = Bytes({5});
    AppendWord(list, 4);
    // The two files of 2010\01 are separated by one of 2010\02. A builder that compared a path
    // with just the one before it would make folder 01 twice.
    for (const auto& [path, size] : {std::pair{QStringLiteral("2010\\01\\a.log"), 500},
                                     std::pair{QStringLiteral("2010\\02\\b.log"), 2048},
                                     std::pair{QStringLiteral("2010\\01\\c.log"), 10},
                                     std::pair{QStringLiteral("x.lo"), 1}}) {
        AppendStringW8(list, path);
        AppendInt64(list, size);
    }
    Dispatch(42, list);
    QTreeWidget* tree = fAdminPanel->VSTServerLogStructure;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* year = tree->topLevelItem(0);
    EXPECT_EQ(year->text(0), QStringLiteral("2010"));
    // A folder's nodes are made when it is opened.
    year->setExpanded(true);
    ASSERT_EQ(year->childCount(), 2);
    year->child(0)->setExpanded(true);
    year->child(1)->setExpanded(true);
    EXPECT_EQ(year->child(0)->childCount(), 2);
    EXPECT_EQ(year->child(0)->child(0)->text(0), QStringLiteral("a (") + FormatFileSize(500) + QStringLiteral(")"));
    // The last four characters of a file name are cut without looking at them. "a.log" becomes
    // "a", and "x.lo", which is exactly four long, leaves an empty name in front of its size.
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral(" (") + FormatFileSize(1) + QStringLiteral(")"));
    EXPECT_TRUE(tree->isVisible());

    // Choosing a file asks for it by its path.
    tree->setCurrentItem(year->child(1)->child(0));
    QByteArray request = Bytes({0});
    AppendStringW8(request, "2010\\02\\b.log");
    EXPECT_EQ(Take(202), std::vector<QByteArray>{request});
}

// The tree draws lines from each node to its folder and its siblings, with the folder and file
// pictures of the two kinds of node.
TEST_F(AdminPanelTest, TheLogTreeShowsTreeLinesAndAPictureForEachKindOfNode)
{
    Rights(0x0200);
    Open(0);
    QByteArray list = Bytes({5});
    AppendWord(list, 2);
    for (const QString& path : {QStringLiteral("2010\\01\\a.log"), QStringLiteral("2010\\01\\c.log")}) {
        AppendStringW8(list, path);
        AppendInt64(list, 10);
    }
    Dispatch(42, list);
    QTreeWidget* tree = fAdminPanel->VSTServerLogStructure;
    QTreeWidgetItem* year = tree->topLevelItem(0);
    ASSERT_NE(year, nullptr);
    year->setExpanded(true);
    year->child(0)->setExpanded(true);
    QTreeWidgetItem* file = year->child(0)->child(0);
    ASSERT_NE(file, nullptr);
    // Lets the pending layout and painting of the opened folders run, so that the row's rectangle
    // and the picture belong to the same state.
    QCoreApplication::processEvents();
    // Left of a file two folders deep, where a tree without lines leaves the ground bare.
    const QRect row = tree->visualItemRect(file);
    const QImage shot = tree->viewport()->grab().toImage();
    const QColor ground = tree->palette().color(QPalette::Base);
    int drawn = 0;
    // Counts the pixels that differ from the background in the strip left of the file's row. The
    // row's rectangle starts after the indentation, so its own picture and text are not counted.
    for (int x = 0; x < row.left(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            drawn += shot.pixelColor(x, y) != ground;
    EXPECT_GT(drawn, 0);
    const QImage folderPicture = year->icon(0).pixmap(16, 16).toImage();
    const QImage filePicture = file->icon(0).pixmap(16, 16).toImage();
    EXPECT_FALSE(folderPicture.isNull());
    EXPECT_FALSE(filePicture.isNull());
    EXPECT_NE(folderPicture, filePicture);
}

TEST_F(AdminPanelTest, ALongListOfDeepPathsMakesOnlyTheNodesThatAreShown)
{
    // 65,535 files eight folders deep: a reply of about 3 MB. The tree makes its top level, and a
    // folder's nodes when the folder is opened, so the cost follows what is looked at.
    Rights(0x0200);
    QByteArray list = Bytes({5});
    // 65535 is the largest count a word can hold, so this is the longest list the reply can
    // announce.
    AppendWord(list, 65535);
    for (int i = 0; i < 65535; ++i) {
        // The remainder of i by 3 deals the files out over b0, b1 and b2 in turn, 21845 to each.
        // Files of one folder are thus never next to each other in the list.
        AppendStringW8(list, QStringLiteral("a\\b%1\\c\\d\\e\\f\\g\\h\\%2.log").arg(i % 3).arg(i));
        AppendInt64(list, i);
    }
    ASSERT_GT(list.size(), 2500000);
    Dispatch(42, list);  // the panel is closed: the list is still loaded
    QTreeWidget* tree = fAdminPanel->VSTServerLogStructure;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* a = tree->topLevelItem(0);
    // The folder has no child nodes yet but still shows the sign for opening, since otherwise a
    // user would have no way to get at its contents.
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    a->setExpanded(true);
    ASSERT_EQ(a->childCount(), 3);
    EXPECT_EQ(a->child(1)->text(0), QStringLiteral("b1"));
    // A folder node carries the full path of the first file below it. For b1 that is the file with
    // i = 1.
    EXPECT_EQ(a->child(1)->data(0, Qt::UserRole).toString(), QStringLiteral("a\\b1\\c\\d\\e\\f\\g\\h\\1.log"));
    EXPECT_EQ(a->child(0)->childCount(), 0);
    // Down to the files of one folder: every file under it, in the order of the list.
    QTreeWidgetItem* node = a->child(2);
    // Six steps lead from b2 through c, d, e, f and g to h. Each of these folders holds one
    // folder, so a count other than 1 would mean that equal names were not merged.
    for (int level = 0; level < 6; ++level) {
        node->setExpanded(true);
        ASSERT_EQ(node->childCount(), 1) << level;
        node = node->child(0);
    }
    node->setExpanded(true);
    ASSERT_EQ(node->childCount(), 21845);
    EXPECT_EQ(node->child(0)->text(0), QStringLiteral("2 (") + FormatFileSize(2) + QStringLiteral(")"));
    // The files of b2 are 2, 5, 8 and so on. The last one is 2 + 3 * 21844 = 65534, and its size
    // is the same number.
    EXPECT_EQ(node->child(21844)->text(0), QStringLiteral("65534 (") + FormatFileSize(65534) + QStringLiteral(")"));
    // Only the top folder, the opened path and its files were made.
    int made = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++made;
    // The sum is a, the three b folders, the six folders from c to h, and the files of h. Nodes
    // made in advance under b0 or b1 would raise it.
    EXPECT_EQ(made, 1 + 3 + 6 + 21845);
}

TEST_F(AdminPanelTest, AFolderEntryMakesAFolderWithNothingToOpen)
{
    Rights(0x0200);
    Open(0);
    QByteArray list = Bytes({5});
    AppendWord(list, 3);
    // A path that ends in a backslash stands for the folder itself. "old\" has nothing below it,
    // while x gets a folder from one entry and a file from another.
    for (const QString& path : {QStringLiteral("old\\"), QStringLiteral("x\\y\\"), QStringLiteral("x\\z.log")}) {
        AppendStringW8(list, path);
        AppendInt64(list, 1);
    }
    Dispatch(42, list);
    QTreeWidget* tree = fAdminPanel->VSTServerLogStructure;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_NE(tree->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QTreeWidgetItem* x = tree->topLevelItem(1);
    // The first path below x is itself a folder entry, so the path a node carries may end in a
    // backslash and need not name a file.
    EXPECT_EQ(x->data(0, Qt::UserRole).toString(), QStringLiteral("x\\y\\"));
    x->setExpanded(true);
    ASSERT_EQ(x->childCount(), 2);
    EXPECT_EQ(x->child(0)->text(0), QStringLiteral("y"));
    EXPECT_EQ(x->child(0)->childCount(), 0);
    EXPECT_NE(x->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // Choosing the folder made by a folder entry asks for nothing.
    tree->setCurrentItem(x->child(0));
    EXPECT_TRUE(Take(202).empty());
}

TEST_F(AdminPanelTest, LogPiecesAreAssembledAndShownLineByLine)
{
    Rights(0x0200);
    Open(0);
    // Two bytes of byte order mark and 19 wide characters make 40 bytes. The cut at 10 falls after
    // the mark, "one" and the CR, so the CR LF pair is split over two pieces and has to come
    // together again.
    const QByteArray text = QByteArray("\xFF\xFE", 2) + StringWToBin("one\r\ntwo\nthree\rfour");
    const int half = 10;
    Dispatch(90, LogPiece(0, text.size(), 0, text.left(half)));
    EXPECT_EQ(Take(202), std::vector<QByteArray>{Bytes({1})});
    // The offset counts the bytes received so far, and the next piece must start exactly there.
    EXPECT_EQ(ServerLogOffset, half);
    // A piece at the wrong offset is dropped and asks for nothing.
    Dispatch(90, LogPiece(1, 0, half + 2, text.mid(half + 2)));
    EXPECT_TRUE(Take(202).empty());
    EXPECT_EQ(ServerLogOffset, half);
    // One that runs past the total is dropped too.
    Dispatch(90, LogPiece(1, 0, half, text.mid(half) + "xx"));
    // 10 bytes held and 32 in the piece would make 42 of 40. The piece is refused as a whole, so
    // the offset stays and the correct piece can still follow.
    EXPECT_EQ(ServerLogOffset, half);
    Dispatch(90, LogPiece(1, 0, half, text.mid(half)));
    EXPECT_TRUE(Take(202).empty());
    // With 40 of 40 bytes in, the text moves to the view and the buffer is emptied. No further
    // request goes out, as nothing is left to ask for.
    EXPECT_TRUE(ServerLogData.isEmpty());
    // Runs of CR and LF count as one separator here, so the check is on the four lines and their
    // order, not on how the view itself ends a line.
    EXPECT_EQ(fAdminPanel->rvServerLog->GetPlainText().split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts),
              (QStringList{"one", "two", "three", "four"}));
}

TEST_F(AdminPanelTest, LogPiecesAreDroppedAwayFromTheLogPageAndAboveTheLimit)
{
    // 0x0202 gives the rights page and the log page together, which makes it possible to receive a
    // log piece while another page is in front.
    Rights(0x0202);
    Open(2);
    Dispatch(90, LogPiece(0, 4, 0, "ab"));
    EXPECT_TRUE(ServerLogData.isEmpty());
    EXPECT_TRUE(Take(202).empty());

    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsServerLogs);
    // The total is the server's word: above the limit no buffer is made.
    QByteArray huge = Bytes({0});
    AppendInt(huge, qint32(kServerLogLimit + 1));
    AppendInt(huge, 0);
    AppendStringA32(huge, "ab");
    Dispatch(90, huge);
    EXPECT_TRUE(ServerLogData.isEmpty());
    EXPECT_TRUE(Take(202).empty());
    // At the limit itself the download goes on.
    QByteArray atLimit = Bytes({0});
    AppendInt(atLimit, qint32(kServerLogLimit));
    AppendInt(atLimit, 0);
    AppendStringA32(atLimit, "ab");
    Dispatch(90, atLimit);
    // The buffer gets its full size from the announced total at the first piece, although two
    // bytes have arrived. This is why the total is held against the limit before anything is
    // allocated.
    EXPECT_EQ(ServerLogData.size(), kServerLogLimit);
    EXPECT_EQ(Take(202), std::vector<QByteArray>{Bytes({1})});
    // Ends the running download by hand. Both values are reset together, since an empty buffer
    // with an old offset would not be the idle state.
    ServerLogData.clear();
    ServerLogOffset = 0;
    // A next piece while no download runs is ignored.
    QByteArray sub1 = Bytes({1});
    AppendInt(sub1, 0);
    AppendStringA32(sub1, "ab");
    Dispatch(90, sub1);
    EXPECT_TRUE(Take(202).empty());  // no download running

    // An empty log is complete at once.
    Dispatch(90, LogPiece(0, 0, 0, QByteArray()));
    EXPECT_TRUE(Take(202).empty());
    EXPECT_EQ(fAdminPanel->rvServerLog->ItemCount(), 0);

    // Leaving the page drops a download in progress.
    Dispatch(90, LogPiece(0, 8, 0, "abcd"));
    EXPECT_EQ(ServerLogOffset, 4);
    fAdminPanel->pcAdministration->setCurrentWidget(fAdminPanel->tsAdminsList);
    EXPECT_TRUE(ServerLogData.isEmpty());
    // Buffer and offset go together when the page is left. A piece that was still on its way then
    // finds no download and is dropped.
    EXPECT_EQ(ServerLogOffset, 0);
}

TEST_F(AdminPanelTest, ProgressIsShownAtMostOncePerSecond)
{
    Rights(0x0200);
    Open(0);
    const QByteArray text(400, 'a');
    // Starts the one-second count at the test's own clock, so the moments below are exact and do
    // not depend on how fast the test runs.
    ServerLogProgressTick = now;
    Dispatch(90, LogPiece(0, text.size(), 0, text.left(100)));
    EXPECT_EQ(fAdminPanel->rvServerLog->ItemCount(), 0);  // less than a second since the request
    now += 1000;
    Dispatch(90, LogPiece(1, 0, 100, text.mid(100, 100)));
    // Exactly 1000 milliseconds is not enough; more than a second must have passed, which the one
    // millisecond added next brings about.
    EXPECT_EQ(fAdminPanel->rvServerLog->ItemCount(), 0);
    now += 1;
    Dispatch(90, LogPiece(1, 0, 200, text.mid(200, 100)));
    ASSERT_EQ(fAdminPanel->rvServerLog->ItemCount(), 1);
    // Three pieces of 100 bytes out of 400 are in, counting the one just received, which gives 75
    // percent.
    EXPECT_EQ(fAdminPanel->rvServerLog->GetItemText(0), QStringLiteral("75%"));
    EXPECT_TRUE(ServerLogInterrupt);
}

TEST_F(AdminPanelTest, TheLogMenuOffersFindFirstAndCopyOnlyWithASelection)
{
    Rights(0x0200);
    Open(0);
    const QByteArray text = QByteArray("\xFF\xFE", 2) + StringWToBin("alpha one\r\nbeta");
    Dispatch(90, LogPiece(0, text.size(), 0, text));
    ASSERT_EQ(fAdminPanel->rvServerLog->ItemCount(), 2);
    QMenu* menu = fAdminPanel->findChild<QMenu*>(QStringLiteral("pmServerLog"));
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* a : menu->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"miServerLogFind", "miServerLogCopy", "miServerLogSelectAll"}));
    // Calls the handler that runs before the menu opens. The state of the copy entry is set there,
    // so it has to run again after the selection changed.
    fAdminPanel->pmServerLogPopup();
    EXPECT_FALSE(fAdminPanel->miServerLogCopy->isEnabled());
    EXPECT_TRUE(fAdminPanel->miServerLogFind->isEnabled());
    fAdminPanel->miServerLogSelectAll->trigger();
    fAdminPanel->pmServerLogPopup();
    EXPECT_TRUE(fAdminPanel->miServerLogCopy->isEnabled());
}

TEST_F(AdminPanelTest, FindInTheLogSelectsEachHitInTurnAndLeavesTheSelectionWhenNoneIsLeft)
{
    // The captions of the find dialog are compared with English words below, so the English texts
    // must be loaded before the dialog is made.
    ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
    Rights(0x0200);
    Open(0);
    const QByteArray text = QByteArray("\xFF\xFE", 2) + StringWToBin("alpha one\r\nbeta Alpha\r\ngamma alpha");
    Dispatch(90, LogPiece(0, text.size(), 0, text));
    RichView* view = fAdminPanel->rvServerLog;
    ASSERT_EQ(view->ItemCount(), 3);

    // Ctrl+F on the view opens the find dialog, not an input box.
    view->setFocus();
    QAction* find = view->findChild<QAction*>(QStringLiteral("miServerLogFind"));
    ASSERT_NE(find, nullptr);
    find->trigger();
    TFindDialog* dialog = fAdminPanel->findChild<TFindDialog*>(QStringLiteral("fdServerLog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(fInputBox->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(dialog->btFindNext->text(), QStringLiteral("Find next"));
    EXPECT_EQ(dialog->cbMatchCase->text(), QStringLiteral("Match case"));
    EXPECT_TRUE(dialog->rbDown->isChecked());
    EXPECT_FALSE(dialog->cbMatchCase->isChecked());
    EXPECT_FALSE(dialog->btFindNext->isEnabled());  // nothing to find yet

    struct Selection {
        int startItem, startOffset, endItem, endOffset;
        bool operator==(const Selection&) const = default;
    };
    // Items are the lines of the log counted from 0, and the end offset is one past the last
    // selected character: "Alpha" in "beta Alpha" is 5 to 10.
    auto selection = [view] {
        Selection s{};
        view->GetSelectionBounds(s.startItem, s.startOffset, s.endItem, s.endOffset);
        return s;
    };
    QTest::keyClicks(dialog->edFindText, QStringLiteral("alpha"));
    ASSERT_TRUE(dialog->btFindNext->isEnabled());
    struct Step {
        const char* what;
        bool matchCase, down;
        Selection expected;
    };
    const Step steps[] = {
        {"first hit, any case", false, true, {0, 0, 0, 5}},
        {"next hit in another case", false, true, {1, 5, 1, 10}},
        {"match case finds the lower-case hit of the last line", true, true, {2, 6, 2, 11}},
        {"none left below: the selection stays", true, true, {2, 6, 2, 11}},
        {"upwards with match case passes over Alpha", true, false, {0, 0, 0, 5}},
        {"none left above: the selection stays", true, false, {0, 0, 0, 5}},
        {"upwards in any case: nothing above the first line", false, false, {0, 0, 0, 5}},
    };
    for (const Step& s : steps) {
        dialog->cbMatchCase->setChecked(s.matchCase);
        (s.down ? dialog->rbDown : dialog->rbUp)->setChecked(true);
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        EXPECT_EQ(selection(), s.expected) << s.what;
    }
    // The same search called directly reports whether it found something. The dialog still points
    // upwards from the first line, so the answer is no and the selected text remains.
    EXPECT_FALSE(fAdminPanel->fdServerLogFind());
    EXPECT_EQ(view->GetSelectedText(), QStringLiteral("alpha"));
    dialog->cbMatchCase->setChecked(false);
    dialog->rbDown->setChecked(true);
    EXPECT_TRUE(fAdminPanel->fdServerLogFind());
    EXPECT_EQ(selection(), (Selection{1, 5, 1, 10}));
    EXPECT_EQ(view->GetSelectedText(), QStringLiteral("Alpha"));
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}
