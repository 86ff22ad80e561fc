#include "historyviewer/TfLogViewerMain.h"
#include "client/foundation/text/ChooserFolder.h"

#include "historyviewer/DropDownComboBox.h"
#include "historyviewer/LogFiles.h"
#include "richview/TFindDialog.h"
#include "historyviewer/TfColors.h"
#include "historyviewer/TCutLogThread.h"
#include "historyviewer/TfDeleteLog.h"
#include "historyviewer/ViewerRenderer.h"
#include "historyviewer/ViewerSearch.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/HistorySystemFiles.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/AccessibleRoles.h"
#include "platform/AnsiCodePage.h"
#include "platform/FileWrite.h"
#include "platform/IniFile.h"
#include "platform/ProgramLayout.h"
#include "platform/SessionBus.h"
#include "platform/TickCount.h"
#include "richview/RichView.h"
#include "richview/RVStyle.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <unistd.h>

using namespace ViewerStyles;

namespace {
constexpr qint64 kWholeFileLimit = 15000000;
constexpr qint64 kChunk = 8000000;
constexpr qint64 kRefillMargin = 100000;

QString SettingsPath(const QString& hist)
{
    return hist + QStringLiteral("ViewerSettings.ini");
}
}

QString ViewerProgramFolder()
{
    // The test programs run the window in-process from their own folder and name the program
    // folder as the client's tests do.
    const QString forced = qEnvironmentVariable("HALVENOR_PROGRAM_FOLDER");
    if (forced.isEmpty())
        return ProgramLayoutFor(QCoreApplication::applicationDirPath()).DataFolder;
    const QString folder = QDir::cleanPath(QDir(forced).absolutePath());
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

TfLogViewerMain::TfLogViewerMain(const QStringList& arguments, QWidget* parent) : QWidget(parent)
{
    SettingsLoaded = NoSavedSize = PlacementDone = false;
    // The picture layer's start point (a no-op when already started); ended with the window.
    StartGdiPlus();
    Smilies = std::make_unique<hvSmilies>();
    BuildControls();

    // FormCreate.
    DisplayScale = logicalDpiX() / 96.0;
    if (logicalDpiX() == 96)
        DisplayScale = 1.0;
    SetDefaultColors();
    CurrentColors = DefaultColors;
    Updating = true;
    dtpBegin->setDate(QDate::currentDate());
    dtpEnd->setDate(QDate::currentDate());
    Updating = false;
    Arguments = arguments;
    ProgramFolder = ViewerProgramFolder();
    HistoryFolder = GetDefaultHistoryFolder();
    LoadButtonImages();

    const sViewerOptions options = ParseViewerArguments(Arguments);
    if (!options.historyFolder.isEmpty())
        HistoryFolder = options.historyFolder;
    LanguageOption = options.language;
    MonitorIndex = options.monitor;
    Updating = true;
    if (options.source == sViewerOptions::Source::User || options.source == sViewerOptions::Source::Channel) {
        cbLogObject->setCurrentIndex(options.source == sViewerOptions::Source::User ? 1 : 0);
        cbeLogName->clear();
        cbeLogName->addItem(options.sourceName);
        cbeLogName->setCurrentIndex(0);
        sourceChosen = 1;
    } else if (options.source == sViewerOptions::Source::Events) {
        sourceChosen = 2;
    } else {
        cbLogObject->setCurrentIndex(3);
    }
    Updating = false;

    ReadSettings();
    LoadLanguage(LanguageOption.isEmpty() ? SettingsLanguage : LanguageOption);
    if (!CurrentSmiliesPack.isEmpty()) {
        QFile pack(CurrentSmiliesPack);
        if (pack.open(QIODevice::ReadOnly) && pack.size() <= 64 * 1024 * 1024) {
            Smilies->PackData = pack.readAll();
            Smilies->ParsePack(false);
        }
    }
    FillSources();
    fDeleteLog = new TfDeleteLog(*this);
    fColors = new TfColors(*this);
    ApplyLanguage();
}

TfLogViewerMain::~TfLogViewerMain()
{
    Cancel = true;
    // A deletion still running when the window goes (the program ends some other way than by
    // closing it) finishes the month file it is rewriting; no thread is ever torn down mid-file.
    if (fDeleteLog)
        fDeleteLog->StopAndWait();
    if (messageThread) {
        messageThread->requestInterruption();
        messageThread->wait();
    }
    // The views go before their style sheet, which would otherwise announce its end to a view
    // already half destroyed.
    Older.reset();
    Newer.reset();
    Period.reset();
    ScratchRenderer.reset();
    delete Scratch;
    Scratch = nullptr;
    delete rvMainLog;
    rvMainLog = nullptr;
    ShutdownGdiPlus();
}

void TfLogViewerMain::BuildControls()
{
    setObjectName(QStringLiteral("fLogViewerMain"));
    setMinimumSize(400, 450);
    styleMain = new RVStyle(this);
    SetDesignStyles(*styleMain);
    rvMainLog = new RichView(this);
    rvMainLog->setObjectName(QStringLiteral("rvMainLog"));
    rvMainLog->SetStyle(styleMain);
    // A month of history is hundreds of thousands of short runs, shown until the next period.
    rvMainLog->Doc().packTexts = true;
    Renderer = std::make_unique<ViewerRenderer>(*rvMainLog);
    Renderer->LangText = [this](const QString& s, int n) { return GetLangText(s, n); };
    Renderer->ReadStoredPicture = [this](int kind, qint32 id, double time, quint8& type, QByteArray& bytes) {
        return ReadStoredPicture(kind, id, time, type, bytes);
    };
    // Older records are drawn into a view of their own and then put in front of the shown ones.
    Scratch = new RichView(this);
    Scratch->hide();
    Scratch->SetStyle(styleMain);
    Scratch->Doc().packTexts = true;
    ScratchRenderer = std::make_unique<ViewerRenderer>(*Scratch);
    ScratchRenderer->LangText = Renderer->LangText;
    ScratchRenderer->ReadStoredPicture = Renderer->ReadStoredPicture;
    // A record a search waits for keeps its items when a deletion takes items out above it.
    auto itemsDeleted = [this](int first, int count) {
        if (!activeWatch || activeWatch->first < 0)
            return;
        auto before = [&](int limit) { return std::max(0, std::min(first + count, limit) - first); };
        const int beforeFirst = before(activeWatch->first), beforeEnd = before(activeWatch->end);
        activeWatch->first -= beforeFirst;
        activeWatch->end -= beforeEnd;
    };
    Renderer->ItemsDeleted = itemsDeleted;
    ScratchRenderer->ItemsDeleted = itemsDeleted;
    // Scrolling near an edge of what is drawn draws more of the period there.
    connect(rvMainLog->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScheduleLoad(); });
    connect(rvMainLog->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ScheduleLoad(); });
    // Ctrl+A in the view selects the whole period: what is not drawn yet is drawn first.
    connect(rvMainLog, &RichView::KeyDown, this, [this](QKeyEvent* e) {
        if (e->matches(QKeySequence::SelectAll))
            LoadWholePeriod();
        // The menu key (or Shift+F10) opens the menu a right click at the caret opens, below the
        // caret: a keyboard user's pointer may be anywhere.
        if (IsKeyboardMenuKey(e)) {
            int item = -1, offset = 0;
            rvMainLog->GetKeyboardMenuPlace(item, offset);
            popupViewMenu(item, offset, KeyboardMenuPoint(rvMainLog));
            e->accept();
        }
    });

    pLogAtributes = new QWidget(this);
    pLogAtributes->setObjectName(QStringLiteral("pLogAtributes"));
    pLogAtributes->setFixedWidth(190);
    auto* side = new QVBoxLayout(pLogAtributes);
    side->setContentsMargins(4, 4, 4, 4);

    gbSource = new QGroupBox(pLogAtributes);
    cbLogSource = new QComboBox(gbSource);
    cbLogSource->setObjectName(QStringLiteral("cbLogSource"));
    (new QVBoxLayout(gbSource))->addWidget(cbLogSource);
    side->addWidget(gbSource);

    gbObject = new QGroupBox(pLogAtributes);
    cbLogObject = new QComboBox(gbObject);
    cbLogObject->setObjectName(QStringLiteral("cbLogObject"));
    cbLogObject->addItems({QString(), QString(), QString(), QString()});
    cbeLogName = new DropDownComboBox(gbObject);
    cbeLogName->OnDropDown = [this] { cbeLogNameDropDown(); };
    cbeLogName->setObjectName(QStringLiteral("cbeLogName"));
    cbeLogName->setMaxVisibleItems(32);
    auto* objectLayout = new QVBoxLayout(gbObject);
    objectLayout->addWidget(cbLogObject);
    objectLayout->addWidget(cbeLogName);
    side->addWidget(gbObject);

    gbPeriod = new QGroupBox(pLogAtributes);
    cbPeriod = new QComboBox(gbPeriod);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->addItems({QString(), QString(), QString(), QString(), QString(), QString(), QString()});
    lbPeriodFrom = new QLabel(gbPeriod);
    lbPeriodFrom->setTextFormat(Qt::PlainText);
    lbPeriodTo = new QLabel(gbPeriod);
    lbPeriodTo->setTextFormat(Qt::PlainText);
    dtpBegin = new QDateEdit(gbPeriod);
    dtpEnd = new QDateEdit(gbPeriod);
    dtpBegin->setCalendarPopup(true);
    dtpEnd->setCalendarPopup(true);
    auto* periodLayout = new QVBoxLayout(gbPeriod);
    periodLayout->addWidget(cbPeriod);
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(lbPeriodFrom);
    fromRow->addWidget(dtpBegin, 1);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(lbPeriodTo);
    toRow->addWidget(dtpEnd, 1);
    periodLayout->addLayout(fromRow);
    periodLayout->addLayout(toRow);
    side->addWidget(gbPeriod);

    gbVisibleOptions = new QGroupBox(pLogAtributes);
    cbShowSmilies = new QCheckBox(gbVisibleOptions);
    cbShowImages = new QCheckBox(gbVisibleOptions);
    cbShowIP = new QCheckBox(gbVisibleOptions);
    auto* visible = new QVBoxLayout(gbVisibleOptions);
    visible->addWidget(cbShowSmilies);
    visible->addWidget(cbShowImages);
    visible->addWidget(cbShowIP);
    side->addWidget(gbVisibleOptions);

    btApply = new QPushButton(pLogAtributes);
    btApply->hide();
    side->addStretch(1);
    auto* tools = new QHBoxLayout;
    auto makeTool = [&](QToolButton*& b, const char* name) {
        b = new QToolButton(pLogAtributes);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        tools->addWidget(b);
    };
    makeTool(btSave, "btSave");
    makeTool(btDelete, "btDelete");
    makeTool(btFont, "btFont");
    makeTool(btColors, "btColors");
    makeTool(btSearch, "btSearch");
    btSave->setText(QStringLiteral("S"));
    btDelete->setText(QStringLiteral("D"));
    btFont->setText(QStringLiteral("F"));
    btColors->setText(QStringLiteral("C"));
    btSearch->setText(QStringLiteral("?"));
    side->addLayout(tools);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(rvMainLog, 1);
    main->addWidget(pLogAtributes);

    pProgress = new QWidget(this);
    pProgress->setObjectName(QStringLiteral("pProgress"));
    pProgress->setAutoFillBackground(true);
    pProgress->resize(260, 40);
    pbProgress = new QProgressBar(pProgress);
    pbProgress->setRange(0, 100);
    btCancel = new QPushButton(pProgress);
    auto* progress = new QHBoxLayout(pProgress);
    progress->addWidget(pbProgress, 1);
    progress->addWidget(btCancel);
    pProgress->hide();

    connect(cbLogSource, &QComboBox::currentIndexChanged, this, [this] { cbLogSourceChange(); });
    connect(cbLogObject, &QComboBox::currentIndexChanged, this, [this] { cbLogObjectChange(); });
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, [this] { cbPeriodChange(); });
    // A name the user picks is shown, also when it is the one chosen already.
    connect(cbeLogName, &QComboBox::activated, this, [this] { OtherChange(); });
    connect(dtpBegin, &QDateEdit::dateChanged, this, [this] { OtherChange(); });
    connect(dtpEnd, &QDateEdit::dateChanged, this, [this] { OtherChange(); });
    connect(cbShowSmilies, &QCheckBox::toggled, this, [this] { OtherChange(); });
    connect(cbShowImages, &QCheckBox::toggled, this, [this] { OtherChange(); });
    connect(cbShowIP, &QCheckBox::toggled, this, [this] { OtherChange(); });
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btSave, &QToolButton::clicked, this, [this] { btSaveClick(); });
    connect(btFont, &QToolButton::clicked, this, [this] { btFontClick(); });
    connect(btSearch, &QToolButton::clicked, this, [this] { btSearchClick(); });
    connect(btDelete, &QToolButton::clicked, this, [this] { btDeleteClick(); });
    connect(btColors, &QToolButton::clicked, this, [this] { btColorsClick(); });
    connect(rvMainLog, &RichView::RVMouseDown, this,
            [this](Qt::MouseButton b, const QPoint& p, int item, int offset) { rvMainLogRVMouseDown(b, p, item, offset); });
    pmDeleteMessage = new QMenu(this);
    pmDeleteMessage->addAction(QString(), this, [this] { miDeleteMessageClick(); })->setObjectName("miDeleteMessage");
    pmHyperlink = new QMenu(this);
    pmHyperlink->addAction(QString(), this, [this] { miCopyLinkClick(); })->setObjectName("miCopyLink");
    pmStandart = new QMenu(this);
    QAction* selectAll = pmStandart->addAction(QString(), this, [this] { miSelectAllClick(); });
    selectAll->setObjectName("miSelectAll");
    selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    pmSelected = new QMenu(this);
    QAction* copy = pmSelected->addAction(QString(), this, [this] { miCopyClick(); });
    copy->setObjectName("miCopy");
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    pmPicture = new QMenu(this);
    pmPicture->addAction(QString(), this, [this] { miCopyPictureClick(); })->setObjectName("miCopyPicture");
    pmPicture->addAction(QString(), this, [this] { miSavePictureClick(); })->setObjectName("miSavePicture");
    findMain = new TFindDialog(this);
    findMain->OnFind = [this] { findMainFind(); };
    findMain->OnClose = [this] { findMainClose(); };
    rvMainLog->viewport()->installEventFilter(this);
    connect(rvMainLog, &RichView::Jump, this, [this](int item) { rvMainLogJump(item); });
    connect(rvMainLog, &RichView::Resized, this, [this] { LayoutProgress(); });
    rvMainLog->OnItemHint = [this](int item) { return rvMainLogItemHint(item); };
    rvMainLog->OnSaveItemToFile = [this](int item, RVSaveFormat, QString& text) {
        if (HtmlSaving)
            return false;
        const RVItemType type = rvMainLog->GetItemType(item);
        if (type == RVItemType::Picture || type == RVItemType::HotPicture) {
            const QString name = rvMainLog->GetItemText(item);
            text = name.isEmpty() ? GetLangText(QStringLiteral("MainWindow"), 19) : name;
            return true;
        }
        if (type == RVItemType::Break) {
            text = QString(36, QLatin1Char('-'));
            return true;
        }
        return false;
    };
    // Designed client size.
    resize(700, 521);
}

