/*
 * Shows the screens that other users share, one window per sharer, and sends the viewer's mouse,
 * keys and clipboard back while control is granted. A picture record goes from ProcessFrame to the
 * shared decoding workers, comes back through ApplyDecodedFrame in order of arrival, and is
 * painted by drawFrame into the viewer's full-size bitmap. It is then shown as it is or scaled on
 * the viewer's own worker and shown by ShowScaledFrame; the acknowledgement that lets the sharer
 * go on leaves at that point. The open viewers fill the array from 0 to count - 1, and a widget's
 * Tag is that index, renumbered when a viewer closes. Work that finishes later therefore finds its
 * viewer by name and Instance, never by a kept index.
 */
#include "client/media/hvScreenStreamReceive.h"

#include "client/parts/Links.h"
#include "client/foundation/dialogs/hvInformationDialog.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/FormFacts.h"
#include "client/media/MediaPart.h"
#include "client/parts/ServerLink.h"
#include "client/parts/MainForm.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/cRendererJpegToBmpThread.h"
#include "client/media/hvSpeedButton.h"
#include "client/shell/hvGraphics.h"
#include "platform/ClipboardWatch.h"
#include "platform/KeyboardLayout.h"
#include "platform/TickCount.h"
#include "platform/VirtualKeys.h"
#include "platform/WorkerThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <utility>
#include "client/language/LangString.h"
#include "platform/PlainText.h"

using namespace screenwire;

// Every image record a viewer lets in finds a place in the decoding queue: one dropped there
// would never be answered, and its sharer would send nothing more.
static_assert(hvScreenStreamReceive::kMaxViewers * hvScreenStreamReceive::kMaxDecoding
              <= cRendererJpegToBmpThread::kWaiting);

namespace {

QString viewerText(int n)
{
    return LangString(QStringLiteral("ScreenStreaming"), n);
}

// Scales a layout size and cuts off the fraction: 23 at a scale of 1.25 is 28.75 and gives 28.
// Without a main window the scale is 1.
int byScale(int size)
{
    const double s = MainFormWindow() ? MainFormLinks().formFacts().ScreenScale : 1.0;
    return int(size * s);
}

void setTextColour(QWidget* w, const QColor& colour)
{
    // Starts from the widget's own palette, so a background colour set earlier stays as it was.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// The fit test: a w x h picture fits a cw x ch client area when it fills one side and does not
// stick out on the other.
bool fitsArea(int w, int h, int cw, int ch)
{
    // In a 1920 x 1080 window a 1920 x 1000 picture passes, since it fills the width. A 1600 x 900
    // one fails although there is room for it: it touches neither side, so it goes to the scaler.
    return (cw == w && ch >= h) || (ch == h && cw >= w);
}

// The toolbar's name plate: the handle the toolbar is dragged by.
class TfViewerNamePlate : public QLabel {
public:
    // The plate shows the sharer's name: his text, never markup.
    explicit TfViewerNamePlate(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    // The viewer's index, read when the mouse event comes. removeRecord lowers it when an earlier
    // viewer closes, so it must not be copied into longer-lived state.
    int Tag = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            ScreenStreamReceive.ToolbarMouseDown(Tag, e->globalPosition().toPoint());
    }
    // No button is tested here: ToolbarMouseMove does nothing unless a left press has set
    // Dragging.
    void mouseMoveEvent(QMouseEvent* e) override { ScreenStreamReceive.ToolbarMouseMove(Tag, e->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            ScreenStreamReceive.ToolbarMouseUp(Tag);
    }
};

// Every key and wheel event of the program passes here while a viewer window exists.
class TfViewerKeyFilter : public QObject {
public:
    // True from ForwardKeyMessage ends the event here and its target never sees it. Other kinds of
    // event pass through at once, which matters because the filter sits on the whole application.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel: return ScreenStreamReceive.ForwardKeyMessage(target, event);
        default: return false;
        }
    }
};

hvInformationDialog& remoteControlInformation()
{
    // Made on first use and shared by the viewers, so there is one such box however many sharers
    // grant control.
    static hvInformationDialog box;
    return box;
}

// The toolbar stands in front of everything else on the window: the picture, the cursor, the
// status and password panels. Without it a viewer in control could not close the window at all
// (his Esc goes to the sharer).
void keepToolbarOnTop(hvScreenStreamReceive::sScreenReceiveObject& r)
{
    // raise() only orders widgets of the same parent, and the last one raised wins. Code that
    // raises another child of the window has to call this afterwards.
    if (r.Toolbar)
        r.Toolbar->raise();
}

}  // namespace

// ---- windows ----

TfScreenViewer::TfScreenViewer(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfScreenViewer"));
    // The window fills itself with this palette's black, which is what shows around a picture
    // narrower or lower than the window.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void TfScreenViewer::closeEvent(QCloseEvent* event)
{
    event->accept();
    // removeRecord sets Closing before it hides the window and passes the index on to the next
    // record. Without this test a late close event would reach another viewer through the old Tag,
    // or remove the same one twice.
    if (!Closing)
        ScreenStreamReceive.ViewerClose(Tag);
}

void TfScreenViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!Closing)
        ScreenStreamReceive.ViewerResize(Tag);
}

