/*
 * Runs the editor window for a board post or comment, new or edited: text and pictures, and for
 * posts also a title, options, files and a poll. SetPostMode or SetCommentMode comes first, since
 * each one empties the editor; a Load method may then fill it from server data. Field changes lead
 * to UpdateOKButton, which Filling holds back while code sets the fields. The Show methods rebuild
 * the attachment rows from Pictures and Files. btOKClick uploads new files, sends the packet, asks
 * the board window to reload and closes, and closing drops the attachments.
 */
#include "client/messages/TfAddBulletin.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/composer/hvComposer.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LanguageBindings.h"
#include "client/messages/AttachmentUploadSteps.h"
#include "client/messages/ComposerText.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/TfForum.h"
#include "richview/RichViewEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfAddBulletin, fAddBulletin);

// The editor's upload of a post's new files into the server's file store (store 2); the server's
// offsets drive it, as they drive the composer's.
hvAttachmentUpload BoardUpload;

namespace {

// Counted in QString units after trimming. btOKClick offers to cut a longer text to this length
// instead of refusing it.
constexpr int kMaxPostText = 7000;
// The two byte limits hold for the encoded JPEG data, not for the chosen file, so a large source
// picture can still be attached once it is scaled and compressed.
constexpr int kMaxPictureBytes = 80000;
constexpr int kMaxThumbnailBytes = 5000;
constexpr int kPictureSide = 440;
constexpr int kThumbnailSide = 100;
constexpr int kMaxPostPictures = 3;
constexpr int kMaxCommentPictures = 1;
constexpr int kMaxPostFiles = 10;
constexpr int kMaxFileName = 512;

void boardInfo(const QString& text) { ShowMessageBox(text, mbIconInformation, mbButtonsOK); }

QSpinBox* makeSpin(QWidget* parent, const char* name, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    return s;
}

// A named group box holding one named control that fills it.
template <class Control>
QGroupBox* makeBoxOf(QWidget* parent, const char* boxName, Control*& control, const char* controlName)
{
    // The control comes back through the reference, so a member passed in is set by this call and
    // can be used right after it.
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(boxName));
    control = new Control(box);
    control->setObjectName(QString::fromLatin1(controlName));
    (new QVBoxLayout(box))->addWidget(control);
    return box;
}

QCheckBox* makeCheck(QWidget* parent, const char* name)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A page of the editor's tabs with an add button over a scrolled list, added as the next tab.
QWidget* makeListPage(QTabWidget* tabs, const char* page, const char* button, const char* list,
                      QPushButton*& addButton, QScrollArea*& area)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QLatin1String(page));
    auto* layout = new QVBoxLayout(sheet);
    addButton = new QPushButton(sheet);
    addButton->setObjectName(QLatin1String(button));
    area = new QScrollArea(sheet);
    area->setObjectName(QLatin1String(list));
    layout->addWidget(addButton, 0, Qt::AlignLeft);
    layout->addWidget(area, 1);
    // The tab gets an empty title here; ApplyLanguage writes the real one.
    tabs->addTab(sheet, QString());
    return sheet;
}

// The content of the scroll box, made on first use.
// Builds a list anew where the user had scrolled it.
void rebuildKeepingScroll(QScrollArea* area, const std::function<void()>& build)
{
    // The position is read before the build, because the build changes the content's height. If
    // the new list is shorter, the scroll bar limits the restored value to its own range.
    const int scroll = area->verticalScrollBar()->value();
    build();
    area->verticalScrollBar()->setValue(scroll);
}

// Deletes the controls of a list that is built anew.
void deleteControls(std::vector<QWidget*>& controls)
{
    // Deletes at once, not later, so a list must not be rebuilt from inside the click of one of
    // its own buttons. The delete handlers therefore put the rebuild off with a zero timer.
    for (QWidget* w : controls)
        delete w;
    controls.clear();
}

QWidget* contentOf(QScrollArea* area)
{
    if (!area->widget()) {
        auto* inner = new QWidget;
        area->setWidget(inner);
        // The Show methods and placeAnswerBoxes position the children by hand and set the
        // content's size themselves. A resizable widget would have that size overruled by the
        // scroll area.
        area->setWidgetResizable(false);
    }
    return area->widget();
}

