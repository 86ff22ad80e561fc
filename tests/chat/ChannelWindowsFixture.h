#pragma once
// A connected main form with the English language file, the channel list, new channel, topic and
// invitation forms, and a record of every packet the client sends.
#include "tests/protocol/SessionFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QTimer>
#include <QtTest/QTest>

#include "client/chat/TfChannels.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/chat/TfNewChannel.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/chat/TfChangeTopic.h"
#include "client/language/LanguagePart.h"

class ChannelWindowsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        fChatClient = client;
        // Whatever an earlier test left joined would change what a join sends.
        while (Channels.Count() > 0) Channels.RemoveChannel(Channels.Items[0]->Name);
        // Generous action-rate limits, so that confirmed dialogs are never held back.
        for (int i = 0; i < 6; ++i) {
            sServerOptions.FloodPeriod[i] = 60;
            sServerOptions.FloodCount[i] = 100;
        }
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        fNewChannel = new TfNewChannel();
        fChangeTopic = new TfChangeTopic(hvLinks::OfMainForm());
        fChannels = new TfChannels(hvLinks::OfMainForm());
        fInviteToChannel = new TfInviteToChannel(hvLinks::OfMainForm());
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == 1 ? boxAnswer : 1;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fInviteToChannel;
        delete fChannels;
        delete fChangeTopic;
        delete fNewChannel;
        while (Channels.Count() > 0) Channels.RemoveChannel(Channels.Items[0]->Name);
        fChatClient = nullptr;
        SessionTest::TearDown();
    }
    // Runs an action once the next modal dialog is open.
    template <class F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }

    QStringList boxes;
    int boxAnswer = 6;
};
