// The camera's own settings window, opened from the call settings dialog: one row per control the
// camera's driver offers, made by its kind, every change sent to the camera at once, the controls
// an automatic mode governs held until it is switched off, a line for a camera without controls.
// The test cameras have no device node: a fake driver stands in for one.
#include "tests/media/VideoFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

#include <map>
#include <utility>
#include <vector>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/media/CameraSettingsWindow.h"
#include "platform/CameraControls.h"

namespace {

constexpr quint32 kBrightness = 0x00980900;
constexpr quint32 kContrast = 0x00980901;
constexpr quint32 kAutoWhiteBalance = 0x0098090c;
constexpr quint32 kWhiteBalanceTemperature = 0x0098091a;
constexpr quint32 kPowerLineFrequency = 0x00980918;
constexpr quint32 kExposureAuto = 0x009a0901;
constexpr quint32 kFocusReset = 0x009a090f;
constexpr quint32 kMarkup = 0x009a0920;

// What a camera's driver holds: its controls with their values, and every write it was asked for.
struct FakeDriver {
    std::vector<CameraControl> controls;
    std::map<quint32, int> values;
    std::vector<std::pair<quint32, int>> writes;
    // The driver refuses values above this for the contrast.
    int contrastLimit = 90;

    FakeDriver()
    {
        auto add = [this](quint32 id, CameraControl::Kind kind, const char* name, const char* group, int min, int max,
                          int value, QList<CameraControl::Entry> entries = {}) {
            CameraControl c;
            c.id = id;
            c.kind = kind;
            c.name = QString::fromUtf8(name);
            c.group = QString::fromUtf8(group);
            c.minimum = min;
            c.maximum = max;
            c.defaultValue = value;
            c.entries = std::move(entries);
            controls.push_back(c);
            values[id] = value;
        };
        add(kBrightness, CameraControl::Kind::Integer, "Brightness", "User Controls", -64, 64, 10);
        add(kContrast, CameraControl::Kind::Integer, "Contrast", "User Controls", 0, 95, 32);
        add(kAutoWhiteBalance, CameraControl::Kind::Boolean, "White Balance, Automatic", "User Controls", 0, 1, 1);
        add(kWhiteBalanceTemperature, CameraControl::Kind::Integer, "White Balance Temperature", "User Controls", 2800, 6500, 4600);
        add(kPowerLineFrequency, CameraControl::Kind::Menu, "Power Line Frequency", "User Controls", 0, 2, 1,
            {{0, QStringLiteral("Disabled")}, {1, QStringLiteral("50 Hz")}, {2, QStringLiteral("60 Hz")}});
        add(kExposureAuto, CameraControl::Kind::Menu, "Auto Exposure", "Camera Controls", 0, 3, 3,
            {{1, QStringLiteral("Manual Mode")}, {3, QStringLiteral("Aperture Priority Mode")}});
        add(kFocusReset, CameraControl::Kind::Button, "Reset Focus", "Camera Controls", 0, 0, 0);
        add(kMarkup, CameraControl::Kind::Integer, "<b>Zoom</b>", "Camera Controls", 0, 10, 0);
        controls.back().readOnly = true;
    }
    QList<CameraControl> List() const
    {
        QList<CameraControl> out;
        for (CameraControl c : controls) {
            // The temperature has no effect while the white balance is automatic.
            if (c.id == kWhiteBalanceTemperature)
                c.inactive = values.at(kAutoWhiteBalance) != 0;
            out.append(c);
        }
        return out;
    }
};

class FakeControls : public CameraControls {
public:
    explicit FakeControls(FakeDriver& driver) : driver_(driver) {}
    QList<CameraControl> List() override { return driver_.List(); }
    bool Value(quint32 id, int& value) override
    {
        const auto it = driver_.values.find(id);
        if (it == driver_.values.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetValue(quint32 id, int value) override
    {
        driver_.writes.emplace_back(id, value);
        if (id == kContrast && value > driver_.contrastLimit)
            return false;
        driver_.values[id] = value;
        return true;
    }

private:
    FakeDriver& driver_;
};

class CameraSettingsTest : public VideoFixture {
protected:
    void TearDown() override
    {
        testseams::SetCameraControlsSeam(nullptr);
        SetMessageBoxHook(nullptr);
        VideoFixture::TearDown();
    }
    // The settings window the dialog shows, when there is one.
    TfCameraSettings* Shown() const { return format->findChild<TfCameraSettings*>(); }
    template <class W>
    W* Control(quint32 id) const
    {
        TfCameraSettings* w = Shown();
        return w ? qobject_cast<W*>(w->ControlWidgets.value(id)) : nullptr;
    }
    // The camera's controls from the fake driver; the camera the dialog asked for is kept.
    void UseFakeDriver()
    {
        testseams::SetCameraControlsSeam([this](const QByteArray& id, const QString& name) -> std::unique_ptr<CameraControls> {
            askedId = id;
            askedName = name;
            ++opened;
            return std::make_unique<FakeControls>(driver);
        });
    }
    FakeDriver driver;
    QByteArray askedId;
    QString askedName;
    int opened = 0;
};

}  // namespace

TEST_F(CameraSettingsTest, EachControlOfTheCameraIsARowOfItsKindCaptionedWithTheCamerasName)
{
    UseFakeDriver();
    format->Cameras = CameraBackend::TestTwoCameras;
    format->show();
    format->cbVideoSourceDeviceList->setCurrentIndex(2);
    ASSERT_TRUE(format->btSettings->isEnabled());
    QTest::mouseClick(format->btSettings, Qt::LeftButton);
    TfCameraSettings* window = Shown();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), format) << "owned by the dialog";
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test camera 2"));
    EXPECT_EQ(askedId, QByteArray("test-camera-2"));
    EXPECT_EQ(askedName, QStringLiteral("Test camera 2"));
    EXPECT_EQ(window->lbNoControls, nullptr);