QImage fitInto(const QImage& image, int side)
{
    // Only shrinks, never enlarges, and keeps the proportions. With side 440, a picture of 880 x
    // 660 becomes 440 x 330, while one of 300 x 200 comes back as it is.
    if (image.width() <= side && image.height() <= side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TfAddBulletin::TfAddBulletin(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fAddBulletin"));
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::Dialog, true);
    resize(composerScaled(520), composerScaled(394));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = geometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }

    auto* outer = new QVBoxLayout(this);
    pcPost = new QTabWidget(this);
    pcPost->setObjectName(QStringLiteral("pcPost"));
    outer->addWidget(pcPost, 1);

    // The text page: title, text and the post's options.
    tsText = new QWidget;
    tsText->setObjectName(QStringLiteral("tsText"));
    auto* textLayout = new QVBoxLayout(tsText);
    gbTitle = makeBoxOf(tsText, "gbTitle", eTitle, "eTitle");
    eTitle->setMaxLength(255);
    textLayout->addWidget(gbTitle);
    gbText = makeBoxOf(tsText, "gbText", rvText, "rvText");
    textLayout->addWidget(gbText, 1);
    pPostOptions = new QWidget(tsText);
    pPostOptions->setObjectName(QStringLiteral("pPostOptions"));
    auto* optionsRow = new QHBoxLayout(pPostOptions);
    optionsRow->setContentsMargins(0, 0, 0, 0);
    gbOptions = new QGroupBox(pPostOptions);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    cbImportantPost = makeCheck(gbOptions, "cbImportantPost");
    cbClosePost = makeCheck(gbOptions, "cbClosePost");
    auto* optionsBox = new QVBoxLayout(gbOptions);
    optionsBox->addWidget(cbImportantPost);
    optionsBox->addWidget(cbClosePost);
    optionsRow->addWidget(gbOptions, 1);
    gbExpiryDate = new QGroupBox(pPostOptions);
    gbExpiryDate->setObjectName(QStringLiteral("gbExpiryDate"));
    auto* expiry = new QHBoxLayout(gbExpiryDate);
    seDays = makeSpin(gbExpiryDate, "seDays", 9999999);
    seHours = makeSpin(gbExpiryDate, "seHours", 9999999);
    seMins = makeSpin(gbExpiryDate, "seMins", 9999999);
    lbDays = new QLabel(gbExpiryDate);
    lbDays->setTextFormat(Qt::PlainText);
    lbDays->setObjectName(QStringLiteral("lbDays"));
    lbHours = new QLabel(gbExpiryDate);
    lbHours->setTextFormat(Qt::PlainText);
    lbHours->setObjectName(QStringLiteral("lbHours"));
    lbMins = new QLabel(gbExpiryDate);
    lbMins->setTextFormat(Qt::PlainText);
    lbMins->setObjectName(QStringLiteral("lbMins"));
    for (auto [spin, label] : {std::pair{seDays, lbDays}, {seHours, lbHours}, {seMins, lbMins}}) {
        expiry->addWidget(spin);
        expiry->addWidget(label);
    }
    optionsRow->addWidget(gbExpiryDate, 1);
    textLayout->addWidget(pPostOptions);
    pcPost->addTab(tsText, QString());

    // Pictures and files: an add button over the list of what is attached.
    tsPictures = makeListPage(pcPost, "tsPictures", "btAddPicture", "sbPictures", btAddPicture, sbPictures);
    tsFiles = makeListPage(pcPost, "tsFiles", "btAddFile", "sbFiles", btAddFile, sbFiles);

    // The poll.
    tsVoting = new QWidget;
    tsVoting->setObjectName(QStringLiteral("tsVoting"));
    auto* votingLayout = new QVBoxLayout(tsVoting);
    cbIncludeVoting = makeCheck(tsVoting, "cbIncludeVoting");
    votingLayout->addWidget(cbIncludeVoting);
    gbVotingQuestion = makeBoxOf(tsVoting, "gbVotingQuestion", eVotingQuestion, "eVotingQuestion");
    eVotingQuestion->setMaxLength(255);
    votingLayout->addWidget(gbVotingQuestion);
    gbVotingAnswers = makeBoxOf(tsVoting, "gbVotingAnswers", sbVotingVariants, "sbVotingVariants");
    votingLayout->addWidget(gbVotingAnswers, 1);
    gbVotingOptions = new QGroupBox(tsVoting);
    gbVotingOptions->setObjectName(QStringLiteral("gbVotingOptions"));
    cbVotingShowUsers = makeCheck(gbVotingOptions, "cbVotingShowUsers");
    cbVotingForbidOneIP = makeCheck(gbVotingOptions, "cbVotingForbidOneIP");
    cbVotingHideResults = makeCheck(gbVotingOptions, "cbVotingHideResults");
    seMaxVariants = makeSpin(gbVotingOptions, "seMaxVariants", BoardPollSlots);
    // makeSpin starts the range at 0, but a voter must be allowed at least one answer, so the
    // range becomes 1 to BoardPollSlots.
    seMaxVariants->setMinimum(1);
    lbMaxAnswers = new QLabel(gbVotingOptions);
    lbMaxAnswers->setTextFormat(Qt::PlainText);
    lbMaxAnswers->setObjectName(QStringLiteral("lbMaxAnswers"));
    auto* votingOptions = new QVBoxLayout(gbVotingOptions);
    votingOptions->addWidget(cbVotingShowUsers);
    votingOptions->addWidget(cbVotingForbidOneIP);
    votingOptions->addWidget(cbVotingHideResults);
    auto* most = new QHBoxLayout;
    most->addWidget(lbMaxAnswers);
    most->addWidget(seMaxVariants);
    most->addStretch(1);
    votingOptions->addLayout(most);
    votingLayout->addWidget(gbVotingOptions);
    pcPost->addTab(tsVoting, QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOK = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    outer->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btAddPicture, &QPushButton::clicked, this, [this] { btAddPictureClick(); });
    connect(btAddFile, &QPushButton::clicked, this, [this] { btAddFileClick(); });
    // The clicked signal comes from the user only, not from setChecked. Code that ticks or clears
    // this box, as ResetEditor and LoadPostForEdit do, must call cbIncludeVotingClick itself to
    // show or hide the poll's groups.
    connect(cbIncludeVoting, &QCheckBox::clicked, this, [this] { cbIncludeVotingClick(); });
    // Unlike clicked, textChanged and valueChanged also fire when code sets the value. This is why
    // the methods that fill the fields raise Filling first.
    connect(eTitle, &QLineEdit::textChanged, this, [this] { eTitleChange(); });
    connect(eVotingQuestion, &QLineEdit::textChanged, this, [this] { eTitleChange(); });
    for (QSpinBox* s : {seDays, seHours, seMins})
        connect(s, &QSpinBox::valueChanged, this, [this] { eTitleChange(); });
    connect(rvText, &RichViewEdit::Changed, this, [this] { rvTextChange(); });
    // links_ may be null, so the code tests it before use or falls back, for instance to a scale
    // of 1.0. Keep that test in new code.
    if (links_)
        ChatRenderingOf(*links_).AttachSpellChecking(*rvText);
    pmInputText = std::make_unique<hvPopupMenuInputText>();
    pmInputText->ButtonText = [](int n) { return composerLang("Buttons", n); };
    // The setting is read each time the menu asks, so a change in the settings takes effect
    // without building the editor again.
    pmInputText->SpellcheckOn = [this] { return links_ && MainSettingsOf(*links_).Values().SpellcheckEnabled; };
    pmInputText->Attach(this, rvText, nullptr);
    // Only a user with the board's administration right marks a post important; the rights that
    // arrive with each login set it again.
    cbImportantPost->setEnabled(Accounts.Rights & 0x08);
    // The answer boxes follow the width of their scroll box, which is known once its page shows.
    sbVotingVariants->viewport()->installEventFilter(this);
    // Comes last because it writes to controls of every page and rebuilds both attachment lists,
    // so all of them have to exist by now.
    ResetEditor();
}

