// The composer window and its drafts: starting a draft (with and without a recipient), paging,
// Cancel and the title-bar close, the recipient label and queries, the Send button's state, the
// draft's picture kept at its place, keys, importance, pasted pictures and the answered texts.
#include "tests/messages/ComposerFixture.h"

#include <QCloseEvent>
#include <QMimeData>
#include <QTimer>

#include "client/foundation/text/PackedMessageText.h"
#include "richview/RVGraphic.h"
#include "client/parts/ChatLines.h"
#include "client/messages/MessagesPart.h"

namespace {

// Makes a 12 by 9 picture of one colour in memory, so the tests need no image file. The fill is
// needed because a QImage made from a size alone starts with undefined pixels.
std::shared_ptr<RVGraphic> Picture(QColor colour = Qt::red) {
    QImage image(12, 9, QImage::Format_RGB32);
    image.fill(colour);
    return RVGraphic::FromImage(image);
}
}  // namespace

class Composer : public ComposerTest {
protected:
    TfSendMessages& w() { return *fSendMessages; }
    // Starts a draft the way the program does, through StartMessage, which takes the recipients
    // packed into one byte array. The ASSERT leaves only this helper: after a failed start the
    // test is marked as failed but its body goes on.
    void Start(const QStringList& names, const QString& text = QString(), const QByteArray& body = QByteArray()) {
        ASSERT_TRUE(w().StartMessage(PackRecipientList(names), text, body));
    }
};

TEST_F(Composer, StartMessageShowsANewDraftForItsRecipient) {
    Online("ann", true);
    Start({"ann"}, "hello");
    ASSERT_EQ(DraftHistory.Count, 1);
    EXPECT_EQ(DraftHistory.Current, 0);
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "hello");
    EXPECT_EQ(w().lbReceiverName->text(), "ann");
    EXPECT_EQ(w().windowTitle(), Lang(client, "Messages", 2).replace("%NAME%", "ann"));
    EXPECT_FALSE(w().imReceiverIcon->isHidden());
    EXPECT_TRUE(w().btSend->isEnabled());
    // The user's own draft counts as read from the start and carries no sender name.
    EXPECT_EQ(DraftHistory.At(0).Read, 1);
    EXPECT_TRUE(DraftHistory.At(0).SenderName.isEmpty());
    EXPECT_TRUE(client->messagesPart().CanStartMessage());
}

TEST_F(Composer, AnEmptyRecipientOpensTheChooserAndCancellingItDiscardsOnlyTheNewDraft) {
    Start({"bob"}, "older");
    // The chooser runs inside StartMessage, so nothing after the call could close it. A zero timer
    // queued beforehand fires as soon as the chooser's event loop runs.
    QTimer::singleShot(0, [] { fSendMesChoseUsers->reject(); });
    // The list holds one empty name, which is what brings up the chooser. Start also checks that
    // StartMessage returns true although the chooser is cancelled.
    Start({""});
    EXPECT_EQ(DraftHistory.Count, 1) << "the new draft went, the older one stays";
    EXPECT_EQ(DraftHistory.At(0).DraftText, "older");
    EXPECT_TRUE(w().isVisible()) << "the older draft is shown";
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "older");

    // With no other draft the window closes.
    w().btCancelClick();
    EXPECT_FALSE(w().isVisible());
    // A single-shot timer fires once, so the second chooser needs a timer of its own.
    QTimer::singleShot(0, [] { fSendMesChoseUsers->reject(); });
    client->messagesPart().StartMessage({QString()}, QString());
    EXPECT_EQ(DraftHistory.Count, 0);
    EXPECT_FALSE(w().isVisible());
}

TEST_F(Composer, TheChooserWritesTheRecipientsOfTheNewDraft) {
    Online("ann");
    // Both clicks belong in one callback: OK closes the chooser, so the name has to be ticked
    // before it.
    QTimer::singleShot(0, [] {
        ClickCheck("ann");
        fSendMesChoseUsers->btOK->click();
    });
    Start({""});
    EXPECT_EQ(DraftNames(), NameList({"ann"}));
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(w().lbReceiverName->text(), "ann");
}

