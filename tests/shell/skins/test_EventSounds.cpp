// Event sounds: which requests reach the sound output, with the throttles on a hand-driven clock.
#include "client/accounts/hvAccounts.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/hvChannels.h"
#include "client/contacts/ContactStores.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/SoundPlayback.h"
#include "platform/TickCount.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "client/mainform/FoundationPart.h"
#include "client/shell/EventSound.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSoundPart.h"

namespace {

using soundplayback::Request;

// Gives each test a main form with its data in a temporary folder, a clock that moves only when
// the test changes it, and a hook that records each sound request in place of playing it. A test
// sets switches, asks the form for sounds, advances the clock and reads the record, so the limits
// can be checked to the millisecond without waiting. Form, clock source and hook are reached
// through globals, so TearDown has to undo what SetUp put there.
class EventSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Application.ResetForTest();
        now = 50000;
        // This lambda and the hook below capture the fixture, so neither may stay installed after
        // the test.
        SetTickCountSource([this] { return now; });
        soundplayback::SetHook([this](Request r, const QString& path) { played.append({r, path}); });
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = testenv::programFolder();
        form->foundationPart().DataFolder = dir.path() + QLatin1Char('/');
        QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
        // The order matters: a sound kind finds its file by position in this list, so moving a
        // name makes two kinds play each other's files.
        for (const char* s : {"message.wav", "chatret.wav", "chat.wav", "chat_priv.wav", "userjoin.wav", "userleav.wav",
                              "change.wav", "chanjoin.wav", "files.wav", "ringin.wav", "act_request.wav"})
            form->foundationPart().EventSoundPaths.append(form->foundationPart().ResolveSoundPath(QLatin1String(s)));
        Accounts.StateSounds = true;
    }
    void TearDown() override
    {
        // Hook and clock are taken out before the form is deleted, and fChatClient is cleared
        // after it, so no global is left pointing into a finished test.
        soundplayback::SetHook(nullptr);
        SetTickCountSource(nullptr);
        delete form;
        fChatClient = nullptr;
        Application.ResetForTest();
    }
    QTemporaryDir dir;
    // Milliseconds in 32 unsigned bits, so the value wraps to zero as a real tick count does.
    uint32_t now = 0;
    TfChatClient* form = nullptr;
    // Requests in the order they were made, each with its path; a sound held back by a switch or a
    // limit leaves no entry.
    QList<QPair<Request, QString>> played;
};

TEST_F(EventSounds, ShippedSoundsAreFoundInTheDefaultFolder)
{
    for (const QString& path : form->foundationPart().EventSoundPaths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // No switch is set here, so this also relies on the message sound being on by default.
    form->shellSoundPart().PlayEventSound(EventSound::Messages, QString());
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played[0].second.endsWith(QStringLiteral("Sounds/Default/message.wav")));
}

TEST_F(EventSounds, UsersComingOnlineWithin100MsSoundOnce)
{
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::UserIn)] = true;
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString());
    now += 40;
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString());
    now += 59;
    form->shellSoundPart().PlayEventSound(EventSound::UserOut, QString());  // the three kinds share one limit
    EXPECT_EQ(played.size(), 1);
    // Now exactly 100 ms after the sound that played. The refused requests at 40 and 99 ms did not
    // restart the limit; had they done so, this one would be refused too.
    now += 1;
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString());
    EXPECT_EQ(played.size(), 2);
}

TEST_F(EventSounds, ActivationRequestsOncePerSecondAndTheFirstAlways)
{
    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString());
    now += 500;
    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString());
    EXPECT_EQ(played.size(), 1);
    // 1000 ms after the first request, which played at once with nothing before it. The refusal at
    // 500 ms does not count as a sound.
    now += 500;
    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString());
    EXPECT_EQ(played.size(), 2);
}

TEST_F(EventSounds, TheClockWrapKeepsTheLimits)
{
    // 16 ms before the wrap. Taken modulo 2^32, 0x20 minus 0xFFFFFFF0 is 0x30, or 48 ms, which is
    // under the limit of 100. Compared as plain numbers, the second time would seem to lie far
    // before the first.
    now = 0xFFFFFFF0u;
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::Changes)] = true;
    form->shellSoundPart().PlayEventSound(EventSound::Changes, QString());
    now = 0x20;  // 48 ms later across the wrap
    form->shellSoundPart().PlayEventSound(EventSound::Changes, QString());
    EXPECT_EQ(played.size(), 1);
}