// Keys get here while the viewer has no control; with control and a running picture the key filter
// has already taken them. Both Enter keys become 13 and Esc 27, the two codes ViewerShortCut
// knows, and a key it does not handle goes on to the base class.
void TfScreenViewer::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key() == Qt::Key_Escape ? 27
                    : (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ? 13 : 0;
    if (key && ScreenStreamReceive.ViewerShortCut(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

TfScreenImage::TfScreenImage(QWidget* parent) : QWidget(parent)
{
    // Without tracking Qt reports moves only while a button is held, and the sharer's pointer
    // would not follow a plain move.
    setMouseTracking(true);
    setObjectName(QStringLiteral("imScreen"));
}

void TfScreenImage::paintEvent(QPaintEvent*)
{
    // Nothing is scaled during painting: the code that sets Picture has already fitted it to the
    // window.
    QPainter p(this);
    if (!Picture.isNull())
        p.drawImage(0, 0, Picture);
}

void TfScreenImage::mousePressEvent(QMouseEvent* event)
{
    ScreenStreamReceive.ScreenMouseDown(Tag, event->button(), event->position());
}

void TfScreenImage::mouseReleaseEvent(QMouseEvent* event)
{
    ScreenStreamReceive.ScreenMouseUp(Tag, event->button(), event->position());
}

void TfScreenImage::mouseMoveEvent(QMouseEvent* event)
{
    ScreenStreamReceive.ScreenMouseMove(Tag, event->position());
}

// ---- records ----

hvScreenStreamReceive::hvScreenStreamReceive()
{
    Init();
}

hvScreenStreamReceive::~hvScreenStreamReceive() = default;

void hvScreenStreamReceive::Init()
{
    // 0 stands for no measurement running. A preview sets the start, and the next full image takes
    // the time and clears it.
    MeasurementStart = 0;
    count = 0;
    SettingQuality = false;
    Dragging = false;
    DragX = 0;
}

// Names are unique among the open viewers, as OpenViewer refuses one that is already there. The
// index holds only until a viewer is removed, since the later ones then move down.
int hvScreenStreamReceive::FindByName(const QString& name) const
{
    for (int i = 0; i < count; ++i)
        if (viewers[size_t(i)].SharerName == name)
            return i;
    return -1;
}

bool hvScreenStreamReceive::IsControlGranted(const QString& name) const
{
    const int i = FindByName(name);
    return i >= 0 && viewers[size_t(i)].ControlGranted;
}

// Gives null for an index out of range, including the -1 of FindByName, so At(FindByName(name)) is
// a complete lookup. The pointer names a place in the array, not a viewer: after a removal the
// same place may hold the next one.
hvScreenStreamReceive::sScreenReceiveObject* hvScreenStreamReceive::At(int index)
{
    return index >= 0 && index < count ? &viewers[size_t(index)] : nullptr;
}

void hvScreenStreamReceive::send(const QString& name, int subKind, const QByteArray& fields)
{
    // Without a main window there is no connection to send on, and the message is dropped
    // silently.
    if (MainFormWindow())
        MainFormLinks().serverLink().SendPacket(197, Message(subKind, name, fields));
}

bool hvScreenStreamReceive::ShowViewer(const QString& name)
{
    const int i = FindByName(name);
    if (i < 0)
        return false;
    TfScreenViewer* w = viewers[size_t(i)].Window;
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

// Builds the record in the first free place and raises count only when its widgets exist. Until
// then At(index) gives null, so a handler called during the building finds no viewer and returns.
// A full array, a name already open or a missing main window leaves everything as it was.
void hvScreenStreamReceive::OpenViewer(const QString& name)
{
    if (count >= kMaxViewers || FindByName(name) >= 0 || !MainFormWindow())
        return;
    const int index = count;
    sScreenReceiveObject& r = viewers[size_t(index)];
    r = sScreenReceiveObject();
    r.SharerName = name;
    // A new number for each opening. When a viewer is closed and the same sharer opened again,
    // pictures still being decoded or scaled for the old window carry the old number and are
    // thrown away.
    r.Instance = nextInstance++;
    // The next scaling is offered from inside the hand-back of the last one, perhaps before that
    // job has quite returned. KeepNewest lets the offer wait where it would otherwise be refused.
    r.Scaler = std::make_unique<WorkerThread>(WorkerThread::BusyPolicy::KeepNewest);

    // A window of its own, not one the main window owns: it gets a taskbar button of its own.
    // The records delete it.
    auto* w = new TfScreenViewer(nullptr);
    r.Window = w;
    w->Tag = index;
    w->setWindowTitle(PlainTitle(name));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Without a window manager a maximised window keeps its size: it gets the work area itself.
    w->setGeometry(area);

    // Settings dialog with the quality track bar.
    r.SettingsDialog = new QDialog(w);
    r.SettingsDialog->setWindowTitle(viewerText(22));
    r.SettingsDialog->setFixedSize(byScale(250), byScale(40));
    r.QualityTrackBar = new QSlider(Qt::Horizontal, r.SettingsDialog);
    r.QualityTrackBar->setObjectName(QStringLiteral("tbQuality"));
    r.QualityTrackBar->setRange(1, 10);
    r.QualityTrackBar->setValue(7);
    // Stays disabled until ProcessFrame has timed the first full image after a preview and chosen
    // a value itself.
    r.QualityTrackBar->setEnabled(false);
    r.QualityTrackBar->setGeometry(0, 0, byScale(250), byScale(40));
    // Connected after the starting value was set, so that 7 sends nothing to the sharer. The slot
    // reads w->Tag when it runs, because the viewer's index may have changed by then.
    QObject::connect(r.QualityTrackBar, &QSlider::valueChanged, w, [w] { ScreenStreamReceive.QualityChange(w->Tag); });

    // Password panel.
    r.PasswordPanel = new QWidget(w);
    r.PasswordPanel->setObjectName(QStringLiteral("pPassword"));
    r.PasswordPanel->setAutoFillBackground(true);
    QPalette face = r.PasswordPanel->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    r.PasswordPanel->setPalette(face);
    r.PasswordPanel->resize(byScale(250), byScale(88));
    r.PasswordLabel = new QLabel(LangString(QStringLiteral("Password"), 6), r.PasswordPanel);
    r.PasswordLabel->setTextFormat(Qt::PlainText);
    r.PasswordEdit = new QLineEdit(r.PasswordPanel);
    r.PasswordEdit->setObjectName(QStringLiteral("ePassword"));
    r.PasswordEdit->setEchoMode(QLineEdit::Password);
    r.PasswordEdit->setGeometry(byScale(7), byScale(28), byScale(236), byScale(21));
    r.PasswordLabel->adjustSize();
    r.PasswordLabel->move(r.PasswordEdit->x(), r.PasswordEdit->y() - r.PasswordLabel->height() - 2);
    r.LayoutLabel = new QLabel(QLatin1Char(' ') + KeyboardLayoutAbbrev() + QLatin1Char(' '), r.PasswordPanel);
    r.LayoutLabel->setTextFormat(Qt::PlainText);
    r.LayoutLabel->setAutoFillBackground(true);
    QPalette navy = r.LayoutLabel->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    navy.setColor(QPalette::WindowText, Qt::white);
    r.LayoutLabel->setPalette(navy);
    r.LayoutLabel->adjustSize();
    // 12.5 is half the OK button's height of 25, which puts the label's middle level with the
    // button's. At scale 1 the edit ends at 28 + 21 = 49, the button starts at 56, and the label's
    // middle lies at 56 + 12 = 68.
    r.LayoutLabel->move(r.PasswordEdit->x(), r.PasswordEdit->y() + r.PasswordEdit->height() + byScale(7)
                                                 + int(12.5 * (MainFormLinks().formFacts().ScreenScale)) - r.LayoutLabel->height() / 2);
    r.OkButton = new QPushButton(LangString(QStringLiteral("Buttons"), 3), r.PasswordPanel);
    r.OkButton->setObjectName(QStringLiteral("btPasswordOK"));
    r.OkButton->setGeometry(r.PasswordEdit->x() + r.PasswordEdit->width() - byScale(75),
                            r.PasswordEdit->y() + r.PasswordEdit->height() + byScale(7), byScale(75), byScale(25));
    QObject::connect(r.OkButton, &QPushButton::clicked, w, [w] { ScreenStreamReceive.PasswordOkClick(w->Tag); });
    r.PasswordPanel->hide();

    // Status hint below the toolbar.
    r.StatusHint = new QLabel(w, Qt::ToolTip);
    r.StatusHint->setTextFormat(Qt::PlainText);
    r.StatusHint->setObjectName(QStringLiteral("StatusHint"));
    r.StatusHintTimer = new QTimer(w);
    r.StatusHintTimer->setSingleShot(true);
    r.StatusHintTimer->setInterval(2000);
    QObject::connect(r.StatusHintTimer, &QTimer::timeout, r.StatusHint, &QWidget::hide);

    // Status panel.
    r.StatusPanel = new QLabel(viewerText(1), w);
    r.StatusPanel->setTextFormat(Qt::PlainText);
    r.StatusPanel->setObjectName(QStringLiteral("pStatus"));
    r.StatusPanel->setAlignment(Qt::AlignCenter);
    QFont statusFont = r.StatusPanel->font();
    statusFont.setPointSize(12);
    r.StatusPanel->setFont(statusFont);
    setTextColour(r.StatusPanel, Qt::white);
    r.StatusPanel->resize(byScale(500), byScale(30));

    // Toolbar with the name plate and three buttons.
    r.Toolbar = new QWidget(w);
    r.Toolbar->setObjectName(QStringLiteral("pToolbar"));
    auto* plate = new TfViewerNamePlate(r.Toolbar);
    plate->Tag = index;
    r.NamePlate = plate;
    QFont plateFont = plate->font();
    plateFont.setPointSize(12);
    const QFontMetrics metrics(plateFont);
    const int toolbarHeight = byScale(23);
    // The 109 holds the margins and the three buttons. At scale 1 a name 100 wide gives a toolbar
    // of 209: the text runs from 7 to 107, and the buttons start at 143, 165 and 187.
    const int toolbarWidth = metrics.horizontalAdvance(name) + byScale(109);
    r.Toolbar->resize(toolbarWidth, toolbarHeight);
    QImage picture(toolbarWidth, toolbarHeight, QImage::Format_RGB32);
    picture.fill(QColor(251, 244, 158));
    {
        // The inner block ends the painter before the image is turned into a pixmap. Lines are
        // drawn on the left, bottom and right; the top has none, as the toolbar lies against the
        // window's upper edge.
        QPainter p(&picture);
        p.setPen(QColor(253, 215, 85));
        const int pw = toolbarWidth, ph = toolbarHeight;
        p.drawLine(0, 0, 0, ph - 1);
        p.drawLine(0, ph - 1, pw - 1, ph - 1);
        p.drawLine(pw - 1, 0, pw - 1, ph - 1);
        p.setFont(plateFont);
        p.setPen(Qt::black);
        // drawText takes the baseline, not the top of the text, hence the ascent added to the
        // centred top.
        p.drawText(7, toolbarHeight / 2 - metrics.height() / 2 - 1 + metrics.ascent(), name);
    }
    plate->setPixmap(QPixmap::fromImage(picture));
    plate->setGeometry(0, 0, toolbarWidth, toolbarHeight);
    // The click handler keeps the control and asks for its Tag at the moment of the click. An
    // index captured here would point to the wrong viewer once an earlier one had closed.
    const auto makeButton = [&](const QString& base, void (hvScreenStreamReceive::*click)(int)) {
        auto b = std::make_unique<hvSpeedButton>(r.Toolbar);
        const QString pack = QStringLiteral("RemoteControl");
        const QImage normal = MainGraphics.GetPng(pack, base + QStringLiteral("_normal"));
        const QImage over = MainGraphics.GetPng(pack, base + QStringLiteral("_over"));
        const QImage pressed = MainGraphics.GetPng(pack, base + QStringLiteral("_pressed"));
        b->SetImages(normal, &over, &pressed);
        b->SetSize(byScale(20), byScale(20));
        b->Control->Tag = index;
        hvSpeedButtonImage* control = b->Control;
        b->Control->OnClick = [control, click] { (ScreenStreamReceive.*click)(control->Tag); };
        return b;
    };
    r.SettingsButton = makeButton(QStringLiteral("ConfigureButton"), &hvScreenStreamReceive::SettingsButtonClick);
    r.WindowButton = makeButton(QStringLiteral("WindowButton"), &hvScreenStreamReceive::WindowButtonClick);
    // The close button's pictures begin with the Cyrillic capital Es, as skins name them.
    r.CloseButton = makeButton(QString(QChar(0x0421)) + QStringLiteral("loseButton"),
                               &hvScreenStreamReceive::CloseButtonClick);
    r.SettingsButton->Control->setObjectName(QStringLiteral("btSettings"));
    r.WindowButton->Control->setObjectName(QStringLiteral("btWindow"));
    r.CloseButton->Control->setObjectName(QStringLiteral("btClose"));

    // Screen image and cursor.
    r.ScreenImage = new TfScreenImage(w);
    r.ScreenImage->Tag = index;
    r.ScreenImage->resize(0, 0);
    r.ScreenImage->hide();
    r.CursorImage = new QLabel(w);
    r.CursorImage->setTextFormat(Qt::PlainText);
    r.CursorImage->setObjectName(QStringLiteral("imCursor"));
    // The label lies over the picture, often right under the viewer's own pointer. With this
    // attribute a press there reaches the picture and can be sent to the sharer.
    r.CursorImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage cursor = MainGraphics.GetPng(QStringLiteral("Other"), QStringLiteral("DesktopStreamCursor"));
    r.CursorImage->setPixmap(QPixmap::fromImage(cursor));
    r.CursorImage->resize(cursor.size());
    r.CursorImage->raise();
    r.CursorImage->hide();
    keepToolbarOnTop(r);

    // Placement.
    const int closeLeft = toolbarWidth - byScale(2) - r.CloseButton->Control->width();
    r.CloseButton->Control->move(closeLeft, byScale(1));
    const int windowLeft = closeLeft - byScale(2) - r.WindowButton->Control->width();
    r.WindowButton->Control->move(windowLeft, byScale(1));
    r.SettingsButton->Control->move(windowLeft - byScale(2) - r.SettingsButton->Control->width(), byScale(1));

    ++count;
    // One filter serves however many viewers are open: the first one installs it, and removeRecord
    // takes it away with the last.
    if (!keyFilter) {
        keyFilter = std::make_unique<TfViewerKeyFilter>();
        qApp->installEventFilter(keyFilter.get());
    }
    // A first layout by hand: the calls made while count was still lower found no record and
    // placed nothing.
    ViewerResize(index);
    w->showMaximized();
    hvLinks::MainForm().mediaPart().UpdateClipboardViewer();
}

// ---- frames ----

void hvScreenStreamReceive::placeCursor(sScreenReceiveObject& r, double x, double y)
{
    if (!r.CursorImage || !r.ScreenImage)
        return;
    // Written as a negation so that NaN, which fails any comparison, is caught too. A negative
    // position means there is no cursor to show; the sharer sends -1 while control is on.
    if (!(x >= 0) || !(y >= 0) || !std::isfinite(x) || !std::isfinite(y)) {
        r.CursorImage->hide();
        return;
    }
    // A position past the edge (a peer's wild value) is held at the edge.
    x = std::min(x, 1.0);
    y = std::min(y, 1.0);
    const QRect image = r.ScreenImage->geometry();
    // The position is a fraction of the shown picture, so it holds at any scale. With a picture
    // 800 wide whose left edge is at 100, an x of 0.5 puts the cursor at 500.
    r.CursorImage->move(image.left() + int(x * image.width()), image.top() + int(y * image.height()));
    r.CursorImage->show();
    r.CursorImage->raise();
    keepToolbarOnTop(r);
}

// Takes one record from a sharer. Images and cursor records are answered, because the sharer waits
// after them; a preview is not, because the full image follows it unasked. An image is not
// answered here but when it is shown, so a slow viewer slows its sharer down.
void hvScreenStreamReceive::ProcessFrame(const QString& name, const QByteArray& bytes)
{
    const int index = FindByName(name);
    if (index < 0)
        return;
    sScreenReceiveObject& r = viewers[size_t(index)];
    const sFrameRecord record = ParseFrameRecord(bytes);
    const uint32_t now = GetTickCount();
    if (record.Kind == FramePreview) {
        MeasurementStart = now;
    } else if (record.Kind == FrameImage && MeasurementStart != 0) {
        // Unsigned subtraction stays right when the tick counter starts again from 0: from
        // 4294967290 to 4 is 10 ms.
        const uint32_t elapsed = now - MeasurementStart;
        MeasurementStart = 0;
        // setValue fires QualityChange at once. The flag keeps that from sending the mode, which
        // is sent below and only when it differs from 7, the mode the sharer takes by itself after
        // a preview.
        SettingQuality = true;
        r.QualityTrackBar->setValue(ModeForElapsed(elapsed));
        r.QualityTrackBar->setEnabled(true);
        SettingQuality = false;
        if (r.QualityTrackBar->value() != 7)
            send(name, SubMode, ByteToBin(r.QualityTrackBar->value()));
    }
    // Holds no picture, so it skips the decoding. It still needs its answer, or the sharer would
    // wait on.
    if (record.Kind == FrameCursor) {
        placeCursor(r, record.CursorX, record.CursorY);
        send(name, SubAcknowledge);
        return;
    }
    if (record.Kind != FramePreview && record.Kind != FrameImage)
        return;
    // An image no sharer sends (larger than any stream, or a rectangle outside it) is dropped.
    if (record.Width < 1 || record.Height < 1 || qint64(record.Width) * record.Height > MaxStreamPixels
        || record.X >= record.Width || record.Y >= record.Height)
        return;
    // The difference counts the records let in but not yet drawn: with NextFrame at 5 and
    // NextToDraw at 3, records 3 and 4 are still out. The limit for each viewer is what makes the
    // sum checked at the top of the file hold.
    if (r.NextFrame - r.NextToDraw >= quint32(kMaxDecoding))
        return;
    // The job carries the name, the instance and the place in the order, not a reference to the
    // record: while the picture is decoded the viewer may close or move to another index.
    sViewerJob job;
    job.name = name;
    job.kind = record.Kind;
    job.width = record.Width;
    job.height = record.Height;
    job.x = record.X;
    job.y = record.Y;
    job.cursorX = record.CursorX;
    job.cursorY = record.CursorY;
    job.instance = r.Instance;
    job.place = r.NextFrame;
    // The bounds are what is left of the stream to the right of and below the record's corner.
    // With a width of 1920 and X at 1800 a picture wider than 120 comes back empty. The place
    // number is used up only if the job was accepted; a number without a job would never arrive,
    // and the pictures after it would wait for good.
    if (cRendererJpegToBmpThread::Start(cRendererJpegToBmpThread::RemoteScreen, record.Jpeg, record.Width - record.X,
                                        record.Height - record.Y,
                                        [job](const QImage& picture) { ScreenStreamReceive.ApplyDecodedFrame(picture, job); }))
        ++r.NextFrame;
}

// Puts a decoded picture in its place and draws as many as now follow without a gap. If record 4
// is ready before 3 it stays in Decoded, and when 3 arrives both are drawn in turn. A picture that
// could not be decoded comes as an empty one and still fills its place, so it holds nothing up.
void hvScreenStreamReceive::ApplyDecodedFrame(const QImage& picture, const sViewerJob& job)
{
    const int index = FindByName(job.name);
    if (index < 0)
        return;
    sScreenReceiveObject& r = viewers[size_t(index)];
    if (job.instance != r.Instance)
        return;
    r.Decoded[job.place] = sScreenReceiveObject::sDecoded{picture, job};
    // Drawn in the order the records came: a preview decoded late never covers the full image.
    while (true) {
        // Looked up afresh for each picture: drawFrame sends, a send can end the session, and the
        // viewer may be gone or have moved.
        const int now = FindByName(job.name);
        if (now < 0)
            return;
        sScreenReceiveObject& v = viewers[size_t(now)];
        auto next = v.Decoded.find(v.NextToDraw);
        if (next == v.Decoded.end())
            return;
        // Taken out and counted before it is drawn, so the record is already consistent if
        // something called from drawFrame comes back to it.
        const sScreenReceiveObject::sDecoded item = std::move(next->second);
        v.Decoded.erase(next);
        ++v.NextToDraw;
        drawFrame(now, item.picture, item.job);
    }
}

void hvScreenStreamReceive::drawFrame(int index, const QImage& picture, const sViewerJob& job)
{
    sScreenReceiveObject& r = viewers[size_t(index)];
    // The bitmap has the size of the sharer's stream and gathers the records, each of which covers
    // just the rectangle that changed. A different size starts again from black, as the old
    // contents no longer match.
    if (r.ScreenBitmap.size() != QSize(job.width, job.height)) {
        r.ScreenBitmap = QImage(job.width, job.height, QImage::Format_RGB32);
        r.ScreenBitmap.fill(Qt::black);
    }
    // A picture shown unscaled is the bitmap itself: it lets go of it while the bitmap is drawn
    // into (else the drawing would copy the whole bitmap first), and takes it again below in the
    // same call, before anything is painted. A scaled picture is its own and stays on the screen
    // until the next one is ready: taking it away would show the black window meanwhile.
    if (r.ScreenImage->Picture.constBits() == r.ScreenBitmap.constBits())
        r.ScreenImage->Picture = QImage();
    // An empty picture leaves the bitmap unchanged, but the rest still runs: the acknowledgement
    // has to go out even for an image that could not be decoded.
    if (!picture.isNull()) {
        QPainter p(&r.ScreenBitmap);
        p.drawImage(job.x, job.y, picture);
    }
    const int cw = r.Window->width(), ch = r.Window->height();
    if (!fitsArea(job.width, job.height, cw, ch)) {
        // The last argument is the number of acknowledgements owed once the scaled picture is
        // shown: 1 for an image, 0 for a preview.
        startScaling(index, r.ScreenBitmap, job, job.kind != FramePreview ? 1 : 0);
        return;
    }
    if (job.kind != FramePreview)
        send(r.SharerName, SubAcknowledge);
    r.ScreenImage->resize(job.width, job.height);
    // Centres the picture: 1920 x 1000 in a 1920 x 1080 window goes to 0, 40.
    r.ScreenImage->move((cw - job.width) / 2, (ch - job.height) / 2);
    r.ScreenImage->Picture = r.ScreenBitmap;
    r.ScreenImage->update();
    placeCursor(r, job.cursorX, job.cursorY);
}

// Scales one picture at a time for each viewer and keeps at most one more waiting. If a preview
// and then an image arrive during a scaling, the image replaces the preview and the counts add up
// to 0 + 1, so the sharer gets the one answer he waits for.
void hvScreenStreamReceive::startScaling(int index, const QImage& bitmap, const sViewerJob& job, int acks)
{
    sScreenReceiveObject& r = viewers[size_t(index)];
    if (r.Scaling) {
        // The newest picture waits; one still waiting is replaced, its acknowledgement kept.
        r.ScaleWaitingAcks += acks;
        r.ScaleWaiting = true;
        r.ScaleWaitingPicture = bitmap.copy();
        r.ScaleWaitingJob = job;
        return;
    }
    r.Scaling = true;
    // The window's size, the name and the instance are read here on the interface thread; the job
    // on the worker then touches no widget and no record.
    const int width = r.Window->width(), height = r.Window->height();
    const QString name = r.SharerName;
    const quint32 instance = r.Instance;
    WorkerThread* worker = r.Scaler.get();
    // The worker scales its own copy, made now.
    auto source = std::make_shared<QImage>(bitmap.copy());
    worker->Offer([worker, source, width, height, job, acks, name, instance] {
        FitBitmapInPlace(*source, 0, width, height, 1);
        worker->HandBack([source, job, acks, name, instance] {
            // Back on the interface thread. The viewer may have closed, moved or been opened anew
            // during the scaling, so it is looked up by name and its instance compared.
            const int now = ScreenStreamReceive.FindByName(name);
            sScreenReceiveObject* v = ScreenStreamReceive.At(now);
            if (!v || v->Instance != instance)
                return;
            // Cleared before the picture is shown, so a new scaling can start from there. The test
            // of Scaling further down then leaves the waiting picture to that one instead of
            // starting a second.
            v->Scaling = false;
            ScreenStreamReceive.ShowScaledFrame(*source, job, acks);
            // ShowScaledFrame sends the acknowledgements, and a send can end the session, so the
            // pointer from before the call is not used again.
            v = ScreenStreamReceive.At(ScreenStreamReceive.FindByName(name));
            if (v && v->Instance == instance && v->ScaleWaiting && !v->Scaling) {
                v->ScaleWaiting = false;
                const QImage waiting = std::move(v->ScaleWaitingPicture);
                const sViewerJob waitingJob = std::move(v->ScaleWaitingJob);
                const int waitingAcks = v->ScaleWaitingAcks;
                // The waiting picture and its count are moved into locals and cleared first: the
                // same fields take the next picture as soon as startScaling has set Scaling again.
                v->ScaleWaitingAcks = 0;
                v->ScaleWaitingPicture = QImage();
                ScreenStreamReceive.startScaling(ScreenStreamReceive.FindByName(name), waiting, waitingJob, waitingAcks);
            }
        });
    });
}

void hvScreenStreamReceive::ShowScaledFrame(const QImage& picture, const sViewerJob& job, int acks)
{
    const int index = FindByName(job.name);
    if (index < 0)
        return;
    sScreenReceiveObject& r = viewers[size_t(index)];
    // Sends the answers owed for this picture, including those of pictures it replaced while
    // waiting.
    for (int i = 0; i < acks; ++i)
        send(r.SharerName, SubAcknowledge);
    const int cw = r.Window->width(), ch = r.Window->height();
    // The picture was made for the window as it was when the scaling began. One made 1000 x 600 no
    // longer fits a window now 800 x 600, and is replaced by a new fit of the full bitmap.
    if (fitsArea(picture.width(), picture.height(), cw, ch)) {
        r.ScreenImage->resize(picture.size());
        r.ScreenImage->Picture = picture;
    } else {
        // The window changed size meanwhile: scaled here, from the bitmap as it is now.
        QImage fitted;
        FitBitmapInto(r.ScreenBitmap, fitted, 0, cw, ch, 1);
        r.ScreenImage->resize(fitted.size());
        r.ScreenImage->Picture = fitted;
    }
    r.ScreenImage->move((cw - r.ScreenImage->width()) / 2, (ch - r.ScreenImage->height()) / 2);
    r.ScreenImage->update();
    placeCursor(r, job.cursorX, job.cursorY);
}

// ---- states ----

void hvScreenStreamReceive::StartViewing(const QString& name)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r)
        return;
    r->StatusPanel->hide();
    r->PasswordPanel->hide();
    r->Streaming = true;
    // A refusal noted before the picture started must not explain a later end.
    r->NotedRefusal = 0;
    r->ScreenImage->show();
}

void hvScreenStreamReceive::RefusalReason(const QString& name, int reason)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r || r->Streaming)
        return;
    // Only noted: the text appears when StopViewing is called with EndState before any picture has
    // run.
    r->NotedRefusal = reason;
}

