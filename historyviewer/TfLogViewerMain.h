#pragma once
#include "client/foundation/text/ViewerLanguageFile.h"
#include "historyviewer/ViewerCommandLine.h"
#include "historyviewer/ViewerStyles.h"

#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class RichView;
class RVStyle;
class ViewerRenderer;
class TfDeleteLog;
class TfColors;
class TFindDialog;
class DropDownComboBox;
class RVGraphic;
class TCutLogThread;
class QMenu;
class hvSmilies;

// The folder the viewer reads its language files and pictures from: the folder it runs from (the
// program folder, where the client and the viewer are built and installed together), or the one
// HALVENOR_PROGRAM_FOLDER names. Ends with "/".
QString ViewerProgramFolder();

// The history viewer's main window: the side panel of choosers, the view of the chosen period and
// the tool buttons. Construction reads the command line and ViewerSettings.ini.
class TfLogViewerMain : public QWidget {
    Q_OBJECT
public:
    // arguments: the program's arguments after its own path.
    explicit TfLogViewerMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfLogViewerMain() override;

    // Controls (names from the form).
    RichView* rvMainLog = nullptr;
    RVStyle* styleMain = nullptr;
    QWidget* pLogAtributes = nullptr;
    QGroupBox* gbSource = nullptr;
    QGroupBox* gbObject = nullptr;
    QGroupBox* gbPeriod = nullptr;
    QGroupBox* gbVisibleOptions = nullptr;
    QComboBox* cbLogSource = nullptr;
    QComboBox* cbLogObject = nullptr;
    DropDownComboBox* cbeLogName = nullptr;
    QComboBox* cbPeriod = nullptr;
    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QLabel* lbPeriodFrom = nullptr;
    QLabel* lbPeriodTo = nullptr;
    QCheckBox* cbShowSmilies = nullptr;
    QCheckBox* cbShowImages = nullptr;
    QCheckBox* cbShowIP = nullptr;
    QPushButton* btApply = nullptr;
    QToolButton* btSave = nullptr;
    QToolButton* btDelete = nullptr;
    QToolButton* btFont = nullptr;
    QToolButton* btColors = nullptr;
    QToolButton* btSearch = nullptr;
    QWidget* pProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btCancel = nullptr;
    QFont fdMainFont;

    static QString GetDefaultHistoryFolder();
    void SetDefaultColors();
    void ApplyColors();
    void CreateTextStyles();
    void ApplyFont();
    void LoadLanguage(const QString& name);
    QString GetLangText(const QString& section, int n) const;
    void ApplyLanguage();

    void btApplyClick();
    double GetPeriodStart() const;
    double GetPeriodEnd() const;
    int GetObjectKind(bool& all) const;
    void ShowPeriod(int kind, bool all, const QString& name, double start, double end);
    void BeginReading();
    void EndReading();
    void DisableControls();
    void EnableControls();
    void ReadLogFile(const QString& path, int kind, double start, double end);
    void RepairLogFile(const QString& path);
    bool ReadStoredPicture(int kind, qint32 id, double time, quint8& type, QByteArray& bytes);
    static bool IsMemoryAvailable();
    QString GetSelectedName() const;
    void CollectPeriodNames(QStringList& list, const QString& source, int kind, double start, double end) const;
    void AddMonthNames(QStringList& list, const QString& monthFolder, int kind) const;

