// Composing: the text and action packets, bare-link wrapping, the add-link dialog, link
// following, received-file names and picture preparation.
#include <gtest/gtest.h>

#include "tests/chat/SentChatMessage.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <random>

#include "client/accounts/hvAccounts.h"
#include "client/composer/ChatFileStore.h"
#include "client/composer/ChatPictures.h"
#include "client/composer/LinkFollowing.h"
#include "client/inputtext/TfAddLink.h"
#include "client/composer/hvComposer.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "tests/foundation/pictures/PictureFixtures.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/shell/Banners.h"
#include "client/shell/DesktopOpen.h"
#include "tests/support/FileSizeLimit.h"
#include "client/parts/ChatLines.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

QByteArray ComposingLanguage()
{
    QByteArray lng;
    for (const char* section : {"MainWindow", "System", "Messages", "FileTransfer", "AddLink", "Buttons", "Board"}) {
        lng += QByteArray(30, '=') + section + "=====\r\n";
        for (int i = 0; i < 120; ++i)
            lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%LINK%|%NAME%|%CHAN%|%ID%\r\n";
    }
    return lng;
}

// The text a language line of ComposingLanguage holds, before its placeholders are filled in.
QString Tpl(const char* section, int index)
{
    // QString::arg replaces only markers with digits, so %1 and %2 are filled while %LINK% and the
    // other named placeholders stay as they are. The format must match the lines built in
    // ComposingLanguage.
    return QStringLiteral("%1#%2|%LINK%|%NAME%|%CHAN%|%ID%").arg(QString::fromLatin1(section)).arg(index);
}
// Gives the line as the program should show it: one placeholder filled, the others still in place.
// Filled("AddLink", 10, "%LINK%", "x") gives "AddLink#10|x|%NAME%|%CHAN%|%ID%".
QString Filled(const char* section, int index, const char* placeholder, const QString& value)
{
    return ReplaceFirst(Tpl(section, index), QString::fromLatin1(placeholder), value);
}

// Runs a real chat client without a server or a desktop: outgoing packets, message boxes and
// opened targets are recorded in lists for the tests to compare. Much of the state used is global
// (Channels, ChatUsers, Accounts, Composer, sServerOptions), so it is reset before a test, and
// most of it again after.
struct Composing : ::testing::Test {
    TfChatClient* c = nullptr;
    // Command number and payload of each captured packet, in sending order. Tests that count
    // packets clear it first if they have sent something before.
    std::vector<std::pair<int, QByteArray>> sent;
    QStringList boxes;
    QStringList opened;
    // The reply given to Yes/No boxes; boxes with other buttons get OK. The hook reads it when a
    // box is shown, so a test can change it between cases.
    int answer = mbResultYes;

    void SetUp() override {
        // Limits and picture levels set by an earlier test would otherwise carry over into this
        // one.
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        // Joined channels are the program's: another test's are not this one's.
        Channels.Init();
        Composer = hvComposer();
        c = new TfChatClient();
        // Set by hand, as no connection is made; what the client sends goes to PacketCapture
        // below.
        c->connectionPart().Connected = true;
        c->languagePart().LanguageFile.LoadFromBytes(ComposingLanguage());
        c->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        Accounts.CurrentLogin = QStringLiteral("me");
        // The hook stands in for the visible box, which would wait for a user. It keeps the text,
        // so tests can check both how many questions were asked and what they said.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == mbButtonsYesNo ? answer : mbResultOK;
        });
        desktopopen::SetHook([this](const QString& target) { opened << target; });
    }
    void TearDown() override {
        // Both hooks hold a pointer to this fixture, which gtest destroys after TearDown, so they
        // have to be removed here.
        desktopopen::SetHook(nullptr);
        SetMessageBoxHook(nullptr);
        // The global main form pointer must not outlive the client deleted next. A pointer to some
        // other form is left alone.
        if (fChatClient == c)
            fChatClient = nullptr;
        delete c;
        ChatUsers.Clear();
        Channels.Init();
        Accounts.CurrentLogin.clear();
        sServerOptions = ServerOptionsRecord();
    }

    using Message = SentChatMessage;
    // Parses the newest captured packet and expects rest to be 0, so every test reading through
    // here checks that as well. It uses EXPECT because a gtest ASSERT can't be used in a function
    // that returns a value.
    Message Last() const {
        const Message m = LastSentChatMessage(sent);
        EXPECT_EQ(m.rest, 0);
        return m;
    }
};

// The target's first character picks the packet: "&bob" goes out as 246 with the ampersand
// removed, while "Lobby" goes out as 248 unchanged. An action differs from plain text in its kind,
// 1 instead of 0.
TEST_F(Composing, TextAndActionMessagesGoOutAs248And246) {
    struct Case { QString text; QString target; bool action; int command; int kind; QString wireTarget; };
    const QList<Case> cases = {
        {QStringLiteral("hello all"), QStringLiteral("Lobby"), false, 248, 0, QStringLiteral("Lobby")},
        {QStringLiteral("waves"), QStringLiteral("Lobby"), true, 248, 1, QStringLiteral("Lobby")},
        {QStringLiteral("hi bob"), QStringLiteral("&bob"), false, 246, 0, QStringLiteral("bob")},
        {QStringLiteral("nods"), QStringLiteral("&bob"), true, 246, 1, QStringLiteral("bob")},
    };
    for (const Case& k : cases) {
        Composer.SendChatText(*c, k.text, k.target, k.action);
        const Message m = Last();
        EXPECT_EQ(m.command, k.command);
        EXPECT_EQ(m.kind, k.kind);
        EXPECT_EQ(m.target, k.wireTarget);
        EXPECT_EQ(m.text, k.text);
    }
    // The exact bytes of one: kind, W8 name, A16 of the zlib stream of the UTF-16LE text.
    sent.clear();
    Composer.SendChatText(*c, QStringLiteral("Hi"), QStringLiteral("L"), false);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // They are kind 0, name length 1, then "L" as the two bytes 4C 00.
    QByteArray expected("\x00\x01L\x00", 4);
    // "Hi" in UTF-16LE is 48 00 69 00. The stream is made with the program's own CompressString,
    // so the comparison covers the packet's layout and not the compression itself.
    const QByteArray z = CompressString(QByteArray("H\0i\0", 4));
    AppendStringA16(expected, z);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, expected);
}