TfAddBulletin::~TfAddBulletin()
{
    // The child widgets are deleted later, by the QWidget destructor, so rvText still exists while
    // the menu detaches from it.
    if (pmInputText)
        pmInputText->Detach();
    // The global pointer is cleared only if it points to this very object, so that destroying
    // another instance leaves it alone.
    if (fAddBulletin == this)
        fAddBulletin = nullptr;
}

void TfAddBulletin::ApplyLanguage()
{
    ApplyLanguageBindings(this, "TfAddBulletin");
    // The page captions: the tab widget shows its pages' titles, not the pages' own captions.
    pcPost->setTabText(pcPost->indexOf(tsPictures), composerLang("Board", 37));
    pcPost->setTabText(pcPost->indexOf(tsFiles), composerLang("Board", 47));
    pcPost->setTabText(pcPost->indexOf(tsVoting), composerLang("Board", 38));
    // The remove buttons take their caption when they are made, so a language change reaches them
    // only by building both lists again.
    ShowPictures();
    ShowFiles();
}

// ---- modes ----

void TfAddBulletin::setPageVisible(QWidget* page, bool visible)
{
    // indexOf gives -1 for a page that is not in the tabs; such a call does nothing.
    const int index = pcPost->indexOf(page);
    if (index >= 0)
        pcPost->setTabVisible(index, visible);
}

// Mode and PollLoaded are set before ResetEditor because it depends on them: ShowPictures takes
// the picture limit from Mode, and LayoutAnswerEdits makes no boxes while PollLoaded is true.
// Editing goes back to false here, so LoadPostForEdit has to be called after this method, never
// before it.
void TfAddBulletin::SetPostMode()
{
    Editing = false;
    PollLoaded = false;
    Mode = 1;
    ResetEditor();
    pcPost->setCurrentWidget(tsText);
    setPageVisible(tsVoting, true);
    // The files page needs all three: bit 0x08 in the server's Flags2, a link, and a server
    // version number of at least 573. Otherwise its tab is hidden.
    const bool files = (sServerOptions.Flags2 & 0x08) && links_ && ServerLinkOf(*links_).ServerVersionNumber() >= 573;
    setPageVisible(tsFiles, files);
    gbTitle->setVisible(true);
    pPostOptions->setVisible(true);
}

// Hides what a comment does not have: title, options, files and poll. The same order rule holds as
// for posts, so LoadCommentForEdit comes after this call.
void TfAddBulletin::SetCommentMode()
{
    Editing = false;
    PollLoaded = false;
    Mode = 2;
    ResetEditor();
    pcPost->setCurrentWidget(tsText);
    setPageVisible(tsVoting, false);
    setPageVisible(tsFiles, false);
    gbTitle->setVisible(false);
    pPostOptions->setVisible(false);
}

void TfAddBulletin::ResetEditor()
{
    // Each setter below would otherwise run UpdateOKButton on a half-filled form. The flag is
    // lowered before the closing UpdateOKButton call, which would return without effect while it
    // is up.
    Filling = true;
    dropAttachments();
    eTitle->clear();
    eVotingQuestion->clear();
    rvText->SetPlainText(QString());
    for (QCheckBox* c : {cbImportantPost, cbClosePost, cbIncludeVoting, cbVotingShowUsers, cbVotingForbidOneIP,
                         cbVotingHideResults})
        c->setChecked(false);
    seMaxVariants->setValue(1);
    // A new post starts with an expiry of 10 days. Zero in all three fields would keep the OK
    // button disabled.
    seDays->setValue(10);
    seHours->setValue(0);
    seMins->setValue(0);
    // The old boxes go first, so that LayoutAnswerEdits finds empty slots and starts over with the
    // first two boxes.
    freeAnswerBoxes();
    LayoutAnswerEdits();
    cbIncludeVotingClick();
    Filling = false;
    UpdateOKButton();
}

