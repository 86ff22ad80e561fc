// Names the server gives (users, administrators, channels) and its reasons, put into the program's
// lines: they are shown as the characters they are, never read as markup.
#include "tests/chat/windows/ChatWindowFixture.h"
#include "tests/support/SystemLinesHeard.h"

#include <functional>

#include "client/chat/ChatPart.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/language/LanguagePart.h"

namespace {

// What a chat view shows (without the invisible joiners that keep a "[" from starting a tag) and
// the targets of the links in it.
struct sDrawnView {
    QString text;
    QStringList targets;
};

// Reading starts at item from, so whatever the view held earlier stays out of the result. A null
// view gives an empty result, which would satisfy a check for no targets, so the callers assert
// the view first.
sDrawnView DrawnView(RichView* view, int from)
{
    sDrawnView out;
    if (!view)
        return out;
    for (int i = from; i < view->ItemCount(); ++i) {
        // Item texts are joined with no separator, so a name drawn as several items is still found
        // as one run.
        out.text += view->GetItemText(i);
        if (const QString target = MarkupWriter::LinkTarget(view->GetItemTag(i)); !target.isEmpty())
            out.targets.append(target);
    }
    // The joiners are not in the typed name; left in, they would make the contains checks fail on
    // correctly drawn text.
    out.text.remove(QChar(0x2060));
    return out;
}

TEST_F(ChatWindowTest, NamesAndReasonsFromTheServerAreShownAsTextInProgramLines)
{
    // The two names fail in different ways. Read as markup, the link would leave a target, while
    // the bold name would leave none and show just "bold", which only the text check notices.
    const QString names[] = {QStringLiteral("[url=http://x]y[/url]"), QStringLiteral("[b]bold[/b]")};
    for (const QString& name : names) {
        struct sPlace {
            const char* what;
            QString window;   // where the line shows
            std::function<void()> send;
        };
        const sPlace places[] = {
            {"channel closed (%CHAN%)", QStringLiteral(";sys"),
             [&] {
                 QByteArray p;
                 AppendByte(p, 2);
                 AppendStringW8(p, name);
                 Dispatch(30, p);
             }},
            {"channel renamed (%ADMIN%, %CHAN%)", name,
             [&] {
                 // The channel has to exist under its old name before the packet renames it. The
                 // line is then looked for under the new name, which is why this place's window is
                 // name itself.
                 Join(QStringLiteral("#old"), 0, {0});
                 QByteArray p;
                 AppendByte(p, 3);
                 AppendStringW8(p, name);
                 AppendStringW8(p, QStringLiteral("#old"));
                 AppendStringW8(p, name);
                 Dispatch(30, p);
             }},
            {"administrator notice (%ADMIN%, %USER%, %REASON%)", QStringLiteral("#a"),
             [&] {
                 Join(QStringLiteral("#a"), 0, {0});
                 QByteArray p;
                 AppendByte(p, 0);
                 AppendStringW8(p, QStringLiteral("#a"));
                 // One name fills all three texts, so a single packet covers every placeholder:
                 // with the link name, any of them drawn as a link would leave a target.
                 AppendStringW8(p, name);
                 AppendStringW8(p, name);
                 AppendStringW8(p, name);
                 Dispatch(52, p);
             }},
            {"channel full (%CHAN%)", QStringLiteral(";sys"),
             [&] {
                 QByteArray p;
                 AppendByte(p, 4);
                 AppendStringW8(p, name);
                 Dispatch(60, p);
             }},
            {"restriction notice (%ADMIN%, %USER%, %REASON%)", QStringLiteral("#a"),
             [&] {
                 Join(QStringLiteral("#a"), 0, {0});
                 QByteArray p;
                 AppendByte(p, 0);
                 AppendStringW8(p, name);
                 AppendDouble(p, 0.5);
                 AppendStringW8(p, name);
                 AppendStringW8(p, name);
                 // The channel comes last in this packet, whereas in the administrator notice it
                 // directly follows the leading byte.
                 AppendStringW8(p, QStringLiteral("#a"));
                 Dispatch(40, p);
             }},
        };
        for (const sPlace& place : places) {
            SCOPED_TRACE(std::string(place.what) + " with " + name.toStdString());
            // Needed on each pass, because the end of the loop body empties ChatUsers.
            AddOnline(QStringLiteral("me"));
            testpeer::SystemLines().Clear();
            // Only what the line drew counts: the events window keeps the lines of the places before.
            const RichView* before = client->chatPart().FindChatView(place.window);
            // With no window yet, reading starts at 0. If the events window already holds 5 items,
            // it starts at item 5, so an earlier place's name cannot satisfy the check.
            const int from = before ? before->ItemCount() : 0;
            place.send();
            ASSERT_EQ(testpeer::SystemLines().Count(place.window), 1);
            // Looked up again because sending can open the window or bring it under its new name,
            // so the earlier pointer may be null.
            RichView* view = client->chatPart().FindChatView(place.window);
            ASSERT_NE(view, nullptr);
            const sDrawnView drawn = DrawnView(view, from);
            EXPECT_TRUE(drawn.text.contains(name)) << drawn.text.toStdString();
            EXPECT_TRUE(drawn.targets.isEmpty()) << drawn.targets.join(QLatin1Char(' ')).toStdString();
            // Every channel window goes again, so the next place starts from the events window alone.
            for (const QString& window : {QStringLiteral("#a"), QStringLiteral("#old"), name})
                client->chatLines().CloseChatWindow(window, false);
            Channels.Init();
            ChatUsers.Clear();
        }
    }
}

// The version the server requires, in the line of its refusal, is its text: shown as typed.
TEST_F(ChatWindowTest, TheRequiredVersionInTheRefusalLineIsShownAsText)
{
    QByteArray lng = QByteArray(30, '=') + "System=====\r\n";
    // Entry 37, counted from 0, is the one the refusal line is expected to use; the "x" fillers
    // only hold the positions before and after it.
    for (int i = 0; i < 40; ++i)
        lng += i == 37 ? QByteArray("[b]%SERV%[/b] needs version %VER%.\r\n") : QByteArray("x\r\n");
    client->languagePart().LanguageFile.LoadFromBytes(lng);
    for (const QString& version : {QStringLiteral("[url=http://x]y[/url]"), QStringLiteral("[b]6.0[/b]")}) {
        SCOPED_TRACE(version.toStdString());
        // Both flags are set for each version, so the second pass starts from the same state
        // whatever the first refusal did to it.
        client->sessionPart().OutOfSession = false;
        client->connectionPart().Connected = true;
        RichView* view = client->chatPart().FindChatView(QStringLiteral(";sys"));
        ASSERT_NE(view, nullptr);
        const int from = view->ItemCount();
        QByteArray p;
        AppendByte(p, 5);
        AppendWord(p, 0);
        AppendStringW8(p, version);
        Dispatch(10, p);
        const sDrawnView drawn = DrawnView(view, from);
        // The surrounding words tie the match to the place of %VER%. Read as markup, the second
        // version would give " needs version 6.0." and fail.
        EXPECT_TRUE(drawn.text.contains(QStringLiteral(" needs version ") + version + QLatin1Char('.'))) << drawn.text.toStdString();
        EXPECT_TRUE(drawn.targets.isEmpty()) << drawn.targets.join(QLatin1Char(' ')).toStdString();
    }
}

// The language text's own markup is still markup around the name put into it.
TEST_F(ChatWindowTest, TheLanguageTextsOwnMarkupStaysMarkupAroundAServerName)
{
    QByteArray lng = QByteArray(30, '=') + "MainWindow=====\r\n";
    // Only entry 95 has real text, and it mixes a link of its own with the placeholder, so both
    // kinds of text meet in one line.
    for (int i = 0; i < 120; ++i)
        lng += i == 95 ? QByteArray("[url=http://help.example/]closed[/url] %CHAN%\r\n") : QByteArray("x\r\n");
    client->languagePart().LanguageFile.LoadFromBytes(lng);
    RichView* view = client->chatPart().FindChatView(QStringLiteral(";sys"));
    ASSERT_NE(view, nullptr);
    const int from = view->ItemCount();
    QByteArray p;
    AppendByte(p, 2);
    AppendStringW8(p, QStringLiteral("[url=http://x]y[/url]"));
    Dispatch(30, p);
    const sDrawnView drawn = DrawnView(view, from);
    // Here "closed" has lost its tags while the name keeps them. Escaping the finished line as a
    // whole would show the template's tags too and fail.
    EXPECT_TRUE(drawn.text.contains(QStringLiteral("closed [url=http://x]y[/url]"))) << drawn.text.toStdString();
    // The exact list matters: an empty one means the template's link was lost, and a second entry
    // means the name became a link.
    EXPECT_EQ(drawn.targets, QStringList{QStringLiteral("http://help.example/")});
}

}  // namespace
