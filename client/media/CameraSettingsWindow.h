#pragma once
#include <QDialog>
#include <QHash>
#include <QList>

#include <memory>

#include "platform/CameraControls.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The camera's own settings: one row per control its driver offers, a slider for a number, a box
// for on and off, a list for a choice and a button for an action. A change goes to the camera at
// once; controls that an automatic mode governs are shown but cannot be changed while it does.
// Owned by the call settings dialog, captioned with the camera's name; a camera without controls
// gets a line saying so.
class TfCameraSettings : public QDialog {
public:
    TfCameraSettings(QWidget* owner, const QString& cameraName, std::unique_ptr<CameraControls> controls);
    ~TfCameraSettings() override;

    QLabel* lbNoControls = nullptr;
    QPushButton* btClose = nullptr;
    // The control of each id (a slider, check box, combo box or push button).
    QHash<quint32, QWidget*> ControlWidgets;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void apply(quint32 id, int value);
    // Reads every control again: its value and whether it can be changed now.
    void refresh(quint32 except);
    void showValue(const CameraControl& control, int value);

    std::unique_ptr<CameraControls> controls_;
    QList<CameraControl> list_;
    QHash<quint32, QLabel*> valueLabels_;
    QWidget* rows_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool filling_ = false;
};