void TfLogViewerMain::LoadButtonImages()
{
    // ilMainButtons: 0 save, 1 delete, 2 font, 3 colours, 4 search; drawn by the art generator.
    // A button whose picture is missing keeps its letter.
    const QString folder = ProgramFolder + QStringLiteral("Graphics/HistoryViewer/");
    const struct {
        QToolButton* button;
        const char* name;
    } images[5] = {{btSave, "save"}, {btDelete, "delete"}, {btFont, "font"}, {btColors, "colours"}, {btSearch, "search"}};
    const int side = int(16 * DisplayScale);
    for (const auto& image : images) {
        QIcon icon;
        for (const QString& suffix : {QString(), QStringLiteral("_32")}) {
            const QString path = folder + QLatin1String(image.name) + suffix + QStringLiteral(".png");
            if (QFileInfo::exists(path))
                icon.addFile(path);
        }
        if (icon.isNull())
            continue;
        image.button->setIcon(icon);
        image.button->setIconSize(QSize(side, side));
        image.button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

QString TfLogViewerMain::GetDefaultHistoryFolder()
{
    // The application-data folder of the desktop (XDG data home).
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Halvenor/Default/History/");
}

void TfLogViewerMain::SetDefaultColors()
{
    DefaultColors = ViewerStyles::DefaultColors();
}

void TfLogViewerMain::ApplyColors()
{
    rvMainLog->SetBackgroundColor(ViewerStyles::ApplyColors(*styleMain, CurrentColors));
}

void TfLogViewerMain::CreateTextStyles()
{
    ViewerStyles::CreateTextStyles(*styleMain);
}

void TfLogViewerMain::ApplyFont()
{
    ViewerStyles::ApplyFont(*styleMain, fdMainFont);
}

void TfLogViewerMain::ReadSettings()
{
    const TMemIniFile ini(SettingsPath(HistoryFolder));
    CurrentUser = ini.ReadString(QStringLiteral("Main"), QStringLiteral("CurrentUser"), QString());
    SettingsLanguage = ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language"), QStringLiteral("English"));
    CurrentSmiliesPack = ini.ReadString(QStringLiteral("Main"), QStringLiteral("CurrentSmiliesPack"), QString());
    const QString font = QStringLiteral("Font");
    fdMainFont = QFont(ini.ReadString(font, QStringLiteral("Name"), QStringLiteral("Segoe UI")));
    fdMainFont.setPointSize(qBound(1, ini.ReadInteger(font, QStringLiteral("Size"), 9), 200));
    fdMainFont.setBold(ini.ReadBool(font, QStringLiteral("Bold"), false));
    fdMainFont.setItalic(ini.ReadBool(font, QStringLiteral("Italic"), false));
    fdMainFont.setUnderline(ini.ReadBool(font, QStringLiteral("Underline"), false));
    fdMainFont.setStrikeOut(ini.ReadBool(font, QStringLiteral("StrikeOut"), false));
    CreateTextStyles();
    ApplyFont();
    for (int i = 0; i < kColorCount; ++i)
        CurrentColors.c[i] = quint32(ini.ReadInteger(QStringLiteral("Colors"), QString::fromLatin1(kColorKeys[i]),
                                                     qint32(DefaultColors.c[i])));
    ApplyColors();
    ViewSmilies = ini.ReadBool(QStringLiteral("View"), QStringLiteral("Smilies"), true);
    ViewImages = ini.ReadBool(QStringLiteral("View"), QStringLiteral("Images"), true);
    ViewIP = ini.ReadBool(QStringLiteral("View"), QStringLiteral("IP"), false);
    const QString window = QStringLiteral("Window");
    const int left = ini.ReadInteger(window, QStringLiteral("Left"), 0);
    const int top = ini.ReadInteger(window, QStringLiteral("Top"), 0);
    const int width = ini.ReadInteger(window, QStringLiteral("Width"), 0);
    const int height = ini.ReadInteger(window, QStringLiteral("Height"), 0);
    SavedRect = QRect(QPoint(left, top), QSize(width, height));
    SavedMaximized = ini.ReadBool(window, QStringLiteral("Maximized"), false);
    SettingsLoaded = true;
    NoSavedSize = width == 0 && height == 0;
}

void TfLogViewerMain::FillSources()
{
    Updating = true;
    cbLogSource->clear();
    const QFileInfoList entries = QDir(HistoryFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries)
        if (QFileInfo(e.absoluteFilePath() + QStringLiteral("/System")).isDir())
            cbLogSource->addItem(e.fileName());
    if (!CurrentUser.isEmpty() && cbLogSource->findText(CurrentUser, Qt::MatchExactly) < 0)
        cbLogSource->addItem(CurrentUser);
    cbLogSource->addItem(GetLangText(QStringLiteral("History"), 1));
    const int user = CurrentUser.isEmpty() ? -1 : cbLogSource->findText(CurrentUser, Qt::MatchExactly);
    cbLogSource->setCurrentIndex(user >= 0 && sourceChosen != 2 ? user : cbLogSource->count() - 1);
    cbPeriod->setCurrentIndex(cbLogObject->currentIndex() == 0 || sourceChosen == 2 ? 1 : 2);
    cbShowSmilies->setChecked(ViewSmilies);
    cbShowImages->setChecked(ViewImages);
    cbShowIP->setChecked(ViewIP);
    Updating = false;
}

void TfLogViewerMain::LoadLanguage(const QString& name)
{
    Hits.reset();
    SearchMatch.reset();   // it holds texts of the language
    const int code = Language.LoadLanguage(ProgramFolder, name);
    if (code != 0) {
        PlainMessageBox(nullptr, QMessageBox::Critical, QString(), StartupFolderCorruptedText(code));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

QString TfLogViewerMain::GetLangText(const QString& section, int n) const
{
    return Language.GetLangText(section, n);
}

void TfLogViewerMain::ApplyLanguage()
{
    Updating = true;
    const QString h = QStringLiteral("History");
    auto text = [this](const char* s, int n) { return GetLangText(QString::fromLatin1(s), n); };
    setWindowTitle(text("History", 36));
    btCancel->setText(text("Buttons", 4));
    gbSource->setTitle(text("History", 0));
    gbObject->setTitle(text("History", 2));
    const int objects[4] = {3, 4, 38, 39};
    for (int i = 0; i < 4; ++i)
        cbLogObject->setItemText(i, GetLangText(h, objects[i]));
    gbPeriod->setTitle(text("History", 5));
    for (int i = 0; i < 7; ++i)
        cbPeriod->setItemText(i, GetLangText(h, 6 + i));
    lbPeriodFrom->setText(text("History", 13));
    lbPeriodTo->setText(text("History", 14));
    gbVisibleOptions->setTitle(text("History", 15));
    cbShowSmilies->setText(text("History", 16));
    cbShowImages->setText(text("History", 17));
    cbShowIP->setText(text("History", 18));
    btApply->setText(text("History", 19));
    btSave->setToolTip(PlainHint(text("Buttons", 18)));
    btDelete->setToolTip(PlainHint(text("Buttons", 19)));
    btFont->setToolTip(PlainHint(text("Options", 19)));
    btColors->setToolTip(PlainHint(text("History", 23)));
    btSearch->setToolTip(PlainHint(text("Buttons", 47)));
    pmSelected->actions().first()->setText(text("Buttons", 28));
    pmHyperlink->actions().first()->setText(text("Buttons", 25));
    pmStandart->actions().first()->setText(text("Buttons", 30));
    pmPicture->actions().at(0)->setText(text("Buttons", 31));
    pmPicture->actions().at(1)->setText(text("Buttons", 32));
    pmDeleteMessage->actions().first()->setText(text("MainWindow", 56));
    fDeleteLog->lbPeriodFrom->setText(text("History", 13));
    fDeleteLog->lbPeriodTo->setText(text("History", 14));
    fDeleteLog->setWindowTitle(text("History", 21));
    fDeleteLog->gbSource->setTitle(text("History", 0));
    fDeleteLog->gbObject->setTitle(text("History", 2));
    fDeleteLog->cbCutLogObject->setItemText(0, text("History", 3));
    fDeleteLog->cbCutLogObject->setItemText(1, text("History", 4));
    fDeleteLog->gbPeriod->setTitle(text("History", 5));
    fDeleteLog->lbPleaseWait->setText(text("System", 2));
    fDeleteLog->btDelete->setText(text("Buttons", 19));
    fDeleteLog->btCancel->setText(text("Buttons", 4));
    fColors->btCancel->setText(text("Buttons", 4));
    fColors->btOK->setText(text("Buttons", 3));
    fColors->btApply->setText(text("Buttons", 2));
    fColors->setWindowTitle(text("History", 23));
    // The dialog's rows are not in the order of their texts: each button takes the text of the
    // colour it sets.
    static const int kCaptionTexts[TfColors::kRows] = {24, 25, 27, 28, 29, 26, 30, 31};
    for (int row = 0; row < TfColors::kRows; ++row) {
        fColors->ColorButton(row)->setText(text("History", kCaptionTexts[row]));
        fColors->DefaultButton(row)->setToolTip(PlainHint(text("Options", 67)));
    }
    Updating = false;
}

// ---- showing ----

void TfLogViewerMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (SettingsLoaded && !PlacementDone) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* screen = MonitorIndex >= 0 && MonitorIndex < screens.size() ? screens[MonitorIndex] : this->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        QSize size = NoSavedSize ? QSize(int(700 * DisplayScale), int(550 * DisplayScale)) : SavedRect.size();
        size = size.boundedTo(area.size());
        QRect r(QPoint(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2),
                size);
        SavedRect = r;
        setGeometry(r);
        if (!NoSavedSize && SavedMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        PlacementDone = true;
    }
    Initialising = true;
    cbLogSourceChange();
    cbPeriodChange();
    cbLogObjectChange();
    Initialising = false;
    QTimer::singleShot(0, this, [this] {
        if (!ShownOnce)
            btApplyClick();
    });
}

bool TfLogViewerMain::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !ShownOnce && !Reading)
        QTimer::singleShot(0, this, [this] {
            if (!ShownOnce && !Reading)
                btApplyClick();
        });
    return QWidget::event(e);
}

bool TfLogViewerMain::Cutting() const
{
    return messageThread || (fDeleteLog && fDeleteLog->Running());
}

void TfLogViewerMain::closeEvent(QCloseEvent* event)
{
    if (Cutting()) {
        // Never end the program under a rewrite: ask the deletion to stop between two files and
        // close when its end handler runs.
        ClosePending = true;
        fDeleteLog->RequestStop();
        if (messageThread)
            messageThread->requestInterruption();
        event->ignore();
        return;
    }
    if (Reading) {
        // The pass re-enters the event loop at its progress points: end it first, close after.
        Cancel = true;
        event->ignore();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (PlacementDone) {
        const QRect normal = normalGeometry();
        const bool maximized = isMaximized();
        if (normal != SavedRect || maximized != SavedMaximized) {
            SavedRect = normal;
            SavedMaximized = maximized;
            if (QFileInfo::exists(HistoryFolder)) {
                TMemIniFile ini(SettingsPath(HistoryFolder));
                const QString w = QStringLiteral("Window");
                ini.WriteInteger(w, QStringLiteral("Left"), normal.left());
                ini.WriteInteger(w, QStringLiteral("Top"), normal.top());
                ini.WriteInteger(w, QStringLiteral("Width"), normal.width());
                ini.WriteInteger(w, QStringLiteral("Height"), normal.height());
                ini.WriteBool(w, QStringLiteral("Maximized"), maximized);
                ini.UpdateFile();
            }
        }
    }
    QWidget::closeEvent(event);
}

void TfLogViewerMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && isActiveWindow()) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        btSearchClick();
        return;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        miSelectAllClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfLogViewerMain::LayoutProgress()
{
    const QRect v = rvMainLog->geometry();
    pProgress->move(v.left() + v.width() / 2 - pProgress->width() / 2, v.top() + v.height() / 2 - pProgress->height() / 2);
}

// ---- choosers ----

void TfLogViewerMain::cbLogSourceChange()
{
    if (Updating)
        return;
    if (!Initialising) {
        Updating = true;
        cbeLogName->clear();
        Updating = false;
    }
    if (cbLogSource->currentIndex() == cbLogSource->count() - 1) {
        gbObject->hide();
        btApplyClick();
        return;
    }
    gbObject->show();
    if (cbLogObject->currentIndex() <= 1) {
        cbeLogName->show();
        if (!Initialising) {
            ClearView();
            rvMainLog->Format();
            DropNamesDown();
        }
    } else {
        btApplyClick();
    }
}

void TfLogViewerMain::cbLogObjectChange()
{
    if (Updating)
        return;
    if (!Initialising) {
        Updating = true;
        cbeLogName->clear();
        Updating = false;
    }
    if (cbLogObject->currentIndex() >= 2) {
        cbeLogName->hide();
        btApplyClick();
        return;
    }
    cbeLogName->show();
    if (!Initialising) {
        ClearView();
        rvMainLog->Format();
        DropNamesDown();
    }
}

void TfLogViewerMain::DropNamesDown()
{
    // The user picks a name before anything is shown: the list is filled and opened.
    if (cbeLogName->isVisible())
        cbeLogName->showPopup();
    else
        cbeLogNameDropDown();
}

void TfLogViewerMain::cbPeriodChange()
{
    if (Updating)
        return;
    const bool other = cbPeriod->currentIndex() == cbPeriod->count() - 1;
    lbPeriodFrom->setVisible(other);
    lbPeriodTo->setVisible(other);
    dtpBegin->setVisible(other);
    dtpEnd->setVisible(other);
    btApplyClick();
}

void TfLogViewerMain::OtherChange()
{
    if (!Updating)
        btApplyClick();
}

void TfLogViewerMain::AddMonthNames(QStringList& list, const QString& monthFolder, int kind) const
{
    const QString folder = monthFolder + (kind == hlChannels ? QStringLiteral("Channels/") : QStringLiteral("Users/"));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.hvlog")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        const QString name = f.left(f.size() - 6);
        if (!list.contains(name, Qt::CaseInsensitive))
            list.append(name);
    }
}