// Fixes the order of two steps: links are wrapped first, then the result is cut to the limit of
// the kind of window. Cutting first would let the added tags push the text over the limit.
TEST_F(Composing, SentTextIsWrappedThenCutToTheWindowsLimit) {
    sServerOptions.ChannelTextMax = 500;
    sServerOptions.PrivateTextMax = 5000;
    // 480 letters, a blank and a 12-character address make 493 characters, still under the
    // channel's 500. The tags add 11 and bring it to 504.
    const QString text = QString(480, QLatin1Char('a')) + QStringLiteral(" http://x.org");
    Composer.SendChatText(*c, text, QStringLiteral("Lobby"), false);
    // Wrapping made it 502 characters long; the channel's limit cuts it again.
    const QString wrapped = QString(480, QLatin1Char('a')) + QStringLiteral(" [url]http://x.org[/url]");
    // The cut takes the last four characters without regard to markup, so the closing tag is left
    // as "[/".
    EXPECT_EQ(Last().text, wrapped.left(500));
    // The same text to a private target falls under the limit of 5000 and keeps its whole closing
    // tag.
    Composer.SendChatText(*c, text, QStringLiteral("&bob"), false);
    EXPECT_EQ(Last().text, wrapped);
}

// The probe command is handled locally when its argument is a number. An argument that isn't one
// is swallowed without a packet or a frame, and doesn't use up the single drawing; after a drawing
// the same command is ordinary chat text.
TEST_F(Composing, BannerProbeDrawsAFrameOnceThenIsSentAsText) {
    Composer.SendChatText(*c, QStringLiteral("/zz_probe_banner_layout x"), QStringLiteral("Lobby"), false);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(c->shellSkinPart().Banners().BannerCount, 0);

    Composer.SendChatText(*c, QStringLiteral("/zz_probe_banner_layout 10"), QStringLiteral("Lobby"), false);
    EXPECT_TRUE(sent.empty());
    // The requested height of 10 is raised to the lower bound of 50. The picture is three times as
    // wide as it is high, hence 150 x 50.
    EXPECT_EQ(c->shellSkinPart().Banners().BannerRowHeight, 50);
    EXPECT_EQ(c->shellSkinPart().Banners().BannerCount, 1);
    // Asserted because the next lines read through this pointer.
    ASSERT_TRUE(c->shellSkinPart().Banners().Controls[0]);
    EXPECT_EQ(c->shellSkinPart().Banners().Controls[0]->PictureWidth(), 150);
    EXPECT_EQ(c->shellSkinPart().Banners().Controls[0]->PictureHeight(), 50);

    // One frame has been drawn, so this goes out to the channel word for word and the row height
    // is not touched by 999.
    Composer.SendChatText(*c, QStringLiteral("/zz_probe_banner_layout 999"), QStringLiteral("Lobby"), false);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Last().text, QStringLiteral("/zz_probe_banner_layout 999"));
}

// Checks the upper bound: 999 becomes 200, and the width follows as 600. The probe works again
// here because SetUp makes a new client and a new Composer.
TEST_F(Composing, BannerProbeClampsItsHeight) {
    Composer.SendChatText(*c, QStringLiteral("/zz_probe_banner_layout 999"), QStringLiteral("Lobby"), false);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(c->shellSkinPart().Banners().BannerRowHeight, 200);
    ASSERT_TRUE(c->shellSkinPart().Banners().Controls[0]);
    EXPECT_EQ(c->shellSkinPart().Banners().Controls[0]->PictureWidth(), 600);
}

// An address runs up to the next blank or control character, so a comma or bracket directly after
// it lands inside the link. A scheme with nothing behind it is left alone, schemes match in lower
// case only, and text in code tags is not wrapped. An address directly after an opening url tag
// ends the wrapping for its own scheme, but the other schemes are still wrapped.
TEST(BareLinks, WrappingTable) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"see http://a.org, ok", "see [url]http://a.org,[/url] ok"},
        {"(http://a.org/x).", "([url]http://a.org/x).[/url]"},
        {"two\nhttp://a.org\nlines", "two\n[url]http://a.org[/url]\nlines"},
        {"bare http:// alone", "bare http:// alone"},
        {"end http://", "end http://"},
        {"https://s.org once", "[url]https://s.org[/url] once"},
        {"ftp://f.org/file", "[url]ftp://f.org/file[/url]"},
        {"[code]http://in.code[/code] http://out.org", "[code]http://in.code[/code] [url]http://out.org[/url]"},
        {"[url=http://a.org]t[/url] http://b.org", "[url=http://a.org]t[/url] http://b.org"},
        {"[url]http://a.org[/url] https://s.org ftp://f.org",
         "[url]http://a.org[/url] [url]https://s.org[/url] [url]ftp://f.org[/url]"},
        {"[url=x]http://in.text[/url] http://b.org", "[url=x]http://in.text[/url] [url]http://b.org[/url]"},
        {"[url=\"http://a.org]\"]t[/url] http://b.org", "[url=\"http://a.org]\"]t[/url] http://b.org"},
        {"HTTP://caps.org", "HTTP://caps.org"},
        {"no links at all", "no links at all"},
        {"a http://x.org b http://y.org", "a [url]http://x.org[/url] b [url]http://y.org[/url]"},
    };
    for (const Case& k : cases) {
        QString text = QString::fromUtf8(k.in);
        TfAddLink::WrapBareLinks(text);
        EXPECT_EQ(text, QString::fromUtf8(k.out)) << k.in;
    }
}

