#include "imageviewer/TfMainWindow.h"
#include "platform/FileWrite.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWheelEvent>

#include "client/foundation/pictures/PictureCodec.h"
#include "imageviewer/DesktopOpen.h"
#include "imageviewer/ImageViewMath.h"
#include "imageviewer/ViewerCommandLine.h"
#include "imageviewer/ViewerMessages.h"
#include "platform/ProgramLayout.h"

TfMainWindow* fMainWindow = nullptr;

namespace {

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// One notch of a mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;

} // namespace

QString ViewerProgramFolder()
{
    const QString forced = qEnvironmentVariable("HALVENOR_PROGRAM_FOLDER");
    if (!forced.isEmpty())
        return withSlash(QDir::cleanPath(QDir(forced).absolutePath()));
    QDir dir(QCoreApplication::applicationDirPath());
    if (dir.dirName().compare(QLatin1String("LinkedApps"), Qt::CaseInsensitive) == 0 && dir.cdUp())
        return withSlash(dir.absolutePath());
    return ProgramLayoutFor(QCoreApplication::applicationDirPath()).DataFolder;
}

TfMainWindow::TfMainWindow(const QStringList& arguments, QWidget* parent)
    : QWidget(parent)
{
    fMainWindow = this;
    FormCreate(arguments);
}

TfMainWindow::~TfMainWindow()
{
    // FormDestroy: the bitmaps and lists go with the members.
    ShutdownGdiPlus();
    if (fMainWindow == this)
        fMainWindow = nullptr;
}

void TfMainWindow::FormCreate(const QStringList& arguments)
{
    StartGdiPlus();
    ProgramFolder = ViewerProgramFolder();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setBackground(false);
    createMenu();
    tmRender = new QTimer(this);
    tmRender->setInterval(10);
    tmRender->setSingleShot(false);
    connect(tmRender, &QTimer::timeout, this, &TfMainWindow::tmRenderTimer);

    // The window's normal size, centred on the screen; it opens maximized.
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        const QSize normal(qMin(800, area.width()), qMin(600, area.height()));
        setGeometry(QRect(area.center() - QPoint(normal.width() / 2, normal.height() / 2), normal));
    }

    const sViewerCommandLine line = ParseViewerCommandLine(arguments);
    LoadLanguage(line.Language);
    if (terminated_)
        return;
    ApplyLanguage();
    if (!line.HasPicture || !NamesJpegFile(line.Picture)) {
        endProgram(GetLangText(QStringLiteral("ImageViewer"), 1));
        return;
    }
    CurrentFile = QDir::fromNativeSeparators(line.Picture);
    ViewWidth = width();
    ViewHeight = height();
    // The keypad's plus and minus; the main keyboard's keys are not bound.
    miScaleUP->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    miScaleDown->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    LoadImage();
}

void TfMainWindow::createMenu()
{
    pmMain = new QMenu(this);
    auto add = [this](QAction*& action, const QList<QKeySequence>& keys, void (TfMainWindow::*handler)()) {
        action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        pmMain->addAction(action);
        addAction(action);   // so the shortcuts work while the window is active
    };
    // Enter is the main keyboard's Return and the keypad's Enter alike.
    add(miFullScreen,
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter)},
        &TfMainWindow::miFullScreenClick);
    pmMain->setDefaultAction(miFullScreen);
    pmMain->addSeparator();
    add(miOriginalSize, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)},
        &TfMainWindow::miOriginalSizeClick);
    add(miScaleUP, {}, &TfMainWindow::miScaleUPClick);
    add(miScaleDown, {}, &TfMainWindow::miScaleDownClick);
    pmMain->addSeparator();
    add(miSave, {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TfMainWindow::miSaveClick);
    add(miCopy, {QKeySequence(Qt::CTRL | Qt::Key_C)}, &TfMainWindow::miCopyClick);
    add(miOpenWith, {QKeySequence(Qt::CTRL | Qt::Key_O)}, &TfMainWindow::miOpenWithClick);
}

void TfMainWindow::setBackground(bool black)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, black ? Qt::black : Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void TfMainWindow::endProgram(const QString& message)
{
    ShowViewerError(message, isVisible() ? this : nullptr);
    terminated_ = true;
    tmRender->stop();
    // Before the message loop runs, the entry sees the flag and never shows the window; later,
    // closing the last window ends the loop.
    if (isVisible())
        close();
}