void TfLogViewerMain::cbeLogNameDropDown()
{
    bool all = false;
    const int kind = GetObjectKind(all);
    if (cbeLogName->count() > 1 || kind > 1)
        return;
    QStringList list;
    const QString base = HistoryFolder + cbLogSource->currentText() + QLatin1Char('/');
    for (const QString& e : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (e.size() >= 6 && e != QLatin1String("System") && e[4] == QLatin1Char('_'))
            AddMonthNames(list, base + e + QLatin1Char('/'), kind);
    list.sort(Qt::CaseInsensitive);
    if (cbeLogName->count() == 1)
        list.removeAll(cbeLogName->itemText(0));
    // Filling an empty box would choose its first name: what was chosen (nothing, or the one
    // name already there) stays chosen.
    const int chosen = cbeLogName->currentIndex();
    Updating = true;
    cbeLogName->addItems(list);
    cbeLogName->setCurrentIndex(chosen);
    Updating = false;
}

void TfLogViewerMain::CollectPeriodNames(QStringList& list, const QString& source, int kind, double start,
                                         double end) const
{
    for (int m = VclMonthNumber(start); m <= VclMonthNumber(end); ++m)
        AddMonthNames(list, HistoryFolder + source + QLatin1Char('/') + MonthFolderName(m) + QLatin1Char('/'), kind);
    list.sort(Qt::CaseInsensitive);
}

QString TfLogViewerMain::GetSelectedName() const
{
    return cbeLogName->currentIndex() >= 0 ? cbeLogName->currentText() : QString();
}

// ---- reading ----

double TfLogViewerMain::GetPeriodStart() const
{
    static const int days[6] = {1, 7, 30, 90, 365, 1095};
    const int item = cbPeriod->currentIndex();
    if (item < 0)
        return 0;
    if (item < 6)
        return VclNow() - days[item];
    return DateTimeToVcl(QDateTime(dtpBegin->date(), QTime(0, 0)));
}

double TfLogViewerMain::GetPeriodEnd() const
{
    const int item = cbPeriod->currentIndex();
    if (item < 0)
        return 0;
    if (item < 6)
        return VclNow();
    return DateTimeToVcl(QDateTime(dtpEnd->date(), QTime(0, 0))) + 1;
}

int TfLogViewerMain::GetObjectKind(bool& all) const
{
    all = false;
    if (cbLogSource->currentIndex() == cbLogSource->count() - 1)
        return hlEvents;
    switch (cbLogObject->currentIndex()) {
    case 0: return hlChannels;
    case 1: return hlUsers;
    case 2: all = true; return hlChannels;
    default: all = true; return hlUsers;
    }
}

void TfLogViewerMain::WriteViewFlags()
{
    TMemIniFile ini(SettingsPath(HistoryFolder));
    ini.WriteBool(QStringLiteral("View"), QStringLiteral("Smilies"), ViewSmilies);
    ini.WriteBool(QStringLiteral("View"), QStringLiteral("Images"), ViewImages);
    ini.WriteBool(QStringLiteral("View"), QStringLiteral("IP"), ViewIP);
    ini.UpdateFile();
}

void TfLogViewerMain::btApplyClick()
{
    if (Initialising || Reading)
        return;
    ClearView();
    rvMainLog->Format();
    const double start = GetPeriodStart();
    const double end = GetPeriodEnd();
    if (start >= end)
        return;
    bool all = false;
    const int kind = GetObjectKind(all);
    if (kind != hlEvents && cbLogObject->currentIndex() <= 1 && GetSelectedName().isEmpty())
        return;
    ShownOnce = true;
    const bool s = cbShowSmilies->isChecked(), i = cbShowImages->isChecked(), ip = cbShowIP->isChecked();
    if (s != ViewSmilies || i != ViewImages || ip != ViewIP) {
        ViewSmilies = s;
        ViewImages = i;
        ViewIP = ip;
        WriteViewFlags();
    }
    Renderer->ShowSmilies = s;
    Renderer->ShowImages = i;
    Renderer->ShowIP = ip;
    Renderer->Smilies = Smilies.get();
    Renderer->DisplayScale = DisplayScale;
    ViewStart = start;
    ViewEnd = end;
    ViewKind = kind;
    ViewAll = all;
    if (kind == hlEvents) {
        ViewSource = QStringLiteral(";sys");
        ViewName.clear();
    } else {
        ViewSource = cbLogSource->currentText();
        ViewName = GetSelectedName();
    }
    Renderer->Source = ViewSource;
    ShowPeriod(kind, all, ViewName, start, end);
}

void TfLogViewerMain::ShowPeriod(int kind, bool all, const QString& name, double start, double end)
{
    BeginReading();
    ClearView();
    Names.clear();
    int count = 1;
    if (all) {
        CollectPeriodNames(Names, ViewSource, kind, start, end);
        count = int(Names.size());
    }
    // The period's month files in the order they are shown: name by name, month by month.
    periodSources.clear();
    const int m1 = VclMonthNumber(start), m2 = VclMonthNumber(end);
    for (int n = 0; n < count; ++n) {
        const QString current = all ? Names[n] : name;
        for (int m = m1; m <= m2; ++m) {
            QString path;
            if (kind == hlEvents)
                path = HistoryFolder + QStringLiteral("Events/") + MonthFolderName(m) + QStringLiteral(".hvlog");
            else
                path = HistoryFolder + ViewSource + QLatin1Char('/') + MonthFolderName(m)
                       + (kind == hlChannels ? QStringLiteral("/Channels/") : QStringLiteral("/Users/")) + current
                       + QStringLiteral(".hvlog");
            periodSources.push_back({current, path, n});
        }
    }
    periodStart = start;
    periodEnd = end;
    ReorderedFiles.clear();
    StartPeriod();
    EndReading();
}

void TfLogViewerMain::BeginReading()
{
    Cancel = false;
    Reading = true;
    Renderer->FullFormat = false;
    rvMainLog->hide();
    pbProgress->setValue(0);
    LayoutProgress();
    pProgress->show();
    pProgress->raise();
    LastUpdateTick = 0;
    DisableControls();
    PictureCachePath.clear();
    PictureCache.clear();
    QCoreApplication::processEvents();
}

void TfLogViewerMain::EndReading()
{
    if (!Reading)
        return;
    Reading = false;
    PictureCachePath.clear();
    PictureCache.clear();
    rvMainLog->show();
    pProgress->hide();
    EnableControls();
}

static void SetInputsEnabled(TfLogViewerMain& f, bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{f.btApply, f.cbLogSource, f.cbLogObject, f.cbeLogName, f.cbPeriod,
                                                      f.dtpBegin, f.dtpEnd, f.cbShowSmilies, f.cbShowImages, f.cbShowIP,
                                                      f.btSave, f.btDelete, f.btFont, f.btColors, f.btSearch})
        w->setEnabled(on);
}

