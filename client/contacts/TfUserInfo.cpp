/*
 * Shows one account's profile and photo in a window that is used again for the next account.
 * Prepare empties it, puts up the wait text and sets the name; ShowProfile then unpacks the
 * profile bytes, fills the fields and takes the photo from the own account or the file cache, or
 * else asks the server for it. ShowPhoto checks, loads and places the picture bytes, and closing
 * the window drops texts and photo again. The right-click handler leaves its finding in
 * UserInfoClickedTarget, which the menu actions read afterwards, so it has to run before them.
 */
#include "client/contacts/TfUserInfo.h"
#include "client/foundation/dialogs/SaveUserFile.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/text/ChooserFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "client/accounts/hvAccounts.h"
#include "client/chat/files/FileCache.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/text/TextFormat.h"
#include "client/language/LangString.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfUserInfo, fUserInfo);
QString UserInfoClickedTarget;

namespace {

// The label takes 16 pixels and the edit sits directly below it: with y = 44 the label starts at
// 44, the edit at 60, and the pair ends at 81. The parent owns both; the label is handed back
// through the reference.
QLineEdit* readOnlyEdit(QWidget* parent, QLabel*& label, int x, int y, int w)
{
    label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, w, 16);
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y + 16, w, 21);
    e->setReadOnly(true);
    // QLineEdit also cuts texts set by the program at this length, so a longer value is shown
    // shortened.
    e->setMaxLength(250);
    return e;
}

// Drops a cached photo that can no longer be shown, so that the next request fetches it again.
void dropCachedPhoto(const QByteArray& key)
{
    const QString name = QString::fromLatin1(key) + QStringLiteral(".hvpic");
    // A file in the cache's list is removed by its index through the cache itself. The loop ends
    // at once after that, because its index and the list may no longer agree.
    const auto& files = CacheFiles();
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            RemoveCachedFile(int(i));
            return;
        }
    // Reached when the list has no such entry. ShowProfile looks for the file on disk, so one left
    // lying there would be found again at the next opening.
    QFile::remove(CacheFolder() + name);
}

// The target of a link item: its tag unpacked to bytes starts with byte 1, the rest is the target
// in UTF-16; empty for any other item.
QString linkTargetOf(const RichView& view, int item)
{
    // A position beside the text has no item, and its tag must not be read.
    if (!view.ValidItem(item))
        return QString();
    const QByteArray bytes = UnpackBytesFromStringW(view.GetItemTag(item));
    if (bytes.isEmpty() || quint8(bytes.at(0)) != 1)
        return QString();
    return BinToStringW(bytes.mid(1));
}

}  // namespace