// ---- the OK button ----

void TfAddBulletin::UpdateOKButton()
{
    if (Filling)
        return;
    // Text is required in both modes, and for a comment it is the only condition. A text of
    // nothing but spaces passes here and is stopped in btOKClick after trimming.
    bool ok = !rvText->GetPlainText().isEmpty();
    if (Mode == 1) {
        // The expiry is a number of days with fractions: 10 days, 6 hours and 0 minutes give 10 +
        // 6 / 24 = 10.25. btOKClick computes the value it sends in the same way.
        const double expiry = seDays->value() + seHours->value() / 24.0 + seMins->value() / 1440.0;
        const bool allZero = seDays->text() == QLatin1String("0") && seHours->text() == QLatin1String("0") &&
                             seMins->text() == QLatin1String("0");
        ok = ok && !eTitle->text().isEmpty() && !allZero && expiry != 0;
        if (ok && cbIncludeVoting->isChecked()) {
            // The first two answers are the ones that must be filled, and spaces alone do not
            // count. Later boxes may stay empty, since btOKClick leaves out empty answers.
            const auto filled = [this](int i) { return AnswerBoxes[size_t(i)] && !AnswerBoxes[size_t(i)]->text().trimmed().isEmpty(); };
            ok = !eVotingQuestion->text().trimmed().isEmpty() && filled(0) && filled(1);
        }
    }
    btOK->setEnabled(ok);
}

void TfAddBulletin::eTitleChange() { UpdateOKButton(); }

void TfAddBulletin::rvTextChange()
{
    // A table pasted or dropped into the text goes as lines of text.
    const int item = rvText->GetCurrentItemNo();
    if (rvText->ValidItem(item) && rvText->GetItemType(item) == RVItemType::Table)
        rvText->ReplaceTableWithText(item);
    UpdateOKButton();
}

void TfAddBulletin::cbIncludeVotingClick()
{
    const bool on = cbIncludeVoting->isChecked();
    gbVotingQuestion->setVisible(on);
    gbVotingAnswers->setVisible(on);
    gbVotingOptions->setVisible(on);
    UpdateOKButton();
}

// ---- poll answers ----

void TfAddBulletin::freeAnswerBoxes()
{
    // The loop takes each slot by reference so that the slot itself becomes null. The other
    // methods read a null slot as "no box here". The boxes are deleted at once, so this must not
    // run from a box's own signal.
    for (QLineEdit*& box : AnswerBoxes) {
        delete box;
        box = nullptr;
    }
}

QLineEdit* TfAddBulletin::makeAnswerBox(int index)
{
    // The slot index counts from 0 but the object name from 1, so index 0 is eAnswer1. The caller
    // stores the box in its slot and sees to its place, as the position is set in
    // placeAnswerBoxes.
    auto* box = new QLineEdit(contentOf(sbVotingVariants));
    box->setObjectName(QStringLiteral("eAnswer%1").arg(index + 1));
    box->setMaxLength(255);
    connect(box, &QLineEdit::textChanged, this, [this] {
        // The layout may free boxes, the sender among them: run it once the signal has returned.
        QTimer::singleShot(0, this, [this] {
            LayoutAnswerEdits();
            UpdateOKButton();
        });
    });
    // A child made after its parent is already visible stays hidden until it is shown explicitly.
    box->show();
    return box;
}

// Gives each box the place of its slot number. With a box height of 20 and a scale of 1.0 the step
// is 23, so slot 2 lies at 46, and if it is the last box the content is 3 * 23 = 69 high. Null
// slots are skipped; with no boxes at all the content keeps the height of one step.
void TfAddBulletin::placeAnswerBoxes()
{
    QWidget* inner = contentOf(sbVotingVariants);
    const int width = qMax(50, sbVotingVariants->viewport()->width());
    const int height = AnswerBoxes[0] ? AnswerBoxes[0]->sizeHint().height() : 20;
    const int step = height + int(3 * (links_ ? FormFactsOf(*links_).ScreenScale : 1.0));
    int last = 0;
    for (int i = 0; i < BoardPollSlots; ++i) {
        if (!AnswerBoxes[size_t(i)])
            continue;
        AnswerBoxes[size_t(i)]->setGeometry(0, i * step, width, height);
        last = i;
    }
    inner->resize(width, (last + 1) * step);
}

// Keeps one empty box ready after the filled ones. With "a" and "b" in slots 0 and 1, slot 2 gets
// an empty box, but slot 3 does not because slot 2 holds no text. If "b" is then cleared, slot 2
// goes again, while slots 0 and 1 always stay. For a loaded poll the set of boxes is fixed and
// they are only placed.
void TfAddBulletin::LayoutAnswerEdits()
{
    if (!PollLoaded) {
        const auto holdsText = [this](int i) {
            return AnswerBoxes[size_t(i)] && !AnswerBoxes[size_t(i)]->text().isEmpty();
        };
        // Empty boxes that follow no filled box go, from the last place down.
        for (int i = BoardPollSlots - 1; i >= 2; --i) {
            // Going downward lets a run of empty boxes vanish in one pass: each box is judged
            // while the one before it still exists. A box with text is kept even when the box
            // before it is empty, so no typed answer is lost.
            QLineEdit*& box = AnswerBoxes[size_t(i)];
            if (box && box->text().isEmpty() && !holdsText(i - 1)) {
                box->hide();
                box->deleteLater();
                box = nullptr;
            }
        }
        for (int i = 0; i < BoardPollSlots; ++i) {
            if (!AnswerBoxes[size_t(i)] && (i < 2 || holdsText(i - 1)))
                AnswerBoxes[size_t(i)] = makeAnswerBox(i);
        }
    }
    placeAnswerBoxes();
}

