// Config/Network.ini with its in-effect and pending copies, the recent server list, and
// Config/Commands.ini.
#include <gtest/gtest.h>
#include "tests/shell/IniLines.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include "client/mainform/TfChatClient.h"
#include "client/shell/TfFirstStart.h"
#include "client/foundation/dialogs/OnDemandForm.h"
#include "client/shell/NetworkSettings.h"
#include "platform/IniFile.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/RecentServerList.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Checks how network settings, the recent server list and external commands travel between ini
// text, the in-memory records and the files on disk. The plain tests call the read and write
// functions directly on in-memory ini objects. The fixture tests go through a real client form
// whose data folder is a fresh temporary directory: they write a file, load it through the shell
// settings part, then compare the records, the connection settings or the saved bytes. The folder
// has to be set before the form loads anything that finds its own path. The last two tests also
// swap the global first-start dialog pointer and put it back.
class NetworkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        QDir(dataDir.path()).mkpath(QStringLiteral("Config"));
        form = std::make_unique<TfChatClient>();
        // LoadExternalCommands and SaveExternalCommands take no path, yet the tests expect their
        // file under this directory, so the assignment has to come before them.
        form->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        form.reset();
    }
    QString config(const char* name) const { return dataDir.path() + QStringLiteral("/Config/") + QLatin1String(name); }
    // The ASSERT inside returns from this helper only; the calling test is marked as failed but
    // goes on running.
    void writeIni(const QString& path, const QStringList& lines)
    {
        TMemIniFile ini(path);
        ini.SetStrings(lines);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    QByteArray readAll(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before form, so it is destroyed after it and the directory outlives the client that
    // uses it.
    QTemporaryDir dataDir;
    std::unique_ptr<TfChatClient> form;
};

}  // namespace

TEST(SettingsNetwork, DefaultsAndPortCorrections)
{
    sNetworkSettingsRecord s;
    ReadNetworkSettings(TMemIniFile(), s, QStringLiteral("preset.example:1"));
    EXPECT_EQ(s.Server_address, QStringLiteral("preset.example:1"));
    EXPECT_EQ(s.PendingServer_address, s.Server_address);
    EXPECT_EQ(s.Client_TCP_port, 30700);
    EXPECT_EQ(s.Client_UDP_port, 31700);
    EXPECT_FALSE(s.Proxy.Enabled);
    EXPECT_EQ(s.Proxy.Port, 1080);
    EXPECT_EQ(s.PendingProxy, s.Proxy);

    // A TCP or UDP port outside 0 to 65535, or one that is not a number, falls back to its
    // default: 70000 gives 30700, while 0 and 65535 are kept. The proxy port has no range check:
    // 99999 and -5 pass through, and only the unreadable "x" gives 1080.
    const struct {
        const char* tcp;
        const char* udp;
        const char* proxyPort;
        int expectedTcp, expectedUdp, expectedProxy;
    } cases[] = {
        {"70000", "-1", "0", 30700, 31700, 0},
        {"-1", "70000", "99999", 30700, 31700, 99999},
        {"0", "65535", "1", 0, 65535, 1},
        {"65535", "0", "x", 65535, 0, 1080},
        {"port", "", "-5", 30700, 31700, -5},
    };
    for (const auto& c : cases) {
        const TMemIniFile ini = IniFromLines({"[Main]", QStringLiteral("Client_TCP_port=%1").arg(QLatin1String(c.tcp)),
                                              QStringLiteral("Client_UDP_port=%1").arg(QLatin1String(c.udp)), "[Proxy]",
                                              QStringLiteral("Port=%1").arg(QLatin1String(c.proxyPort))});
        // The same record serves all rows, so a bad value must give the default and not what the
        // row before left: "port" gives 30700 although the previous row set 65535.
        ReadNetworkSettings(ini, s, QString());
        EXPECT_EQ(s.Client_TCP_port, c.expectedTcp) << c.tcp;
        EXPECT_EQ(s.Client_UDP_port, c.expectedUdp) << c.udp;
        EXPECT_EQ(s.Proxy.Port, c.expectedProxy) << c.proxyPort;
    }
}

TEST(SettingsNetwork, PresentButEmptyAddressBeatsThePreset)
{
    sNetworkSettingsRecord s;
    // The preset replaces only a missing key. An address saved as empty stays empty, and the
    // first-start dialog tests below depend on that.
    ReadNetworkSettings(IniFromLines({"[Main]", "Server_address="}), s, QStringLiteral("preset.example"));
    EXPECT_EQ(s.Server_address, QString());
}

