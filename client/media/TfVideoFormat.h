#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include "platform/Camera.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;
class TfCameraSettings;

// The settings dialog of one-to-one calls: camera, colour space, resolution, frame rate and JPEG
// quality on one page; speakers, microphone, voice compression, filtering and delay on the other;
// and an estimate of the bandwidth a call needs. Every change is stored at once and reaches a
// running call at once. It also keeps the device lists the call uses. One instance, built the first
// time it is used and kept until exit.
class TfVideoFormat : public QDialog {
    Q_OBJECT
public:
    explicit TfVideoFormat(QWidget* parent = nullptr);
    ~TfVideoFormat() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    void FillCameraList();
    void FillFormats();
    void ShowCurrentFormat();
    void UpdateBandwidth();
    void FillWaveInList();
    void FillWaveOutList();
    void EnumerateOutputDevices();
    // The call window's camera switch: the next camera, from the last back to the first.
    void SelectNextCamera();
    // The server locked or freed settings: their controls follow.
    void ApplyServerLocks();

    void FormShow();
    void cbVideoSourceDeviceListChange();
    void btSettingsClick();
    void cbColorRangeChange();
    void cbResolutionChange();
    void cbFPSChange();
    void tbQualityChange();
    void seQualityChange();
    void cbWaveInDeviceChange();
    void cbWaveOutDeviceChange();
    void cbCompressionChange();
    void cbPreprocessClick();
    void tbDelayChange();

    // The bandwidth estimate in bytes a second: the video of that size, quality position and
    // frame-rate entry (none without a camera), and the voice of that compression level.
    static int64_t EstimateBandwidth(int width, int height, int qualityPosition, int fpsEntry, bool video, int compression);
    // The quality track bar's position for a stored quality, and the quality a position stores.
    static int QualityPosition(int quality);
    static int QualityOfPosition(int position);

    QLabel* pNewtorkBandwidth = nullptr;
    QTabWidget* pcFormat = nullptr;
    QWidget* tsVideo = nullptr;
    QWidget* tsAudio = nullptr;
    QGroupBox* gbVideoDevice = nullptr;
    QComboBox* cbVideoSourceDeviceList = nullptr;
    QPushButton* btSettings = nullptr;
    QGroupBox* gbColorRange = nullptr;
    QComboBox* cbColorRange = nullptr;
    QGroupBox* gbResolution = nullptr;
    QComboBox* cbResolution = nullptr;
    QGroupBox* gbFPS = nullptr;
    QComboBox* cbFPS = nullptr;
    QGroupBox* gbVideoCompression = nullptr;
    QSlider* tbQuality = nullptr;
    QSpinBox* seQuality = nullptr;
    QGroupBox* gbWaveOutDevice = nullptr;
    QComboBox* cbWaveOutDevice = nullptr;
    QGroupBox* gbInDevice = nullptr;
    QComboBox* cbWaveInDevice = nullptr;
    QGroupBox* gbFormat = nullptr;
    QComboBox* cbCompression = nullptr;
    QCheckBox* cbPreprocess = nullptr;
    QGroupBox* gbDelay = nullptr;
    QSlider* tbDelay = nullptr;
    QLabel* lbDelay = nullptr;

    // Set by the server's enforced settings; the dialog never frees those controls itself.
    bool ResolutionLocked = false;
    bool FrameRateLocked = false;
    bool QualityLocked = false;

    // Per entry of the microphone list, its device number (-1 the system's default device).
    QList<int> WaveInIds;
    struct sSoundOutputDevice {
        QString description;
        QString module;  // the device's identifier; empty for the system's default device
    };
    QList<sSoundOutputDevice> SoundOutputDevices;
    // Per entry of the colour list, its subtype; per entry of the camera list, the camera's
    // identifier (empty for "No video").
    QList<QByteArray> ColorSubtypes;
    QList<QByteArray> CameraIds;
    // Which cameras the lists show (the environment's choice; tests set the test cameras).
    CameraBackend Cameras = DefaultCameraBackend();
    // The chosen camera's own settings window while it is open.
    QPointer<TfCameraSettings> CameraSettings;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool locked(const char* control) const;
    void enableCameraControls(bool camera);
    void setDelayLabel();
    bool filling_ = false;
    bool qualityFollowing_ = false;
    bool qualityChanged_ = false;
};

extern FormHolder<TfVideoFormat> fVideoFormat;