namespace {

// The wrapping as it was first written: each address found again from the start of the text and
// the text before it asked again whether it is inside a tag. Slow (every address rereads the text
// before it) but plain to read; the wrapping must give its result byte for byte.
void wrapOneAddressAtATime(QString& text)
{
    static const QString schemes[] = {QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("ftp://")};
    // A working copy in which the scheme letters of handled addresses are overwritten with x, so
    // that the search doesn't find them again. Overwriting keeps the length and insertions are
    // made in both strings, so a position in w is the same position in text.
    QString w = text;
    for (const QString& scheme : schemes) {
        // The letters before "://": 4 for http, 5 for https, 3 for ftp.
        const int letters = scheme.size() - 3;
        for (;;) {
            const int c = w.indexOf(scheme);
            if (c < 0)
                break;
            if ((c >= 5 && (w.mid(c - 5, 5) == QLatin1String("[url]") || w.mid(c - 5, 5) == QLatin1String("[url=")))
                || (c >= 6 && w.mid(c - 6, 6) == QLatin1String("[url=\"")))
                break;
            // The text up to and including the first character of the address, which is what the
            // two tag tests judge.
            const QString head = w.left(c + 1);
            if (TfAddLink::IsInsideUrlTag(head) || TfAddLink::IsInsideCodeTag(head)) {
                // Crossed out in the copy only: the text keeps this address unwrapped and the
                // search moves on to the next one.
                w.replace(c, letters, QString(letters, QLatin1Char('x')));
                continue;
            }
            int n = 0;
            while (c + n < w.size() && w.at(c + n).unicode() > 32)
                ++n;
            // Has to come before the length test below. A scheme with nothing behind it would
            // otherwise be found again on every round and the loop would not end.
            w.replace(c, letters, QString(letters, QLatin1Char('x')));
            // The scheme itself has no blanks, so n is at least its length; being equal means that
            // nothing follows it.
            if (n <= scheme.size())
                continue;
            w.insert(c + n, QStringLiteral("[/url]"));
            text.insert(c + n, QStringLiteral("[/url]"));
            w.insert(c, QStringLiteral("[url]"));
            text.insert(c, QStringLiteral("[url]"));
        }
    }
}

// The pieces the compared texts are made of: the schemes, every tag the wrapping looks at, halves
// of them, blanks and the characters that end or continue an address.
const char* const linkPieces[] = {"http://", "https://", "ftp://", "a.org", " ", "\n", "[url]", "[url=", "[url=\"",
                                  "[/url]", "[code]", "[/code]", "x", "]", "\"", "/", "HTTP://", "\t", "[ur", "l]",
                                  "http:/", "s://", "[/code"};

}  // namespace

// Every text of up to three pieces, then long random texts of them: the wrapping gives what the
// first one did.
TEST(BareLinks, SameResultAsWrappingOneAddressAtATime) {
    constexpr int pieces = int(std::size(linkPieces));
    // An ASSERT inside a lambda leaves only the lambda. The calls are therefore wrapped in
    // ASSERT_NO_FATAL_FAILURE, which ends the test at the first text that differs.
    auto check = [](const QString& in) {
        QString fast = in, slow = in;
        TfAddLink::WrapBareLinks(fast);
        wrapOneAddressAtATime(slow);
        ASSERT_EQ(fast, slow) << in.toStdString();
    };
    // An index of -1 stands for no piece, so the loops cover texts of one, two and three pieces.
    // With 23 pieces that is 23 x 24 x 24 = 13248 texts; two-piece texts come up twice, which does
    // no harm.
    for (int a = 0; a < pieces; ++a)
        for (int b = -1; b < pieces; ++b)
            for (int c = -1; c < pieces; ++c) {
                QString in = QString::fromUtf8(linkPieces[a]);
                if (b >= 0)
                    in += QString::fromUtf8(linkPieces[b]);
                if (c >= 0)
                    in += QString::fromUtf8(linkPieces[c]);
                ASSERT_NO_FATAL_FAILURE(check(in));
            }
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing text
    // comes up again on the next run.
    std::mt19937 random(75);
    for (int round = 0; round < 4000; ++round) {
        QString in;
        // Between 4 and 43 pieces, so these texts start where the exhaustive loops above end.
        const int count = 4 + int(random() % 40);
        for (int i = 0; i < count; ++i)
            in += QString::fromUtf8(linkPieces[random() % pieces]);
        ASSERT_NO_FATAL_FAILURE(check(in));
    }
}

// Hand-picked texts in which addresses, tags and schemes run into each other, so that one pass's
// insertions matter to the next. They are compared with the slow wrapping and not with written-out
// results.
TEST(BareLinks, SameResultAsWrappingOneAddressAtATimeInTheseTexts) {
    const char* const texts[] = {
        // An address the earlier one's run carries on into, after a closing tag inside that run.
        "http://a[/url]http://b[/url]http://c d http://e",
        "http://a.org/?u=https://b.org/?v=ftp://c.org end",
        "ftp://ahttp://b https://c[url]http://d",
        "[code]http://a [/code]http://b [code]https://c",
        "[url=\"x\"]http://a[/url] http://b [url]https://c https://d",
        "http://a\thttp://b\nhttp://c\rhttp://d",
        "http://\nhttps://\nftp://",
        "[url]x[/url]http://a[url]http://b[/url]http://c",
    };
    for (const char* t : texts) {
        // Declarators are initialised from left to right, so slow copies fast while both still
        // hold the unwrapped text.
        QString fast = QString::fromUtf8(t), slow = fast;
        TfAddLink::WrapBareLinks(fast);
        wrapOneAddressAtATime(slow);
        EXPECT_EQ(fast, slow) << t;
    }
}

// Text counts as inside when its last opening tag has no closing tag after it. A half-written
// "[url=" already counts, an earlier closed pair doesn't hide a later open one, and a closing tag
// on its own opens nothing.
TEST(BareLinks, InsideTagTests) {
    EXPECT_FALSE(TfAddLink::IsInsideUrlTag(QStringLiteral("plain")));
    EXPECT_TRUE(TfAddLink::IsInsideUrlTag(QStringLiteral("[url=")));
    EXPECT_TRUE(TfAddLink::IsInsideUrlTag(QStringLiteral("a [url]b[/url] c [url]d")));
    EXPECT_FALSE(TfAddLink::IsInsideUrlTag(QStringLiteral("a [url]b[/url] c")));
    EXPECT_FALSE(TfAddLink::IsInsideCodeTag(QStringLiteral("[/code]")));
    EXPECT_TRUE(TfAddLink::IsInsideCodeTag(QStringLiteral("[code]x")));
    EXPECT_FALSE(TfAddLink::IsInsideCodeTag(QStringLiteral("[code]x[/code]")));
}