TEST_F(EventSounds, SwitchesAndTheTestKinds)
{
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::UserIn)] = false;
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString());
    EXPECT_TRUE(played.isEmpty());
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString(), SoundSwitch::Overridden);  // the settings dialog's test
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played[0].second.endsWith(QStringLiteral("userjoin.wav")));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, false);
    form->shellSoundPart().PlayEventSound(EventSound::Messages, QString());
    // Sounds goes back on in the next line, so only the account's StateSounds can silence the
    // second message. Either one being off is enough, and the count stays at the one test sound.
    Accounts.StateSounds = false;
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    form->shellSoundPart().PlayEventSound(EventSound::Messages, QString());
    EXPECT_EQ(played.size(), 1);
}

// The first and the last sound of the switch table obey their switches; the activation request,
// past the table, has none and plays with every switch off.
TEST_F(EventSounds, TheSwitchTableIsObeyedFromItsFirstToItsLastSound)
{
    for (bool& on : form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents)
        on = false;
    form->shellSoundPart().PlayEventSound(EventSound::Messages, QString());
    // Trying both ends of the table shows up a bound that is off by one, which a sound from the
    // middle would not.
    form->shellSoundPart().PlayEventSound(EventSound::RingIn, QString());
    EXPECT_TRUE(played.isEmpty());
    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString());
    EXPECT_EQ(played.size(), 1);
}

// Each named sound plays its own file: the names follow the order of the sound files.
TEST_F(EventSounds, EachNamedSoundPlaysItsFile)
{
    const struct {
        EventSound sound;
        const char* file;
    } cases[] = {
        {EventSound::Messages, "message.wav"},   {EventSound::CaretRet, "chatret.wav"},
        {EventSound::ChatRet, "chat.wav"},       {EventSound::ChatRetPriv, "chat_priv.wav"},
        {EventSound::UserIn, "userjoin.wav"},    {EventSound::UserOut, "userleav.wav"},
        {EventSound::Changes, "change.wav"},     {EventSound::JoinChan, "chanjoin.wav"},
        {EventSound::Files, "files.wav"},        {EventSound::RingIn, "ringin.wav"},
        {EventSound::ActivationRequest, "act_request.wav"},
    };
    for (bool& on : form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents)
        on = true;
    for (const auto& c : cases) {
        played.clear();
        // Steps past both the 100 ms and the one-second limit. Without it UserOut and Changes
        // would be held back by the UserIn just before them, as the three share a limit.
        now += 5000;
        form->shellSoundPart().PlayEventSound(c.sound, QString());
        ASSERT_EQ(played.size(), 1) << c.file;
        // The slash in front makes the whole file name count, so a longer name that merely ends in
        // "chat.wav" does not pass.
        EXPECT_TRUE(played[0].second.endsWith(QLatin1Char('/') + QLatin1String(c.file))) << c.file;
    }
}

// The test button's sound neither waits for nor holds back the burst limit of joins, leaves and
// changes; the activation request's once-a-second limit holds for it too.
TEST_F(EventSounds, TheTestButtonsSoundStandsOutsideTheBurstLimit)
{
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::UserIn)] = true;
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::UserOut)] = true;
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString());
    now += 10;
    // Plays only 10 ms after the join, so the overridden sound does not wait for the limit.
    form->shellSoundPart().PlayEventSound(EventSound::UserIn, QString(), SoundSwitch::Overridden);
    EXPECT_EQ(played.size(), 2);
    now += 89;
    form->shellSoundPart().PlayEventSound(EventSound::UserOut, QString());  // 99 ms after the last counted one
    EXPECT_EQ(played.size(), 2);
    now += 1;
    // 100 ms after the join but only 90 ms after the test sound. That it plays shows the test
    // sound was not entered as the last one.
    form->shellSoundPart().PlayEventSound(EventSound::UserOut, QString());
    EXPECT_EQ(played.size(), 3);

    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString());
    now += 999;
    // 999 ms after the request that played: overriding the switch does not lift this limit. One
    // millisecond more lets it through.
    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString(), SoundSwitch::Overridden);
    EXPECT_EQ(played.size(), 4);
    now += 1;
    form->shellSoundPart().PlayEventSound(EventSound::ActivationRequest, QString(), SoundSwitch::Overridden);
    EXPECT_EQ(played.size(), 5);
}

