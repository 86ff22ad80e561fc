// The parts that follow a setting take it from Apply and from the server's enforced settings
// alike, and an Apply that leaves their setting as it was leaves them alone.
#include "tests/shell/options/OptionsFixture.h"

#include <QRadioButton>

#include <functional>

#include "client/chat/ChatPart.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "richview/RVStyle.h"
#include "client/parts/ChatSurface.h"

namespace {

// The helpers are public because the lambdas in the case table reach them through an
// OptionsFollowers reference, where protected members would not be accessible.
class OptionsFollowers : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        client->chatSurface().CreateTextStyles();
        // InputTextMenu is not owned by the client, so a value set by one case would live on into
        // the next. Starting from "Enter" makes "Ctrl+Enter" a real change each time.
        InputTextMenu.SetSendKeyText(QStringLiteral("Enter"));
    }

public:
    // For the cases: the dialog and the server as the test drives them.
    TfOptions& Options() { return *options; }
    // The cast is unchecked, so the name must be that of a radio button.
    void Check(const char* radio) { static_cast<QRadioButton*>(options->Control(radio))->setChecked(true); }
    void Enforce(int id, int value) { Dispatch(92, Command92({{id, value, {}}}, 0)); }
};

// A null style reads as an empty string, which matches no expected font. Otherwise the result is
// family and size, such as "DejaVu Serif 13".
QString FontShown(const RVStyle* style)
{
    return style ? style->TextStyle(0).FontName + QLatin1Char(' ') + QString::number(style->TextStyle(0).Size) : QString();
}

struct sFollowerCase {
    const char* what;
    std::function<void(OptionsFollowers&)> change;   // the dialog's or the server's
    std::function<QString(TfChatClient&)> shown;
    // Writes straight into the part and leaves the setting alone, so a second identical change
    // finds the setting already at its new value.
    std::function<void(TfChatClient&)> spoil;
    QString expected;
};

}  // namespace

TEST_F(OptionsFollowers, ApplyAndTheServerReachEachPartOnce)
{
    auto sendKey = [](TfChatClient&) { return InputTextMenu.SendKeyText; };
    auto spoilSendKey = [](TfChatClient&) { InputTextMenu.SetSendKeyText(QStringLiteral("spoiled")); };
    auto rowHeight = [](TfChatClient&) { return QString::number(UsersListMain.DefaultRowHeight); };
    auto spoilRowHeight = [](TfChatClient&) { UsersListMain.DefaultRowHeight = 1; };
    // Builds a change that refills the controls from the settings, lets the case alter one of them
    // and applies. The inner lambda captures set by value because it runs long after applyWith has
    // returned.
    auto applyWith = [](std::function<void(OptionsFollowers&)> set) {
        return [set](OptionsFollowers& t) {
            t.Options().FillControls();
            set(t);
            t.Options().btApplyClick();
        };
    };
    auto chooseFont = [](int example) {
        return [example](OptionsFollowers& t) {
            // Stands in for the font chooser and returns true as if the user had accepted, so the
            // click below needs no interaction.
            testseams::SetFontChooserSeam([](QFont& f) {
                f.setFamily(QStringLiteral("DejaVu Serif"));
                f.setPointSize(13);
                return true;
            });
            t.Options().btFont[example]->click();
        };
    };
    const sFollowerCase cases[] = {
        {"Apply: the send key", applyWith([](OptionsFollowers& t) { t.Check("rbCtrlEnter"); }), sendKey, spoilSendKey,
         QStringLiteral("Ctrl+Enter")},
        {"Apply: the icon size", applyWith([](OptionsFollowers& t) { t.Check("rbUserList32"); }), rowHeight,
         spoilRowHeight, QStringLiteral("36")},
        {"Apply: the chat font", applyWith(chooseFont(0)), [](TfChatClient& c) { return FontShown(c.chatPart().styleMain); },
         [](TfChatClient& c) { c.chatPart().styleMain->EditTextStyle(0).FontName = QStringLiteral("spoiled"); },
         QStringLiteral("DejaVu Serif 13")},
        {"Apply: the board font", applyWith(chooseFont(2)),
         [](TfChatClient& c) { return FontShown(c.chatPart().styleForumWindow); },
         [](TfChatClient& c) { c.chatPart().styleForumWindow->EditTextStyle(0).FontName = QStringLiteral("spoiled"); },
         QStringLiteral("DejaVu Serif 13")},
        {"server: the send key", [](OptionsFollowers& t) { t.Enforce(10230, 1); }, sendKey,
         spoilSendKey, QStringLiteral("Ctrl+Enter")},
        {"server: the icon size", [](OptionsFollowers& t) { t.Enforce(10046, 2); }, rowHeight,
         spoilRowHeight, QStringLiteral("36")},
    };
    for (const sFollowerCase& k : cases) {
        SCOPED_TRACE(k.what);
        // The framework has already run SetUp once, so each case tears that down first. The last
        // case's state is left for the framework's own TearDown.
        TearDown();
        SetUp();
        k.change(*this);
        EXPECT_EQ(k.shown(*client), k.expected);

        // The same once more changes nothing, and the part is not told again.
        k.spoil(*client);
        const QString spoiled = k.shown(*client);
        // If the spoiled value equalled the expected one, the last check could not tell an
        // untouched part from one that was told again.
        ASSERT_NE(spoiled, k.expected);
        k.change(*this);
        EXPECT_EQ(k.shown(*client), spoiled);
    }
}