// links may be null; each use of the main form's services below is tested for that. The controls
// get their texts only from ApplyLanguage at the end.
TfUserInfo::TfUserInfo(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fUserInfo"));
    setFixedSize(794, 527);

    pLeftBlock = new QWidget(this);
    pLeftBlock->setGeometry(0, 0, 320, 490);
    eLogin = readOnlyEdit(pLeftBlock, lbLogin, 8, 4, 304);
    eIP = readOnlyEdit(pLeftBlock, lbIP, 8, 44, 150);
    eVersion = readOnlyEdit(pLeftBlock, lbVersion, 162, 44, 150);
    pPhotoBlock = new QWidget(pLeftBlock);
    pPhotoBlock->setGeometry(8, 84, 304, 404);
    pPhotoBorders = new QLabel(pPhotoBlock);
    pPhotoBorders->setTextFormat(Qt::PlainText);
    pPhotoBorders->setFrameShape(QFrame::Box);
    pPhotoBorders->setAlignment(Qt::AlignCenter);
    pPhotoBorders->setWordWrap(true);
    pPhotoBorders->setGeometry(0, 0, 304, 404);

    // The two blocks stand side by side, 320 + 474 = 794, the window's full width. Both end at
    // 490, which leaves the lowest 37 pixels for the close button.
    pClientBlock = new QWidget(this);
    pClientBlock->setGeometry(320, 0, 474, 490);
    eFullName = readOnlyEdit(pClientBlock, lbFullName, 4, 4, 462);
    eBirthday = readOnlyEdit(pClientBlock, lbBirthday, 4, 44, 462);
    // Label and view together take 132 pixels and the three pairs start 136 apart, at 84, 220 and
    // 356, so the last one ends at 488, inside the block's 490.
    auto view = [this](QLabel*& label, int y) {
        label = new QLabel(pClientBlock);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(4, y, 462, 16);
        auto* v = new RichView(pClientBlock);
        v->setGeometry(4, y + 16, 462, 116);
        return v;
    };
    rvContacts = view(lbContacts, 84);
    rvWork = view(lbWork, 220);
    rvNotes = view(lbNotes, 356);
    rvContacts->setObjectName(QStringLiteral("rvContacts"));
    rvWork->setObjectName(QStringLiteral("rvWork"));
    rvNotes->setObjectName(QStringLiteral("rvNotes"));
    // The shared style sheet is made after the views so that it goes after them: a view outliving
    // its sheet would fall back to a sheet of its own while it is being destroyed.
    style = new RVStyle(this);
    RVStyle* shared = links_ ? ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::UserInformation) : nullptr;
    // Each connection captures its own view, which is how the shared handlers know where the event
    // came from.
    for (RichView* v : {rvContacts, rvWork, rvNotes}) {
        v->SetStyle(shared ? shared : style);
        v->OnItemHint = [this, v](int item) { return rvContactsItemHint(v, item); };
        connect(v, &RichView::Jump, this, [this, v](int item) { rvContactsJump(v, item); });
        // The mouse position is relative to the viewport, while the menu needs screen coordinates
        // to open at the pointer.
        connect(v, &RichView::RVMouseDown, this, [this, v](Qt::MouseButton b, const QPoint& pos, int item, int offset) {
            rvContactsRVMouseDown(v, b, item, offset, v->viewport()->mapToGlobal(pos));
        });
        connect(v, &RichView::KeyDown, this, [this, v](QKeyEvent* e) { rvContactsKeyDown(v, e); });
    }

    btClose = new QPushButton(this);
    btClose->setGeometry(711, 496, 75, 25);
    // Without this, Enter in one of the edits would press the button and close the window.
    btClose->setAutoDefault(false);
    lbWait = new QLabel(this);
    lbWait->setTextFormat(Qt::PlainText);
    lbWait->hide();

    pmPhoto = new QMenu(this);
    nCopyPicture = pmPhoto->addAction(QString());
    nSavePictureAs = pmPhoto->addAction(QString());
    pmSelected = new QMenu(this);
    miCopy = pmSelected->addAction(QString());
    miCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    pmHyperlink = new QMenu(this);
    miCopyLink = pmHyperlink->addAction(QString());
    pmSelectAll = new QMenu(this);
    miSelectAll = pmSelectAll->addAction(QString());
    miSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(miCopy, &QAction::triggered, this, [this] { miCopyClick(); });
    connect(miCopyLink, &QAction::triggered, this, [this] { miCopyLinkClick(); });
    connect(miSelectAll, &QAction::triggered, this, [this] { miSelectAllClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });
    connect(nCopyPicture, &QAction::triggered, this, [this] { nCopyPictureClick(); });
    connect(nSavePictureAs, &QAction::triggered, this, [this] { nSavePictureAsClick(); });
    nCopyPicture->setObjectName(QStringLiteral("nCopyPicture"));
    nSavePictureAs->setObjectName(QStringLiteral("nSavePictureAs"));
    lbContacts->setObjectName(QStringLiteral("lbContacts"));
    lbWork->setObjectName(QStringLiteral("lbWork"));
    lbNotes->setObjectName(QStringLiteral("lbNotes"));
    lbWait->setObjectName(QStringLiteral("lbWait"));
    btClose->setObjectName(QStringLiteral("btClose"));
    eLogin->setObjectName(QStringLiteral("eLogin"));
    eIP->setObjectName(QStringLiteral("eIP"));
    eVersion->setObjectName(QStringLiteral("eVersion"));
    eFullName->setObjectName(QStringLiteral("eFullName"));
    eBirthday->setObjectName(QStringLiteral("eBirthday"));
    lbLogin->setObjectName(QStringLiteral("eLogin_label"));
    lbIP->setObjectName(QStringLiteral("eIP_label"));
    lbVersion->setObjectName(QStringLiteral("eVersion_label"));
    lbFullName->setObjectName(QStringLiteral("eFullName_label"));
    lbBirthday->setObjectName(QStringLiteral("eBirthday_label"));
    // Has to stay behind the creation of the controls, since it writes to labels, buttons and menu
    // actions through their pointers.
    ApplyLanguage();
}