TEST_F(EventSounds, FilesByExtensionAndStoppingFromTheTray)
{
    // The extension is matched without regard to case, so ".WAV" counts as a WAV. The ".ogg"
    // further down makes no request at all, which is why two entries are expected from three
    // calls.
    form->shellSoundPart().PlaySoundFile(QStringLiteral("/x/ring.WAV"));
    form->shellSoundPart().PlaySoundFile(QStringLiteral("/x/tune.mp3"));
    EXPECT_TRUE(form->shellSoundPart().Mp3Playing);
    form->shellSoundPart().PlaySoundFile(QStringLiteral("/x/tune.ogg"));
    ASSERT_EQ(played.size(), 2);
    EXPECT_EQ(played[0].first, Request::Wav);
    EXPECT_EQ(played[1].first, Request::Mp3);
    // Switched on first, so that finding it off afterwards can only be the work of the click. The
    // click also clears Mp3Playing and sends a Stop request.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    form->shellSoundPart().N14Click();
    EXPECT_FALSE(form->shellSettingsPart().MainSettings().Sounds);
    EXPECT_FALSE(form->shellSoundPart().Mp3Playing);
    ASSERT_EQ(played.size(), 3);
    EXPECT_EQ(played[2].first, Request::Stop);
}

}  // namespace

namespace {

// A window's own sound mode wins over the program-wide switch; a replay of saved messages is
// silent whatever the switches say.
TEST_F(EventSounds, TheWindowsOwnModeAndReplaysDecide)
{
    Channels.Init();
    Channels.SettingsFile.clear();
    // Only index 2 differs between the arrays: 2 silences the window, 1 makes it sound. "#other"
    // has no entry of its own and follows the program-wide switch.
    const quint8 off[7] = {0, 0, 2, 0, 0, 0, 0};
    const quint8 on[7] = {0, 0, 1, 0, 0, 0, 0};
    Channels.SetIndividualSettings(QStringLiteral("#quiet"), off);
    Channels.SetIndividualSettings(QStringLiteral("#loud"), on);
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::ChatRet)] = true;
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    form->shellSoundPart().PlayEventSound(EventSound::ChatRet, QStringLiteral("#quiet"));
    EXPECT_TRUE(played.isEmpty());
    form->shellSoundPart().PlayEventSound(EventSound::ChatRet, QStringLiteral("#other"));
    EXPECT_EQ(played.size(), 1);
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, false);
    form->shellSoundPart().PlayEventSound(EventSound::ChatRet, QStringLiteral("#other"));
    EXPECT_EQ(played.size(), 1);
    // Sounds is still off here, so only the window's own mode can let this one play.
    form->shellSoundPart().PlayEventSound(EventSound::ChatRet, QStringLiteral("#loud"));
    EXPECT_EQ(played.size(), 2);
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    // A global flag, so it is put back before the test ends; left on, it would silence the tests
    // that follow. While it is on, even an overridden request stays silent.
    HistoryReplayRunning = true;
    form->shellSoundPart().PlayEventSound(EventSound::ChatRet, QStringLiteral("#other"));
    form->shellSoundPart().PlayEventSound(EventSound::ChatRet, QString(), SoundSwitch::Overridden);
    HistoryReplayRunning = false;
    EXPECT_EQ(played.size(), 2);
    Channels.Init();
}