// ---- pictures ----

void TfAddBulletin::dropAttachments()
{
    Pictures.clear();
    Files.clear();
    FileData.clear();
    FileTimes.clear();
    RemovedPictures.clear();
    // Both lists are shown again at once, because their rows and buttons still stand for the
    // entries just cleared.
    ShowPictures();
    ShowFiles();
}

// Turns the file into two JPEGs, one within 440 x 440 and one within 100 x 100, and adds them only
// if both fit their byte limits. Each failure returns false before the list is touched. The
// thumbnail is made from the reduced picture: a source of 880 x 660 becomes 440 x 330, then 100 x
// 75.
bool TfAddBulletin::AddPictureFile(const QString& path)
{
    QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("jpeg"))
        extension = QStringLiteral("jpg");
    if (extension != QLatin1String("jpg") && extension != QLatin1String("bmp") && extension != QLatin1String("png"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QImage bitmap;
    if (!DecodeImageToBitmap(file.readAll(), bitmap, true))
        return false;
    bitmap = fitInto(bitmap.convertToFormat(QImage::Format_RGB888), kPictureSide);
    QByteArray picture, thumbnail;
    if (!EncodeJpegWithinSize(bitmap, picture, kMaxPictureBytes))
        return false;
    if (!EncodeJpegWithinSize(fitInto(bitmap, kThumbnailSide), thumbnail, kMaxThumbnailBytes))
        return false;
    // The Id is the MD5 of the encoded JPEG, not of the chosen file, so it matches the bytes that
    // are sent.
    Pictures.append({QCryptographicHash::hash(picture, QCryptographicHash::Md5), thumbnail, picture});
    rebuildKeepingScroll(sbPictures, [this] { ShowPictures(); });
    return true;
}

void TfAddBulletin::btAddPictureClick()
{
    const QString path = ChooseFileToOpen(
        this, QString(), QString(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                       "Bitmap (*.bmp);;PNG Image (*.png)"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    AddPictureFile(path);
}

void TfAddBulletin::ShowPictures()
{
    deleteControls(PictureControls);
    QWidget* inner = contentOf(sbPictures);
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    const int width = qMax(100, sbPictures->viewport()->width());
    int top = int(7 * scale);
    for (int i = 0; i < Pictures.size(); ++i) {
        const sBoardNewPicture& p = Pictures[i];
        QImage image;
        // A picture loaded from the server has only its thumbnail here, so that is what the row
        // shows; a newly added one shows its larger image.
        DecodeImageToBitmap(p.Picture.isEmpty() ? p.Thumbnail : p.Picture, image, false);
        auto* view = new QLabel(inner);
        view->setTextFormat(Qt::PlainText);
        view->setObjectName(QStringLiteral("imPicture%1").arg(i));
        view->setPixmap(QPixmap::fromImage(image));
        // A picture that cannot be decoded still gets a row, with a size of 1 x 1, so its remove
        // button stays within reach.
        const QSize size = image.isNull() ? QSize(1, 1) : image.size();
        view->setGeometry((width - size.width()) / 2, top, size.width(), size.height());
        view->show();
        auto* remove = new QPushButton(composerLang("Buttons", 1), inner);
        remove->setObjectName(QStringLiteral("btDeletePicture%1").arg(i));
        const int bw = int(75 * scale), bh = int(21 * scale);
        remove->setGeometry((width - bw) / 2, view->geometry().bottom() + 1 + int(4 * scale), bw, bh);
        connect(remove, &QPushButton::clicked, this, [this, i] { PictureDeleteClick(i); });
        remove->show();
        PictureControls.push_back(view);
        PictureControls.push_back(remove);
        // QRect's bottom() is the last row inside the rectangle, hence the + 1. At scale 1.0 a
        // picture 100 high placed at 7 ends at 107, its button goes to 111 with a height of 21,
        // and the next picture starts at 136.
        top = view->geometry().bottom() + 1 + int(29 * scale);
    }
    inner->resize(width, top);
    // The button's state is what holds the limit: 3 pictures for a post, 1 otherwise. Rebuilding
    // the list after a removal enables it again.
    btAddPicture->setEnabled(Pictures.size() < (Mode == 1 ? kMaxPostPictures : kMaxCommentPictures));
}

void TfAddBulletin::PictureDeleteClick(int index)
{
    if (index < 0 || index >= Pictures.size())
        return;
    // A picture the server already has is named in the edit so the server drops it too.
    if (Editing && Pictures[index].Picture.isEmpty())
        RemovedPictures.append(Pictures[index].Id);
    Pictures.removeAt(index);
    // The button that was clicked is among the controls rebuilt: rebuild once it has returned.
    QTimer::singleShot(0, this, [this] { ShowPictures(); });
}

// ---- files ----

bool TfAddBulletin::CheckChosenFileSize(const QString& path)
{
    // A folder or a missing file counts as size 0 and is refused without a message; only going
    // over the limit shows one.
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : 0;
    if (size == 0)
        return false;
    qint64 sum = size;
    // Only new files count toward the limit. An empty path in FileData marks a file the server
    // already has. With a limit of 10 KB, or 10240 bytes, a new file of 5000 bytes already
    // attached and a chosen one of 6000 make 11000, which is refused.
    for (int i = 0; i < Files.size(); ++i) {
        if (i < FileData.size() && !FileData[i].isEmpty())
            sum += Files[i].Size;
    }
    const qint64 limitKB = sServerOptions.BoardFilesMaxKB;
    if (sum > limitKB * 1024) {
        boardInfo(ReplaceFirst(composerLang("Messages", 18), QStringLiteral("%NUM%"), QString::number(limitKB)));
        return false;
    }
    return true;
}

bool TfAddBulletin::AddFile(const QString& path)
{
    // The size is checked here too, although the file dialog has already done so, because this
    // method takes any path it is given.
    if (Files.size() >= kMaxPostFiles || !CheckChosenFileSize(path))
        return false;
    QString name = QFileInfo(path).fileName();
    // A name that is too long loses its beginning, so the extension at its end survives.
    if (name.size() > kMaxFileName)
        name = name.right(kMaxFileName);
    if (name.isEmpty())
        return false;
    // The time is taken before the content is read: a write while it is read shows at the send.
    const qint64 modified = FileModifiedMs(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file))
        return false;
    const qint64 size = file.size();
    // Sizes travel as a signed 32-bit field.
    if (size <= 0 || size > 0x7FFFFFFF)
        return false;
    Files.append({md5.result(), name, qint32(size)});
    // Files and FileData are parallel lists and must grow and shrink together. Only the path is
    // kept, not the content; the file is read again at the send, and uploadNewFiles first compares
    // it with the size, time and digest noted here.
    FileData.append(path);
    FileTimes.insert(path, modified);
    rebuildKeepingScroll(sbFiles, [this] { ShowFiles(); });
    return true;
}

void TfAddBulletin::btAddFileClick()
{
    // The dialog stays open on a file that is empty or over the limit.
    const QString path = ChooseFittingFileToOpen(this, QString(), QString(), QString(),
                                                 [this](const QString& chosen) { return CheckChosenFileSize(chosen); });
    if (path.isEmpty())
        return;
    AddFile(path);
}

void TfAddBulletin::ShowFiles()
{
    deleteControls(FileControls);
    QWidget* inner = contentOf(sbFiles);
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The 14 taken off are the gaps of 7 on both sides. At scale 1.0 a viewport of 400 gives rows
    // 386 wide at x = 7. Rows are 40 high with gaps of 7, so they start at 7, 54, 101 and so on.
    const int width = qMax(120, sbFiles->viewport()->width() - int(14 * scale));
    const int rowHeight = int(40 * scale), gap = int(7 * scale);
    int top = gap;
    for (int i = 0; i < Files.size(); ++i) {
        auto* row = new QFrame(inner);
        row->setObjectName(QStringLiteral("pFile%1").arg(i));
        row->setFrameShape(QFrame::StyledPanel);
        row->setGeometry(gap, top, width, rowHeight);
        auto* text = new QLabel(QLatin1Char(' ') + Files[i].Name + QStringLiteral(" (") +
                                    FormatFileSize(Files[i].Size) + QLatin1Char(')'),
                                row);
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(QStringLiteral("lbFile%1").arg(i));
        auto* remove = new QPushButton(composerLang("Buttons", 1), row);
        remove->setObjectName(QStringLiteral("btDeleteFile%1").arg(i));
        remove->setFixedWidth(int(100 * scale));
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(text, 1);
        layout->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this, i] { FileDeleteClick(i); });
        row->show();
        // Only the row is listed, since its label and button are its children and are deleted with
        // it.
        FileControls.push_back(row);
        top += rowHeight + gap;
    }
    inner->resize(width + 2 * gap, top);
    btAddFile->setEnabled(Files.size() < kMaxPostFiles);
}

