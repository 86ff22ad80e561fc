// The tray pop-ups of another user's topic and state text show them as the chat view does:
// as typed, never read as the chat markup; a message keeps its markup in both.
#include "tests/chat/windows/ChatWindowFixture.h"

#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/TZlib.h"
#include "client/messages/TfChatInTip.h"
#include "client/messages/hvTrayPopupMessages.h"

#include <functional>

namespace {

class TrayPopupTexts : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        // The pop-ups take the chat's markup through the main form's links.
        fChatClient = client.get();
        TrayPopupMessages.Clear();
        TrayPopupMessages.LastKey.clear();
        TrayPopupMessages.Animation = false;
        TrayPopupMessages.Env = hvTrayPopupMessagesClass::sEnvironment();
        TrayPopupMessages.Env.WorkArea = [] { return QRect(0, 0, 1000, 700); };
        TrayPopupMessages.Env.ScreenScale = [] { return 1.0; };
        TrayPopupMessages.Env.PopupsAllowed = [] { return true; };
        TrayPopupMessages.Env.StartTickTimer = [] { return false; };
        AddOnline(QStringLiteral("me"));
        AddOnline(QStringLiteral("bob"));
        Join(QStringLiteral("#a"), 0, {0, 1});
        // Lines that show the topic and the state text as the language file places them.
        QByteArray lng = QByteArray(30, '=') + "MainWindow=====\r\n";
        for (int i = 0; i < 120; ++i)
            lng += i >= 29 && i <= 30 ? QByteArray("set the topic %TOPIC%\r\n")
                 : i >= 33 && i <= 34 ? QByteArray("is %STATE%\r\n")
                                      : QByteArray("MainWindow#") + QByteArray::number(i) + "\r\n";
        client->languagePart().LanguageFile.LoadFromBytes(lng);
        // The pop-ups are for a window the user is not looking at.
        client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    }
    void TearDown() override
    {
        TrayPopupMessages.Clear();
        TrayPopupMessages.Env = hvTrayPopupMessagesClass::sEnvironment();
        fChatClient = nullptr;
        ChatWindowTest::TearDown();
    }
    // The newest pop-up's text as drawn.
    struct sDrawnPopup {
        QString text;
    };
    static sDrawnPopup Newest()
    {
        sDrawnPopup out;
        if (TrayPopupMessages.PopupCount == 0)
            return out;
        RichView* view = TrayPopupMessages.Popups[size_t(TrayPopupMessages.PopupCount - 1)].Window->rvTrayPopupMessage;
        for (int i = 0; i < view->ItemCount(); ++i)
            out.text += view->GetItemText(i);
        out.text.remove(QChar(0x2060));
        return out;
    }
};

TEST_F(TrayPopupTexts, ATopicAndAStateTextShowAsTypedAndAMessageKeepsItsMarkup)
{
    const QString typed = QStringLiteral("[b]x[/b] [url=http://evil.example/]y[/url]");
    struct sCase {
        const char* what;
        std::function<void()> send;
        bool markup;   // the chat view reads it as markup too
    };
    const sCase cases[] = {
        {"topic",
         [&] {
             QByteArray p;
             AppendByte(p, 0);
             AppendStringW8(p, QStringLiteral("bob"));
             AppendStringW8(p, QStringLiteral("#a"));
             AppendStringW8(p, typed);
             AppendStringW8(p, QStringLiteral("bob"));
             AppendDouble(p, 45000.5);
             Dispatch(30, p);
         },
         false},
        {"state text",
         [&] {
             QByteArray p;
             AppendStringW8(p, QStringLiteral("bob"));
             AppendStringW8(p, typed);
             AppendByte(p, 0);
             Dispatch(49, p);
         },
         false},
        {"message",
         [&] {
             QByteArray p;
             AppendByte(p, 0);
             AppendStringW8(p, QStringLiteral("bob"));
             AppendStringW8(p, QStringLiteral("#a"));
             AppendWord(p, 7);
             AppendStringA16(p, CompressString(StringWToBin(typed)));
             Dispatch(13, p);
         },
         true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        TrayPopupMessages.Clear();
        TrayPopupMessages.LastKey.clear();
        c.send();
        ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
        const sDrawnPopup drawn = Newest();
        if (c.markup) {
            EXPECT_FALSE(drawn.text.contains(typed)) << drawn.text.toStdString();
            EXPECT_TRUE(drawn.text.contains(QStringLiteral("x y"))) << drawn.text.toStdString();
        } else {
            EXPECT_TRUE(drawn.text.contains(typed)) << drawn.text.toStdString();
        }
    }
}

}  // namespace
