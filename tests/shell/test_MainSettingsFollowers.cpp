// The parts that follow a main setting take a change of it made anywhere (the settings dialog, a
// menu item, the server's enforced settings all change it through the store) at once, and react
// to nothing else: not to a change of another setting, not to the same value written again, and
// not to the settings file being read at start-up, whose values the start-up applies itself.
#include <gtest/gtest.h>
#include "tests/shell/IniLines.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include "client/chat/ChatPart.h"
#include "client/contacts/hvUsersList.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/shell/AutostartEntry.h"
#include "client/shell/ShellSettingsPart.h"
#include "platform/Autostart.h"
#include "richview/RVStyle.h"

namespace {

const QString kEntryName = QStringLiteral("Halvenor client");

class MainSettingsFollowers : public ::testing::Test {
protected:
    void MakeForm()
    {
        form = std::make_unique<TfChatClient>();
        fChatClient = form.get();
        form->foundationPart().ProgramFile = QStringLiteral("/opt/halvenor/halvenor");
        form->foundationPart().PortableMode = false;
        form->foundationPart().ScreenScale = 1.0;
        form->chatLines().CreateTextStyles();
        QFile::remove(AutostartEntryPath(kEntryName));
    }
    void TearDown() override
    {
        form.reset();
        QFile::remove(AutostartEntryPath(kEntryName));
    }
    hvMainSettingsStore& store() { return form->shellSettingsPart().MainSettingsStore(); }

    std::unique_ptr<TfChatClient> form;
};

QString FontShown(const RVStyle* style)
{
    return style ? style->TextStyle(0).FontName + QLatin1Char(' ') + QString::number(style->TextStyle(0).Size) : QString();
}

struct sFollower {
    const char* setting;
    // Writes the first (0) or the second (1) value; the first differs from the default.
    std::function<void(sMainSettingsRecord&, int)> write;
    // What the part shows of the setting, and a hand-made state that no value gives.
    std::function<QString(TfChatClient&)> shown;
    std::function<void(TfChatClient&)> spoil;
    QString expected[2];
};

}  // namespace

TEST_F(MainSettingsFollowers, EachPartTakesItsOwnSettingOnceFromAChangeOfTheStore)
{
    const sFollower cases[] = {
        {"AutoLoad: the desktop session's entry",
         [](sMainSettingsRecord& s, int v) { s.AutoLoad = v == 1; },
         [](TfChatClient&) { return QFileInfo::exists(AutostartEntryPath(kEntryName)) ? QStringLiteral("entry") : QStringLiteral("none"); },
         // The entry this profile would write, which switching it off takes away.
         [](TfChatClient& c) {
             const AutostartEntry entry = ComposeAutostartEntry(c.foundationPart().StartupOptions);
             WriteAutostartEntry(entry.ValueName, c.foundationPart().ProgramFile, entry.Arguments);
         },
         {QStringLiteral("none"), QStringLiteral("entry")}},
        {"Ctrl_Enter: the send item's key",
         [](sMainSettingsRecord& s, int v) { s.Ctrl_Enter = v == 0; },
         [](TfChatClient&) { return InputTextMenu.SendKeyText; },
         [](TfChatClient&) { InputTextMenu.SetSendKeyText(QStringLiteral("spoiled")); },
         {QStringLiteral("Ctrl+Enter"), QStringLiteral("Enter")}},
        {"Font: the chat views' style sheet",
         [](sMainSettingsRecord& s, int v) { s.Font = {.Name = v == 0 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"), .Size = 13 - v}; },
         [](TfChatClient& c) { return FontShown(c.chatPart().styleMain); },
         [](TfChatClient& c) { c.chatPart().styleMain->EditTextStyle(0).FontName = QStringLiteral("spoiled"); },
         {QStringLiteral("DejaVu Serif 13"), QStringLiteral("DejaVu Sans 12")}},
        {"FontBB: the board's style sheet",
         [](sMainSettingsRecord& s, int v) { s.FontBB = {.Name = v == 0 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"), .Size = 13 - v}; },
         [](TfChatClient& c) { return FontShown(c.chatPart().styleForumWindow); },
         [](TfChatClient& c) { c.chatPart().styleForumWindow->EditTextStyle(0).FontName = QStringLiteral("spoiled"); },
         {QStringLiteral("DejaVu Serif 13"), QStringLiteral("DejaVu Sans 12")}},
        {"UserListItemSize: the user lists' rows",
         [](sMainSettingsRecord& s, int v) { s.UserListItemSize = v == 0 ? 2 : 0; },
         [](TfChatClient&) { return QString::number(UsersListMain.DefaultRowHeight); },
         [](TfChatClient&) { UsersListMain.DefaultRowHeight = 1; },
         {QStringLiteral("36"), QStringLiteral("18")}},
    };
    for (const sFollower& k : cases) {
        SCOPED_TRACE(k.setting);
        MakeForm();
        ASSERT_NE(form->chatPart().styleForumWindow, nullptr);
        for (const int v : {0, 1, 0}) {
            k.write(*store().Change(), v);
            EXPECT_EQ(k.shown(*form), k.expected[v]) << "value " << v;
        }

        // Spoiled by hand, the state stays as it is until the setting itself changes.
        k.spoil(*form);
        const QString spoiled = k.shown(*form);
        ASSERT_NE(spoiled, k.expected[0]);
        {
            const auto edit = store().Change();
            edit->Smilies = !edit->Smilies;
            k.write(*edit, 0);
        }
        EXPECT_EQ(k.shown(*form), spoiled) << "another setting changed and this one written as it was";
        {
            // Two writes in one edit are one change, to the last value.
            const auto edit = store().Change();
            k.write(*edit, 1);
            k.write(*edit, 0);
        }
        EXPECT_EQ(k.shown(*form), spoiled) << "changed and changed back in one edit";

        // The file read at start-up sets the default back: the start-up applies it itself.
        TMemIniFile empty = IniFromLines({});
        store().Load(empty, SettingsTestEnvironment());
        EXPECT_EQ(k.shown(*form), spoiled) << "the settings file read";

        k.write(*store().Change(), 0);
        EXPECT_EQ(k.shown(*form), k.expected[0]) << "the next change";
    }
}