void TfAddBulletin::FileDeleteClick(int index)
{
    if (index < 0 || index >= Files.size())
        return;
    // Both lists lose the same index, or the paths would belong to the wrong files. The FileTimes
    // entry stays under its path, and AddFile overwrites it if the file is attached again.
    Files.removeAt(index);
    if (index < FileData.size())
        FileData.removeAt(index);
    // The clicked button belongs to a row that ShowFiles deletes, so the rebuild waits until the
    // click has returned.
    QTimer::singleShot(0, this, [this] { ShowFiles(); });
}

// ---- loading for an edit ----

void TfAddBulletin::LoadPostForEdit(hvDataGet& data)
{
    // Expects an editor that SetPostMode has just emptied, because pictures and files are appended
    // to the lists as they are.
    Filling = true;
    Editing = true;
    const sBoardPost post = ReadBoardPost(data);
    // Rounding to whole minutes first keeps small floating-point errors from losing a minute. An
    // expiry of 1.5 days is 2160 minutes, which gives 1 day, 720 / 60 = 12 hours and 0 minutes.
    const qint64 minutes = std::llround(post.Expiry * 1440.0);
    seDays->setValue(int(std::clamp<qint64>(minutes / 1440, 0, 9999999)));
    seHours->setValue(int(std::clamp<qint64>(minutes % 1440 / 60, 0, 23)));
    seMins->setValue(int(std::clamp<qint64>(minutes % 60, 0, 59)));
    cbIncludeVoting->setChecked(post.Flags & BoardPostPoll);
    cbClosePost->setChecked(post.Flags & BoardPostClosed);
    cbImportantPost->setChecked(post.Flags & BoardPostImportant);
    eTitle->setText(post.Title);
    eTitle->deselect();
    rvText->SetPlainText(post.Body);
    if (post.HasPoll) {
        // Set before the answers are filled in: each setText starts a delayed LayoutAnswerEdits,
        // which would add or drop boxes if the flag were still false.
        PollLoaded = true;
        cbVotingShowUsers->setChecked(post.Flags & BoardPollShowsVoters);
        cbVotingForbidOneIP->setChecked(post.Flags & BoardPollOneVotePerAddress);
        cbVotingHideResults->setChecked(post.Flags & BoardPollResultsHidden);
        eVotingQuestion->setText(post.Poll.Question);
        seMaxVariants->setValue(qBound(1, post.Poll.MostChoices, BoardPollSlots));
        freeAnswerBoxes();
        // The answers of a poll that has votes stay as they are: one fixed box each.
        for (int i = 0; i < post.Poll.Answers.size() && i < BoardPollSlots; ++i) {
            AnswerBoxes[size_t(i)] = makeAnswerBox(i);
            AnswerBoxes[size_t(i)]->setText(post.Poll.Answers[i].Text);
        }
        placeAnswerBoxes();
    }
    cbIncludeVotingClick();
    for (const sBoardPicture& p : post.Pictures)
        Pictures.append({p.Id, p.Thumbnail, QByteArray()});
    for (const sBoardAttachment& f : post.Attachments) {
        // The empty path beside each file marks it as stored on the server, so it is not uploaded
        // again, and keeps the two lists equally long.
        Files.append(f);
        FileData.append(QString());
    }
    ShowPictures();
    ShowFiles();
    Filling = false;
    UpdateOKButton();
}