void TfMainWindow::LoadLanguage(const QString& name)
{
    LanguageName = name.isEmpty() ? QStringLiteral("English") : name;
    const int code = Language.LoadLanguage(ProgramFolder, LanguageName);
    if (code != 0)
        endProgram(StartupFolderCorruptedText(code));
}

QString TfMainWindow::GetLangText(const QString& section, int n) const
{
    return Language.GetLangText(section, n);
}

void TfMainWindow::ApplyLanguage()
{
    const QString viewer = QStringLiteral("ImageViewer");
    setWindowTitle(GetLangText(viewer, 0));
    miFullScreen->setText(GetLangText(viewer, 5));
    miOriginalSize->setText(GetLangText(viewer, 8));
    miScaleUP->setText(GetLangText(viewer, 9));
    miScaleDown->setText(GetLangText(viewer, 10));
    miSave->setText(GetLangText(QStringLiteral("Buttons"), 18));
    miCopy->setText(GetLangText(QStringLiteral("Buttons"), 28));
    miOpenWith->setText(GetLangText(viewer, 4));
}

QSize TfMainWindow::fitBox() const
{
    // The window opens maximized after the picture is loaded, so the first decode is made for
    // the larger of the present view and the screen's work area.
    QSize box(ViewWidth, ViewHeight);
    if (QScreen* s = screen())
        box = box.expandedTo(FullScreen ? s->geometry().size() : s->availableGeometry().size());
    return box;
}

bool TfMainWindow::LoadImage()
{
    LastScale = -1.0;
    if (!Picture.Load(CurrentFile, fitBox())) {
        endProgram(GetLangText(QStringLiteral("ImageViewer"), 2));
        return false;
    }
    return true;
}

void TfMainWindow::FitScale()
{
    Scale = FitScaleFor(Picture.Width(), Picture.Height(), ViewWidth, ViewHeight);
}

void TfMainWindow::RequestRender(bool deferred)
{
    if (deferred) {
        tmRender->start();
        return;
    }
    tmRender->stop();
    if (Busy) {
        Again = true;
        return;
    }
    do {
        Again = false;
        Busy = true;
        RenderScaled();
        PresentFrame();
        Busy = false;
    } while (Again);
}

void TfMainWindow::tmRenderTimer()
{
    if (!tmRender->isActive())
        return;
    tmRender->stop();
    RequestRender(false);
}

void TfMainWindow::RenderScaled()
{
    const int W = Picture.Width();
    const int H = Picture.Height();
    const sRenderPlan plan = PlanRender(W, H, ViewWidth, ViewHeight, Scale, PanX, PanY);
    PanX = plan.panX;
    PanY = plan.panY;
    if (ViewWidth == LastViewWidth && ViewHeight == LastViewHeight && plan.scale == LastScale && PanX == LastPanX
        && PanY == LastPanY)
        return;
    LastViewWidth = ViewWidth;
    LastViewHeight = ViewHeight;
    LastScale = plan.scale;
    LastPanX = PanX;
    LastPanY = PanY;
    ++RenderCount;

    const QImage& bitmap = Picture.Detail(plan.scale);
    if (bitmap.isNull() || plan.frame.isEmpty() || plan.source.isEmpty()) {
        Frame = QImage();
        return;
    }
    // The bitmap may be a reduced decode: map the visible part onto its pixels.
    QRect source = plan.source;
    if (bitmap.size() != Picture.Size()) {
        const double fx = double(bitmap.width()) / W;
        const double fy = double(bitmap.height()) / H;
        const int left = RoundToInt(source.x() * fx);
        const int top = RoundToInt(source.y() * fy);
        source = QRect(left, top, qMax(1, RoundToInt((source.x() + source.width()) * fx) - left),
                       qMax(1, RoundToInt((source.y() + source.height()) * fy) - top))
                     .intersected(bitmap.rect());
    }
    // Only the visible part is cut out and scaled, never the whole picture.
    const QImage part = source == bitmap.rect() ? bitmap : bitmap.copy(source);
    if (part.size() == plan.frame) {
        Frame = part;
    } else if (plan.frame.width() * 2 >= part.width() && plan.frame.height() * 2 >= part.height()) {
        // Down to half size and for every enlargement, bilinear filtering leaves no source pixel
        // out and costs a fraction of the area-averaging scaler.
        Frame = QImage(plan.frame, QImage::Format_RGB32);
        QPainter painter(&Frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), plan.frame), part);
    } else {
        Frame = part.scaled(plan.frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

void TfMainWindow::PresentFrame()
{
    const QSize client = size();
    if (BackBuffer.size() != client)
        BackBuffer = QImage(client, QImage::Format_RGB32);
    if (BackBuffer.isNull())
        return;
    BackBuffer.fill(FullScreen ? Qt::black : Qt::white);
    if (!Frame.isNull()) {
        QPainter painter(&BackBuffer);
        painter.drawImage(QPoint(BackBuffer.width() / 2 - Frame.width() / 2, BackBuffer.height() / 2 - Frame.height() / 2),
                          Frame);
    }
    update();
}

void TfMainWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (BackBuffer.size() == size()) {
        painter.drawImage(event->rect(), BackBuffer, event->rect());
        return;
    }
    // A render follows the resize; until then the background colour stands in.
    painter.fillRect(event->rect(), FullScreen ? Qt::black : Qt::white);
}

void TfMainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ViewWidth = width();
    ViewHeight = height();
    if (Refit) {
        FitScale();
        Refit = false;
    }
    if (!Switching && !terminated_)
        RequestRender(true);
}

