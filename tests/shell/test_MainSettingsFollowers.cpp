// The parts that follow a main setting take a change of it made anywhere (the settings dialog, a
// menu item, the server's enforced settings all change it through the store) at once, and react
// to nothing else: not to a change of another setting, not to the same value written again, and
// not to the settings file being read at start-up, whose values the start-up applies itself.
#include <gtest/gtest.h>
#include "tests/shell/IniLines.h"
#include "tests/shell/HistoryWriterKeys.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include "client/chat/ChatPart.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/contacts/hvUsersList.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/shell/AutostartEntry.h"
#include "client/shell/ShellSettingsPart.h"
#include "platform/Autostart.h"
#include "richview/RVStyle.h"
#include "client/parts/ChatSurface.h"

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
        form->chatSurface().CreateTextStyles();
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
    // The part takes the settings file's value as the file is read (the second value being the
    // default), not only from the next change.
    bool takesTheFileRead = false;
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
             WriteAutostartEntry(entry.ValueName, entry.Look, c.foundationPart().ProgramFile, entry.Arguments);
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
        {"Font: the personal messages' style sheet",
         [](sMainSettingsRecord& s, int v) { s.Font = {.Name = v == 0 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"), .Size = 13 - v}; },
         [](TfChatClient& c) { return FontShown(c.chatPart().styleMes); },
         [](TfChatClient& c) { c.chatPart().styleMes->EditTextStyle(0).FontName = QStringLiteral("spoiled"); },
         {QStringLiteral("DejaVu Serif 13"), QStringLiteral("DejaVu Sans 12")}},
        {"HistoryUsers: the history writer's switch",
         [](sMainSettingsRecord& s, int v) { s.HistoryUsers = v == 1; },
         [](TfChatClient&) { return QString::number(ClientLogs.Users); },
         [](TfChatClient&) { ClientLogs.Users = 7; },
         {QStringLiteral("0"), QStringLiteral("1")},
         true},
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

        // The file read at start-up sets the default back: the start-up applies it itself, except
        // to the history writer, which writes lines (the events window's) before any log-in.
        TMemIniFile empty = IniFromLines({});
        store().Load(empty, SettingsTestEnvironment());
        EXPECT_EQ(k.shown(*form), k.takesTheFileRead ? k.expected[1] : spoiled) << "the settings file read";

        k.write(*store().Change(), 0);
        EXPECT_EQ(k.shown(*form), k.expected[0]) << "the next change";
    }
}

// The history writer keeps every [History] switch and limit and takes a change of each at once,
// whoever made it.
TEST_F(MainSettingsFollowers, TheHistoryWriterTakesEachHistoryKeyAtOnce)
{
    auto kept = [] { return KeptByHistoryWriter(); };
    auto keep = [](const QList<qint64>& v) { KeepInHistoryWriter(v); };
    const QList<qint64> saved = kept();
    const QList<qint64>& defaults = kHistoryWriterBuiltIn;
    const struct {
        const char* key;
        std::function<void(sMainSettingsRecord&)> write;   // a value other than the default
        int index;                                          // in kept()
        qint64 value;
    } cases[] = {
        {"Users", [](sMainSettingsRecord& s) { s.HistoryUsers = false; }, 0, 0},
        {"Channels", [](sMainSettingsRecord& s) { s.HistoryChannels = false; }, 1, 0},
        {"Events", [](sMainSettingsRecord& s) { s.HistoryEvents = false; }, 2, 0},
        {"Images", [](sMainSettingsRecord& s) { s.HistoryImages = false; }, 3, 0},
        {"MessagesForMultipleRecipients", [](sMainSettingsRecord& s) { s.HistoryMessagesForMultipleRecipients = true; }, 4, 1},
        {"LimitUsersText", [](sMainSettingsRecord& s) { s.LimitUsersText = 123; }, 5, 123},
        {"LimitUsersImages", [](sMainSettingsRecord& s) { s.LimitUsersImages = 124; }, 6, 124},
        {"LimitChannelsText", [](sMainSettingsRecord& s) { s.LimitChannelsText = 125; }, 7, 125},
        {"LimitChannelsImages", [](sMainSettingsRecord& s) { s.LimitChannelsImages = 126; }, 8, 126},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        MakeForm();
        keep(defaults);
        k.write(*store().Change());
        QList<qint64> expected = defaults;
        expected[k.index] = k.value;
        EXPECT_EQ(kept(), expected);
    }
    keep(saved);
}