void TfLogViewerMain::DisableControls()
{
    SetInputsEnabled(*this, false);
}

void TfLogViewerMain::EnableControls()
{
    SetInputsEnabled(*this, true);
}

bool TfLogViewerMain::IsMemoryAvailable()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return true;
    bool ok = false;
    const qint64 pages = fields[1].toLongLong(&ok);
    return !ok || pages * qint64(::sysconf(_SC_PAGESIZE)) <= WorkingSetLimit;
}

void TfLogViewerMain::RepairLogFile(const QString& path)
{
    LogFiles::RepairLogFile(path, VclNow());
}

// ---- reading the period as the view needs it ----

namespace {
// Records drawn at a time: a few screens' worth, quick to draw.
constexpr int kBatchLines = 300;
constexpr qint64 kBatchBytes = 256 * 1024;
// Each batch put in front of the drawn records costs as much as the records drawn already: batches
// grow with what is drawn, so that drawing a long stretch costs as much as drawing it in one go.
// Scrolling keeps them small enough to be drawn between two steps of the wheel.
constexpr int kScrollBatchLinesMax = 4000;
// Drawing the whole period, batches grow up to this: a batch's records are held decoded until it
// is drawn.
constexpr int kWholeBatchLinesMax = 20000;
// Records read ahead below the last one drawn, so that the deletions among them are drawn: as
// many as the items a deletion reaches up to.
constexpr size_t kLookAhead = size_t(ViewerRenderer::kDeletionReach);
// A place a search finds this close to what is drawn is drawn with everything in between; a place
// farther away is shown on its own, with records around it.
constexpr qint64 kNearBytes = 2 << 20;
// Records shown above a place a search found, when the view is moved there.
constexpr size_t kContextRecords = 32;
// A find draws the place it found with this many records above it, and one that lies at most this
// many records past what is drawn with the records in between; the records around it are drawn
// as the view is shown (as a scroll draws them). So a run of finds reads the records as a whole
// and draws little more than the places it shows.
constexpr int kFindContext = 3;
constexpr int kFindBatch = kFindContext + 1;
// A view grown by finds to this many records is shown anew at the next place, so that walking
// through the hits of a long period does not keep all of it drawn.
constexpr int kFindKeptRecords = 4000;

// Records drawn as a line of their own: after one of them, how the next records are drawn no
// longer depends on anything before it.
bool DrawsLine(quint8 kind)
{
    return kind == LogKind::UserEntered || kind == LogKind::UserLeft || kind == LogKind::UserState
           || kind == LogKind::Text || kind == LogKind::Image || kind == LogKind::Personal;
}

qint64 RecordWeight(const sPeriodRecord& r) { return 40 + 2 * (r.record.name.size() + r.record.text.size()); }
}

void TfLogViewerMain::ResetDrawn()
{
    rvMainLog->Clear();
    Renderer->ViewEmpty = true;
    Renderer->Spacer = false;
    Renderer->FullFormat = false;
    Held.clear();
    Ahead.clear();
    aheadShort = false;
    drawnTimeMin = HUGE_VAL;
    drawnTimeMax = -HUGE_VAL;
    drawnTimeNaN = false;
    Reaching.clear();
    Live = sDrawState{};
    anyDrawn = false;
    drawnRecords = 0;
    firstDrawnTime = lastDrawnTime = 0;
    jumpFresh = false;
}

void TfLogViewerMain::ClearView()
{
    ResetDrawn();
    Older.reset();
    Newer.reset();
    Hits.reset();
    Period.reset();
    TopReached = BottomReached = true;
    newerEnded = true;
}

void TfLogViewerMain::StartPeriod()
{
    ResetDrawn();
    Older.reset();
    Newer.reset();
    Hits.reset();
    memoryChecked = false;
    Period = std::make_unique<LogPeriod>(periodSources, periodStart, periodEnd, VclNow(), RepairedFiles, ReorderedFiles);
    ScratchRenderer->ShowSmilies = Renderer->ShowSmilies;
    ScratchRenderer->ShowImages = Renderer->ShowImages;
    ScratchRenderer->ShowIP = Renderer->ShowIP;
    ScratchRenderer->Smilies = Renderer->Smilies;
    ScratchRenderer->DisplayScale = Renderer->DisplayScale;
    ScratchRenderer->Source = Renderer->Source;
    // The newest records first, from the end of the last file backwards.
    Older = std::make_unique<PeriodBackward>(*Period);
    TopReached = false;
    BottomReached = newerEnded = true;
    // A view at the period's end stays there when its lines are measured again (the scroll bar
    // that comes with the records makes it narrower once it is shown).
    rvMainLog->FollowEnd = true;
    LogPeriod* const started = Period.get();
    LoadOlder(nullptr);
    if (Period.get() != started)
        return;   // a damaged file was repaired and the view shown anew meanwhile
    // Measured at the width the view is shown at (the scroll bar may have come with the records)
    // while it is hidden: shown, it lays out only what is on screen.
    rvMainLog->FormatTail();
    rvMainLog->ScrollToEnd();
    ScheduleLoad();
}

void TfLogViewerMain::HandleDamage(int source)
{
    // A damaged file is repaired once in a view, and the view is shown anew; a file repaired
    // already is read up to its damage.
    if (Period && source >= 0 && source < Period->SourceCount()) {
        const QString path = Period->Sources()[size_t(source)].path;
        if (!RepairedFiles.contains(path)) {
            RepairedFiles.append(path);
            RepairLogFile(path);
        }
    }
    StartPeriod();
}