TEST_F(Composer, PagingButtonsCountTheDraftsAroundTheShownOne) {
    Start({"a"}, "one");
    Start({"b"}, "two");
    Start({"c"}, "three");
    // Each Start shows its own draft, so index 2 is on screen here. One step back shows index 1,
    // with one draft before it and one after it, hence a 1 on both buttons.
    w().btLastClick();
    ASSERT_EQ(DraftHistory.Current, 1);
    EXPECT_EQ(w().btLast->text(), Lang(client, "Buttons", 9).replace("%NUM%", "1"));
    EXPECT_EQ(w().btNext->text(), Lang(client, "Buttons", 11).replace("%NUM%", "1"));
    EXPECT_TRUE(w().btLast->isEnabled() && w().btNext->isEnabled());
    // Cancelling index 1 of three leaves "one" and "three" and shows index 0. Nothing precedes it,
    // so btLast is disabled and falls back to its caption without a number, while btNext still
    // counts one.
    w().btCancelClick();
    EXPECT_EQ(DraftHistory.Count, 2);
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "one") << "the draft before it is shown";
    EXPECT_FALSE(w().btLast->isEnabled());
    EXPECT_EQ(w().btLast->text(), Lang(client, "Buttons", 8));
    EXPECT_EQ(w().btNext->text(), Lang(client, "Buttons", 11).replace("%NUM%", "1"));
    w().btCancelClick();
    EXPECT_TRUE(w().btLast->isHidden() && w().btNext->isHidden()) << "one draft: no paging";
}

TEST_F(Composer, PagingKeepsWhatWasTyped) {
    Start({"a"}, "one");
    Start({"b"});
    // The text arrives as key presses in the editor and not through StartMessage, so it survives
    // only if paging away writes the editor's content into the draft.
    QTest::keyClicks(w().rvSendMes, "typed");
    w().btLastClick();
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "one");
    w().btNextClick();
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "typed");
    // The stored draft is checked as well as the editor, since the editor alone would not show
    // where the text was kept.
    EXPECT_EQ(DraftHistory.At(1).DraftText, "typed");
}

TEST_F(Composer, TheTitleBarCloseDiscardsOnlyTheShownDraft) {
    Start({"a"}, "one");
    Start({"b"}, "two");
    // With another draft left, closing acts like Cancel: the shown draft goes, the window stays
    // and shows the one that remains.
    w().close();
    EXPECT_EQ(DraftHistory.Count, 1);
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "one");
}