TEST_F(Composing, AddLinkDialogBuildsTheMarkup) {
    // The dialog's channel mode offers the joined channels, so two are added, in the order checked
    // further down.
    Channels.AddChannel(QStringLiteral("Lobby"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
    Channels.AddChannel(QStringLiteral("Games"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
    // The dialog takes its texts from the main form's language.
    TfChatClient* const savedMainForm = fChatClient;
    // TearDown would set the pointer to null if it still named c, so the earlier value is saved
    // and put back at the end of the test.
    fChatClient = c;
    TfAddLink dialog;
    struct Case { int mode; const char* address; const char* text; const char* markup; };
    // Mode 0 takes a web address: blanks around it are trimmed, an empty text gives the short
    // form, and a "]" in the address puts it in quotes so that it can't end the tag early. Modes 1
    // to 3 build channel, private and message links, and use the name as the text if none was
    // typed. A typed text keeps its own blanks.
    const Case cases[] = {
        {0, "  http://a.org  ", "", "[url]http://a.org[/url]"},
        {0, "http://a.org", " my text ", "[url=http://a.org] my text [/url]"},
        {0, "http://a.org/]x", "t", "[url=\"http://a.org/]x\"]t[/url]"},
        {1, "Lobby", "", "[url=/channel: Lobby]Lobby[/url]"},
        {1, "Games", "play", "[url=/channel: Games]play[/url]"},
        {2, "bob", "", "[url=/private: bob]bob[/url]"},
        {3, " bob ", "write", "[url=/message: bob]write[/url]"},
    };
    for (const Case& k : cases) {
        dialog.Reset();
        // Chosen before the address is entered, since the mode decides which field holds it: the
        // line edit for mode 0, the editable combo box for the others.
        dialog.cbLinkMode->setCurrentIndex(k.mode);
        if (k.mode == 0)
            dialog.eAddress->setText(QString::fromUtf8(k.address));
        else
            dialog.cbAddress->setEditText(QString::fromUtf8(k.address));
        // Typed as key presses, which make the line edit emit textEdited as well; setText would
        // not.
        QTest::keyClicks(dialog.eText, QString::fromUtf8(k.text));
        // A click on a disabled button does nothing, so without this check LinkText would be
        // compared although no markup had been built.
        ASSERT_TRUE(dialog.btAdd->isEnabled()) << k.address;
        dialog.btAdd->click();
        EXPECT_EQ(dialog.LinkText, QString::fromUtf8(k.markup)) << k.address;
    }
    // The channel mode lists the joined channels in their order.
    dialog.Reset();
    dialog.cbLinkMode->setCurrentIndex(1);
    ASSERT_EQ(dialog.cbAddress->count(), 2);
    EXPECT_EQ(dialog.cbAddress->itemText(0), QStringLiteral("Lobby"));
    // Only one of the two address fields shows at a time. isVisibleTo asks whether it would show
    // if the dialog did, which is needed as the dialog is never shown here.
    EXPECT_TRUE(dialog.cbAddress->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.eAddress->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.lbAddressCaption->text(), Tpl("AddLink", 8));
    // Blanks only keep Add disabled; Cancel leaves no markup.
    dialog.Reset();
    // Three blanks are not an address; the "x" typed after them is enough to enable Add.
    QTest::keyClicks(dialog.eAddress, QStringLiteral("   "));
    EXPECT_FALSE(dialog.btAdd->isEnabled());
    QTest::keyClicks(dialog.eAddress, QStringLiteral("x"));
    EXPECT_TRUE(dialog.btAdd->isEnabled());
    dialog.btCancel->click();
    EXPECT_TRUE(dialog.LinkText.isEmpty());
    // Reached only if no ASSERT above has failed. After a failure, TearDown's Channels.Init and
    // its check of fChatClient do the tidying.
    Channels.RemoveChannel(QStringLiteral("Lobby"));
    Channels.RemoveChannel(QStringLiteral("Games"));
    fChatClient = savedMainForm;
}

TEST(LinkFollowing, DecisionTable) {
    struct Case { const char* link; LinkAction action; const char* target; };
    const Case cases[] = {
        {"", LinkAction::Nothing, ""},
        {"http://a.org/x", LinkAction::OpenWeb, "http://a.org/x"},
        {"https://a.org", LinkAction::OpenWeb, "https://a.org"},
        {"ftp://f.org/pub", LinkAction::OpenWeb, "ftp://f.org/pub"},
        {"/private: bob", LinkAction::Internal, "/private: bob"},
        {"/message:bob", LinkAction::Internal, "/message:bob"},
        {"/channel: Lobby", LinkAction::Internal, "/channel: Lobby"},
        {"/bboard:list", LinkAction::Internal, "/bboard:list"},
        {"/showfile:a.txt|/home/u/", LinkAction::Internal, "/showfile:a.txt|/home/u/"},
        {"\\\\server\\share\\doc.txt", LinkAction::Confirm, "smb://server/share/doc.txt"},
        {"file:///etc/passwd", LinkAction::Confirm, "/etc/passwd"},
        {"C:\\Windows\\", LinkAction::Confirm, "C:/Windows/"},
        {"/usr/bin/xterm", LinkAction::Confirm, "/usr/bin/xterm"},
        {"HTTP://caps.org", LinkAction::Confirm, "HTTP://caps.org"},
        {"javascript:alert(1)", LinkAction::Confirm, "javascript:alert(1)"},
        {"mailto:a@b.org", LinkAction::Confirm, "mailto:a@b.org"},
        {"www.example.org", LinkAction::Confirm, "www.example.org"},
    };
    for (const Case& k : cases) {
        const sLinkDecision d = DecideLinkFollowing(QString::fromUtf8(k.link));
        EXPECT_EQ(int(d.Action), int(k.action)) << k.link;
        EXPECT_EQ(d.Target, QString::fromUtf8(k.target)) << k.link;
    }
}

// Looks at what makes a file count as a program: its name alone (run.sh holds just "echo"), its
// first bytes alone ("#!" or the ELF mark in files without an extension), or the execute bit alone
// ("marked").
TEST(LinkFollowing, ProgramsAreNeverOpenedOnlyTheirFolder) {
    QTemporaryDir dir;
    // Writes the file and returns its path, so the files come into being while the table below is
    // built. The execute bit is added to the permissions that the file already has.
    auto make = [&](const QString& name, const QByteArray& bytes, bool exec) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        if (exec) f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    };
    struct Case { QString path; bool program; };
    const QList<Case> cases = {
        {make(QStringLiteral("notes.txt"), "text", false), false},
        {make(QStringLiteral("photo.jpg"), "\xFF\xD8", false), false},
        {make(QStringLiteral("launch.desktop"), "[Desktop Entry]", false), true},
        {make(QStringLiteral("run.sh"), "echo", false), true},
        {make(QStringLiteral("tool.EXE"), "MZ", false), true},
        {make(QStringLiteral("noname"), "#!/bin/sh\n", false), true},
        {make(QStringLiteral("binary"), "\x7F" "ELF....", false), true},
        {make(QStringLiteral("marked"), "data", true), true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(IsProgramLikeFile(k.path), k.program) << k.path.toStdString();
        // For a program the target becomes the folder that holds it; other files keep their own
        // path.
        EXPECT_EQ(SafeDesktopTarget(k.path), k.program ? dir.path() : k.path) << k.path.toStdString();
    }
    EXPECT_EQ(SafeDesktopTarget(QStringLiteral("https://a.org")), QStringLiteral("https://a.org"));
}

TEST_F(Composing, FollowingLinksAsksForEverythingButWebAndInternalOnes) {
    // source is passed straight to FollowInternalLink, with 0 used for banners. questions is how
    // many boxes the link may raise, and opened is what must reach the desktop.
    struct Case { QString link; int source; int answer; int questions; QStringList opened; };
    // The web rows answer No and are opened all the same, which shows that no question was put.
    // For the others a No leaves the opened list empty.
    const QList<Case> cases = {
        {QStringLiteral("https://a.org"), 1, mbResultNo, 0, {QStringLiteral("https://a.org")}},
        {QStringLiteral("ftp://f.org"), 0, mbResultNo, 0, {QStringLiteral("ftp://f.org")}},
        {QStringLiteral("C:\\docs\\"), 1, mbResultYes, 1, {QStringLiteral("C:/docs/")}},
        {QStringLiteral("C:\\docs\\a.txt"), 1, mbResultNo, 1, {}},
        // A banner pointing at a program on this machine is asked about too.
        {QStringLiteral("/usr/bin/env"), 0, mbResultYes, 1, {QStringLiteral("/usr/bin")}},
        {QStringLiteral("\\\\srv\\s\\f.doc"), 1, mbResultYes, 1, {QStringLiteral("smb://srv/s/f.doc")}},
        // A received-object link to nothing on this machine is a target like any other.
        {QStringLiteral("/showfile:a.txt|/nonexistent-folder/in/"), 1, mbResultNo, 1, {}},
    };
    for (const Case& k : cases) {
        // The hooks append to these lists, so what the last case left has to go first.
        boxes.clear();
        opened.clear();
        answer = k.answer;
        c->chatLines().FollowInternalLink(k.link, k.source);
        EXPECT_EQ(boxes.size(), k.questions) << k.link.toStdString();
        if (k.questions) {
            // The question quotes the link as it was written, while the desktop gets the converted
            // target: "C:\docs\" is asked about and "C:/docs/" is opened.
            EXPECT_EQ(boxes[0], Filled("AddLink", 10, "%LINK%", k.link));
        }
        EXPECT_EQ(opened, k.opened) << k.link.toStdString();
    }
}

// A received-object link shows the folder of an object that exists here, at once and without
// opening the object; whatever else one names (written by anyone in a message) is asked about
// first and then opened as any confirmed target is: a program shows only its folder.
TEST_F(Composing, ShowFileLinksShowOnlyTheFolderOfAnExistingObjectWithoutAsking) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Ends in a slash, as the folder part of the links does; the folder is expected to be opened
    // in exactly this form.
    const QString in = dir.path() + QStringLiteral("/in/");
    ASSERT_TRUE(QDir().mkpath(in + QStringLiteral("holiday")));
    // A failed ASSERT in here ends just this lambda, though the test is still marked as failed.
    // The file is closed when f goes out of scope.
    auto make = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    make(in + QStringLiteral("a.txt"), "text");
    make(in + QStringLiteral("run.sh"), "#!/bin/sh\n");
    // The same folder written with backslashes, which must lead to the slash form.
    QString windowsIn = in;
    windowsIn.replace(QLatin1Char('/'), QLatin1Char('\\'));
    struct Case { QString link; int answer; int questions; QStringList opened; };
    // The first four rows answer No and still show the folder, so nothing can have been asked.
    // Where run.sh is named as the folder, the confirmed target is a program, so its own folder is
    // opened, this time without the slash at the end.
    const QList<Case> cases = {
        {QStringLiteral("/showfile:a.txt|") + in, mbResultNo, 0, {in}},
        {QStringLiteral("/showfile:holiday|") + in, mbResultNo, 0, {in}},
        {QStringLiteral("/showfile:run.sh|") + in, mbResultNo, 0, {in}},
        {QStringLiteral("/showfile:a.txt|") + windowsIn, mbResultNo, 0, {in}},
        // An object that is not there, a folder that is a file, another scheme; no object names
        // nothing at all.
        {QStringLiteral("/showfile:gone.txt|") + in, mbResultNo, 1, {}},
        {QStringLiteral("/showfile:gone.txt|") + in, mbResultYes, 1, {in}},
        {QStringLiteral("/showfile:x|") + in + QStringLiteral("run.sh"), mbResultYes, 1, {dir.path() + QStringLiteral("/in")}},
        {QStringLiteral("/showfile:x|") + in + QStringLiteral("run.sh"), mbResultNo, 1, {}},
        {QStringLiteral("/showfile:|") + in, mbResultYes, 0, {}},
        {QStringLiteral("/showfile:x|https://example.org/a"), mbResultNo, 1, {}},
        {QStringLiteral("/showfile:x|https://example.org/a"), mbResultYes, 1, {QStringLiteral("https://example.org/a")}},
        {QStringLiteral("/showfile:x|mailto:a@b.org"), mbResultNo, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.link.toStdString());
        boxes.clear();
        opened.clear();
        answer = k.answer;
        c->chatLines().FollowInternalLink(k.link, 1);
        // Asserted, because boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), k.questions);
        if (k.questions)
            EXPECT_EQ(boxes[0], Filled("AddLink", 10, "%LINK%", k.link));
        EXPECT_EQ(opened, k.opened);
    }
}

// Relative names and "~" are local files like any other: asked about first, and a program among
// them only ever shows its folder.
TEST_F(Composing, RelativeAndHomeTargetsAreAskedAboutAndProgramsShowOnlyTheirFolder) {
    QTemporaryDir work, home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    auto make = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    make(work.path() + QStringLiteral("/run.sh"), "echo hi\n");
    make(work.path() + QStringLiteral("/notes.txt"), "text");
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("bin")));
    make(home.path() + QStringLiteral("/bin/tool"), "#!/bin/sh\n");
    make(home.path() + QStringLiteral("/doc.txt"), "text");
    // The current folder and HOME belong to the whole process, so both are saved here and put back
    // at the end for the tests that follow.
    const QString savedDir = QDir::currentPath();
    const QByteArray savedHome = qgetenv("HOME");
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    qputenv("HOME", home.path().toUtf8());
    // Read back from the system instead of taken from work.path(): if the temporary folder is
    // reached through a symbolic link, the two can be spelled differently.
    const QString workDir = QDir::cleanPath(QDir::currentPath());
    // homePath takes its answer from HOME on Unix, so it has to be asked after the variable is
    // changed.
    const QString homeDir = QDir::homePath();
    struct Case { QString link; int answer; QStringList opened; };
    // A confirmed plain file in the current folder is passed on as it was written, while "~" is
    // replaced by the home folder. Programs become the full path of their folder in both forms.
    const QList<Case> cases = {
        {QStringLiteral("run.sh"), mbResultYes, {workDir}},
        {QStringLiteral("./run.sh"), mbResultYes, {workDir}},
        {QStringLiteral("run.sh"), mbResultNo, {}},
        {QStringLiteral("notes.txt"), mbResultYes, {QStringLiteral("notes.txt")}},
        {QStringLiteral("~/bin/tool"), mbResultYes, {homeDir + QStringLiteral("/bin")}},
        {QStringLiteral("~/doc.txt"), mbResultYes, {homeDir + QStringLiteral("/doc.txt")}},
        {QStringLiteral("~/doc.txt"), mbResultNo, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.link.toStdString());
        boxes.clear();
        opened.clear();
        answer = k.answer;
        c->chatLines().FollowInternalLink(k.link, 1);
        // Comparing the whole list checks the wording and also that exactly one question was
        // asked, whatever the answer.
        EXPECT_EQ(boxes, QStringList({Filled("AddLink", 10, "%LINK%", k.link)}));
        EXPECT_EQ(opened, k.opened);
    }
    // Done before work is destroyed, so that the process no longer stands in a folder about to be
    // deleted.
    QDir::setCurrent(savedDir);
    qputenv("HOME", savedHome);
}

TEST_F(Composing, InternalLinkHints) {
    // Private and channel links share one language line. A board link with an eight-digit id gets
    // a text of its own, while "list" and "abc" are shown as they are. For a received object the
    // name before the first bar is dropped and the rest shown as a path: "a.txt|C:|dir" becomes
    // "C:/dir".
    struct Case { QString link; QString hint; };
    const QList<Case> cases = {
        {QString(), QString()},
        {QStringLiteral("/message:bob "), Filled("Messages", 2, "%NAME%", QStringLiteral("bob"))},
        {QStringLiteral("/private:bob"), Filled("System", 26, "%CHAN%", QStringLiteral("bob"))},
        {QStringLiteral("/channel:Lobby"), Filled("System", 26, "%CHAN%", QStringLiteral("Lobby"))},
        {QStringLiteral("/bboard:0a000000"), Filled("Board", 31, "%ID%", QStringLiteral("0a000000"))},
        {QStringLiteral("/bboard:list"), QStringLiteral("list")},
        {QStringLiteral("/bboard:abc"), QStringLiteral("abc")},
        {QStringLiteral("/showfile:a.txt|C:|dir"), QStringLiteral("C:/dir")},
        {QStringLiteral("http://a|b"), QStringLiteral("http://a/b")},
    };
    // Every hint has its bars made slashes, the texts' own included.
    for (const Case& k : cases)
        EXPECT_EQ(c->chatLines().DescribeInternalLink(k.link), ReplaceBarsWithSlashes(k.hint)) << k.link.toStdString();
}

// What stays is the part after the last slash or backslash, without leading dots, trailing dots or
// blanks, control characters and colons. If nothing is left, the name is "file".
TEST(ReceivedFiles, NamesFromOutsideStayInTheFolder) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "bashrc"},
        {"..\\..\\evil.exe", "evil.exe"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\x\\a.txt", "a.txt"},
        {"..", "file"},
        {".", "file"},
        {"", "file"},
        {"a\x01" "b\nc.txt", "abc.txt"},
        {"name. ", "name"},
        {"c:evil", "cevil"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SafeReceivedFileName(QString::fromUtf8(k.in)), QString::fromUtf8(k.out)) << k.in;

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The name goes through the same cleaning, so "../x.txt" ends up in the folder itself.
    EXPECT_EQ(UnusedFilePathIn(folder, QStringLiteral("../x.txt")), dir.path() + QStringLiteral("/x.txt"));
    // Opening for writing creates an empty file, and the temporary object closes it at the end of
    // the statement. That is enough to take the name; numbering then starts at 2 and goes before
    // the extension.
    QFile(dir.path() + QStringLiteral("/x.txt")).open(QIODevice::WriteOnly);
    EXPECT_EQ(UnusedFilePathIn(folder, QStringLiteral("x.txt")), dir.path() + QStringLiteral("/x (2).txt"));
    QFile(dir.path() + QStringLiteral("/x (2).txt")).open(QIODevice::WriteOnly);
    EXPECT_EQ(UnusedFilePathIn(folder, QStringLiteral("x.txt")), dir.path() + QStringLiteral("/x (3).txt"));
}

