#pragma once
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class WorkerThread;
class hvSpeedButton;

// The viewer window of one sharer: borderless and maximised, black, with a draggable toolbar.
class TfScreenViewer : public QWidget {
public:
    explicit TfScreenViewer(QWidget* owner);
    int Tag = 0;
    bool Closing = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The remote screen inside a viewer window; its mouse events go to remote control.
class TfScreenImage : public QWidget {
public:
    explicit TfScreenImage(QWidget* parent);
    int Tag = 0;
    QImage Picture;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The viewing side of desktop sharing: one viewer record and window per sharer (at most 16), the
// sharer's answers, the password prompt, the frames drawn as they come (decoded and scaled on
// worker threads, shown in the order they arrived) with the acknowledgement that paces the
// sharer, the stream mode from the measured transfer time, and remote control of mouse, keyboard
// and clipboard while the sharer allows it. User-interface thread only.
class hvScreenStreamReceive {
public:
    static constexpr int kMaxViewers = 16;
    // Image records of one viewer that may be decoding at once; a compliant sharer has at most two
    // out (the preview and the first full image), so more are dropped unanswered.
    static constexpr int kMaxDecoding = 4;

    // What a decoded picture needs to find its window and place: the sharer, the record's kind,
    // the stream's size, where the picture goes in it and the pointer; the window it was decoded
    // for (a window reopened for the same sharer is another one) and its place in the order.
    struct sViewerJob {
        QString name;
        int kind = 0;
        int width = 0, height = 0, x = 0, y = 0;
        double cursorX = -1.0, cursorY = -1.0;
        quint32 instance = 0;
        quint32 place = 0;
    };

    struct sScreenReceiveObject {
        TfScreenViewer* Window = nullptr;
        QDialog* SettingsDialog = nullptr;
        QWidget* Toolbar = nullptr;
        QLabel* NamePlate = nullptr;
        QLabel* StatusPanel = nullptr;
        std::unique_ptr<hvSpeedButton> SettingsButton, WindowButton, CloseButton;
        TfScreenImage* ScreenImage = nullptr;
        QImage ScreenBitmap;
        QLabel* CursorImage = nullptr;
        QSlider* QualityTrackBar = nullptr;
        QLabel* StatusHint = nullptr;
        QTimer* StatusHintTimer = nullptr;
        QString SharerName;
        bool Streaming = false;
        bool Ended = false;
        // The reason a sharer gave for the refusal it sends next (0: none); it is shown only
        // when that refusal comes.
        int NotedRefusal = 0;
        bool ControlGranted = false;
        double SentMouseX = -1.0, SentMouseY = -1.0;
        double MouseX = -1.0, MouseY = -1.0;
        QWidget* PasswordPanel = nullptr;
        QLineEdit* PasswordEdit = nullptr;
        QLabel* PasswordLabel = nullptr;
        QPushButton* OkButton = nullptr;
        QLabel* LayoutLabel = nullptr;
        // Which window a decoded picture belongs to (a window reopened for the same sharer is
        // another one), and the order pictures are drawn in: the order their records came.
        quint32 Instance = 0;
        quint32 NextFrame = 0, NextToDraw = 0;
        struct sDecoded {
            QImage picture;
            sViewerJob job;
        };
        std::map<quint32, sDecoded> Decoded;
        // The scaling worker: one picture at a time, the newest waiting behind it.
        std::unique_ptr<WorkerThread> Scaler;
        bool Scaling = false;
        bool ScaleWaiting = false;
        QImage ScaleWaitingPicture;
        sViewerJob ScaleWaitingJob;
        int ScaleWaitingAcks = 0;
    };

    hvScreenStreamReceive();
    ~hvScreenStreamReceive();
    void Init();
    void Cleanup() {}

    int FindByName(const QString& name) const;
    bool IsControlGranted(const QString& name) const;
    // A sharer's reason for the refusal that follows it (EndNoScreen, EndTooManyViewers): noted
    // for that refusal, and nothing more. A view that has started takes no note: the same state
    // numbers mean nothing to a running view.
    void RefusalReason(const QString& name, int reason);
    int Count() const { return count; }
    sScreenReceiveObject* At(int index);

    void OpenViewer(const QString& name);
    // Brings the sharer's window to the front; false when there is none.
    bool ShowViewer(const QString& name);
    void ProcessFrame(const QString& name, const QByteArray& record);
    void StartViewing(const QString& name);
    // Why a sharing ends: a state message (0), the sharer gone (1), or the reason the sharer gave
    // for refusing (no screen to copy, too many viewers already).
    enum { EndState = 0, EndSharerGone = 1, EndNoScreen = 2, EndTooManyViewers = 3 };
    void StopViewing(const QString& name, int reason);
    void SetControlGranted(const QString& name, bool granted);
    // The sharer's note that his desktop cannot be controlled from here: the running view says so
    // in its status hint.
    void ControlUnavailable(const QString& name);
    void AskPassword(const QString& name);
    void ShowWrongPassword(const QString& name);
    // A decoded picture back from the decoding workers, with the job it was decoded for.
    void ApplyDecodedFrame(const QImage& picture, const sViewerJob& job);
    void ShowScaledFrame(const QImage& picture, const sViewerJob& job, int acks);

    void ViewerResize(int tag);
    // The window's close: tells the sharer and removes the record.
    void ViewerClose(int tag);
    // Esc (27) and Enter (13) of the viewer windows and their settings dialogs; true when taken.
    bool ViewerShortCut(int key);
    void QualityChange(int tag);
    void SettingsButtonClick(int tag);
    void WindowButtonClick(int tag);
    void CloseButtonClick(int tag);
    void ToolbarMouseDown(int tag, const QPoint& globalPos);
    void ToolbarMouseMove(int tag, const QPoint& globalPos);
    void ToolbarMouseUp(int tag);
    void PasswordOkClick(int tag);
    void ShowStatusHint(const QString& name, const QString& text);
    // The 500 ms check of the password panels' layout labels; false once none is shown.
    bool CheckLayoutLabels();

    // Remote control.
    void ScreenMouseDown(int tag, Qt::MouseButton button, const QPointF& at);
    void ScreenMouseUp(int tag, Qt::MouseButton button, const QPointF& at);
    void ScreenMouseMove(int tag, const QPointF& at);
    // The 75 ms pointer update; false once no window has control (the timer stops).
    bool SendMousePosition();
    // A key or wheel event of the application: true when it went to a sharer instead.
    bool ForwardKeyMessage(QObject* target, QEvent* event);
    void SendClipboard(const QString& text);

    // At the end of the session (every record, last first) and of the program (then every window
    // closes too).
    void StopAll();
    void CloseAll();

    bool Dragging = false;
    int DragX = 0;
    bool SettingQuality = false;
    uint32_t MeasurementStart = 0;

private:
    void send(const QString& name, int subKind, const QByteArray& fields = QByteArray());
    void placeCursor(sScreenReceiveObject& r, double x, double y);
    void drawFrame(int index, const QImage& picture, const sViewerJob& job);
    void startScaling(int index, const QImage& bitmap, const sViewerJob& job, int acks);
    void removeRecord(int index);
    int activeViewer() const;
    void grantedLater(const QString& name);

    std::array<sScreenReceiveObject, kMaxViewers> viewers;
    int count = 0;
    quint32 nextInstance = 1;
    std::unique_ptr<QObject> keyFilter;
};

extern hvScreenStreamReceive ScreenStreamReceive;