    QSlider* brightness = Control<QSlider>(kBrightness);
    ASSERT_NE(brightness, nullptr);
    EXPECT_EQ(brightness->minimum(), -64);
    EXPECT_EQ(brightness->maximum(), 64);
    EXPECT_EQ(brightness->value(), 10) << "the camera's present value";
    QCheckBox* autoWhite = Control<QCheckBox>(kAutoWhiteBalance);
    ASSERT_NE(autoWhite, nullptr);
    EXPECT_TRUE(autoWhite->isChecked());
    QComboBox* lineFrequency = Control<QComboBox>(kPowerLineFrequency);
    ASSERT_NE(lineFrequency, nullptr);
    ASSERT_EQ(lineFrequency->count(), 3);
    EXPECT_EQ(lineFrequency->currentText(), QStringLiteral("50 Hz"));
    QComboBox* exposure = Control<QComboBox>(kExposureAuto);
    ASSERT_NE(exposure, nullptr);
    ASSERT_EQ(exposure->count(), 2) << "the entries the driver names, gaps left out";
    EXPECT_EQ(exposure->currentText(), QStringLiteral("Aperture Priority Mode"));
    QPushButton* reset = Control<QPushButton>(kFocusReset);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), QStringLiteral("Reset Focus"));
    // The driver's names are text, never markup; a read-only control is shown, not changed.
    QSlider* zoom = Control<QSlider>(kMarkup);
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->isEnabled());
    bool nameShown = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("<b>Zoom</b>")) {
            nameShown = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    EXPECT_TRUE(nameShown);
    // The controls' classes are headings.
    int headings = 0;
    for (QLabel* label : window->findChildren<QLabel*>())
        headings += label->text() == QStringLiteral("User Controls") || label->text() == QStringLiteral("Camera Controls") ? 1 : 0;
    EXPECT_EQ(headings, 2);

    const QString shots = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/camera_settings.png"));
}