TfUserInfo::~TfUserInfo()
{
    // The global is cleared only if it refers to this very window; destroying another instance
    // leaves it alone.
    if (fUserInfo == this)
        fUserInfo = nullptr;
}

// Can be run again at any time, as it touches no profile data. The window title is not set here:
// Prepare builds it together with the name.
void TfUserInfo::ApplyLanguage()
{
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    lbLogin->setText(lang("General", 1));
    lbIP->setText(lang("General", 3));
    lbVersion->setText(lang("Account", 26));
    lbFullName->setText(lang("Account", 3));
    lbBirthday->setText(lang("Account", 4));
    lbContacts->setText(lang("Account", 5));
    lbWork->setText(lang("Account", 11));
    lbNotes->setText(lang("Account", 12));
    lbWait->setText(lang("System", 2));
    // showEvent centres this label by its width, so the size has to follow the new text.
    lbWait->adjustSize();
    btClose->setText(lang("Buttons", 5));
    nCopyPicture->setText(lang("Buttons", 31));
    nSavePictureAs->setText(lang("Buttons", 32));
    miCopy->setText(lang("Buttons", 28));
    miCopyLink->setText(lang("Buttons", 25));
    miSelectAll->setText(lang("Buttons", 30));
}

QString TfUserInfo::PhotoAreaText() const { return PhotoImage ? QString() : pPhotoBorders->text(); }

void TfUserInfo::photoAreaText(const QString& text)
{
    // ShowPhoto shrinks the frame to the size of the picture; a message needs the whole block
    // again.
    pPhotoBorders->setGeometry(0, 0, pPhotoBlock->width(), pPhotoBlock->height());
    pPhotoBorders->setText(text);
}

// Replaces the whole content of a view; an empty text just empties it. Without links the text goes
// in as plain text, so markup is not interpreted.
void TfUserInfo::setViewText(RichView* view, const QString& text)
{
    // The main window's sheet holds the markup styles; it may be made after this form.
    RVStyle* shared = links_ ? ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::UserInformation) : nullptr;
    if (shared && view->Style() != shared)
        view->SetStyle(shared);
    view->Clear();
    if (!text.isEmpty()) {
        // Users write their contacts, work and notes with chat markup: tags and links work here.
        if (links_)
            ChatRenderingOf(*links_).AddMarkupText(text, *view, false, 0, QString(), QString());
        else
            view->AddText(text, 0, 0);
    }
    // RichView lays out its items only when formatted, so this is also needed after clearing
    // without adding anything.
    view->Format();
}

// First half of a showing: leaves only the wait text visible until ShowProfile brings the blocks
// back. The name and address are filled in here already, as ShowProfile does not set them.
void TfUserInfo::Prepare(const QString& name, const QString& address)
{
    pLeftBlock->hide();
    pClientBlock->hide();
    lbWait->show();
    // Nothing of the user shown before may stay: his photo and profile go before the next one
    // arrives.
    ClearPhoto();
    PhotoStream.clear();
    photoAreaText(QString());
    eVersion->clear();
    eFullName->clear();
    eBirthday->clear();
    setViewText(rvContacts, QString());
    setViewText(rvWork, QString());
    setViewText(rvNotes, QString());

    eIP->setText(address);
    eLogin->setText(name);
    RequestedName = name;
    QString shown = name;
    const int group = UserGroups.FindGroupOfMember(name);
    // A negative index means that the name is in no group. A member "user1" of the group "Sales"
    // appears in the title as "user1 (Sales)", any other just as "user1".
    if (group >= 0)
        shown = name + QStringLiteral(" (") + UserGroups.Group(group).Name + QLatin1Char(')');
    setWindowTitle(PlainTitle(ReplaceFirst(LangString(QStringLiteral("Account"), 13), QStringLiteral("%NAME%"), shown)));
}