bool TfLogViewerMain::MemoryRanShort()
{
    // The process's size is read at the start of each view and then at most every 50 ms: a run
    // of finds draws many times in between.
    const quint32 tick = GetTickCount();
    if (memoryChecked && tick - memoryCheckTick < 50)
        return false;
    memoryChecked = true;
    memoryCheckTick = tick;
    if (IsMemoryAvailable())
        return false;
    Cancel = true;
    ClearView();
    rvMainLog->Format();
    EndReading();
    PlainMessageBox(this, QMessageBox::Warning, QString(), ExpandNewlineEscapes(GetLangText(QStringLiteral("History"), 34)));
    return true;
}

void TfLogViewerMain::DrawRecord(ViewerRenderer& r, RichView& view, sDrawState& st, const sPeriodRecord& rec,
                                 std::vector<sReachingDeletion>& reaching, sWatch* watch)
{
    const sPeriodSource& source = Period->Sources()[size_t(rec.pos.source)];
    if (ViewAll && source.nameIndex != st.nameIndex) {
        st.nameIndex = source.nameIndex;
        st.pendingName = source.name;
    }
    r.ObjectName = source.name;
    const bool watched = watch && rec.pos == watch->pos;
    if (watched)
        watch->first = view.ItemCount();
    const sLogRecord& record = rec.record;
    const double t = record.time;
    if (std::isnan(t)) {
        drawnTimeNaN = true;
    } else {
        drawnTimeMin = std::min(drawnTimeMin, t);
        drawnTimeMax = std::max(drawnTimeMax, t);
    }
    if (record.kind == LogKind::SessionMarker) {
        r.ShowSessionBreak();
    } else {
        // The address is only drawn when the view shows addresses.
        const QString ip = r.ShowIP ? BinToIPv4(record.ipv4) : QString();
        if (!st.pendingName.isEmpty()) {
            r.ShowNameHeader(st.pendingName);
            st.pendingName.clear();
        }
        const QString mw = QStringLiteral("MainWindow");
        const bool alt = record.flags & 0x01;
        switch (record.kind) {
        case LogKind::UserEntered:
            r.ShowMessageLine(record.name, ip, GetLangText(mw, alt ? 24 : 23), 0x24, t);
            break;
        case LogKind::UserLeft:
            r.ShowMessageLine(record.name, ip, GetLangText(mw, alt ? 26 : 25), 0x24, t);
            break;
        case LogKind::UserState:
            if (record.text.isEmpty())
                r.ShowMessageLine(record.name, ip, GetLangText(mw, alt ? 32 : 31), 0x08, t);
            else
                r.ShowMessageLine(record.name, ip,
                                  ReplaceFirst(GetLangText(mw, alt ? 34 : 33), QStringLiteral("%STATE%"), record.text),
                                  0x08, t);
            break;
        case LogKind::Text:
            r.ShowMessageLine(record.name, ip, record.text, record.flags, t);
            break;
        case LogKind::Image:
            r.ShowPictureMessage(record.name, ip, ViewKind, record.pictureId, t);
            break;
        case LogKind::Personal:
            r.ShowPersonalMessage(record.name, ip, record.pictureId, record.picturePosition, record.text,
                                  record.flags, t);
            break;
        case LogKind::Deleted: {
            // Messages drawn above it are looked for up to its reach: what the reach leaves
            // above the drawn items waits for the records drawn there later.
            const int above = view.ItemCount();
            r.ShowDeletedMessage(record.text, t);
            if (above < ViewerRenderer::kDeletionReach)
                reaching.push_back({t, record.text, ViewerRenderer::kDeletionReach - above});
            break;
        }
        default:
            break;
        }
    }
    if (watched)
        watch->end = view.ItemCount();
}

size_t TfLogViewerMain::DrawBatch(ViewerRenderer& r, RichView& view, sDrawState& st, std::vector<sPeriodRecord>& records,
                                  bool fromStart, std::vector<sPeriodRecord>& held, std::vector<sReachingDeletion>& reaching,
                                  sWatch* watch)
{
    size_t i = 0;
    held.clear();
    if (fromStart) {
        r.ViewEmpty = true;
        r.Spacer = false;
        st = sDrawState{};
    } else {
        // Whether a session break is drawn, whether a spacer comes first and whether the name
        // header is still to be drawn depend on the records above: up to the first record drawn
        // as a line of its own, the records wait to be drawn with those. After it all is known.
        while (i < records.size() && !DrawsLine(records[i].record.kind))
            ++i;
        if (i == records.size()) {
            held = std::move(records);
            records.clear();
            return 0;
        }
        ++i;
        const sPeriodRecord& line = records[i - 1];
        r.ViewEmpty = false;
        r.Spacer = line.record.kind == LogKind::Personal;
        st.nameIndex = Period->Sources()[size_t(line.pos.source)].nameIndex;
        st.pendingName.clear();
        held.assign(records.begin(), records.begin() + qsizetype(i));
    }
    for (size_t k = i; k < records.size(); ++k)
        DrawRecord(r, view, st, records[k], reaching, watch);
    return i;
}

bool TfLogViewerMain::LoadOlder()
{
    return LoadOlder(nullptr);
}

bool TfLogViewerMain::LoadNewer()
{
    return LoadNewer(nullptr);
}

int TfLogViewerMain::ScrollBatch() const
{
    return std::clamp(drawnRecords / 8, kBatchLines, kScrollBatchLinesMax);
}

bool TfLogViewerMain::LoadOlder(sWatch* watch, int batch)
{
    if (!Period || TopReached || !Older || MemoryRanShort())
        return false;
    if (!ReadAheadRest())
        return false;
    activeWatch = watch;
    const QScopeGuard done([this] { activeWatch = nullptr; });
    std::vector<sPeriodRecord> records;   // newest first as read
    int lines = 0;
    qint64 bytes = 0;
    bool reached = false;
    const qint64 batchBytes = kBatchBytes / kBatchLines * batch;
    while (lines < batch && (bytes < batchBytes || lines < 2)) {
        sPeriodRecord rec;
        const PeriodStep step = Older->Prev(rec);
        if (step == PeriodStep::Damaged) {
            HandleDamage(Older->DamagedSource());
            return false;
        }
        if (step == PeriodStep::Reordered) {
            // Records drawn from that file are not the period's: it is read from its start, and
            // the view shown anew.
            ReorderedFiles.append(Period->Sources()[size_t(Older->ReorderedSource())].path);
            StartPeriod();
            return false;
        }
        if (step == PeriodStep::End) {
            reached = true;
            break;
        }
        lines += DrawsLine(rec.record.kind);
        bytes += RecordWeight(rec);
        records.push_back(std::move(rec));
    }
    std::reverse(records.begin(), records.end());
    for (sPeriodRecord& h : Held)
        records.push_back(std::move(h));
    Held.clear();
    TopReached = reached;
    if (records.empty())
        return false;
    Scratch->Clear();
    sDrawState st;
    std::vector<sReachingDeletion> reaching;
    std::vector<sPeriodRecord> held;
    const size_t first = DrawBatch(*ScratchRenderer, *Scratch, st, records, reached, held, reaching, watch);
    // Deletions drawn below reach up into these records, in the order they were written.
    for (auto it = Reaching.begin(); it != Reaching.end();) {
        const int count = Scratch->ItemCount();
        ScratchRenderer->ShowDeletedMessage(it->reason, it->time, it->reach);
        it->reach -= count;
        it = it->reach > 0 ? std::next(it) : Reaching.erase(it);
    }
    Reaching.insert(Reaching.begin(), reaching.begin(), reaching.end());
    // So do the deletions read ahead below the view, when it does not reach the period's end.
    for (const sPeriodRecord& r : Ahead)
        if (r.record.kind == LogKind::Deleted)
            ScratchRenderer->ShowDeletedMessage(r.record.text, r.record.time);
    Held = std::move(held);
    const bool drew = first < records.size();
    drawnRecords += int(records.size() - first);
    if (drew) {
        firstDrawn = records[first].pos;
        firstDrawnTime = records[first].record.time;
        if (!anyDrawn)
            lastDrawnTime = records.back().record.time;
        anyDrawn = true;
    }
    // A caret nobody placed stays at the top, where a search down starts from the period's start.
    int caretItem = 0, caretOffset = 0;
    rvMainLog->GetCaret(caretItem, caretOffset);
    const bool caretAtTop = !rvMainLog->SelectionExists() && caretItem == 0 && caretOffset == 0;
    rvMainLog->PrependFrom(*Scratch);
    if (caretAtTop && rvMainLog->ItemCount() > 0)
        rvMainLog->SetSelectionBounds(0, 0, 0, 0);
    PictureCachePath.clear();
    PictureCache.clear();
    return drew;
}

sPeriodPos TfLogViewerMain::BottomPos() const
{
    if (!Ahead.empty())
        return Ahead.front().pos;
    if (Newer)
        return Newer->Position();
    return {Period ? Period->SourceCount() : 0, 0};
}

bool TfLogViewerMain::LoadNewer(sWatch* watch, int batch)
{
    if (!Period || BottomReached || !Newer || MemoryRanShort())
        return false;
    activeWatch = watch;
    const QScopeGuard done([this] { activeWatch = nullptr; });
    std::vector<sPeriodRecord> records;
    if (jumpFresh) {
        // Records held back at the top of a fresh place are drawn with the next ones.
        records = std::move(Held);
        Held.clear();
    }
    int lines = 0;
    qint64 bytes = 0;
    const qint64 batchBytes = kBatchBytes / kBatchLines * batch;
    while (lines < batch && (bytes < batchBytes || lines < 2)) {
        sPeriodRecord rec;
        if (!Ahead.empty()) {
            rec = std::move(Ahead.front());
            Ahead.pop_front();
        } else if (newerEnded) {
            break;
        } else {
            const PeriodStep step = ReadNewer(&rec);
            if (step == PeriodStep::Damaged)
                return false;
            if (step == PeriodStep::End)
                break;
        }
        lines += DrawsLine(rec.record.kind);
        bytes += RecordWeight(rec);
        records.push_back(std::move(rec));
    }
    BottomReached = newerEnded && Ahead.empty();
    if (records.empty())
        return false;
    std::vector<sReachingDeletion> reaching;
    bool drew = true;
    if (jumpFresh) {
        std::vector<sPeriodRecord> held;
        const size_t first = DrawBatch(*Renderer, *rvMainLog, Live, records, false, held, reaching, watch);
        Held = std::move(held);
        drew = first < records.size();
        drawnRecords += int(records.size() - first);
        if (drew) {
            jumpFresh = false;
            firstDrawn = records[first].pos;
            firstDrawnTime = records[first].record.time;
            anyDrawn = true;
        }
    } else {
        for (const sPeriodRecord& rec : records)
            DrawRecord(*Renderer, *rvMainLog, Live, rec, reaching, watch);
        drawnRecords += int(records.size());
    }
    if (drew)
        lastDrawnTime = records.back().record.time;
    Reaching.insert(Reaching.end(), reaching.begin(), reaching.end());
    LogPeriod* const period = Period.get();
    if (!BottomReached)
        DrawLookAhead(records);
    if (Period.get() != period)
        return false;
    BottomReached = newerEnded && Ahead.empty();
    rvMainLog->FollowEnd = BottomReached;
    if (Renderer->FullFormat) {
        Renderer->FullFormat = false;
        rvMainLog->Format();
    } else {
        rvMainLog->FormatTail();
    }
    PictureCachePath.clear();
    PictureCache.clear();
    return drew;
}