TEST(SettingsNetwork, SaveWritesThePendingCopyInOrder)
{
    sNetworkSettingsRecord s;
    // The in-effect and pending values differ on purpose, so writing the wrong copy would show in
    // the text. The two ports are set in one copy only.
    s.Server_address = QStringLiteral("old.example");
    s.PendingServer_address = QStringLiteral("new.example:30000");
    s.Client_TCP_port = 1234;
    s.Client_UDP_port = 2345;
    s.Proxy.Address = QStringLiteral("old-proxy");
    // The password holds an equals sign and a space, which must reach the file without quoting or
    // escaping.
    s.PendingProxy = {true, QStringLiteral("proxy.example"), 3128, true, QStringLiteral("me"), QStringLiteral("p=ss word")};
    TMemIniFile out;
    WriteNetworkSettings(out, s);
    // The comparison fixes the key order, the 1 written for true, and the blank line that ends
    // each section, the last one included.
    EXPECT_EQ(out.GetStrings(), (QStringList{"[Main]", "Server_address=new.example:30000", "Client_TCP_port=1234",
                                             "Client_UDP_port=2345", "", "[Proxy]", "Enabled=1", "Address=proxy.example",
                                             "Port=3128", "Authentication=1", "Login=me", "Password=p=ss word", ""}));
}

TEST_F(NetworkSettingsTest, LoadFillsBothCopiesTheConnectionAndTheRecentList)
{
    writeIni(config("Network.ini"), {"[Main]", "Server_address=chat.example:30000", "[Proxy]", "Enabled=1",
                                     "Address=10.0.0.1", "Port=1081", "Authentication=1", "Login=u", "Password=secret"});
    form->shellSettingsPart().LoadNetworkSettings(config("Network.ini"));
    EXPECT_EQ(form->shellSettingsPart().sNetworkSettings.Server_address, QStringLiteral("chat.example:30000"));
    EXPECT_EQ(form->shellSettingsPart().sNetworkSettings.PendingServer_address, QStringLiteral("chat.example:30000"));
    EXPECT_TRUE(form->shellSettingsPart().sNetworkSettings.PendingProxy.Enabled);
    EXPECT_EQ(form->shellSettingsPart().sNetworkSettings.PendingProxy.Password, QStringLiteral("secret"));
    // Loading also passes the values on to the connection part, with no separate call from the
    // test.
    EXPECT_EQ(form->connectionPart().ConnSettings.Server_address, QStringLiteral("chat.example:30000"));
    EXPECT_TRUE(form->connectionPart().ConnSettings.ProxyEnabled);
    EXPECT_EQ(form->connectionPart().ConnSettings.ProxyPort, 1081);
    EXPECT_EQ(form->shellSettingsPart().RecentServerAddresses.Addresses, QStringList{QStringLiteral("chat.example:30000")});
    const QByteArray list = readAll(config("ServerList.txt"));
    // FF FE is the byte order mark of little-endian UTF-16, so the load has also written the list
    // file, in that encoding.
    EXPECT_TRUE(list.startsWith("\xFF\xFE"));
}