// Second half of a showing. It does not compare name with RequestedName, so that test is up to the
// caller; name only decides whether the photo is the own one and whose photo is requested.
void TfUserInfo::ShowProfile(const QString& version, const QByteArray& profile, const QString& name)
{
    eVersion->setText(version.isEmpty() ? LangString(QStringLiteral("General"), 52) : version);
    auto showBlocks = [this] {
        lbWait->hide();
        pLeftBlock->show();
        pClientBlock->show();
    };
    // The Cut functions take values off the front of this copy, while profile stays whole for the
    // test for emptiness below.
    QByteArray rest = profile;
    bool broken = false;
    if (!rest.isEmpty()) {
        // The first byte holds flags, and bit 0 says that the remainder is compressed: with 1 it
        // is inflated first, with 0 it is read as it stands.
        const int flags = CutByte(rest);
        if (flags & 1) {
            // The wrapper caps inflation at 64 MiB and answers "0" for a broken or oversized
            // stream.
            const QByteArray inflated = DecompressString(rest);
            broken = inflated == QByteArrayLiteral("0");
            rest = broken ? QByteArray() : inflated;
        }
    }
    // No profile and an unreadable one end alike: empty fields and a message in the photo area.
    // The blocks still have to be shown, or the wait text would stay for good.
    if (profile.isEmpty() || broken) {
        ClearPhoto();
        photoAreaText(LangString(QStringLiteral("Account"), 1));
        eFullName->clear();
        eBirthday->clear();
        setViewText(rvContacts, QString());
        setViewText(rvWork, QString());
        setViewText(rvNotes, QString());
        showBlocks();
        return;
    }
    // Each call removes what it returns, so the order of these six reads is the layout of the
    // record. Swapping two of them would put values into the wrong fields and misread the rest.
    const QByteArray digest = CutStringA8(rest);
    eFullName->setText(CutStringW8(rest));
    eBirthday->setText(CutStringW8(rest));
    setViewText(rvContacts, CutStringW16(rest));
    setViewText(rvWork, CutStringW16(rest));
    setViewText(rvNotes, CutStringW16(rest));

    if (digest.isEmpty()) {
        ClearPhoto();
        // An empty digest means that the account has no photo, so neither the cache nor the server
        // is asked.
        photoAreaText(LangString(QStringLiteral("Account"), 1));
    } else if (name == Accounts.CurrentLogin && !Accounts.CurrentLogin.isEmpty()) {
        if (!Accounts.Photo.isEmpty())
            ShowPhoto(Accounts.Photo, true);
    } else {
        // The digest as lower-case hex names the cached file, so a changed photo gets a new name
        // and the old file is not taken for it.
        const QByteArray key = BinToHex16(digest).toLower();
        bool shown = false;
        if (FileOrFolderExists(CacheFolder() + QString::fromLatin1(key) + QStringLiteral(".hvpic"))) {
            QByteArray bytes;
            LoadCachedFile(bytes, key, QStringLiteral("hvpic"));
            // Passes false because the bytes come from the cache and need not be stored there
            // again.
            shown = !bytes.isEmpty() && ShowPhoto(bytes, false);
            // A cached photo that cannot be shown is dropped and fetched again, rather than
            // leaving the area empty for every later opening.
            if (!shown)
                dropCachedPhoto(key);
        }
        if (!shown) {
            // Also runs after a cached photo failed, and then replaces the message ShowPhoto left
            // with the one for a photo being waited for.
            ClearPhoto();
            photoAreaText(LangString(QStringLiteral("Account"), 2));
            if (links_)
                ServerLinkOf(*links_).SendPacket(211, PackStringW8(name));
        }
    }
    // The texts become visible without waiting for a requested photo.
    showBlocks();
}

