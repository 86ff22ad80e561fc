#pragma once
#include "client/foundation/text/ViewerLanguageFile.h"
#include "historyviewer/PeriodReader.h"
#include "historyviewer/ViewerCommandLine.h"
#include "historyviewer/ViewerStyles.h"

#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <cmath>
#include <deque>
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

// The folder the viewer reads its language files and pictures from: the shipped data of the
// program set it belongs to (the folder it runs from in a build tree, share/halvenor/ beside an
// installed copy: platform/ProgramLayout.h), or the one HALVENOR_PROGRAM_FOLDER names. Ends with "/".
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
    void RepairLogFile(const QString& path);
    bool ReadStoredPicture(int kind, qint32 id, double time, quint8& type, QByteArray& bytes);
    static bool IsMemoryAvailable();
    // The process's own resident size above which a reading stops and says so. A test program
    // that carries the memory of every test it ran before sets its own.
    static inline qint64 WorkingSetLimit = 790000000;
    QString GetSelectedName() const;
    void CollectPeriodNames(QStringList& list, const QString& source, int kind, double start, double end) const;
    void AddMonthNames(QStringList& list, const QString& monthFolder, int kind) const;

    // Handlers.
    void cbLogSourceChange();
    void cbLogObjectChange();
    void cbPeriodChange();
    void cbeLogNameDropDown();
    // Opens the name list after a change of source or object (filled on its way down).
    void DropNamesDown();
    void OtherChange();
    void btCancelClick();
    void btSaveClick();
    bool SaveView(const QString& path, int filter);
    // Puts the bytes in place of the file at path, or says why it could not (and keeps the old
    // file whole).
    bool SaveUserFile(const QString& path, const QByteArray& bytes);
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
    // The view's menu for what stands at item and offset, at `at` in screen coordinates: where the
    // right click was, or below the caret for the menu key (or Shift+F10).
    void popupViewMenu(int item, int offset, const QPoint& at);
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
    quint32 LastUpdateTick = 0;
    QString PictureCachePath;
    QByteArray PictureCache;
    // Repair: each file is repaired at most once per view; a repair shows the view anew.
    QStringList RepairedFiles;
    // Files of the shown period whose times are out of order: read from their start.
    QStringList ReorderedFiles;
    bool HtmlSaving = false;

    // The shown period is read as the view needs it: the newest records first, older ones as
    // the view is scrolled up to them, and a place in the middle when a search finds it there,
    // with newer ones below it as the view is scrolled down. A command that needs the whole
    // period (saving, selecting all) reads the rest first.
    std::unique_ptr<LogPeriod> Period;
    // No older records (or no newer ones) are left to draw.
    bool TopReached = true, BottomReached = true;
    // Draws the next older records above the view; false when none were drawn.
    bool LoadOlder();
    // Draws the next newer records below the view; false when none were drawn.
    bool LoadNewer();
    // Draws all of the period that is not drawn yet, with the progress panel; false when it was
    // cancelled or memory ran short.
    bool LoadWholePeriod();
    bool WholePeriodShown() const { return !Period || (TopReached && BottomReached); }
    // Empties the view and ends the reading of the period shown.
    void ClearView();
    // The time of the first record drawn; 0 when none is.
    double FirstDrawnTime() const { return firstDrawnTime; }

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

    // ---- reading the period as the view needs it ----
    // The name header still to draw before the next record of a channel or user.
    struct sDrawState {
        int nameIndex = -1;
        QString pendingName;
    };
    // A deletion drawn below whose reach (the items it searches upwards) goes on above the view.
    struct sReachingDeletion {
        double time;
        QString reason;
        int reach;
    };
    // The items a record was drawn as: [first, end).
    struct sWatch {
        sPeriodPos pos;
        int first = -1, end = -1;
    };
    void DrawRecord(ViewerRenderer& r, RichView& view, sDrawState& st, const sPeriodRecord& rec,
                    std::vector<sReachingDeletion>& reaching, sWatch* watch);
    // Draws records, oldest first; unless they begin the period, those up to and including the
    // first one drawn as a line of its own go to `held`. Returns how many went there.
    size_t DrawBatch(ViewerRenderer& r, RichView& view, sDrawState& st, std::vector<sPeriodRecord>& records, bool fromStart,
                     std::vector<sPeriodRecord>& held, std::vector<sReachingDeletion>& reaching, sWatch* watch);
    // batch: how many records drawn as lines to read at most.
    bool LoadOlder(sWatch* watch, int batch = 300);
    bool LoadNewer(sWatch* watch, int batch = 300);
    // The batch a scroll or a search near what is drawn reads.
    int ScrollBatch() const;
    void StartPeriod();
    // Empties the view and what was drawn of the period.
    void ResetDrawn();
    void HandleDamage(int source);
    void DrawLookAhead(const std::vector<sPeriodRecord>& drawn);
    sPeriodPos BottomPos() const;
    void JumpTo(const sPeriodPos& context);
    bool ShowRecord(const sPeriodPos& pos, const sPeriodPos& context, sWatch& watch, int between = -1);
    bool FindInPeriod(const QString& text, bool down, bool matchCase);
    struct sSearchKey {
        QString text;
        bool matchCase = false, showIP = false;
        double start = 0, end = 0;
        bool operator==(const sSearchKey& o) const
        {
            return text == o.text && matchCase == o.matchCase && showIP == o.showIP && start == o.start && end == o.end;
        }
    };
    std::unique_ptr<class RecordTextMatch> SearchMatch;
    sSearchKey SearchMatchKey;
    bool JumpToTime(double time);
    void ScheduleLoad();
    void LoadNearView();
    bool MemoryRanShort();
    std::vector<sPeriodSource> periodSources;
    double periodStart = 0, periodEnd = 0;
    RichView* Scratch = nullptr;
    std::unique_ptr<ViewerRenderer> ScratchRenderer;
    std::unique_ptr<PeriodBackward> Older;
    std::unique_ptr<PeriodForward> Newer;
    // The places of the period the last search's word may lie at, kept for the next search.
    std::unique_ptr<class PeriodHitIndex> Hits;
    bool memoryChecked = false;
    quint32 memoryCheckTick = 0;
    // The records just above the first one drawn: how they are drawn depends on the records above
    // them, so they are drawn with those.
    std::vector<sPeriodRecord> Held;
    // Records read below the last one drawn, not drawn yet (the deletions among them are drawn).
    std::deque<sPeriodRecord> Ahead;
    // Ahead holds less than a deletion's reach although a deletion may lie below it: those it
    // leaves unread are of times no drawn record has (read before records are drawn above).
    bool aheadShort = false;
    // Reads the rest of the records below that a deletion's reach covers; false when damage met
    // there showed the view anew.
    bool ReadAheadRest();
    // The next record below what was read; a damaged file is dealt with (the view shown anew) and
    // the period's end noted before the step is returned.
    PeriodStep ReadNewer(sPeriodRecord* rec);
    // Reads below into the records held ahead until they are count or the period ends; false
    // when a damaged file stopped it.
    bool ReadAheadTo(size_t count);
    // The times of the records drawn: between the least and the greatest, or no number.
    double drawnTimeMin = HUGE_VAL, drawnTimeMax = -HUGE_VAL;
    bool drawnTimeNaN = false;
    bool MayBeDrawnTime(double t) const { return std::isnan(t) ? drawnTimeNaN : drawnTimeMin <= t && t <= drawnTimeMax; }
    bool newerEnded = true;
    bool jumpFresh = false;
    std::vector<sReachingDeletion> Reaching;
    sDrawState Live;
    sPeriodPos firstDrawn;
    double firstDrawnTime = 0, lastDrawnTime = 0;
    bool anyDrawn = false;
    int drawnRecords = 0;
    bool loadPosted = false;
    sWatch* activeWatch = nullptr;
    int sourceChosen = 0;
    TCutLogThread* messageThread = nullptr;
    struct sViewMark {
        bool valid = false;
        bool top = false, bottom = false;   // the first and the last records of the period were drawn
        double topTime = 0, bottomTime = 0;
        int fromTop = 0, fromBottom = 0;
        // The record the view is kept at: a message header's tag, how many paragraphs from the
        // document's end it stood (to tell apart records with the same tag) and how far its
        // paragraph's top stood below the view's top.
        QString anchorTag;
        int anchorFromEnd = 0;
        qint64 anchorOffset = 0;
    };
    sViewMark messageMark;
    // The header nearest the top of the view, the deleted message's excepted.
    void MarkTopRecord(sViewMark& mark, double deletedTime);
    // Puts that header back where it stood on screen; false when it is not drawn.
    bool RestoreTopRecord(const sViewMark& mark);
};