void hvScreenStreamReceive::StopViewing(const QString& name, int reason)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r)
        return;
    r->PasswordPanel->hide();
    // exchange reads the noted reason and clears it, so it explains one end and no more. Without a
    // noted reason the 0 leads to the plain texts below.
    if (reason == EndState && !r->Streaming)
        reason = std::exchange(r->NotedRefusal, 0);
    // The first end chooses the text and later ones leave it. A named reason goes first; otherwise
    // Streaming tells a picture that ended, in white, from one that never began, in red. That is
    // why Streaming is cleared only after this block.
    if (!r->Ended) {
        if (reason == EndSharerGone) {
            r->StatusPanel->setText(viewerText(7));
            setTextColour(r->StatusPanel, Qt::red);
        } else if (reason == EndNoScreen || reason == EndTooManyViewers) {
            r->StatusPanel->setText(viewerText(reason == EndNoScreen ? 23 : 24));
            setTextColour(r->StatusPanel, Qt::red);
        } else if (r->Streaming) {
            r->StatusPanel->setText(viewerText(6));
            setTextColour(r->StatusPanel, Qt::white);
        } else {
            r->StatusPanel->setText(viewerText(3));
            setTextColour(r->StatusPanel, Qt::red);
        }
        r->StatusPanel->show();
        r->StatusPanel->raise();
        keepToolbarOnTop(*r);
    }
    r->ScreenImage->hide();
    r->CursorImage->hide();
    r->ControlGranted = false;
    r->Streaming = false;
    r->Ended = true;
}