// Takes the picture with its leading kind byte. The previous photo goes first, so each failure
// ends with a message and no picture; the frame is fitted to the photo only on success.
bool TfUserInfo::ShowPhoto(const QByteArray& photo, bool store)
{
    ClearPhoto();
    if (photo.isEmpty()) {
        photoAreaText(LangString(QStringLiteral("General"), 52));
        return false;
    }
    const QString ext = PictureKindToExtension(quint8(photo.at(0)));
    // Only JPEG and GIF are accepted, and the bytes must pass the check against their kind byte
    // before they are stored or loaded.
    if ((ext != QLatin1String("jpg") && ext != QLatin1String("gif")) || !VerifyKindedPictureBytes(photo)) {
        photoAreaText(LangString(QStringLiteral("Account"), 1));
        return false;
    }
    // Stored whole, kind byte included, because ShowProfile hands cached bytes back to this
    // method, which expects that byte in front.
    if (store)
        StoreCachedFile(photo, MD5Hex(photo), QStringLiteral("hvpic"));
    PhotoStream = photo.mid(1);
    CreatePhotoImage();
    // Stays hidden until size and position are final, so it is not seen in the wrong place.
    PhotoImage->hide();
    if (!LoadImageFromKindedBytes(PhotoImage, photo, true)) {
        ClearPhoto();
        PhotoStream.clear();
        photoAreaText(LangString(QStringLiteral("Account"), 1));
        return false;
    }
    int w = PhotoImage->PictureWidth();
    int h = PhotoImage->PictureHeight();
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The width taken by both frame edges together; it is taken off the block's size and later
    // added to the picture's.
    const int border = pPhotoBorders->width() - pPhotoBorders->contentsRect().width();
    // Only photos that reach 300 by 400 on one side grow on a scaled screen, and height decides if
    // both do. With a block 604 high and a border of 4, nh is 600 and a photo of 200 by 400
    // becomes 300 by 600. Adding 0.5 rounds to the nearest pixel.
    if (scale > 1 && (w >= 300 || h >= 400)) {
        if (h >= 400) {
            const int nh = pPhotoBlock->height() - border;
            w = int(double(w) * nh / 400 + 0.5);
            h = nh;
        } else {
            const int nw = pPhotoBlock->width() - border;
            h = int(double(h) * nw / 300 + 0.5);
            w = nw;
        }
        ResizeImagePicture(PhotoImage, w, h);
    }
    pPhotoBorders->setText(QString());
    PhotoImage->move(pPhotoBorders->contentsRect().topLeft());
    PhotoImage->resize(w, h);
    const int pw = w + border;
    const int ph = h + border;
    // The frame encloses the picture and is centred in the block. With a block 304 wide, a photo
    // of 100 and a border of 4, pw is 104 and the left edge is 152 - 52 = 100.
    pPhotoBorders->setGeometry(pPhotoBlock->width() / 2 - pw / 2, pPhotoBlock->height() / 2 - ph / 2, pw, ph);
    PhotoImage->show();
    return true;
}

// Overwrites the pointer without deleting, so ClearPhoto has to come first, as in ShowPhoto. The
// frame label is the image's parent, which makes it move along with the frame.
void TfUserInfo::CreatePhotoImage()
{
    PhotoImage = new TImage(pPhotoBorders);
    PhotoImage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PhotoImage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmPhoto->popup(PhotoImage->mapToGlobal(at)); });
}

// May be called with no photo, as deleting null does nothing. The pointer is reset because other
// methods take it as the sign that a photo is shown. PhotoStream is left alone; callers that want
// it gone clear it themselves.
void TfUserInfo::ClearPhoto()
{
    delete PhotoImage;
    PhotoImage = nullptr;
    pPhotoBorders->update();
}

void TfUserInfo::btCloseClick() { close(); }

void TfUserInfo::nCopyPictureClick()
{
    if (PhotoImage && !PhotoImage->PictureImage().isNull())
        QApplication::clipboard()->setImage(PhotoImage->PictureImage());
}