void TfLogViewerMain::DrawLookAhead(const std::vector<sPeriodRecord>& drawn)
{
    // A deletion is written after the message it takes away, perhaps below what is drawn: the
    // records below are read ahead, and their deletions drawn over the messages drawn already.
    // They are drawn again with their own records, which changes nothing more.
    const size_t known = Ahead.size();
    // Without a deletion below, nothing there changes what is drawn (known once a run of searches
    // asked where they are).
    const bool deletionBelow = Hits && Hits->Period() == Period.get() && !Period->DeletionsKnown()
                                   ? Hits->MayHoldDeletion(Newer->Position(), qint64(kLookAhead))
                                   : !Period->DeletionsKnown() || Period->DeletionFrom(Newer->Position());
    // Only a deletion of a time some drawn record has changes what is drawn: where the search's
    // reading of the period knows where the deletions below lie and their times, the records are
    // read only as far as the last such deletion. Reading the whole reach below every place a
    // run of finds showed made the run cost as much as reading the month once per place: every
    // hit of a 2.1 MB month full of deletions (BM_FindWithDeletions) took 15.0 s, now 0.10 s;
    // per megabyte 3.3 s at 0.5 MB and 7.1 s at 2.1 MB before, 17-68 ms from 0.5 to 4.2 MB now.
    size_t want = kLookAhead;
    if (deletionBelow && Hits && Hits->Period() == Period.get()) {
        const qint64 needed = Hits->RecordsToDeletions(BottomPos(), qint64(kLookAhead),
                                                       [this](double t) { return MayBeDrawnTime(t); });
        if (needed >= 0)
            want = size_t(needed);
    }
    if (deletionBelow && !ReadAheadTo(want))
        return;
    aheadShort = deletionBelow && !newerEnded && Ahead.size() < kLookAhead;
    // Deletions read just now reach every message drawn; those read before, only the ones drawn
    // just now.
    std::unordered_set<double> times;
    for (const sPeriodRecord& r : drawn)
        times.insert(r.record.time);
    for (size_t i = 0; i < Ahead.size(); ++i) {
        const sLogRecord& r = Ahead[i].record;
        if (r.kind == LogKind::Deleted && (i >= known || times.count(r.time)))
            Renderer->ShowDeletedMessage(r.text, r.time);
    }
}

bool TfLogViewerMain::ReadAheadRest()
{
    // The records drawn above may be of the times of the deletions left unread below.
    LogPeriod* const period = Period.get();
    if (aheadShort && !ReadAheadTo(kLookAhead))
        return false;
    aheadShort = false;
    return Period.get() == period;
}

PeriodStep TfLogViewerMain::ReadNewer(sPeriodRecord* rec)
{
    const PeriodStep step = Newer->Next(rec);
    if (step == PeriodStep::Damaged)
        HandleDamage(Newer->DamagedSource());
    else if (step == PeriodStep::End)
        newerEnded = true;
    return step;
}

bool TfLogViewerMain::ReadAheadTo(size_t count)
{
    while (!newerEnded && Ahead.size() < count) {
        sPeriodRecord rec;
        const PeriodStep step = ReadNewer(&rec);
        if (step == PeriodStep::Damaged)
            return false;
        if (step == PeriodStep::End)
            break;
        Ahead.push_back(std::move(rec));
    }
    return true;
}

void TfLogViewerMain::JumpTo(const sPeriodPos& context)
{
    ResetDrawn();
    Older = std::make_unique<PeriodBackward>(*Period, context);
    Newer = std::make_unique<PeriodForward>(*Period, context);
    TopReached = BottomReached = newerEnded = false;
    rvMainLog->FollowEnd = false;
    jumpFresh = true;
}

bool TfLogViewerMain::ShowRecord(const sPeriodPos& pos, const sPeriodPos& context, sWatch& watch, int between)
{
    // between: the records not drawn between what is drawn and the place (-1: not known, judged by
    // the bytes in between).
    const bool finding = between >= 0;
    auto near = [&](const sPeriodPos& a, const sPeriodPos& b) {
        if (finding)
            return between <= kFindContext && drawnRecords < kFindKeptRecords;
        return a.source == b.source && std::abs(a.offset - b.offset) <= kNearBytes;
    };
    const int batch = finding ? kFindBatch : ScrollBatch();
    LogPeriod* const period = Period.get();
    auto same = [&] { return Period.get() == period; };
    if (anyDrawn && pos < firstDrawn && near(pos, firstDrawn)) {
        while (watch.first < 0 && same() && !TopReached)
            LoadOlder(&watch, batch);
    } else if (!BottomReached && BottomPos() <= pos && near(pos, BottomPos())) {
        while (watch.first < 0 && same() && !BottomReached && BottomPos() <= pos)
            LoadNewer(&watch, batch);
    }
    if (watch.first < 0 && same()) {
        JumpTo(context);
        while (watch.first < 0 && same() && !BottomReached && BottomPos() <= pos)
            LoadNewer(&watch, finding ? kFindBatch : kBatchLines);
        // Held back at the top: drawn with the records above it.
        while (watch.first < 0 && same() && !TopReached)
            LoadOlder(&watch);
    }
    return same() && watch.first >= 0;
}

bool TfLogViewerMain::FindInPeriod(const QString& text, bool down, bool matchCase)
{
    RichView& v = *rvMainLog;
    // What a find draws is laid out when it is painted: a run of finds between two paints lays
    // out nothing it does not show.
    v.DeferTailLayout = true;
    const QScopeGuard layOutAgain([&v] { v.DeferTailLayout = false; });
    // Made once for a run of finds of one word in one period.
    const sSearchKey key{text, matchCase, Renderer->ShowIP, periodStart, periodEnd};
    if (!SearchMatch || !(SearchMatchKey == key)) {
        Hits.reset();
        SearchMatch = std::make_unique<RecordTextMatch>(
            text, matchCase, Renderer->ShowIP, [this](const QString& s, int n) { return GetLangText(s, n); },
            periodStart, periodEnd);
        SearchMatchKey = key;
    }
    LogPeriod* const period = Period.get();
    // The places of the period that may hold the word, read once for a run of finds.
    if (!Hits || Hits->Period() != period)
        Hits = std::make_unique<PeriodHitIndex>(*Period, *SearchMatch, ViewAll);
    // Where the view's own search would start, in the period: without a selection, downwards
    // from a caret at the top means from the period's start, upwards from its end.
    int caretItem = 0, caretOffset = 0;
    v.GetCaret(caretItem, caretOffset);
    const bool selection = v.SelectionExists();
    enum class Region { Above, Below } region;
    auto searchView = [&](bool fromEdge) {
        if (fromEdge) {
            if (down)
                v.SetSelectionBounds(0, 0, 0, 0);
            else
                v.Deselect();
        }
        return v.SearchText(text, down, matchCase);
    };
    if (down) {
        if (!selection && caretItem == 0 && caretOffset == 0 && !TopReached)
            region = Region::Above;
        else if (searchView(false))
            return true;
        else
            region = Region::Below;
    } else {
        if (!selection && !BottomReached)
            region = Region::Below;
        else if (searchView(false))
            return true;
        else
            region = Region::Above;
    }
    for (;;) {
        if (Period.get() != period)
            return false;
        const bool above = region == Region::Above;
        if (above ? TopReached && Held.empty() : BottomReached) {
            // Nothing of that side is left undrawn: the drawn records are searched from their
            // edge, and the search goes on to the other side.
            if (above != down)
                return false;
            if (searchView(true))
                return true;
            region = down ? Region::Below : Region::Above;
            continue;
        }
        sPeriodPos hit, context;
        PeriodHitIndex::Result scan;
        int between = 0;
        if (above) {
            const sPeriodPos limit = anyDrawn ? firstDrawn : BottomPos();
            scan = Hits->Find(sPeriodPos{0, 0}, &limit, !down, hit, context, between);
        } else {
            scan = Hits->Find(BottomPos(), nullptr, !down, hit, context, between);
        }
        if (scan == PeriodHitIndex::Result::Damaged) {
            HandleDamage(Hits->DamagedSource());
            return false;
        }
        if (scan == PeriodHitIndex::Result::None) {
            if (above != down)
                return false;
            if (searchView(true))
                return true;
            region = down ? Region::Below : Region::Above;
            continue;
        }
        sWatch watch{hit};
        if (!ShowRecord(hit, context, watch, between))
            return false;
        // The view's own search from the record found: it holds the next hit, or the search goes
        // on past what is drawn now.
        if (down) {
            v.SetSelectionBounds(watch.first, 0, watch.first, 0);
        } else if (watch.end < v.ItemCount()) {
            const int lastItem = v.ItemCount() - 1;
            const int lastLength = v.GetItemType(lastItem) == RVItemType::Text ? int(v.GetItemText(lastItem).size()) : 1;
            v.SetSelectionBounds(lastItem, lastLength, watch.end, 0);
        } else {
            v.Deselect();
        }
        if (v.SearchText(text, down, matchCase))
            return true;
        region = down ? Region::Below : Region::Above;
    }
}

bool TfLogViewerMain::JumpToTime(double time)
{
    // The first record of that time or later, found by the records' heads.
    if (!Period)
        return false;
    PeriodForward fwd(*Period, sPeriodPos{0, 0}, 4 << 20);
    std::deque<sPeriodPos> recent;
    for (;;) {
        const PeriodStep step = fwd.Next(nullptr);
        if (step != PeriodStep::Record)
            return false;
        recent.push_back(fwd.Last());
        if (recent.size() > kContextRecords + 1)
            recent.pop_front();
        if (fwd.Head().time >= time)
            break;
    }
    sWatch watch{recent.back()};
    return ShowRecord(recent.back(), recent.front(), watch);
}