void hvScreenStreamReceive::AskPassword(const QString& name)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r)
        return;
    r->StatusPanel->hide();
    r->PasswordPanel->show();
    r->PasswordPanel->raise();
    keepToolbarOnTop(*r);
    r->PasswordEdit->setFocus();
    if (MainFormWindow())
        hvLinks::MainForm().mediaPart().StartLayoutCheck();
}

void hvScreenStreamReceive::ShowWrongPassword(const QString& name)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r)
        return;
    // Undoes the lock that PasswordOkClick put on the field and the button, so that the user can
    // try again.
    r->PasswordEdit->setPalette(QPalette());
    r->PasswordEdit->setReadOnly(false);
    r->OkButton->setEnabled(true);
    r->PasswordEdit->setFocus();
    setTextColour(r->PasswordLabel, Qt::red);
    r->PasswordLabel->setText(LangString(QStringLiteral("Authorisation"), 31));
    r->PasswordLabel->adjustSize();
}

void hvScreenStreamReceive::SetControlGranted(const QString& name, bool granted)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r)
        return;
    r->ControlGranted = granted;
    ShowStatusHint(name, viewerText(granted ? 4 : 5));
    if (!granted)
        return;
    // Shown after the server's message has been handled: no dialog opens inside its handler.
    const quint32 instance = r->Instance;
    // With the window as context Qt drops the call if the window is destroyed first. The instance
    // test covers the time in between, when the old window is closed but not yet deleted and the
    // same sharer may have a new one.
    QTimer::singleShot(0, r->Window, [this, name, instance] {
        sScreenReceiveObject* v = At(FindByName(name));
        if (!v || v->Instance != instance)
            return;
        remoteControlInformation().Show(v->Window, QStringLiteral("RemoteControlInformation"),
                                        LangString(QStringLiteral("System"), 59), 180);
        // Given the name and not v: it looks up the record and tests the grant again, as control
        // may have been withdrawn since.
        grantedLater(name);
    });
}