    // Handlers.
    void cbLogSourceChange();
    void cbLogObjectChange();
    void cbPeriodChange();
    void cbeLogNameDropDown();
    void OtherChange();
    void btCancelClick();
    void btSaveClick();
    bool SaveView(const QString& path, int filter);
    void btFontClick();
    void btSearchClick();
    void btColorsClick();
    // The find dialog's search: the view's own, forward or backward, with or without case.
    bool findMainFind();
    void findMainClose();
    // Mouse wheel over the view: 3 small scroll steps; true when the event was the view's.
    bool FormMouseWheel(const QPoint& globalPos, bool down);
    void miSelectAllClick();
    void miCopyClick();
    void miCopyLinkClick();
    void miCopyPictureClick();
    // Saves the held picture in its own format; the dialog asks for the path unless one is given.
    bool miSavePictureClick(const QString& chosenPath = QString());
    // "TJPEGImage", "TBMPImage", "TGIFImage" by the held picture's format, else empty.
    QString PopupPictureClass() const;
    void rvMainLogJump(int item);
    QString rvMainLogItemHint(int item) const;
    // Opens http, https, ftp and mailto links with the desktop's handler; the client's internal
    // links do nothing here; anything else is only shown. True when the link was handed on.
    bool OpenLink(const QString& link);
    QString DescribeLink(const QString& link) const;

    // Deleting (the dialog, and one message from the view's header popup).
    TfDeleteLog* fDeleteLog = nullptr;
    void btDeleteClick();
    void miDeleteMessageClick();
    void DeleteMessage(const QString& name, double time);
    void DeleteMessageDone();
    bool DeletingMessage() const { return messageThread != nullptr; }
    void rvMainLogRVMouseDown(Qt::MouseButton button, const QPoint& pos, int item, int offset);
    QString PopupLink, PopupMessageName;
    double PopupMessageTime = 0;
    QMenu* pmDeleteMessage = nullptr;
    QMenu* pmHyperlink = nullptr;
    QMenu* pmStandart = nullptr;
    QMenu* pmSelected = nullptr;
    QMenu* pmPicture = nullptr;
    std::shared_ptr<RVGraphic> PopupPicture;
    TfColors* fColors = nullptr;
    TFindDialog* findMain = nullptr;
    // The last popup menu shown by a right-click on the view.
    QMenu* LastPopup = nullptr;

    // State.
    QString HistoryFolder;
    QString ProgramFolder;
    QString LanguageOption, SettingsLanguage, CurrentUser, CurrentSmiliesPack;
    int MonitorIndex = -1;
    double DisplayScale = 1.0;
    QRect SavedRect;   // left, top, right, bottom kept as a QRect from two corners
    bool SavedMaximized = false;
    bool SettingsLoaded = false, NoSavedSize = false, PlacementDone = false;
    bool ViewSmilies = true, ViewImages = true, ViewIP = false;
    ViewerStyles::sColors DefaultColors{}, CurrentColors{};
    bool Updating = false, Initialising = false;
    QStringList Arguments, Names;
    ViewerLanguageFile Language{410, 400};
    std::unique_ptr<hvSmilies> Smilies;
    std::unique_ptr<ViewerRenderer> Renderer;

    // The view that is shown.
    QString ViewSource, ViewName;
    int ViewKind = 0;
    bool ViewAll = false;
    double ViewStart = 0, ViewEnd = 0;
    bool ShownOnce = false, Cancel = false, Reading = false;
    // Set when the window was asked to close while a deletion ran: the deletion stops at its next
    // safe point and its end handler closes the window instead of showing the view again.
    bool ClosePending = false;
    // Whether a deletion (of a period or of one message) is running.
    bool Cutting() const;
    QString PendingName;
    double FirstShownTime = 0;
    quint32 LastUpdateTick = 0;
    int ShownCounter = 0, DrawnCounter = 0;
    QString PictureCachePath;
    QByteArray PictureCache;
    // Repair: each file is repaired at most once per pass; a repair ends the pass and starts one.
    QStringList RepairedFiles;
    bool RestartPass = false;
    bool HtmlSaving = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void LoadButtonImages();
    void ReadSettings();
    void FillSources();
    void WriteViewFlags();
    void LayoutProgress();
    bool ProcessRecord(const QByteArray& buffer, qint64 i, qint64& next, int kind, double start, double end,
                       bool& stopFile);
    int sourceChosen = 0;
    TCutLogThread* messageThread = nullptr;
    int messageScroll = 0;   // 0 none, 1 user/channel, 2 events
};