// A file another user named is created new in the folder: a link in the folder under the same
// name (to the sibling "in2/" whose name starts with the folder's, or elsewhere) is passed over
// for a numbered name, never written through; a write the disk refuses leaves nothing.
TEST(ReceivedFiles, NewFilesAreNeverWrittenThroughALinkInTheFolder) {
    QTemporaryDir dir;
    const QString in = dir.path() + QStringLiteral("/in/");
    ASSERT_TRUE(QDir().mkpath(in));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/in2")));
    // The link's target is relative to in/ and doesn't exist. QFile::exists follows links and
    // would call such a name free, so this row catches a check that relies on it.
    ASSERT_TRUE(QFile::link(QStringLiteral("../in2/x.txt"), in + QStringLiteral("x.txt")));
    // This link leads to an existing folder, so it covers the case where the link's target is
    // there.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/in2"), in + QStringLiteral("y.txt")));
    struct Case { const char* name; const char* written; };
    // The rows build on each other: the first takes "x (2).txt", and the second, cleaned to the
    // same "x.txt", has to move on to 3. A name that nothing occupies is used unchanged.
    const Case cases[] = {
        {"x.txt", "x (2).txt"},
        {"../in2/x.txt", "x (3).txt"},
        {"y.txt", "y (2).txt"},
        {"z.txt", "z.txt"},
    };
    for (const Case& c : cases) {
        // The contents differ from row to row, so reading them back shows that no later file
        // replaced an earlier one.
        const QByteArray bytes = QByteArray("from ") + c.name;
        EXPECT_EQ(WriteNewFileIn(in, QString::fromUtf8(c.name), bytes), QDir::cleanPath(in + QLatin1String(c.written)))
            << c.name;
        QFile f(in + QLatin1String(c.written));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll(), bytes) << c.name;
    }
    // Still empty, so neither link was written through.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/in2")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // The link and the two files hold x.txt and numbers 2 and 3, which leaves 4.
    EXPECT_EQ(UnusedFilePathIn(in, QStringLiteral("x.txt")), QDir::cleanPath(in + QStringLiteral("x (4).txt")));
    {
        // Lasts until the end of this block. The 5000 bytes written below go past its 1000, so the
        // write fails partway and an empty path must come back.
        const FileSizeLimit limit(1000);
        EXPECT_EQ(WriteNewFileIn(in, QStringLiteral("big.bin"), QByteArray(5000, 'b')), QString());
    }
    // The name was free and the file had been begun, so this checks that the unfinished piece was
    // removed.
    EXPECT_FALSE(QFileInfo::exists(in + QStringLiteral("big.bin")));
    // A missing folder is reported with an empty path too.
    EXPECT_EQ(WriteNewFileIn(dir.path() + QStringLiteral("/missing/"), QStringLiteral("a.txt"), "a"), QString());
}