void TfLogViewerMain::ScheduleLoad()
{
    if (loadPosted || WholePeriodShown())
        return;
    loadPosted = true;
    QTimer::singleShot(0, this, [this] {
        loadPosted = false;
        LoadNearView();
    });
}

void TfLogViewerMain::LoadNearView()
{
    // Records are drawn as the view comes within two screens of an edge of what is drawn.
    if (!Period || Reading || Cutting() || !rvMainLog->isVisible())
        return;
    const int margin = 2 * std::max(1, rvMainLog->viewport()->height());
    if (!TopReached && rvMainLog->VScrollPos() < margin) {
        LoadOlder(nullptr, ScrollBatch());
        ScheduleLoad();
    } else if (!BottomReached && rvMainLog->VScrollMax() - rvMainLog->VScrollPos() < margin) {
        LoadNewer(nullptr, ScrollBatch());
        ScheduleLoad();
    }
}

bool TfLogViewerMain::LoadWholePeriod()
{
    if (WholePeriodShown())
        return true;
    if (Reading)
        return false;
    BeginReading();
    qint64 total = 0;
    for (int i = 0; i < Period->SourceCount(); ++i)
        if (LogSourceFile* f = Period->File(i))
            total += f->Size();
    LastUpdateTick = GetTickCount();
    while (Period && !Cancel && !WholePeriodShown()) {
        const int batch = std::clamp(drawnRecords, kBatchLines, kWholeBatchLinesMax);
        if (!TopReached)
            LoadOlder(nullptr, batch);
        else
            LoadNewer(nullptr, batch);
        const quint32 tick = GetTickCount();
        if (tick - LastUpdateTick > 70) {
            LastUpdateTick = tick;
            if (Period && total > 0)
                pbProgress->setValue(int(std::min<qint64>(100, Period->BytesRead() * 100 / total)));
            QCoreApplication::processEvents();
        }
    }
    const bool whole = !Cancel && WholePeriodShown();
    if (Reading) {
        rvMainLog->FormatTail();
        EndReading();
    }
    return whole;
}

bool TfLogViewerMain::ReadStoredPicture(int kind, qint32 id, double time, quint8& type, QByteArray& bytes)
{
    if (kind == hlEvents)
        return false;
    const QString path = ImageStorePath(HistoryFolder + ViewSource + QLatin1Char('/')
                                            + MonthFolderName(VclMonthNumber(time)) + QLatin1Char('/'),
                                        kind, ImageStoreFileNumber(id));
    if (path != PictureCachePath) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        PictureCache = file.readAll();
        PictureCachePath = path;
    }
    sLogImageRecord record;
    if (!FindImageRecord(PictureCache, id, record))
        return false;
    type = record.type;
    bytes = record.picture;
    return true;
}

// ---- commands ----

void TfLogViewerMain::btCancelClick()
{
    Cancel = true;
    ClearView();
    rvMainLog->Format();
    EndReading();
}

bool TfLogViewerMain::SaveUserFile(const QString& path, const QByteArray& bytes)
{
    // What the user saves replaces the file only once the disk took all of it, so a full disk
    // leaves a file that was there whole; and the user is told.
    hvReplaceFileOptions options;
    options.directWriteFallback = true;
    options.writeAtOnce = true;
    QString error;
    if (hvReplaceFile(path, bytes, options, &error))
        return true;
    // The path names a channel or a user: his text, shown as typed.
    PlainMessageBox(this, QMessageBox::Warning, QString(),
                    QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), error));
    return false;
}

bool TfLogViewerMain::SaveView(const QString& pathIn, int filter)
{
    QString path = pathIn;
    if (path.size() <= 4)
        return false;
    // The whole period is saved: what is not drawn yet is drawn first.
    if (!LoadWholePeriod())
        return false;
    if (filter == 1) {
        if (path.right(4).toLower() != QLatin1String(".txt"))
            path += QStringLiteral(".txt");
        return SaveUserFile(path, StringToAnsi(rvMainLog->SaveTextToString(70)));
    }
    if (filter == 2) {
        if (path.right(4).toLower() != QLatin1String(".rtf"))
            path += QStringLiteral(".rtf");
        return SaveUserFile(path, rvMainLog->SaveRTFToBytes());
    }
    if (path.right(5).toLower() != QLatin1String(".html"))
        path += QStringLiteral(".html");
    HtmlSaving = true;
    const QString html = rvMainLog->SaveHTMLToString(QStringLiteral("Halvenor"), QStringLiteral("img"),
                                                     QFileInfo(path).absolutePath());
    HtmlSaving = false;
    return SaveUserFile(path, html.toUtf8());
}

void TfLogViewerMain::btSaveClick()
{
    const QStringList filters = {QStringLiteral("Text File (*.txt)"), QStringLiteral("RTF File (*.rtf)"),
                                 QStringLiteral("Web Page (*.html)")};
    QString selected = filters[0];
    const QString path = QFileDialog::getSaveFileName(this, QString(), chooserfolder::StartFolder(),
                                                      filters.join(QStringLiteral(";;")), &selected,
                                                      QFileDialog::DontConfirmOverwrite);
    chooserfolder::RememberFile(path);
    if (path.isEmpty())
        return;
    SaveView(path, int(filters.indexOf(selected)) + 1);
}

void TfLogViewerMain::btFontClick()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, fdMainFont, this);
    if (!ok)
        return;
    fdMainFont = font;
    ApplyFont();
    rvMainLog->Format();
    if (!QFileInfo::exists(HistoryFolder))
        return;
    TMemIniFile ini(SettingsPath(HistoryFolder));
    const QString f = QStringLiteral("Font");
    ini.WriteString(f, QStringLiteral("Name"), font.family());
    ini.WriteInteger(f, QStringLiteral("Size"), font.pointSize());
    ini.WriteBool(f, QStringLiteral("Bold"), font.bold());
    ini.WriteBool(f, QStringLiteral("Italic"), font.italic());
    ini.WriteBool(f, QStringLiteral("Underline"), font.underline());
    ini.WriteBool(f, QStringLiteral("StrikeOut"), font.strikeOut());
    ini.UpdateFile();
}

void TfLogViewerMain::btSearchClick()
{
    // Over the main window, centred on it.
    findMain->adjustSize();
    const QPoint centre = mapToGlobal(rect().center());
    findMain->move(centre.x() - findMain->width() / 2, centre.y() - findMain->height() / 2);
    findMain->show();
    findMain->raise();
    findMain->activateWindow();
    findMain->edFindText->setFocus();
    findMain->edFindText->selectAll();
}

bool TfLogViewerMain::findMainFind()
{
    const QString text = findMain->FindText();
    if (text.isEmpty())
        return false;
    // The view's own search selects and scrolls to the hit; nothing happens when there is none.
    // Records of the period not drawn yet are searched by their bytes, and drawn where one may
    // hold the text.
    if (WholePeriodShown())
        return rvMainLog->SearchText(text, findMain->SearchDown(), findMain->MatchCase());
    return FindInPeriod(text, findMain->SearchDown(), findMain->MatchCase());
}

void TfLogViewerMain::findMainClose()
{
    activateWindow();
    rvMainLog->setFocus();
}

void TfLogViewerMain::btColorsClick()
{
    fColors->exec();
}

bool TfLogViewerMain::FormMouseWheel(const QPoint& globalPos, bool down)
{
    // Strictly inside the view's window rectangle.
    const QRect r(rvMainLog->mapToGlobal(QPoint(0, 0)), rvMainLog->size());
    if (globalPos.x() <= r.left() || globalPos.x() >= r.right() || globalPos.y() <= r.top()
        || globalPos.y() >= r.bottom())
        return false;
    const int step = rvMainLog->verticalScrollBar()->singleStep();
    rvMainLog->SetVScrollPos(rvMainLog->VScrollPos() + (down ? 3 : -3) * step);
    return true;
}

bool TfLogViewerMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched == rvMainLog->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        const int delta = wheel->angleDelta().y();
        if (delta != 0 && FormMouseWheel(wheel->globalPosition().toPoint(), delta < 0)) {
            wheel->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfLogViewerMain::miSelectAllClick()
{
    if (!LoadWholePeriod())
        return;
    rvMainLog->SelectAll();
    rvMainLog->viewport()->update();
}

void TfLogViewerMain::miCopyClick()
{
    rvMainLog->CopyDef();
}

void TfLogViewerMain::miCopyLinkClick()
{
    QApplication::clipboard()->setText(PopupLink);
}

void TfLogViewerMain::miCopyPictureClick()
{
    if (PopupPicture && !PopupPicture->IsPlaceholder())
        QApplication::clipboard()->setImage(PopupPicture->CurrentImage());
}

QString TfLogViewerMain::PopupPictureClass() const
{
    if (!PopupPicture || PopupPicture->IsPlaceholder())
        return {};
    const QByteArray format = PopupPicture->SourceFormat().toLower();
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral("TJPEGImage");
    if (format == "bmp")
        return QStringLiteral("TBMPImage");
    if (format == "gif")
        return QStringLiteral("TGIFImage");
    return {};
}

bool TfLogViewerMain::miSavePictureClick(const QString& chosenPath)
{
    const QString cls = PopupPictureClass();
    if (cls.isEmpty())
        return false;
    QString filter, ext;
    if (cls == QLatin1String("TJPEGImage")) {
        filter = QStringLiteral("JPEG Image (*.jpg)");
        ext = QStringLiteral("jpg");
    } else if (cls == QLatin1String("TBMPImage")) {
        filter = QStringLiteral("BMP Image (*.bmp)");
        ext = QStringLiteral("bmp");
    } else {
        filter = QStringLiteral("GIF Image (*.gif)");
        ext = QStringLiteral("gif");
    }
    QString path = chosenPath;
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, QString(), chooserfolder::StartFolder(), filter);
        chooserfolder::RememberFile(path);
    }
    if (path.isEmpty())
        return false;
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    QString given = dot >= 0 ? path.mid(dot + 1).toLower() : QString();
    if (given == QLatin1String("jpeg"))
        given = QStringLiteral("jpg");
    if (given != ext)
        path += QLatin1Char('.') + ext;
    // The picture's own bytes are its own format: written as they came.
    return SaveUserFile(path, PopupPicture->SourceBytes());
}

void TfLogViewerMain::rvMainLogJump(int item)
{
    const QString link = ViewerRenderer::LinkTarget(rvMainLog->GetItemTag(item));
    if (!link.isEmpty())
        OpenLink(link);
}

QString TfLogViewerMain::rvMainLogItemHint(int item) const
{
    const QString link = ViewerRenderer::LinkTarget(rvMainLog->GetItemTag(item));
    return link.isEmpty() ? QString() : DescribeLink(link);
}