void TfAddBulletin::LoadCommentForEdit(hvDataGet& data)
{
    Filling = true;
    Editing = true;
    const sBoardPost post = ReadBoardPost(data);
    // The data holds a whole post, and the comment is picked out by CommentId, which must be set
    // before this call. If no comment matches, the text and pictures stay as they were.
    for (const sBoardComment& c : post.Comments) {
        if (c.Id != CommentId)
            continue;
        rvText->SetPlainText(c.Body);
        for (const sBoardPicture& p : c.Pictures)
            Pictures.append({p.Id, p.Thumbnail, QByteArray()});
        break;
    }
    ShowPictures();
    Filling = false;
    UpdateOKButton();
}

// ---- sending ----

bool TfAddBulletin::uploadNewFiles()
{
    // Uploads only files with a local path and returns true at once when there are none. A false
    // result makes btOKClick stop before it sends the post. links_ must not be null here;
    // btOKClick has tested it.
    QList<sUploadFile> upload;
    for (int i = 0; i < Files.size() && i < FileData.size(); ++i) {
        if (FileData[i].isEmpty())
            continue;
        // A file changed since it was attached would go up under a digest that is not its own.
        if (!AttachedFileUnchanged(FileData[i], Files[i].Size, FileTimes.value(FileData[i]), Files[i].Id)) {
            boardInfo(composerLang("Messages", 19) + QLatin1Char('\n') + FileData[i]);
            return false;
        }
        upload.append({Files[i].Id, FileData[i], Files[i].Size});
    }
    if (upload.isEmpty())
        return true;
    BoardUpload.Store = 2;
    BoardUpload.TruncatePercent = true;
    BoardUpload.Start(upload);
    // The owner is 2 for the length of this exchange and goes back to 1 whether or not it
    // succeeded.
    Composer.UploadOwner = 2;
    const bool done = Composer.RunServerFileExchange(*links_, this, composerLang("Messages", 17), 0,
                                                     upload[0].Id, qint32(upload[0].Size), 2);
    Composer.UploadOwner = 1;
    return done;
}

void TfAddBulletin::SendNextAttachmentPiece(qint32 offset)
{
    SendNextAttachmentUploadPiece(links_, BoardUpload, offset);
}

void TfAddBulletin::reloadBoardAfterSend(bool newItem)
{
    // The board shows the change: the section after a new post, the page the new comment lands
    // on after a new comment, the page it showed after an edit.
    if (!fForum.Get())
        return;
    // An edit asks for the same range of comments the board window already shows, while a new item
    // moves the board to where that item appears.
    if (Mode == 1 && newItem)
        fForum->RequestSection(SectionId);
    else if (Mode == 2 && newItem)
        fForum->RequestPost(PostId, fForum->FirstCommentOfNextCommentsPage(PostId), BoardPageSize);
    else
        fForum->RequestPost(PostId, fForum->FirstComment, fForum->CommentCount);
}