QByteArray JpegBytes(const QImage& image, int quality)
{
    QByteArray out;
    EncodeBitmapToJpeg(image, out, quality);
    return out;
}

// Noise in red and green compresses badly, which gives the heavy JPEGs the size tests need. The
// start value is fixed, so the picture is the same on every run.
QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Relies on quint32 wrapping around at 2^32, which is well defined for unsigned
            // numbers.
            s = s * 1103515245u + 12345u;
            // Red and green come from the upper bits, because the low bits of such a generator
            // repeat after a short cycle.
            image.setPixel(x, y, qRgb(s >> 24, (s >> 16) & 0xFF, (x * 3 + y) & 0xFF));
        }
    return image;
}

TEST_F(Composing, PastedJpegWithinTheLimitsIsSentAsItIs) {
    // 200 x 150 = 30000 pixels, window limits 30000 pixels / 18000 bytes.
    const QImage image = Noise(200, 150);
    // Quality goes down from 90 in steps of 5 until the JPEG is below 17000 bytes, leaving some
    // room under the size from which a picture is encoded again.
    int quality = 90;
    QByteArray jpeg = JpegBytes(image, quality);
    while (jpeg.size() >= 17000 && quality > 5)
        jpeg = JpegBytes(image, quality -= 5);
    // The comparison below means something only if the picture really is under that size, so the
    // test stops here if the loop didn't get there.
    ASSERT_LT(jpeg.size(), 17999);
    sPictureGraphic graphic{QStringLiteral("jpg"), jpeg, image};
    QByteArray original, picture;
    Composer.PreparePicture(original, picture, true, false, true, 18000, 30000, -1, nullptr, &graphic, QStringLiteral("g"));
    // The prepared picture is one leading byte of value 1 followed by the JPEG, here byte for byte
    // the pasted one. The other picture tests skip that byte with mid(1).
    EXPECT_EQ(picture, QByteArray(1, '\x01') + jpeg);
    EXPECT_TRUE(original.isEmpty());

    // The same picture at 17999 bytes or more is encoded again within the limit.
    QByteArray heavy = JpegBytes(image, 100);
    // Makes sure that quality 100 really goes over the threshold; otherwise the picture would
    // rightly be passed on unchanged.
    ASSERT_GE(heavy.size(), 17999);
    graphic.Bytes = heavy;
    Composer.PreparePicture(original, picture, true, false, true, 18000, 30000, -1, nullptr, &graphic, QStringLiteral("g"));
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_NE(picture.mid(1), heavy);
    // The limit applies to the JPEG, so the leading byte is taken off the count.
    EXPECT_LE(picture.size() - 1, 18000);
}