void TfMainWindow::miScaleUPClick()
{
    if (ZoomInStep(Scale, PanX, PanY))
        RequestRender(true);
}

void TfMainWindow::miScaleDownClick()
{
    ZoomOutStep(Scale, PanX, PanY, FitScaleFor(Picture.Width(), Picture.Height(), ViewWidth, ViewHeight));
    RequestRender(true);
}

void TfMainWindow::miOriginalSizeClick()
{
    Scale = 1.0;
    RequestRender(false);
}

void TfMainWindow::miFullScreenClick()
{
    Switching = true;
    FullScreen = !FullScreen;
    if (FullScreen) {
        WasMaximized = isMaximized();
        NormalGeometry = geometry();
        setBackground(true);
        showFullScreen();
        // The window manager answers with the new size later; the full-screen client area is
        // the screen, so the scale is fitted to that now. Without a window manager nobody
        // honours the full-screen request, so the window covers the screen itself.
        if (QScreen* s = screen()) {
            setGeometry(s->geometry());
            ViewWidth = s->geometry().width();
            ViewHeight = s->geometry().height();
        }
        FitScale();
    } else {
        setBackground(false);
        if (WasMaximized) {
            showMaximized();
        } else {
            showNormal();
            // Without a window manager nothing puts the window back where it was.
            if (NormalGeometry.isValid())
                setGeometry(NormalGeometry);
        }
        // Until the window system reports the new size, render for the size the window has now,
        // never for the screen it no longer covers.
        ViewWidth = width();
        ViewHeight = height();
    }
    Switching = false;
    RequestRender(false);
}

void TfMainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        LastMouse = event->position().toPoint();
        Panning = true;
    } else if (event->button() == Qt::MiddleButton) {
        miOriginalSizeClick();
    }
}

void TfMainWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!Panning || pos == LastMouse)
        return;
    PanX -= pos.x() - LastMouse.x();
    PanY -= pos.y() - LastMouse.y();
    LastMouse = pos;
    if (!Switching)
        RequestRender(true);
}

void TfMainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Panning)
        return;
    Panning = false;
    const QPoint pos = event->position().toPoint();
    if (pos == LastMouse)
        return;
    PanX -= pos.x() - LastMouse.x();
    PanY -= pos.y() - LastMouse.y();
    LastMouse = pos;
    RequestRender(false);
}

void TfMainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a double click as this event alone, so there is no extra
    // press to ignore afterwards.
    if (event->button() != Qt::LeftButton)
        return;
    Panning = false;
    miFullScreenClick();
}

void TfMainWindow::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels and touch pads send parts of a notch; each whole notch is one step.
    wheelRest_ += event->angleDelta().y();
    while (wheelRest_ >= WheelNotch) {
        wheelRest_ -= WheelNotch;
        miScaleUPClick();
    }
    while (wheelRest_ <= -WheelNotch) {
        wheelRest_ += WheelNotch;
        miScaleDownClick();
    }
    event->accept();
}

namespace {

// The keypad's plus or minus, without Ctrl or Alt.
int KeypadZoomKey(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::KeypadModifier) || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return 0;
    return event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus ? event->key() : 0;
}

} // namespace

