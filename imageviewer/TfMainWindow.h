#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "client/foundation/text/ViewerLanguageFile.h"
#include "imageviewer/ViewerPicture.h"

class QAction;
class QMenu;
class QTimer;

// The image viewer's one window: the picture scaled into the window, zoomed in steps of 1.1 and
// panned by dragging, full screen, the other JPEG files of the same folder, save, copy and open
// with another program. Renders go into two off-screen bitmaps (the frame, the visible part at
// screen scale, and the back buffer the window shows); mouse movement, resizing and zoom steps
// render through a 10 ms timer so that a burst of them costs one render.
class TfMainWindow : public QWidget {
    Q_OBJECT

public:
    // arguments: the whole command line, the program's own path first. Runs the start-up; when
    // it decides to end the program, Terminated() is true and the window is not to be shown.
    explicit TfMainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfMainWindow() override;

    bool Terminated() const { return terminated_; }

    // Start-up steps.
    void FormCreate(const QStringList& arguments);
    void LoadLanguage(const QString& name);
    void ApplyLanguage();
    QString GetLangText(const QString& section, int n) const;
    // Loads the current file; on failure shows the message and ends the program.
    bool LoadImage();

    // The view.
    void FitScale();
    void RequestRender(bool deferred);
    void RenderScaled();
    void PresentFrame();

    // Commands of the menu, the keys and the mouse.
    void miFullScreenClick();
    void miOriginalSizeClick();
    void miScaleUPClick();
    void miScaleDownClick();
    void miSaveClick();
    void miCopyClick();
    void miOpenWithClick();
    void tmRenderTimer();
    // Next (direction 1) or previous (-1) JPEG file of the folder; false when none was found.
    bool StepFile(int direction);
    // Delete: after the user agrees, steps on and moves the file shown before to the trash, or,
    // where no trash can be made, deletes it.
    void DeleteCurrentFile();
    // The user's data folder the trash lies in, made when it is missing; empty when there is none.
    static QString TrashDataHome();
    // Writes the picture as a JPEG (quality 90) to the name, ".jpg" appended when the name
    // carries neither ".jpg" nor ".JPG"; a failure is shown and the viewer goes on.
    bool SavePictureAs(const QString& fileName);
    static QString JpegSaveName(const QString& fileName);

    // View state.
    double Scale = 1.0;
    int ViewWidth = 0;
    int ViewHeight = 0;
    double PanX = 0.0;
    double PanY = 0.0;
    bool Panning = false;
    QPoint LastMouse;
    bool Busy = false;
    bool Again = false;
    int LastViewWidth = -1;
    int LastViewHeight = -1;
    double LastScale = -1.0;
    double LastPanX = 0.0;
    double LastPanY = 0.0;
    bool Refit = true;
    bool FullScreen = false;
    bool Switching = false;
    bool WasMaximized = true;
    QRect NormalGeometry;   // the window's place before full screen, put back on leaving
    int RenderCount = 0;   // renders that drew a new frame, for the log and tests

    QString ProgramFolder;
    QString CurrentFile;
    QString LanguageName;
    ViewerLanguageFile Language{411, 401};
    ViewerPicture Picture;
    QImage Frame;
    QImage BackBuffer;

    QMenu* pmMain = nullptr;
    QAction* miFullScreen = nullptr;
    QAction* miOriginalSize = nullptr;
    QAction* miScaleUP = nullptr;
    QAction* miScaleDown = nullptr;
    QAction* miSave = nullptr;
    QAction* miCopy = nullptr;
    QAction* miOpenWith = nullptr;
    QTimer* tmRender = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createMenu();
    void setBackground(bool black);
    void endProgram(const QString& message);
    QSize fitBox() const;

    bool terminated_ = false;
    int wheelRest_ = 0;
};

extern TfMainWindow* fMainWindow;

// The folder the viewer reads the client's files from: HALVENOR_PROGRAM_FOLDER when set, else the
// folder above the executable's when that is LinkedApps/, else the shipped data of the program set
// it belongs to (the executable's own folder in a build tree, share/halvenor/ beside an installed
// copy: platform/ProgramLayout.h). Ends with "/".
QString ViewerProgramFolder();