TEST_F(Composer, RecipientsAreFormattedUpToTheLastIndex) {
    struct Case {
        QStringList names;
        // The last index shown, not a count: k = 3 shows four names. Five names then give "a, b,
        // c, d...", while four give no dots because nothing was left out.
        int k;
        QString text;
    };
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << QStringLiteral("u%1").arg(i);
    const Case cases[] = {
        {ten, 7, "u0, u1, u2, u3, u4, u5, u6, u7..."},
        {{"ann", "bob"}, 7, "ann, bob"},
        {{"a", "b", "c", "d", "e"}, 3, "a, b, c, d..."},
        {{"a", "b", "c", "d"}, 3, "a, b, c, d"},
        {{"a"}, 3, "a"},
        {{}, 3, ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the draft made next is the only one and the shown one.
        DraftHistory.Clear();
        Draft(c.names);
        EXPECT_EQ(w().FormatRecipients(c.k), c.text) << c.names.join(',').toStdString();
        EXPECT_EQ(w().GetRecipientCount(), c.names.size());
    }
}

TEST_F(Composer, TheFirstRecipientsAddressIsKnownOnlyForOneOnlineRecipient) {
    Online("ann", false, "192.168.1.20");
    struct Case {
        QStringList names;
        QByteArray address;
    };
    // The address comes as four raw bytes in the order it is written: C0 A8 01 14 is 192.168.1.20.
    // An offline name gives an empty result, and so do two names even though the first is online.
    const Case cases[] = {{{"ann"}, QByteArray("\xC0\xA8\x01\x14", 4)}, {{"zed"}, {}}, {{"ann", "zed"}, {}}};
    for (const Case& c : cases) {
        DraftHistory.Clear();
        Draft(c.names);
        EXPECT_EQ(w().GetFirstRecipientAddress(), c.address) << c.names.join(',').toStdString();
    }
}

TEST_F(Composer, SendNeedsARecipientNameAndSomethingToSend) {
    Start({"ann"});
    EXPECT_FALSE(w().btSend->isEnabled()) << "nothing to send";
    w().rvSendMes->InsertPicture("pic", Picture());
    EXPECT_TRUE(w().btSend->isEnabled()) << "a picture alone is a message";
    w().btCancelClick();
    // The draft is put into the history directly and loaded, without StartMessage and its chooser.
    // It has a text, so only the empty first name can be what disables Send.
    Draft({"", "bob"}, "text");
    w().LoadDraft();
    EXPECT_FALSE(w().btSend->isEnabled()) << "the first name is empty";
}

TEST_F(Composer, ADraftsPictureComesBackAtItsPlace) {
    Start({"ann"});
    QTest::keyClicks(w().rvSendMes, "abcdef");
    // Item 0, offset 3 puts the caret between "c" and "d", so the picture splits the typed text in
    // two.
    w().rvSendMes->SetCaret(0, 3);
    w().rvSendMes->InsertPicture("pic", Picture());
    Start({"bob"});  // saves the first draft
    const QByteArray picture = DraftHistory.At(0).Picture;
    // Three bytes of position, one byte of format and at least one byte of picture. The reads
    // below rely on this length.
    ASSERT_GE(picture.size(), 5);
    // The position is a 24-bit number with the low byte first, so 03 00 00 is 3.
    EXPECT_EQ(picture.left(3), QByteArray("\x03\x00\x00", 3)) << "the picture stands after three characters";
    EXPECT_EQ(picture.at(3), 1) << "a JPEG";
    w().btLastClick();
    const int item = w().rvSendMes->FirstPictureItem();
    ASSERT_GE(item, 0);
    EXPECT_EQ(w().rvSendMes->TextOffsetBeforeItem(item), 3);
    // The plain text leaves the picture out and joins the two halves again.
    EXPECT_EQ(w().rvSendMes->GetPlainText(), "abcdef");
    EXPECT_EQ(w().rvSendMes->GetItemText(item), Lang(client, "MainWindow", 19));
}

TEST_F(Composer, CtrlEnterSendsAndEscapeCancels) {
    Online("ann");
    Start({"ann"}, "hi");
    QTest::keyClick(w().rvSendMes, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(SentWith(242).size(), 1u) << boxes.join('|').toStdString();
    EXPECT_EQ(DraftHistory.Count, 0);
    Start({"ann"}, "again");
    QTest::keyClick(w().rvSendMes, Qt::Key_Escape);
    EXPECT_EQ(DraftHistory.Count, 0);
    // The list of sent packets is not cleared in between, so a count still at one shows that
    // Escape sent nothing.
    EXPECT_EQ(SentWith(242).size(), 1u);
    EXPECT_FALSE(w().isVisible());
}

// Esc pressed as the user presses it, through the window to whatever has the focus, closes the
// composer and discards the shown draft, wherever the focus is.
TEST_F(Composer, EscClosesTheWindowWhereverTheFocusIs) {
    Online("ann");
    QWidget* targets[] = {w().rvSendMes, w().btSend, w().btCancel};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        Start({"ann"}, "draft");
        // A widget has the keyboard focus only while its window is active, so the activation is
        // awaited before the focus is set and awaited in turn.
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w())) << "the composer never became active";
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([target] { return target->hasFocus(); }, 5000)) << "no focus";
        // The key goes to the native window and not to a widget, which leaves it to Qt to find the
        // focused one. A key sent straight to the target would bypass that route.
        QTest::keyClick(w().windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(w().isVisible());
        EXPECT_EQ(DraftHistory.Count, 0);
        EXPECT_TRUE(SentWith(242).empty());
    }
}