QString TfUserInfo::nSavePictureAsClick()
{
    if (!PhotoImage)
        return QString();
    // The loaded graphic's class decides the filter and extension. An unlisted class leaves ext
    // empty, and then nothing is written.
    const QString cls = PhotoImage->GraphicClassName();
    QString filter;
    QString ext;
    if (cls == QLatin1String("tjpegimage")) {
        filter = QStringLiteral("JPEG Image (*.jpg)");
        ext = QStringLiteral("jpg");
    } else if (cls == QLatin1String("tbmpimage") || cls == QLatin1String("tbitmap")) {
        filter = QStringLiteral("BMP Image (*.bmp)");
        ext = QStringLiteral("bmp");
    } else if (cls == QLatin1String("tgifimage")) {
        filter = QStringLiteral("GIF Image (*.gif)");
        ext = QStringLiteral("gif");
    } else if (cls == QLatin1String("tpngimage")) {
        filter = QStringLiteral("PNG Image (*.png)");
        ext = QStringLiteral("png");
    }
    QString file = ChooseFileToSave(this, QString(), chooserfolder::StartFolder(), filter);
    chooserfolder::RememberFile(file);
    if (file.isEmpty() || ext.isEmpty())
        return QString();
    // The extension is appended, not exchanged: for a JPEG, "me" becomes "me.jpg" and "me.png"
    // becomes "me.png.jpg".
    if (GetNormalisedExtension(QFileInfo(file).fileName()) != ext)
        file += QLatin1Char('.') + ext;
    // Writes the bytes as received, so the file keeps the original size even if the picture was
    // enlarged for the screen.
    if (!SaveUserFile(file, PhotoStream))
        return QString();
    return file;
}

void TfUserInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lbWait->move(width() / 2 - lbWait->width() / 2, height() / 2 - lbWait->height() / 2);
}

void TfUserInfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btClose->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing by button, Escape or title bar ends here. The window object lives on for the next
// account, so its content is dropped now instead of staying in memory.
void TfUserInfo::done(int result)
{
    UserInfoClickedTarget.clear();
    setViewText(rvContacts, QString());
    setViewText(rvWork, QString());
    setViewText(rvNotes, QString());
    PhotoStream.clear();
    ClearPhoto();
    QDialog::done(result);
}

// A link target matches none of the letters and gives null, on which the copy and select-all
// actions do nothing.
RichView* TfUserInfo::clickedView() const
{
    if (UserInfoClickedTarget == QLatin1String("C"))
        return rvContacts;
    if (UserInfoClickedTarget == QLatin1String("W"))
        return rvWork;
    if (UserInfoClickedTarget == QLatin1String("N"))
        return rvNotes;
    return nullptr;
}

void TfUserInfo::miCopyClick()
{
    if (RichView* v = clickedView())
        v->CopyDef();
}

// The link menu opens only after the target was put into the global, so that text can be copied as
// it is.
void TfUserInfo::miCopyLinkClick() { QApplication::clipboard()->setText(UserInfoClickedTarget); }

void TfUserInfo::miSelectAllClick()
{
    if (RichView* v = clickedView()) {
        v->SelectAll();
        v->viewport()->update();
    }
}

QString TfUserInfo::rvContactsItemHint(RichView* view, int item) const
{
    const QString target = linkTargetOf(*view, item);
    if (target.isEmpty() || !links_)
        return QString();
    return ChatLinesOf(*links_).DescribeInternalLink(target);
}

void TfUserInfo::rvContactsJump(RichView* view, int item)
{
    const QString target = linkTargetOf(*view, item);
    if (!target.isEmpty() && links_)
        ChatLinesOf(*links_).FollowInternalLink(target, 1);
}

QMenu* TfUserInfo::rvContactsRVMouseDown(RichView* view, Qt::MouseButton button, int item, int offset,
                                         const QPoint& globalPos)
{
    if (button != Qt::RightButton)
        return nullptr;
    // The view's letter is set first and replaced by the target only if the link menu is chosen.
    UserInfoClickedTarget = view == rvContacts ? QStringLiteral("C") : view == rvWork ? QStringLiteral("W")
                                                                                      : QStringLiteral("N");
    QMenu* menu = pmSelectAll;
    // A selection under the pointer wins over a link: a right click on a selected link offers to
    // copy the selection, not the link.
    if (view->SelectionExists() && view->ValidItem(item) && view->SelectionContainsPoint(item, offset)) {
        menu = pmSelected;
    } else {
        const QString target = linkTargetOf(*view, item);
        if (!target.isEmpty()) {
            UserInfoClickedTarget = target;
            menu = pmHyperlink;
        }
    }
    // popup returns at once, before an action is picked; that is why the clicked place is kept in
    // a global and not in a local variable.
    menu->popup(globalPos);
    return menu;
}

void TfUserInfo::rvContactsKeyDown(RichView* view, QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+A does not select.
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        view->SelectAll();
        view->viewport()->update();
    }
}