// Each early return leaves the window open with its content, so the user can correct it or try
// again. Only after the packet has been sent does the window close.
void TfAddBulletin::btOKClick()
{
    if (!links_)
        return;
    hvLinks& c = *links_;
    if (!ServerLinkOf(c).IsConnected()) {
        boardInfo(composerLang("System", 9));
        return;
    }
    QString text = rvText->GetPlainText().trimmed();
    if (text.isEmpty())
        return;
    // For a text of 7200 the question names 7000 and 7200. Yes keeps the first 7000, and any other
    // answer returns to the editor with the full text.
    if (text.size() > kMaxPostText) {
        QString question = composerLang("Messages", 10);
        question.replace(QStringLiteral("%MAX%"), QString::number(kMaxPostText));
        question.replace(QStringLiteral("%NUM%"), QString::number(text.size()));
        if (ShowMessageBox(question, mbIconNone, mbButtonsYesNo) != mbResultYes)
            return;
        text.truncate(kMaxPostText);
    }
    // Either check stops the send when it returns true, and then the second one is not asked. Both
    // come after the length question, so declining that question never reaches them.
    if (ChatLinesOf(c).CheckActionRate(5) || ChatLinesOf(c).CheckActionRate(4))
        return;

    if (Mode == 1) {
        sBoardPostOut post;
        post.Editing = Editing;
        post.SectionId = SectionId;
        post.PostId = PostId;
        post.Text = text;
        post.Title = eTitle->text();
        int flags = 0;
        if (cbImportantPost->isChecked())
            flags |= BoardPostImportant;
        if (cbClosePost->isChecked())
            flags |= BoardPostClosed;
        // The poll's own flags are added only when the poll is included; ticks left in its hidden
        // boxes are not sent.
        if (cbIncludeVoting->isChecked()) {
            flags |= BoardPostPoll;
            if (cbVotingShowUsers->isChecked())
                flags |= BoardPollShowsVoters;
            if (cbVotingForbidOneIP->isChecked())
                flags |= BoardPollOneVotePerAddress;
            if (cbVotingHideResults->isChecked())
                flags |= BoardPollResultsHidden;
            post.Question = eVotingQuestion->text().trimmed().left(255);
            post.MostChoices = seMaxVariants->value();
            // Empty answers are left out, so gaps close up: "Yes", an empty box and "No" are sent
            // as two answers.
            for (QLineEdit* box : AnswerBoxes) {
                const QString answer = box ? box->text().trimmed().left(255) : QString();
                if (!answer.isEmpty())
                    post.Answers.append(answer);
            }
        }
        post.Flags = flags;
        post.Expiry = seDays->value() + seHours->value() / 24.0 + seMins->value() / 1440.0;
        // Files go first, and the post is sent only after their upload has succeeded. The post
        // then lists all its files, old and new, so one removed in an edit is simply absent from
        // the list.
        if (!Files.isEmpty() && Files.size() == FileData.size()) {
            if (!uploadNewFiles())
                return;
            post.Files = Files;
        }
        // Unlike files, pictures go as changes in an edit: the new ones, which carry image bytes,
        // are sent here, and the dropped ones are named in RemovedPictures.
        for (const sBoardNewPicture& p : Pictures) {
            if (!Editing || !p.Picture.isEmpty())
                post.Pictures.append(p);
        }
        post.RemovedPictures = RemovedPictures;
        ServerLinkOf(c).SendPacket(207, BuildBoardPost(post));
        // The reload is requested after the packet with the change, so that the board's answer can
        // already include it.
        reloadBoardAfterSend(!Editing);
    } else {
        sBoardCommentOut comment;
        comment.Editing = Editing;
        comment.PostId = PostId;
        comment.CommentId = CommentId;
        comment.Text = text;
        for (const sBoardNewPicture& p : Pictures) {
            if (!Editing || !p.Picture.isEmpty())
                comment.Pictures.append(p);
        }
        comment.RemovedPictures = RemovedPictures;
        ServerLinkOf(c).SendPacket(207, BuildBoardComment(comment));
        reloadBoardAfterSend(!Editing);
    }
    // Closing empties Pictures, Files and the text, so it has to come after everything that uses
    // them.
    btCancelClick();
}

void TfAddBulletin::btCancelClick() { close(); }

// ---- window events ----

void TfAddBulletin::closeEvent(QCloseEvent* event)
{
    // Clearing the text fires the change signal; the flag keeps UpdateOKButton out of it. No
    // answer boxes remain afterwards, so SetPostMode or SetCommentMode must run before the window
    // is used again.
    Filling = true;
    freeAnswerBoxes();
    dropAttachments();
    rvText->SetPlainText(QString());
    Filling = false;
    event->accept();
}

void TfAddBulletin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every answer box is as wide as its scroll box.
    placeAnswerBoxes();
}

bool TfAddBulletin::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event goes on to the viewport as usual. This catches width changes that do
    // not come from resizing the window, such as the first layout of the poll page.
    if (watched == sbVotingVariants->viewport() && event->type() == QEvent::Resize)
        placeAnswerBoxes();
    return QWidget::eventFilter(watched, event);
}

void TfAddBulletin::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeAnswerBoxes();
    // The title is hidden for a comment, so the focus goes to the text there.
    if (Mode == 1)
        eTitle->setFocus();
    else
        rvText->setFocus();
}

void TfAddBulletin::keyPressEvent(QKeyEvent* event)
{
    // The window is a plain QWidget, which has no Escape handling of its own as a QDialog has.
    // Clicking the button sends the key down the same path as Cancel.
    if (event->key() == Qt::Key_Escape) {
        btCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