bool TfMainWindow::event(QEvent* event)
{
    // The menu shows the keypad's plus and minus as the zoom items' keys, but on X11 Qt's
    // shortcuts never match a key by the keypad: the window takes those keys itself, on every
    // platform alike, so that one press is one step.
    if (event->type() == QEvent::ShortcutOverride && KeypadZoomKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TfMainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (KeypadZoomKey(event)) {
    case Qt::Key_Plus:
        miScaleUPClick();
        event->accept();
        return;
    case Qt::Key_Minus:
        miScaleDownClick();
        event->accept();
        return;
    default:
        break;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Space:
        StepFile(1);
        break;
    case Qt::Key_Left:
        StepFile(-1);
        break;
    case Qt::Key_Delete:
        DeleteCurrentFile();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TfMainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    pmMain->popup(event->globalPos());
}

bool TfMainWindow::StepFile(int direction)
{
    const qsizetype slash = CurrentFile.lastIndexOf(QLatin1Char('/'));
    const QString folder = CurrentFile.left(slash + 1);
    const QString name = CurrentFile.mid(slash + 1).toLower();
    // Sorted by name as the desktop lists a folder; the listing of the file system itself comes
    // in no useful order. Folders that happen to end in ".jpg" are no pictures.
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                    .entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden | QDir::System,
                                               QDir::Name | QDir::IgnoreCase);
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).toLower() == name) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    const qsizetype n = entries.size();
    const qsizetype next = direction > 0 ? (at + 1) % n : (at + n - 1) % n;
    CurrentFile = folder + entries.at(next);
    if (!LoadImage())
        return false;
    FitScale();
    RequestRender(false);
    return true;
}

QString TfMainWindow::TrashDataHome()
{
    // The desktop's trash lies in the user's data folder. Where that folder is missing it is made
    // (as a desktop would), so the trash is never put together relative to the working folder; a
    // data folder that is no absolute path, or that cannot be made, gives no trash.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty() || QDir::isRelativePath(home))
        return QString();
    if (!QFileInfo(home).isDir() && !QDir().mkpath(home))
        return QString();
    return home;
}

void TfMainWindow::DeleteCurrentFile()
{
    const QString shown = CurrentFile;
    const QString name = QFileInfo(shown).fileName();
    const QString section = QStringLiteral("ImageViewer");
    // Into the desktop's trash rather than erased, so a slip of the key can be undone, and then
    // without a question. Only where there is no trash would the file be gone for good: the user
    // is asked first.
    const bool trash = !TrashDataHome().isEmpty();
    if (!trash) {
        QString question = GetLangText(section, 12);
        question.replace(QLatin1String("%FILE%"), name);
        if (!AskViewerQuestion(question, this))
            return;
    }
    StepFile(1);
    // A file that cannot be moved or deleted (it is gone, or its folder is read-only) stays where
    // it is, and the user is told: the picture moved on, which would otherwise look like a deletion.
    const bool done = trash ? QFile::moveToTrash(shown) : QFile::remove(shown);
    if (!done) {
        QString error = GetLangText(section, 13);
        error.replace(QLatin1String("%FILE%"), name);
        ShowViewerError(error, this);
    }
}

QString TfMainWindow::JpegSaveName(const QString& fileName)
{
    if (fileName.contains(QLatin1String(".jpg")) || fileName.contains(QLatin1String(".JPG")))
        return fileName;
    return fileName + QStringLiteral(".jpg");
}

bool TfMainWindow::SavePictureAs(const QString& fileName)
{
    const QString target = JpegSaveName(fileName);
    const QImage& full = Picture.FullSize();
    QByteArray jpeg;
    QString failure;
    if (full.isNull() || !EncodeHBitmapToJpeg(full, jpeg, 90)) {
        failure = QStringLiteral("The picture could not be encoded as JPEG.");
    } else {
        QString error;
        if (!hvReplaceFile(target, jpeg, {}, &error))
            failure = QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(target), error);
    }
    if (failure.isEmpty())
        return true;
    ShowViewerError(failure, this);
    return false;
}

void TfMainWindow::miSaveClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("JPEG Image (*.jpg)"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDirectory(QFileInfo(CurrentFile).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SavePictureAs(dialog.selectedFiles().first());
}

void TfMainWindow::miCopyClick()
{
    const QImage& full = Picture.FullSize();
    if (!full.isNull())
        QGuiApplication::clipboard()->setImage(full);
}

void TfMainWindow::miOpenWithClick()
{
    OpenWithDesktop(CurrentFile);
}