void hvScreenStreamReceive::ControlUnavailable(const QString& name)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r || !r->Streaming)
        return;
    ShowStatusHint(name, viewerText(27).replace(QStringLiteral("%NAME%"), name));
}

void hvScreenStreamReceive::grantedLater(const QString& name)
{
    // The clipboard goes only to servers above version 590: with 590 nothing is sent, with 591 it
    // is.
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r || !r->ControlGranted || !MainFormWindow() || MainFormLinks().serverLink().ServerVersionNumber() <= 590)
        return;
    // The viewer's clipboard goes to the sharer once; without text it is the empty text.
    QString text;
    ClipboardWatch::ReadText(text);
    QByteArray packed;
    if (!PackClipboardText(text, packed))
        return;
    QByteArray fields;
    AppendStringA24(fields, packed);
    send(name, SubClipboard, fields);
}

void hvScreenStreamReceive::PasswordOkClick(int tag)
{
    sScreenReceiveObject* r = At(tag);
    if (!r)
        return;
    // Locks the field and greys it to the panel's colour until ShowWrongPassword opens it again.
    // The disabled button also stops Enter, since ViewerShortCut tests it, so one attempt sends
    // one password message.
    QPalette parent = r->PasswordEdit->palette();
    parent.setColor(QPalette::Base, r->PasswordPanel->palette().color(QPalette::Window));
    r->PasswordEdit->setPalette(parent);
    r->PasswordEdit->setReadOnly(true);
    r->OkButton->setEnabled(false);
    QByteArray fields;
    AppendStringA8(fields, HexToBin16(MD5Hex(r->PasswordEdit->text())));
    send(r->SharerName, SubPassword, fields);
}