TEST_F(Composer, CtrlEnterWithSendDisabledSendsNothingAndTypesNothing) {
    Start({"ann"});
    QTest::keyClick(w().rvSendMes, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(SentWith(242).empty());
    // The key must be swallowed even though nothing is sent. Otherwise Return would leave a line
    // break in the editor.
    EXPECT_TRUE(w().rvSendMes->GetPlainText().isEmpty());
}

TEST_F(Composer, ImportanceIsOnUntilTheNextDraft) {
    Start({"ann"}, "x");
    w().ToggleImportance();
    EXPECT_EQ(w().Importance, 1);
    w().ToggleImportance();
    EXPECT_EQ(w().Importance, 0);
    // The third toggle leaves importance on, so the 0 after the next Start can only come from the
    // new draft.
    w().ToggleImportance();
    Start({"bob"});
    EXPECT_EQ(w().Importance, 0);
}

TEST_F(Composer, APastedPictureBecomesAPictureItemAndPastedTextKeepsItsText) {
    Start({"ann"});
    QMimeData picture;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    picture.setImageData(image);
    // The hook must be set before it is called. Its result says who handles the paste: true means
    // the picture has been inserted, false leaves the content to the editor.
    ASSERT_TRUE(w().rvSendMes->OnPasteContent);
    EXPECT_TRUE(w().rvSendMes->OnPasteContent(&picture));
    EXPECT_GE(w().rvSendMes->FirstPictureItem(), 0);
    QMimeData text;
    text.setText("plain");
    EXPECT_FALSE(w().rvSendMes->OnPasteContent(&text)) << "text goes to the editor's own paste";
}

TEST_F(Composer, TheEditorSpellsWithTheChatInputsChecker) {
    Start({"ann"});
    // Only the presence of both hooks is checked here, not what they answer.
    ASSERT_TRUE(w().rvSendMes->OnSpellCheck);
    ASSERT_TRUE(w().rvSendMes->OnSpellSuggest);
}

TEST_F(Composer, AnsweredTextsAreShownUnderTheEditorAlternatingTheirLook) {
    // The third argument holds the packed texts being answered. They appear in rvMesHistory and
    // not in the editor. Items without text are passed over when the texts are collected below.
    Start({"ann"}, QString(), msgtest::Packed({"first answer", "the quoted one"}));
    EXPECT_FALSE(w().rvMesHistory->isHidden());
    QStringList texts;
    for (int i = 0; i < w().rvMesHistory->ItemCount(); ++i)
        if (!w().rvMesHistory->GetItemText(i).isEmpty()) texts << w().rvMesHistory->GetItemText(i);
    EXPECT_TRUE(texts.join(' ').contains("first answer"));
    EXPECT_TRUE(texts.join(' ').contains("the quoted one"));
    EXPECT_EQ(w().rvMesHistory->GetItemParaStyle(0), 3) << "the first item has the marked look";
    Start({"bob"});
    EXPECT_TRUE(w().rvMesHistory->isHidden()) << "a new message answers nothing";
}

TEST_F(Composer, ReplyFromTheMessagesWindowAnswersTheShownMessage) {
    // The message is put into the store directly, without a packet from the server, and the reply
    // button then answers it.
    ReceivedMessageStore.AddMessage("ann", msgtest::Packed({"how are you?"}), -1, 0, 0, QByteArray(), QByteArray(), 46000);
    fMessages->btReplyClick();
    ASSERT_EQ(DraftHistory.Count, 1);
    EXPECT_EQ(DraftNames(), NameList({"ann"}));
    // The received text becomes the draft's Body, the part that holds the answered texts, and not
    // its DraftText.
    EXPECT_EQ(GetMainMessageText(DraftHistory.At(0).Body), "how are you?");
    EXPECT_TRUE(w().isVisible());
}

TEST_F(Composer, TheMessageLinkStartsADraftForItsName) {
    Accounts.CurrentLogin = "me";
    // The name to write to is what follows the colon in the link.
    client->chatLines().FollowInternalLink("/message:ann", 0);
    ASSERT_EQ(DraftHistory.Count, 1);
    EXPECT_EQ(DraftNames(), NameList({"ann"}));
}

TEST_F(Composer, TheUserMenusCommandStartsADraftForTheChosenUsers) {
    Online("ann");
    Online("bob");
    client->messagesPart().StartMessage({"ann", "bob"}, QString());
    EXPECT_EQ(DraftNames(), NameList({"ann", "bob"}));
    // The title joins several names with a comma and a space, as FormatRecipients does.
    EXPECT_EQ(w().windowTitle(), Lang(client, "Messages", 2).replace("%NAME%", "ann, bob"));
}