bool TfLogViewerMain::OpenLink(const QString& link)
{
    for (const char* internal : {"/message:", "/private:", "/channel:", "/bboard:"})
        if (link.startsWith(QLatin1String(internal)))
            return false;
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !(scheme == QLatin1String("http") || scheme == QLatin1String("https")
                            || scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto")))
        return false;
    bool opened = false;
    WithStartedProgramEnvironment([&] { opened = QDesktopServices::openUrl(url); });
    return opened;
}

QString TfLogViewerMain::DescribeLink(const QString& link) const
{
    if (link.isEmpty())
        return {};
    if (link.startsWith(QLatin1String("/message:")))
        return ReplaceFirst(GetLangText(QStringLiteral("Messages"), 2), QStringLiteral("%NAME%"), link.mid(9).trimmed());
    if (link.startsWith(QLatin1String("/private:")) || link.startsWith(QLatin1String("/channel:")))
        return ReplaceFirst(GetLangText(QStringLiteral("System"), 26), QStringLiteral("%CHAN%"), link.mid(9).trimmed());
    return link;
}

// ---- deleting ----

void TfLogViewerMain::btDeleteClick()
{
    TfDeleteLog& d = *fDeleteLog;
    d.cbCutLogSource->blockSignals(true);
    d.cbCutLogSource->clear();
    for (int i = 0; i < cbLogSource->count(); ++i)
        d.cbCutLogSource->addItem(cbLogSource->itemText(i));
    if (ShownOnce) {
        int index = ViewKind == 2 ? d.cbCutLogSource->count() - 1 : d.cbCutLogSource->findText(ViewSource, Qt::MatchExactly);
        if (index < 0)
            index = cbLogSource->currentIndex();
        d.cbCutLogSource->setCurrentIndex(index);
        d.cbCutLogObject->setCurrentIndex(ViewKind != 0 ? 1 : 0);
        d.SetStart(ViewStart);
        d.SetEnd(ViewEnd);
    } else {
        d.cbCutLogSource->setCurrentIndex(cbLogSource->currentIndex());
        d.cbCutLogObject->setCurrentIndex(qMin(cbLogObject->currentIndex(), 1));
        d.SetStart(GetPeriodStart());
        d.SetEnd(GetPeriodEnd());
    }
    d.cbCutLogSource->blockSignals(false);
    d.cbCutLogSourceChange();
    d.cbeCutLogName->setEditText(ShownOnce ? ViewName : GetSelectedName());
    d.ResetInputs();
    d.setModal(true);
    d.open();
}

void TfLogViewerMain::rvMainLogRVMouseDown(Qt::MouseButton button, const QPoint& pos, int item, int offset)
{
    // A load in progress does not keep the menu back: its commands copy or select what is drawn,
    // and deleting a message waits for the load's end by itself.
    if (button == Qt::RightButton)
        popupViewMenu(item, offset, rvMainLog->viewport()->mapToGlobal(pos));
}

void TfLogViewerMain::popupViewMenu(int item, int offset, const QPoint& at)
{
    auto show = [this, &at](QMenu* menu) {
        LastPopup = menu;
        menu->popup(at);
    };
    if (item >= 0) {
        if (rvMainLog->SelectionExists() && rvMainLog->SelectionContainsPoint(item, offset)) {
            show(pmSelected);
            return;
        }
        const RVItemType type = rvMainLog->GetItemType(item);
        if (type == RVItemType::Picture || type == RVItemType::HotPicture) {
            PopupPicture = rvMainLog->GetPicture(item);
            show(pmPicture);
            return;
        }
        const QByteArray tag = UnpackBytesFromStringW(rvMainLog->GetItemTag(item));
        if (!tag.isEmpty()) {
            if (quint8(tag[0]) == ViewerRenderer::tagLink) {
                const QString link = BinToStringW(tag.mid(1));
                if (!link.isEmpty()) {
                    PopupLink = link;
                    show(pmHyperlink);
                    return;
                }
            } else if (quint8(tag[0]) == ViewerRenderer::tagHeader && tag.size() >= 10) {
                std::memcpy(&PopupMessageTime, tag.constData() + 1, 8);
                QByteArray rest = tag.mid(9);
                PopupMessageName = CutStringW8(rest);
                show(pmDeleteMessage);
                return;
            }
        }
    }
    show(pmStandart);
}

void TfLogViewerMain::miDeleteMessageClick()
{
    if (!(PopupMessageTime > 0))
        return;
    if (PlainMessageBox(this, QMessageBox::Question, QString(), GetLangText(QStringLiteral("History"), 42),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    DeleteMessage(PopupMessageName, PopupMessageTime);
}

void TfLogViewerMain::DeleteMessage(const QString& name, double time)
{
    if (messageThread || Reading)
        return;
    // Where the view stood: the same records are drawn again afterwards and the view put back.
    messageMark = {true,
                   TopReached,
                   BottomReached,
                   firstDrawnTime,
                   lastDrawnTime,
                   rvMainLog->VScrollPos(),
                   rvMainLog->VScrollMax() - rvMainLog->VScrollPos()};
    MarkTopRecord(messageMark, time);
    ClearView();
    rvMainLog->Format();
    DisableControls();
    messageThread = new TCutLogThread(ViewKind, name, ViewSource, time, time, HistoryFolder, this);
    connect(messageThread, &QThread::finished, this, [this] { DeleteMessageDone(); });
    messageThread->start();
}

void TfLogViewerMain::DeleteMessageDone()
{
    messageThread->deleteLater();
    messageThread = nullptr;
    if (ClosePending) {
        close();
        return;
    }
    EnableControls();
    btApplyClick();
    // The view was hidden while it was drawn: its scroll bar comes back with the events posted to
    // it meanwhile. Measured before those, its lines would wrap at the width without the bar, and
    // be estimated all over again once the bar is there.
    QCoreApplication::sendPostedEvents(rvMainLog);
    const sViewMark mark = messageMark;
    messageMark = sViewMark{};
    if (!Period || !mark.valid)
        return;
    if (mark.bottom) {
        while (Period && !TopReached && anyDrawn && firstDrawnTime > mark.topTime)
            LoadOlder(nullptr, std::clamp(drawnRecords, kBatchLines, kWholeBatchLinesMax));
    } else if (JumpToTime(mark.topTime)) {
        while (Period && !BottomReached && lastDrawnTime < mark.bottomTime)
            LoadNewer(nullptr, std::clamp(drawnRecords, kBatchLines, kWholeBatchLinesMax));
    }
    // The record that stood at the top of the view stands there again: the deleted message,
    // above or below it, moves nothing on screen.
    if (RestoreTopRecord(mark))
        return;
    // Without that record drawn: a view that held the whole period keeps its place from the top;
    // one drawn from the end keeps its distance from the end.
    const int pos = mark.top || !mark.bottom ? mark.fromTop : rvMainLog->VScrollMax() - mark.fromBottom;
    if (rvMainLog->VScrollPos() != pos)
        rvMainLog->SetVScrollPos(std::max(0, pos));
}

namespace {

// The time in a message header's tag; false for any other tag.
bool HeaderTagTime(const QString& tag, double& time)
{
    if (tag.isEmpty())
        return false;
    const QByteArray bytes = UnpackBytesFromStringW(tag);
    if (bytes.size() < 9 || quint8(bytes[0]) != ViewerRenderer::tagHeader)
        return false;
    std::memcpy(&time, bytes.constData() + 1, 8);
    return true;
}

}  // namespace

void TfLogViewerMain::MarkTopRecord(sViewMark& mark, double deletedTime)
{
    mark.anchorTag.clear();
    RichView& v = *rvMainLog;
    RVDocData& d = v.Doc();
    if (d.ParaCount() == 0)
        return;
    const qint64 pos = v.VScrollPos();
    // Laid out as a paint lays it out (what was added since the last paint is formatted first).
    v.EnsureLaidOut(d.heights.Find(pos));
    const int top = d.heights.Find(pos);
    auto headerIn = [&](int p) {
        for (int i = d.ParaFirst(p); i < d.ParaEnd(p); ++i) {
            double t = 0;
            if (HeaderTagTime(v.GetItemTag(i), t) && t != deletedTime)
                return i;
        }
        return -1;
    };
    // The first header on screen; else the nearest one above it (a record taller than the view).
    int item = -1, para = -1;
    const qint64 bottom = pos + v.viewport()->height();
    for (int p = top; item < 0 && p < d.ParaCount() && v.ParaTop(p) < bottom; ++p)
        if ((item = headerIn(p)) >= 0)
            para = p;
    for (int p = top - 1; item < 0 && p >= 0; --p)
        if ((item = headerIn(p)) >= 0)
            para = p;
    if (item < 0)
        return;
    // Measured, not estimated, between the view's top and that header.
    for (int p = std::min(top, para); p <= std::max(top, para); ++p)
        v.EnsureLaidOut(p);
    mark.anchorTag = v.GetItemTag(item);
    mark.anchorFromEnd = d.ParaCount() - para;
    mark.anchorOffset = v.ParaTop(para) - pos;
}

bool TfLogViewerMain::RestoreTopRecord(const sViewMark& mark)
{
    if (mark.anchorTag.isEmpty())
        return false;
    RichView& v = *rvMainLog;
    RVDocData& d = v.Doc();
    // Of records with the same header, the one that stands as far from the end as it did.
    int para = -1, distance = INT_MAX;
    for (int i = 0; i < v.ItemCount(); ++i) {
        if (v.GetItemTag(i) != mark.anchorTag)
            continue;
        const int p = d.ParaOfItem(i);
        const int off = std::abs(d.ParaCount() - p - mark.anchorFromEnd);
        if (off < distance) {
            distance = off;
            para = p;
        }
    }
    if (para < 0)
        return false;
    // What lies between the view's top and the header is measured, so that painting it replaces
    // no estimate there; measuring may move the header, so look again until it stays.
    qint64 pos = 0;
    for (int round = 0; round < 8; ++round) {
        v.EnsureLaidOut(para);
        const qint64 headerTop = v.ParaTop(para);
        pos = std::max<qint64>(0, headerTop - mark.anchorOffset);
        const int top = d.heights.Find(pos);
        for (int p = std::min(top, para); p <= std::max(top, para); ++p)
            v.EnsureLaidOut(p);
        if (v.ParaTop(para) == headerTop)
            break;
    }
    v.SetExactVScrollPos(int(std::min<qint64>(pos, INT_MAX)));
    return true;
}