TEST_F(NetworkSettingsTest, PresetAddressIsUsedAndListedWhenTheKeyIsAbsent)
{
    form->shellSettingsPart().DefaultServerAddress = QStringLiteral("preset.example");
    {
        QFile list(config("ServerList.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // The mark is a literal of its own because a hex escape takes in every hex digit that
        // follows: written together, the "a" of a.example would become part of \xBF. This list is
        // UTF-8, unlike the one the program writes, and must still be read.
        list.write(QByteArray("\xEF\xBB\xBF") + "a.example\r\nb.example\r\n");
    }
    // Network.ini does not exist here, and a missing file counts as a missing key. The preset then
    // goes to the front of the addresses already listed.
    form->shellSettingsPart().LoadNetworkSettings(config("Network.ini"));
    EXPECT_EQ(form->shellSettingsPart().sNetworkSettings.Server_address, QStringLiteral("preset.example"));
    EXPECT_EQ(form->shellSettingsPart().RecentServerAddresses.Addresses,
              (QStringList{"preset.example", "a.example", "b.example"}));
    // The first-start dialog is not needed with an address in effect.
    form->shellSettingsPart().RunFirstStartDialog();
}

TEST_F(NetworkSettingsTest, PendingChangeIsSavedButNotInEffect)
{
    form->shellSettingsPart().LoadNetworkSettings(config("Network.ini"));
    // Only the pending copy is edited, so after the save both the in-effect record and the
    // connection must still have the proxy off.
    form->shellSettingsPart().sNetworkSettings.PendingProxy.Enabled = true;
    form->shellSettingsPart().sNetworkSettings.PendingProxy.Address = QStringLiteral("new-proxy");
    form->shellSettingsPart().SaveNetworkSettings(config("Network.ini"));
    EXPECT_FALSE(form->shellSettingsPart().sNetworkSettings.Proxy.Enabled);
    EXPECT_FALSE(form->connectionPart().ConnSettings.ProxyEnabled);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(config("Network.ini")).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the proxy password";

    // A second client plays the part of the next start: what was pending when saved is now in
    // effect.
    auto next = std::make_unique<TfChatClient>();
    next->shellSettingsPart().LoadNetworkSettings(config("Network.ini"));
    EXPECT_TRUE(next->shellSettingsPart().sNetworkSettings.Proxy.Enabled);
    EXPECT_EQ(next->shellSettingsPart().sNetworkSettings.Proxy.Address, QStringLiteral("new-proxy"));

    // A byte-exact round trip through load and save.
    const QByteArray first = readAll(config("Network.ini"));
    next->shellSettingsPart().SaveNetworkSettings(config("Network.ini"));
    EXPECT_EQ(readAll(config("Network.ini")), first);
}

TEST_F(NetworkSettingsTest, RecentListKeepsTwentyNewestFirst)
{
    // Of s0 to s24 the five oldest, s0 to s4, drop out, which leaves s24 first and s5 last.
    for (int i = 0; i < 25; ++i)
        form->shellSettingsPart().RecentServerAddresses.Add(QStringLiteral("s%1.example").arg(i), config("ServerList.txt"));
    // Adding the address that is already newest returns false, and so does an empty one; neither
    // may change the list checked below.
    EXPECT_FALSE(form->shellSettingsPart().RecentServerAddresses.Add(QStringLiteral("s24.example"), config("ServerList.txt")));
    EXPECT_FALSE(form->shellSettingsPart().RecentServerAddresses.Add(QStringLiteral("S24.Example"), config("ServerList.txt")))
        << "addresses differing only in letter case are one address";
    EXPECT_FALSE(form->shellSettingsPart().RecentServerAddresses.Add(QString(), config("ServerList.txt")));
    ASSERT_EQ(form->shellSettingsPart().RecentServerAddresses.Addresses.size(), 20);
    EXPECT_EQ(form->shellSettingsPart().RecentServerAddresses.Addresses.first(), QStringLiteral("s24.example"));
    EXPECT_EQ(form->shellSettingsPart().RecentServerAddresses.Addresses.last(), QStringLiteral("s5.example"));
    RecentServerList reread;
    // No save call comes before this, so an equal list shows that Add itself keeps the file up to
    // date.
    reread.LoadFromFile(config("ServerList.txt"));
    EXPECT_EQ(reread.Addresses, form->shellSettingsPart().RecentServerAddresses.Addresses);
}

TEST_F(NetworkSettingsTest, ExternalCommandsRoundTrip)
{
    // There is no Commands.ini yet; loading must leave every entry empty.
    form->shellSettingsPart().LoadExternalCommands();
    for (const auto& command : form->shellSettingsPart().ExternalCommands) {
        EXPECT_TRUE(command.Name.isEmpty());
        EXPECT_TRUE(command.Command.isEmpty());
    }
    writeIni(config("Commands.ini"), {"[Main]", "Other=keep", "Name2=Ping", "Command2=ping -c 1 %IP%"});
    form->shellSettingsPart().LoadExternalCommands();
    // Key numbers start at 1 and the array at 0, so Name2 and Command2 land in entry 1.
    EXPECT_EQ(form->shellSettingsPart().ExternalCommands[1].Name, QStringLiteral("Ping"));
    EXPECT_EQ(form->shellSettingsPart().ExternalCommands[1].Command, QStringLiteral("ping -c 1 %IP%"));
    form->shellSettingsPart().ExternalCommands[0] = {QStringLiteral("Трассировка"), QStringLiteral("traceroute %IP%")};
    form->shellSettingsPart().SaveExternalCommands();
    const TMemIniFile saved(config("Commands.ini"));
    // Saving edits the existing file: the unrelated key and the keys already there keep their
    // places, and missing ones are appended, names before commands.
    EXPECT_EQ(saved.ReadSection(QStringLiteral("Main")),
              (QStringList{"Other", "Name2", "Command2", "Name1", "Name3", "Command1", "Command3"}));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Main"), QStringLiteral("Name1"), QString()), QStringLiteral("Трассировка"));
}

TEST_F(NetworkSettingsTest, EmptyAddressShowsTheFirstStartDialogPrefilled)
{
    writeIni(config("Network.ini"), {"[Main]", "Server_address=", "[Proxy]", "Enabled=1", "Address=10.1.1.1",
                                     "Port=3128", "Authentication=1", "Login=me"});
    form->shellSettingsPart().DefaultServerAddress = QStringLiteral("preset.example");
    form->shellSettingsPart().LoadNetworkSettings(config("Network.ini"));
    ASSERT_TRUE(form->shellSettingsPart().sNetworkSettings.Server_address.isEmpty()) << "a present empty key beats the preset";

    auto dialog = std::make_unique<TfFirstStart>(hvLinks::OfMainForm());
    TfFirstStart* previous = fFirstStart;
    fFirstStart = dialog.get();
    bool shown = false;
    QString proxyAddress;
    int proxyPort = 0;
    bool authentication = false;
    // Queued before the call below, which blocks while the dialog is open. The timer fires inside
    // the dialog's event loop, copies the fields and closes it; without done() the call would not
    // return.
    QTimer::singleShot(0, dialog.get(), [&] {
        shown = dialog->isVisible();
        proxyAddress = dialog->eProxyAddress->text();
        proxyPort = dialog->seProxyPort->value();
        authentication = dialog->cbProxyAuthentication->isChecked();
        dialog->done(0);
    });
    form->shellSettingsPart().RunFirstStartDialog();
    // Restored while the local dialog still exists, so the global never points to a destroyed one.
    fFirstStart = previous;
    EXPECT_TRUE(shown);
    EXPECT_EQ(proxyAddress, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(proxyPort, 3128);
    EXPECT_TRUE(authentication);
}

// At a first start the main window, already shown, paints before the dialog is built and shown
// over it: the user sees the window at once.
TEST_F(NetworkSettingsTest, TheShownMainWindowPaintsBeforeTheFirstStartDialogIsBuilt)
{
    writeIni(config("Network.ini"), {"[Main]", "Server_address="});
    form->shellSettingsPart().LoadNetworkSettings(config("Network.ini"));
    ASSERT_TRUE(form->shellSettingsPart().sNetworkSettings.Server_address.isEmpty());
    form->resize(300, 200);
    form->show();

    struct Order : QObject {
        QWidget* main = nullptr;
        std::vector<std::string> seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Repeated paints in a row count once, so the second entry can only be the dialog
            // being shown.
            if (event->type() == QEvent::Paint && watched == main && (seen.empty() || seen.back() != "main painted"))
                seen.push_back("main painted");
            if (event->type() == QEvent::Show && qobject_cast<TfFirstStart*>(watched)) {
                seen.push_back("dialog shown");
                auto* dialog = static_cast<TfFirstStart*>(watched);
                // Closing waits for the event loop, since the dialog is still in the middle of
                // being shown here.
                QTimer::singleShot(0, dialog, [dialog] { dialog->done(0); });
            }
            return false;
        }
    } order;
    order.main = form.get();
    // The filter sits on the application because the dialog does not exist yet and could not be
    // given one of its own.
    qApp->installEventFilter(&order);
    // The dialog is made when it is first asked for, as at a real start; what was seen by then is
    // kept when it is made.
    static std::vector<std::string>* seenWhenBuilt = nullptr;
    // The callback below captures nothing, so it reaches the test's data through statics. These
    // outlive a run, hence the clear.
    static std::vector<std::string> seenThen;
    seenWhenBuilt = &order.seen;
    seenThen.clear();
    TfFirstStart* previous = fFirstStart.Made();
    // With no dialog set, the run below has to build one, and that calls the callback.
    fFirstStart = nullptr;
    FormsOnDemand::Begin([](QWidget* made, const char*) {
        if (qobject_cast<TfFirstStart*>(made))
            seenThen = *seenWhenBuilt;
    });
    form->shellSettingsPart().RunFirstStartDialog();
    // The filter is a local object and has to be removed before it goes out of scope.
    qApp->removeEventFilter(&order);
    FormsOnDemand::End();
    fFirstStart = previous;
    // The copy stays empty if the dialog was never built, or was built before the first paint, and
    // both fail the check.
    const bool builtAfterPaint = !seenThen.empty() && seenThen.front() == "main painted";
    EXPECT_TRUE(builtAfterPaint);
    // An ASSERT, because the lines after it index the first two entries.
    ASSERT_GE(order.seen.size(), 2u);
    EXPECT_EQ(order.seen[0], "main painted");
    EXPECT_EQ(order.seen[1], "dialog shown");
}