TEST_F(Composing, PictureRefusals) {
    QTemporaryDir dir;
    const QString strip = dir.path() + QStringLiteral("/strip.png");
    // Fifty times as wide as it is high.
    QImage(5000, 100, QImage::Format_RGB32).save(strip, "PNG");
    const QString gif = dir.path() + QStringLiteral("/anim.gif");
    QFile(gif).open(QIODevice::WriteOnly);
    const QString tiny = dir.path() + QStringLiteral("/tiny.bmp");
    QImage(5, 3, QImage::Format_RGB32).save(tiny, "BMP");
    QByteArray original, picture;
    for (const QString& source : {strip, gif, tiny}) {
        Composer.PreparePicture(original, picture, true, false, true, 30000, 60000, -1, nullptr, nullptr, source);
        EXPECT_TRUE(picture.isEmpty()) << source.toStdString();
    }
    // A pasted GIF graphic is refused too.
    sPictureGraphic g{QStringLiteral("gif"), QByteArray("GIF89a"), QImage(10, 10, QImage::Format_RGB32)};
    Composer.PreparePicture(original, picture, true, false, true, 30000, 60000, -1, nullptr, &g, QStringLiteral("g"));
    EXPECT_TRUE(picture.isEmpty());
    // No limits, no picture.
    Composer.PreparePicture(original, picture, true, false, true, 0, 60000, -1, nullptr, nullptr, tiny);
    EXPECT_TRUE(picture.isEmpty());
}

