#pragma once
// The call fixture with the video side: the call settings dialog and the full-screen view as the
// program makes them, the test cameras, and helpers for frames (test-camera pictures as JPEG,
// video datagrams fed to a call as the socket handler feeds them).
#include "tests/media/CallFixture.h"

#include <QImage>

#include "client/foundation/pictures/PictureCodec.h"
#include "client/media/CallFrameThreads.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/VideoImage.h"
#include "platform/Camera.h"
#include "platform/TestCameraPattern.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "client/shell/ShellSettingsPart.h"

class VideoFixture : public CallFixture {
protected:
    void SetUp() override
    {
        CallFixture::SetUp();
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoStreamEnabled, true);
        c.shellSettingsPart().MainSettingsStore().Change()->VideoStreamDevice.clear();
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoWidth, 320);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoHeight, 240);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Quality, 40);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::FPSIndx, 0);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ColorRange, QByteArray(16, '\0'));
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultAudioOnly, false);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RemoteUsersAspectRatio, 4.0 / 3.0);
        // The language texts name themselves and keep their placeholders' values visible.
        QByteArray lng;
        for (const char* section : {"MainWindow", "System", "Voice", "Buttons"}) {
            lng += QByteArray(30, '=') + section + "=====\r\n";
            for (int i = 0; i < 60; ++i)
                lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%NAME%|%BND%\r\n";
        }
        c.languagePart().LanguageFile.LoadFromBytes(lng);
        format = new TfVideoFormat();
        fVideoFormat = format;
        format->Cameras = CameraBackend::Test;
        view = new TfVideoCallsFullScreen();
        fVideoCallsFullScreen = view;
    }
    void TearDown() override
    {
        // The call window goes first: it stops the camera and the frame threads.
        delete video;
        video = nullptr;
        fVideo = nullptr;
        delete view;
        fVideoCallsFullScreen = nullptr;
        delete format;
        fVideoFormat = nullptr;
        CallFixture::TearDown();
    }

    // An answered outgoing call to name, its peer at port; the slot.
    int Answered(const QString& name, quint16 port, const QByteArray& key = "KEYB")
    {
        // The user menu opens the media socket before it places a call.
        EXPECT_TRUE(c.connectionPart().OpenUdpSocket());
        Online(name);
        EXPECT_TRUE(c.mediaLines().StartOutgoingCall(name, "MINE"));
        CallSignal(1, name, key, Address(port));
        return video->FindCallPeerByName(name);
    }

    static QByteArray Jpeg(QSize size, uint32_t counter, int camera = 0, int quality = 40)
    {
        QByteArray jpeg;
        EncodeHBitmapToJpeg(DrawTestCameraFrame(size, counter, camera), jpeg, quality);
        return jpeg;
    }

    // A datagram as received for the call in slot (its first five bytes already read).
    void Feed(int slot, const QByteArray& datagram)
    {
        hvDataGet data;
        data.SetData(datagram);
        data.ReadBytes(5);
        video->ProcessCallMedia(data.View(), slot);
    }

    // The counter the picture shows; -1 when it shows no test-camera frame.
    static int64_t CounterShown(const QImage& picture)
    {
        uint32_t counter = 0;
        int camera = 0;
        return ReadTestCameraFrame(picture, counter, camera) ? int64_t(counter) : -1;
    }

    TfVideoFormat* format = nullptr;
    TfVideoCallsFullScreen* view = nullptr;
};