// Returns whether any password panel is still visible, so the caller can tell if checking again
// has a point. A label is laid out anew only when the layout has really changed.
bool hvScreenStreamReceive::CheckLayoutLabels()
{
    bool any = false;
    for (int i = 0; i < count; ++i) {
        sScreenReceiveObject& r = viewers[size_t(i)];
        if (!r.PasswordPanel || !r.PasswordPanel->isVisible())
            continue;
        any = true;
        const QString text = QLatin1Char(' ') + KeyboardLayoutAbbrev() + QLatin1Char(' ');
        if (r.LayoutLabel->text() != text) {
            r.LayoutLabel->setText(text);
            r.LayoutLabel->adjustSize();
        }
    }
    return any;
}

void hvScreenStreamReceive::ShowStatusHint(const QString& name, const QString& text)
{
    sScreenReceiveObject* r = At(FindByName(name));
    if (!r)
        return;
    r->StatusHint->setText(text);
    r->StatusHint->adjustSize();
    const QPoint below(r->Toolbar->x() + r->Toolbar->width() / 2, r->Toolbar->y() + r->Toolbar->height());
    // The hint is a window of its own, so it needs screen coordinates. With the toolbar at 800 and
    // 200 wide the middle is 900, and a hint 120 wide starts at 840 from the window's left edge.
    r->StatusHint->move(r->Window->mapToGlobal(below) - QPoint(r->StatusHint->width() / 2, 0));
    r->StatusHint->show();
    // Starting a running timer begins its two seconds again, so a second hint is not hidden early
    // by the first one's timer.
    r->StatusHintTimer->start();
}

// ---- the window's own handlers ----

void hvScreenStreamReceive::ViewerResize(int tag)
{
    sScreenReceiveObject* r = At(tag);
    if (!r || !r->Window)
        return;
    const int cw = r->Window->width(), ch = r->Window->height();
    if (cw <= 0 || ch <= 0)
        return;
    // The panels and the toolbar are centred again on each resize, so a toolbar the user has
    // dragged goes back to the middle. This comes before the test for a picture because the panels
    // are needed when none has arrived.
    r->StatusPanel->move(cw / 2 - r->StatusPanel->width() / 2, ch / 2 - r->StatusPanel->height() / 2);
    r->PasswordPanel->move(cw / 2 - r->PasswordPanel->width() / 2, ch / 2 - r->PasswordPanel->height() / 2);
    r->Toolbar->move(cw / 2 - r->Toolbar->width() / 2, 0);
    if (r->ScreenImage->width() <= 0 || r->ScreenImage->height() <= 0 || r->ScreenBitmap.isNull())
        return;
    if (!fitsArea(r->ScreenBitmap.width(), r->ScreenBitmap.height(), cw, ch)) {
        QImage fitted;
        // Fitted from the full bitmap and not from the picture on show, so repeated resizing does
        // not blur it further. It runs here at once; a result still coming from the worker for the
        // old size is checked again in ShowScaledFrame.
        FitBitmapInto(r->ScreenBitmap, fitted, 0, cw, ch, 1);
        r->ScreenImage->resize(fitted.size());
        r->ScreenImage->Picture = fitted;
    }
    r->ScreenImage->move((cw - r->ScreenImage->width()) / 2, (ch - r->ScreenImage->height()) / 2);
    r->ScreenImage->update();
}