// A user's own sound: the WAV of the rule's slot in Config/Sounds, else its MP3; nothing without
// a rule, a file or the program-wide switch. The event switches do not apply.
TEST_F(EventSounds, UserSoundsComeFromTheRulesFolder)
{
    IgnoreList.Clear();
    IgnoreList.FilePath.clear();
    hvIgnoreList::sIgnoreList rule;
    rule.IdentifyType = 0;
    rule.IdentifyValue = QStringLiteral("bob");
    // Sound is indexed from 0 while slots count from 1, so Sound[3] belongs to slot 4 in the calls
    // below.
    rule.Sound[3] = true;  // slot 4: writes in a channel
    rule.Sound[4] = true;  // slot 5: writes in a private chat
    IgnoreList.SetItem(rule);
    const QString folder = form->foundationPart().DataFolder + QStringLiteral("Config/Sounds/");
    QDir().mkpath(folder);
    // The assertion inside leaves only this lambda when it fails, not the test. One byte is enough
    // content, because the hook takes the path and nothing decodes the file.
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    // Slot 4 gets only a WAV and slot 5 only an MP3, so each call can find just one kind of file.
    touch(folder + hvIgnoreList::SoundFileName(0, QStringLiteral("bob"), 4) + QStringLiteral(".wav"));
    touch(folder + hvIgnoreList::SoundFileName(0, QStringLiteral("bob"), 5) + QStringLiteral(".mp3"));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    form->shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::ChatRet)] = false;
    EXPECT_TRUE(form->shellSoundPart().PlayUserSound(QStringLiteral("bob"), QStringLiteral("10.0.0.1"), 4));
    EXPECT_TRUE(form->shellSoundPart().PlayUserSound(QStringLiteral("bob"), QStringLiteral("10.0.0.1"), 5));
    ASSERT_EQ(played.size(), 2);
    EXPECT_EQ(played[0].first, Request::Wav);
    EXPECT_TRUE(played[0].second.endsWith(QStringLiteral("4_bob.wav")));
    EXPECT_EQ(played[1].first, Request::Mp3);
    EXPECT_TRUE(form->shellSoundPart().Mp3Playing);
    // No rule for the slot, no rule for the user, no file: the caller plays the event sound.
    EXPECT_FALSE(form->shellSoundPart().PlayUserSound(QStringLiteral("bob"), QString(), 3));
    EXPECT_FALSE(form->shellSoundPart().PlayUserSound(QStringLiteral("carol"), QString(), 4));
    // The rule for slot 4 still stands, so the refusal that follows comes from the absent file
    // alone.
    QFile::remove(folder + hvIgnoreList::SoundFileName(0, QStringLiteral("bob"), 4) + QStringLiteral(".wav"));
    EXPECT_FALSE(form->shellSoundPart().PlayUserSound(QStringLiteral("bob"), QString(), 4));
    // Slot 5 still has its rule and its MP3, leaving the program-wide switch as the only reason to
    // refuse.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, false);
    EXPECT_FALSE(form->shellSoundPart().PlayUserSound(QStringLiteral("bob"), QString(), 5));
    EXPECT_EQ(played.size(), 2);
    IgnoreList.Clear();
}

// Sound-system complaints seen while the handler below is installed.
QStringList& soundComplaints()
{
    // Static storage, because the message handler is a plain function pointer and its lambda
    // cannot capture a list from the test.
    static QStringList lines;
    return lines;
}

TEST_F(EventSounds, AMachineWithoutASoundDeviceIsToldSoAtMostOnce)
{
    // Real playback, not the hook: a desktop without an output must not have the sound system
    // complain for every sound that would have played.
    soundplayback::SetHook(nullptr);
    // The list outlives a test run, so lines from an earlier run in the same process must not be
    // counted.
    soundComplaints().clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains(QLatin1String("audio device"), Qt::CaseInsensitive))
            soundComplaints().append(m);
    });
    // Several sounds in a row, with events processed after each, so that a complaint raised later
    // from the event loop is still caught by the handler.
    for (int i = 0; i < 4; ++i) {
        soundplayback::PlayWav(form->foundationPart().EventSoundPaths[2]);
        QCoreApplication::processEvents();
    }
    soundplayback::PlayMp3(form->foundationPart().EventSoundPaths[2], nullptr);
    QCoreApplication::processEvents();
    // Stopping comes before the old handler returns, so a complaint made while stopping is counted
    // as well.
    soundplayback::StopAll();
    qInstallMessageHandler(previous);
    // An upper bound and not an exact count: a machine with a sound device may give no complaint
    // at all.
    EXPECT_LE(soundComplaints().size(), 1) << soundComplaints().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