TEST_F(CameraSettingsTest, AChangeGoesToTheCameraAtOnceAndWhatItGovernsFollows)
{
    UseFakeDriver();
    format->show();
    format->btSettingsClick();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_TRUE(driver.writes.empty()) << "showing the window changes nothing";

    Control<QSlider>(kBrightness)->setValue(-20);
    ASSERT_EQ(driver.writes.size(), 1u);
    EXPECT_EQ(driver.writes.back(), std::make_pair(kBrightness, -20));
    EXPECT_EQ(driver.values[kBrightness], -20);

    Control<QComboBox>(kPowerLineFrequency)->setCurrentIndex(2);
    EXPECT_EQ(driver.writes.back(), std::make_pair(kPowerLineFrequency, 2));
    Control<QComboBox>(kExposureAuto)->setCurrentIndex(0);
    EXPECT_EQ(driver.writes.back(), std::make_pair(kExposureAuto, 1)) << "the entry's own value";
    Control<QPushButton>(kFocusReset)->click();
    EXPECT_EQ(driver.writes.back().first, kFocusReset);

    // The temperature waits while the white balance is automatic, and is free once it is not.
    QSlider* temperature = Control<QSlider>(kWhiteBalanceTemperature);
    EXPECT_FALSE(temperature->isEnabled());
    Control<QCheckBox>(kAutoWhiteBalance)->click();
    EXPECT_EQ(driver.writes.back(), std::make_pair(kAutoWhiteBalance, 0));
    EXPECT_TRUE(temperature->isEnabled());
    temperature->setValue(3000);
    EXPECT_EQ(driver.values[kWhiteBalanceTemperature], 3000);
    Control<QCheckBox>(kAutoWhiteBalance)->click();
    EXPECT_FALSE(temperature->isEnabled());

    // A value the camera refuses: the control shows what the camera kept.
    QSlider* contrast = Control<QSlider>(kContrast);
    contrast->setValue(91);
    EXPECT_EQ(driver.writes.back(), std::make_pair(kContrast, 91));
    EXPECT_EQ(contrast->value(), 32);
    EXPECT_EQ(driver.values[kContrast], 32);
    contrast->setValue(90);
    EXPECT_EQ(driver.values[kContrast], 90) << "one below the camera's limit is taken";
    EXPECT_EQ(contrast->value(), 90);
}

TEST_F(CameraSettingsTest, OneWindowAtATimeAndItGoesWithTheDialog)
{
    UseFakeDriver();
    format->show();
    format->btSettingsClick();
    format->btSettingsClick();
    EXPECT_EQ(format->findChildren<TfCameraSettings*>().size(), 1);
    EXPECT_EQ(opened, 1) << "the camera is opened once";
    QPointer<TfCameraSettings> window = Shown();
    ASSERT_TRUE(window);
    format->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!window || !window->isVisible());
    // Closed by its own button: it goes, and the next click opens the camera again.
    format->show();
    format->btSettingsClick();
    window = Shown();
    ASSERT_TRUE(window);
    QTest::mouseClick(window->btClose, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    format->btSettingsClick();
    EXPECT_EQ(opened, 3);
}

// A camera without a device node of its own (the test cameras have none), or whose driver offers
// no controls, shows the window with a line saying so; "No video" shows nothing; no camera entry
// at all is "Error 625".
TEST_F(CameraSettingsTest, WithoutControlsALineSaysSoAndWithoutACameraNothingOpens)
{
    QStringList boxes;
    SetMessageBoxHook([&](const sShownMessageBox& box) {
        boxes << box.text;
        return mbResultOK;
    });
    format->show();
    ASSERT_GT(format->cbVideoSourceDeviceList->currentIndex(), 0);
    format->btSettingsClick();
    TfCameraSettings* window = Shown();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->lbNoControls, nullptr);
    EXPECT_TRUE(window->lbNoControls->text().startsWith(QStringLiteral("Voice#41")));
    EXPECT_TRUE(window->ControlWidgets.isEmpty());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    driver.controls.clear();
    UseFakeDriver();
    format->btSettingsClick();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_NE(Shown()->lbNoControls, nullptr);
    Shown()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    format->cbVideoSourceDeviceList->setCurrentIndex(0);
    const int before = opened;
    format->btSettingsClick();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(opened, before);
    EXPECT_TRUE(boxes.isEmpty()) << "\"No video\" is a choice, not an error";

    format->cbVideoSourceDeviceList->setCurrentIndex(-1);
    format->btSettingsClick();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error 625")});
    EXPECT_EQ(Shown(), nullptr);
}