void hvScreenStreamReceive::ViewerClose(int tag)
{
    sScreenReceiveObject* r = At(tag);
    if (!r)
        return;
    // Sent while the record still holds the sharer's name; removeRecord empties it or fills it
    // with the next viewer.
    send(r->SharerName, SubState, ByteToBin(StateViewerClosed));
    removeRecord(tag);
}

// Takes one viewer out and closes the gap. With viewers 0, 1 and 2, removing 0 moves 1 to 0 and 2
// to 1, clears place 2 and leaves count at 2. Pointers, references and indexes into the array
// taken before the call are stale afterwards.
void hvScreenStreamReceive::removeRecord(int index)
{
    sScreenReceiveObject& r = viewers[size_t(index)];
    if (r.Scaler)
        r.Scaler->Stop();
    // The buttons' controls belong to the toolbar: they go before it.
    r.SettingsButton.reset();
    r.WindowButton.reset();
    r.CloseButton.reset();
    if (r.Window) {
        // Closing goes first, so that events caused by hiding the window no longer reach the
        // records. The window is deleted later because this often runs inside its own closeEvent;
        // its child widgets go with it.
        r.Window->Closing = true;
        r.StatusHint->hide();
        r.Window->hide();
        r.Window->deleteLater();
    }
    for (int i = index; i + 1 < count; ++i) {
        viewers[size_t(i)] = std::move(viewers[size_t(i + 1)]);
        sScreenReceiveObject& moved = viewers[size_t(i)];
        // The widgets that carry an index have to follow their record: window, picture, name plate
        // and the three buttons. The slider and the OK button use the window's Tag and need
        // nothing of their own.
        moved.Window->Tag = i;
        moved.ScreenImage->Tag = i;
        static_cast<TfViewerNamePlate*>(moved.NamePlate)->Tag = i;
        for (hvSpeedButton* b : {moved.SettingsButton.get(), moved.WindowButton.get(), moved.CloseButton.get()})
            b->Control->Tag = i;
    }
    // Clears the last place, which is either left over from the move or the removed viewer itself,
    // and so lets go of its bitmap and worker.
    viewers[size_t(count - 1)] = sScreenReceiveObject();
    --count;
    if (count == 0 && keyFilter) {
        qApp->removeEventFilter(keyFilter.get());
        keyFilter.reset();
    }
    if (MainFormWindow())
        hvLinks::MainForm().mediaPart().UpdateClipboardViewer();
}

// Handles Esc (27) and Enter (13) for the active window and returns true if the key was used. Esc
// closes an active settings dialog before it closes a viewer.
bool hvScreenStreamReceive::ViewerShortCut(int key)
{
    if (key == 27) {
        for (int i = 0; i < count; ++i) {
            sScreenReceiveObject& r = viewers[size_t(i)];
            if (r.SettingsDialog && r.SettingsDialog->isActiveWindow()) {
                r.SettingsDialog->close();
                return true;
            }
            if (r.Window && r.Window->isActiveWindow()) {
                // close() runs ViewerClose directly, which takes the record out of the array being
                // looped over. The loop has to be left at once, and r not used again.
                r.Window->close();
                return true;
            }
        }
        return false;
    }
    if (key == 13) {
        for (int i = 0; i < count; ++i) {
            sScreenReceiveObject& r = viewers[size_t(i)];
            if (!r.Window->isActiveWindow())
                continue;
            // A disabled button means a password is already on its way, so Enter does nothing
            // more; it still counts as used.
            if (r.PasswordPanel->isVisible() && r.PasswordEdit->hasFocus() && r.OkButton->isEnabled())
                r.OkButton->click();
            return true;
        }
    }
    return false;
}

void hvScreenStreamReceive::QualityChange(int tag)
{
    sScreenReceiveObject* r = At(tag);
    // SettingQuality is set while ProcessFrame moves the slider itself; only a change by the user
    // is sent from here.
    if (!r || SettingQuality)
        return;
    send(r->SharerName, SubMode, ByteToBin(r->QualityTrackBar->value()));
}

void hvScreenStreamReceive::SettingsButtonClick(int tag)
{
    if (sScreenReceiveObject* r = At(tag)) {
        r->SettingsDialog->show();
        r->SettingsDialog->raise();
    }
}

void hvScreenStreamReceive::WindowButtonClick(int tag)
{
    sScreenReceiveObject* r = At(tag);
    if (!r)
        return;
    TfScreenViewer* w = r->Window;
    QScreen* screen = w->screen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    if (w->windowFlags() & Qt::FramelessWindowHint) {
        // Changing the flags of a window hides it, so both branches end by showing it again. On a
        // 1920 x 1080 screen the framed window takes four fifths, 1536 x 864, and is centred at
        // 192, 108.
        w->setWindowFlags((w->windowFlags() & ~Qt::FramelessWindowHint) | Qt::Window);
        const int width = full.width() - full.width() / 5, height = full.height() - full.height() / 5;
        w->setWindowState(Qt::WindowNoState);
        w->setGeometry(full.left() + (full.width() - width) / 2, full.top() + (full.height() - height) / 2, width,
                       height);
        w->show();
    } else {
        w->setWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
        QScreen* primary = QGuiApplication::primaryScreen();
        w->setGeometry(primary ? primary->availableGeometry() : full);
        w->showMaximized();
    }
}

void hvScreenStreamReceive::CloseButtonClick(int tag)
{
    sScreenReceiveObject* r = At(tag);
    if (!r)
        return;
    // The button is inside its own click now, and closing deletes it: the window closes once
    // the click has returned.
    TfScreenViewer* window = r->Window;
    // Captures the window and not the tag, which may belong to another viewer by the time the call
    // runs. As the window is also the context, Qt drops the call if it has been deleted meanwhile.
    QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
}

void hvScreenStreamReceive::ToolbarMouseDown(int, const QPoint& globalPos)
{
    Dragging = true;
    DragX = globalPos.x();
}