TEST_F(Composing, CameraJpegIsTurnedScaledAndKeptWithinTheLimits) {
    // A 1600 x 1200 photo whose EXIF says "turn by a quarter": it arrives upright, 1200 wide.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    // A smooth gradient, which JPEG packs well, unlike the noise used above.
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            photo.setPixel(x, y, qRgb(x / 7, y / 5, (x + y) / 11));
    QByteArray jpeg = JpegBytes(photo, 85);
    // APP1 with a little-endian TIFF header and one orientation entry (6 = rotate 90).
    QByteArray exif("Exif\0\0", 6);
    // "II" marks little-endian order, the star is TIFF's number 42, and the 8 is the offset of the
    // first directory, directly behind this header.
    exif += QByteArray("II*\0\x08\0\0\0", 8);
    // The directory holds one entry.
    exif += QByteArray("\x01\0", 2);
    // Tag 0x0112 (orientation), type 3 (a 16-bit number), count 1, value 6, all with the low byte
    // first.
    exif += QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12);
    // Offset 0 means that no further directory follows.
    exif += QByteArray(4, '\0');
    QByteArray app1("\xFF\xE1", 2);
    // JPEG segment lengths are written high byte first and count their own two bytes. The EXIF
    // part is 6 + 8 + 2 + 12 + 4 = 32 bytes, so the length is 34, written 00 22.
    app1 += char((exif.size() + 2) >> 8);
    app1 += char((exif.size() + 2) & 0xFF);
    app1 += exif;
    // Position 2 is directly behind the two-byte start marker that has to open a JPEG.
    jpeg.insert(2, app1);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/camera.jpg");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(jpeg);
    // Closed so that the buffered bytes are on disk before PreparePicture reads the file by its
    // path.
    f.close();
    sServerOptions.FullPictureLevel = 1;   // originals of at most 1,100,000 pixels and 300,000 bytes
    QByteArray original, picture;
    Composer.PreparePicture(original, picture, true, false, true, 30000, 60000, -1, nullptr, nullptr, path);
    ASSERT_FALSE(picture.isEmpty());
    QImage sent, kept;
    ASSERT_TRUE(sent.loadFromData(picture.mid(1), "JPEG"));
    ASSERT_TRUE(kept.loadFromData(original, "JPEG"));
    // The stored photo is wider than it is high, so a picture higher than it is wide proves that
    // the turn was applied, here and in the kept original.
    EXPECT_LT(sent.width(), sent.height());
    EXPECT_LT(kept.width(), kept.height());
    EXPECT_LE(qint64(sent.width()) * sent.height(), 60000);
    EXPECT_LE(picture.size() - 1, 30000);
    EXPECT_LE(qint64(kept.width()) * kept.height(), 1100000);
    EXPECT_LE(original.size(), 300000);
    // Silent sends (plug-ins) never make an original.
    Composer.PreparePicture(original, picture, true, true, true, 30000, 60000, -1, nullptr, nullptr, path);
    // original still holds the result of the call before, so finding it empty shows that a silent
    // call clears it and doesn't just leave it alone.
    EXPECT_FALSE(picture.isEmpty());
    EXPECT_TRUE(original.isEmpty());
}

// A 1600 x 1200 photo in four coloured quarters: red top left, green top right, blue bottom left,
// white bottom right. Any turn or mirror moves the colours.
QImage QuadrantPhoto()
{
    QImage photo(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            photo.setPixel(x, y, y < 600 ? (x < 800 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                         : (x < 800 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return photo;
}

// The colour in the middle of each quarter, top left first, as "R", "G", "B" or "W" ("?" for
// anything else).
std::string QuadrantColours(const QImage& image)
{
    std::string out;
    // Multiples of a quarter of the size hit the middle of each part: in a 212 x 282 picture the
    // columns are 53 and 159 and the rows 70 and 211. These points are far from the coloured
    // edges, where scaling and JPEG blur the colours.
    for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
        const QRgb p = image.pixel(image.width() * at.x() / 4, image.height() * at.y() / 4);
        // Wide margins, because shrinking and JPEG encoding shift the pure colours a little.
        const auto high = [](int v) { return v > 200; };
        const auto low = [](int v) { return v < 55; };
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        out += high(r) && low(g) && low(b) ? 'R'
            : low(r) && high(g) && low(b)  ? 'G'
            : low(r) && low(g) && high(b)  ? 'B'
            : high(r) && high(g) && high(b) ? 'W'
                                            : '?';
    }
    return out;
}

TEST_F(Composing, CameraOrientationsComeOutUprightAndUnmirroredAfterShrinking) {
    // The photo is large enough to be decoded at a reduction (1400 x 1050) and shrunk for both the
    // original (level 1: 1,100,000 pixels) and the chat picture (60,000 pixels, 600 wide). Only
    // the plain quarter turns of the EXIF orientation are applied, as the full decoder does.
    struct Case { int orientation; std::string upright; };
    // Orientation 6 turns clockwise: blue at the bottom left moves to the top left and red to the
    // top right, which gives "BRWG". Orientation 8 turns the other way and gives "GWRB". The rest,
    // 3 included, leave the layout as stored.
    const Case cases[] = {
        {1, "RGBW"}, {2, "RGBW"}, {3, "RGBW"}, {4, "RGBW"}, {5, "RGBW"}, {6, "BRWG"}, {7, "RGBW"}, {8, "GWRB"},
    };
    QByteArray plain;
    EncodeBitmapToJpeg(QuadrantPhoto(), plain, 90);
    ASSERT_FALSE(plain.isEmpty());
    QTemporaryDir dir;
    sServerOptions.FullPictureLevel = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.orientation);
        const QByteArray jpeg = fixtures::withExifOrientation(plain, k.orientation);
        // The full decoder, which turns the whole picture first, agrees on the upright layout.
        QImage whole;
        // A check on the table itself: if the full decoder disagreed with the expected layout, the
        // comparisons below would prove nothing.
        ASSERT_TRUE(DecodeImageToBitmap(jpeg, whole, true));
        EXPECT_EQ(QuadrantColours(whole), k.upright);
        // A quarter turn swaps width and height, so the expected sizes below depend on it.
        const bool turned = k.upright != "RGBW";
        const QString path = dir.path() + QStringLiteral("/camera%1.jpg").arg(k.orientation);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
        f.close();
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(silent ? "silent" : "with original");
            QByteArray original, picture;
            Composer.PreparePicture(original, picture, false, silent, true, 30000, 60000, -1, nullptr, nullptr, path);
            ASSERT_FALSE(picture.isEmpty());
            QImage sent;
            ASSERT_TRUE(sent.loadFromData(picture.mid(1), "JPEG"));
            // For a 4:3 picture of at most 60000 pixels the sides are the roots of 80000 and
            // 45000, about 282.8 and 212.1, with the fractions dropped: 282 x 212 = 59784 pixels.
            EXPECT_EQ(sent.size(), turned ? QSize(212, 282) : QSize(282, 212));
            EXPECT_EQ(QuadrantColours(sent), k.upright);
            EXPECT_LE(picture.size() - 1, 30000);
            if (silent) {
                // A silent call makes no original, so there is nothing to decode and the checks
                // below are skipped.
                EXPECT_TRUE(original.isEmpty());
                continue;
            }
            QImage kept;
            ASSERT_TRUE(kept.loadFromData(original, "JPEG"));
            // The same sum for 1,100,000 pixels gives about 1211.1 and 908.3, so 1211 x 908 =
            // 1,099,588 pixels.
            EXPECT_EQ(kept.size(), turned ? QSize(908, 1211) : QSize(1211, 908));
            EXPECT_EQ(QuadrantColours(kept), k.upright);
            EXPECT_LE(original.size(), 300000);
        }
    }
}

}  // namespace