void hvScreenStreamReceive::ToolbarMouseMove(int tag, const QPoint& globalPos)
{
    sScreenReceiveObject* r = At(tag);
    if (!Dragging || !r)
        return;
    // Screen coordinates are needed because the plate moves along under the pointer. DragX
    // advances only while the toolbar moves freely. At an edge it stays put: stopped at 800 with
    // DragX at 500, the toolbar leaves the edge once the pointer is left of 500.
    int left = r->Toolbar->x() + globalPos.x() - DragX;
    const int clientWidth = r->Window->width();
    if (left + r->Toolbar->width() > clientWidth)
        left = clientWidth - r->Toolbar->width();
    else if (left < 0)
        left = 0;
    else
        DragX = globalPos.x();
    r->Toolbar->move(left, r->Toolbar->y());
}

void hvScreenStreamReceive::ToolbarMouseUp(int)
{
    Dragging = false;
}

void hvScreenStreamReceive::StopAll()
{
    // The windows stay open with their end text; CloseAll is what removes them.
    for (int i = count - 1; i >= 0; --i)
        StopViewing(viewers[size_t(i)].SharerName, 1);
}

void hvScreenStreamReceive::CloseAll()
{
    StopAll();
    // From the back, so that no record has to move down; each call lowers count by one, which ends
    // the loop.
    while (count > 0)
        ViewerClose(count - 1);
}

// ---- remote control: the viewer's side ----

namespace {

int wireButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::MiddleButton: return 1;
    case Qt::RightButton: return 2;
    // Other buttons have no number in the protocol, and callers drop a press that gives -1.
    default: return -1;
    }
}

}  // namespace

void hvScreenStreamReceive::ScreenMouseDown(int tag, Qt::MouseButton button, const QPointF& at)
{
    sScreenReceiveObject* r = At(tag);
    const int wire = wireButton(button);
    // The size tests also guard the divisions below. The position is sent as a fraction of the
    // shown picture: a press at 480, 270 on a picture shown 960 x 540 goes out as 0.5, 0.5,
    // whatever the sharer's real size.
    if (!r || !r->ControlGranted || !r->Streaming || wire < 0 || r->ScreenImage->width() <= 0
        || r->ScreenImage->height() <= 0)
        return;
    QByteArray fields;
    AppendStringA8(fields, BuildButtonRecord(InputButtonDown, at.x() / r->ScreenImage->width(),
                                             at.y() / r->ScreenImage->height(), wire));
    send(r->SharerName, SubInput, fields);
}

void hvScreenStreamReceive::ScreenMouseUp(int tag, Qt::MouseButton button, const QPointF& at)
{
    sScreenReceiveObject* r = At(tag);
    const int wire = wireButton(button);
    if (!r || !r->ControlGranted || !r->Streaming || wire < 0 || r->ScreenImage->width() <= 0
        || r->ScreenImage->height() <= 0)
        return;
    QByteArray fields;
    AppendStringA8(fields, BuildButtonRecord(InputButtonUp, at.x() / r->ScreenImage->width(),
                                             at.y() / r->ScreenImage->height(), wire));
    send(r->SharerName, SubInput, fields);
}

void hvScreenStreamReceive::ScreenMouseMove(int tag, const QPointF& at)
{
    sScreenReceiveObject* r = At(tag);
    if (!r || !r->ControlGranted || !r->Streaming || r->ScreenImage->width() <= 0 || r->ScreenImage->height() <= 0)
        return;
    // Only stored here. SendMousePosition sends the latest position when it is called, so a burst
    // of moves between two calls makes one record.
    r->MouseX = at.x() / r->ScreenImage->width();
    r->MouseY = at.y() / r->ScreenImage->height();
    if (MainFormWindow())
        hvLinks::MainForm().mediaPart().StartRemoteMouseCursor();
}

// Serves the active window if it has control. True means there is such a viewer, even if the
// pointer has not moved and nothing was sent; false means there is none.
bool hvScreenStreamReceive::SendMousePosition()
{
    for (int i = 0; i < count; ++i) {
        sScreenReceiveObject& r = viewers[size_t(i)];
        if (!r.Window->isActiveWindow() || !r.ControlGranted)
            continue;
        if (r.MouseX == r.SentMouseX && r.MouseY == r.SentMouseY)
            return true;
        QByteArray fields;
        AppendStringA8(fields, BuildPointerRecord(InputMove, r.MouseX, r.MouseY));
        send(r.SharerName, SubInput, fields);
        r.SentMouseX = r.MouseX;
        r.SentMouseY = r.MouseY;
        return true;
    }
    return false;
}

int hvScreenStreamReceive::activeViewer() const
{
    for (int i = count - 1; i >= 0; --i)
        if (viewers[size_t(i)].Window && viewers[size_t(i)].Window->isActiveWindow())
            return i;
    return -1;
}

// Sends the active viewer's keys and wheel turns to the sharer and returns true to consume them.
// That also makes one press one record: an event passed on would meet the filter again on its way
// up through the parent widgets.
bool hvScreenStreamReceive::ForwardKeyMessage(QObject*, QEvent* event)
{
    if (count == 0)
        return false;
    const int index = activeViewer();
    if (index < 0)
        return false;
    sScreenReceiveObject& r = viewers[size_t(index)];
    if (!r.ControlGranted || !r.Streaming)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No shortcut of this program takes the key: it goes to the sharer as it is.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const virtualkeys::sWireKey wire = virtualkeys::FromKeyEvent(*key);
        // A key without a virtual key code is not sent but is still consumed, so it does not act
        // on this program while the sharer is being controlled.
        if (wire.VirtualKey) {
            QByteArray fields;
            AppendStringA8(fields, BuildKeyRecord(event->type() == QEvent::KeyPress ? InputKeyDown : InputKeyUp,
                                                  wire.VirtualKey, wire.ScanCode));
            send(r.SharerName, SubInput, fields);
        }
        return true;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A wheel record needs a place on the screen; while the stored position is negative the
        // turn is consumed and not sent.
        if (r.MouseX >= 0 && r.MouseY >= 0) {
            QByteArray fields;
            AppendStringA8(fields, BuildWheelRecord(r.MouseX, r.MouseY, wheel->angleDelta().y()));
            send(r.SharerName, SubInput, fields);
        }
        return true;
    }
    default: return false;
    }
}

void hvScreenStreamReceive::SendClipboard(const QString& text)
{
    QByteArray packed;
    // Packed once for all viewers. If packing fails nothing is sent, and sharers who have not
    // granted control get nothing.
    if (!PackClipboardText(text, packed))
        return;
    QByteArray fields;
    AppendStringA24(fields, packed);
    for (int i = 0; i < count; ++i)
        if (viewers[size_t(i)].ControlGranted)
            send(viewers[size_t(i)].SharerName, SubClipboard, fields);
}
