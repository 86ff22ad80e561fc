/*
 * Edits the profile of the account in use, working on copies until OK. LoadProfile fills the
 * controls from the shared Accounts object and has to run before each showing, since closing the
 * window drops the edited photo. A chosen picture goes through LoadPhotoFile and PreparePhoto into
 * EditorPhoto, then showPhoto draws it and photoCaption brings the panel and the clear button into
 * line. btOKClick writes the fields back to Accounts, sends and saves them, and asks the server
 * separately for a changed gender.
 */
#include "client/accounts/TfSetupProfiles.h"
#include "client/foundation/text/ChooserFolder.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "client/accounts/TfUserPhotoAdvanced.h"
#include "client/accounts/hvAccounts.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatLines.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"
#include "client/shell/hvGraphics.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfSetupProfiles, fSetupProfiles);

namespace {

QPlainTextEdit* memo(QWidget* parent, int x, int y, int w, int h)
{
    auto* m = new QPlainTextEdit(parent);
    m->setGeometry(x, y, w, h);
    // A scroll bar that is there from the start keeps the lines from wrapping anew when the text
    // outgrows the box.
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

}  // namespace

TfSetupProfiles::TfSetupProfiles(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fSetupProfiles"));
    setFixedSize(794, 560);
    rbMale1 = new QRadioButton(this);
    rbMale1->setGeometry(16, 16, 140, 20);
    // Radio buttons with the same parent exclude each other, so ticking one here or in LoadProfile
    // unticks the other.
    rbMale1->setChecked(true);
    rbFemale1 = new QRadioButton(this);
    rbFemale1->setGeometry(170, 16, 140, 20);
    Panel4 = new QLabel(this);
    Panel4->setTextFormat(Qt::PlainText);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // Four pixels more each way than the largest prepared JPEG, 300 x 400, to leave room for the
    // frame.
    Panel4->setGeometry(8, 48, 304, 404);
    Panel4->setFrameShape(QFrame::Box);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setWordWrap(true);
    imPhoto = new TImage(Panel4);
    imPhoto->hide();
    btLoadPhoto = new QPushButton(this);
    btLoadPhoto->setGeometry(8, 458, 150, 25);
    btClearPhoto = new QPushButton(this);
    btClearPhoto->setGeometry(162, 458, 150, 25);
    lbFullName = new QLabel(this);
    lbFullName->setTextFormat(Qt::PlainText);
    lbFullName->setGeometry(328, 48, 450, 16);
    eFullName = new QLineEdit(this);
    eFullName->setGeometry(328, 64, 450, 21);
    // The limits of the two line fields, 50 and 25, are the same as the cuts in btOKClick; change
    // them together. The memos' 350 and 1000 below are paired in the same way.
    eFullName->setMaxLength(50);
    lbBirthday = new QLabel(this);
    lbBirthday->setTextFormat(Qt::PlainText);
    lbBirthday->setGeometry(328, 92, 450, 16);
    eBirthday = new QLineEdit(this);
    eBirthday->setGeometry(328, 108, 450, 21);
    eBirthday->setMaxLength(25);
    lbContacts = new QLabel(this);
    lbContacts->setTextFormat(Qt::PlainText);
    lbContacts->setGeometry(328, 136, 450, 16);
    mContacts = memo(this, 328, 152, 450, 90);
    lbWork = new QLabel(this);
    lbWork->setTextFormat(Qt::PlainText);
    lbWork->setGeometry(328, 248, 450, 16);
    mWork = memo(this, 328, 264, 450, 90);
    lbNotes = new QLabel(this);
    lbNotes->setTextFormat(Qt::PlainText);
    lbNotes->setGeometry(328, 360, 450, 16);
    mNotes = memo(this, 328, 376, 450, 140);
    CreateConfirmCancel(this, btOK, btCancel, 628, 527);
    // Keeps Enter from pressing a photo button as the dialog's default button.
    for (QPushButton* b : {btLoadPhoto, btClearPhoto})
        b->setAutoDefault(false);
    // The memos' length limits hold as the user types.
    auto limit = [](QPlainTextEdit* m, int max) {
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m, max] {
            const QString t = m->toPlainText();
            if (t.size() > max) {
                // setPlainText sends textChanged again, but the nested call finds exactly max
                // characters and stops. Pasting up to 353 characters into a 350 memo drops the
                // last three. The call also moves the cursor to the start, hence the jump to the
                // end, and it empties the undo history.
                m->setPlainText(t.left(max));
                m->moveCursor(QTextCursor::End);
            }
        });
    };
    limit(mContacts, 350);
    limit(mWork, 350);
    limit(mNotes, 1000);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btLoadPhoto, &QPushButton::clicked, this, [this] { btLoadPhotoClick(); });
    connect(btClearPhoto, &QPushButton::clicked, this, [this] { btClearPhotoClick(); });

    im2 = new QLabel(this);
    im2->setTextFormat(Qt::PlainText);
    im2->setGeometry(150, 18, 16, 16);
    if2 = new QLabel(this);
    if2->setTextFormat(Qt::PlainText);
    if2->setGeometry(304, 18, 16, 16);
    for (QLabel* picture : {im2, if2}) {
        picture->setScaledContents(false);
        // QLabel has no clicked signal, so eventFilter picks the clicks on the two pictures out of
        // their mouse events.
        picture->installEventFilter(this);
    }
    // The memos take chat markup, so they get the markup menu of every text input (plain mode).
    pmContacts = std::make_unique<hvPopupMenuInputText>();
    pmWork = std::make_unique<hvPopupMenuInputText>();
    pmNotes = std::make_unique<hvPopupMenuInputText>();
    const std::pair<hvPopupMenuInputText*, QPlainTextEdit*> menus[3] = {
        {pmContacts.get(), mContacts}, {pmWork.get(), mWork}, {pmNotes.get(), mNotes}};
    for (const auto& [menu, memo] : menus) {
        // The caption and the spelling setting are looked up when the menu asks for them, so later
        // changes of either are seen.
        menu->ButtonText = [](int n) { return LangString(QStringLiteral("Buttons"), n); };
        menu->SpellcheckOn = [this] { return links_ && MainSettingsOf(*links_).Values().SpellcheckEnabled; };
        menu->Attach(this, nullptr, memo);
    }
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btClearPhoto->setObjectName(QStringLiteral("btClearPhoto"));
    btLoadPhoto->setObjectName(QStringLiteral("btLoadPhoto"));
    lbContacts->setObjectName(QStringLiteral("lbContacts"));
    lbWork->setObjectName(QStringLiteral("lbWork"));
    lbNotes->setObjectName(QStringLiteral("lbNotes"));
    eFullName->setObjectName(QStringLiteral("eFullName"));
    eBirthday->setObjectName(QStringLiteral("eBirthday"));
    lbFullName->setObjectName(QStringLiteral("eFullName_label"));
    lbBirthday->setObjectName(QStringLiteral("eBirthday_label"));
    // Needs the controls and menus made above, so it ends the constructor.
    ApplyLanguage();
}

TfSetupProfiles::~TfSetupProfiles()
{
    // The memos are child widgets and are destroyed after this body and after the menu members.
    // Detaching here happens while both the menus and the memos still exist.
    for (hvPopupMenuInputText* menu : {pmContacts.get(), pmWork.get(), pmNotes.get()})
        menu->Detach();
    if (fSetupProfiles == this)
        fSetupProfiles = nullptr;
}

void TfSetupProfiles::ApplyLanguage()
{
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    rbMale1->setText(lang("Account", 18));
    rbFemale1->setText(lang("Account", 19));
    btLoadPhoto->setText(lang("Account", 22));
    btClearPhoto->setText(lang("Account", 23));
    lbFullName->setText(lang("Account", 3));
    lbBirthday->setText(lang("Account", 4));
    lbContacts->setText(lang("Account", 5));
    lbWork->setText(lang("Account", 11));
    lbNotes->setText(lang("Account", 12));
    btOK->setText(lang("Buttons", 3));
    btCancel->setText(lang("Buttons", 4));
    for (hvPopupMenuInputText* menu : {pmContacts.get(), pmWork.get(), pmNotes.get()})
        if (menu)
            menu->ApplyLanguage();
}

double TfSetupProfiles::screenScale() const { return links_ ? FormFactsOf(*links_).ScreenScale : 1.0; }

// Draws the two gender icons at the screen scale and places them. It runs at each showing, so
// captions changed by ApplyLanguage and a changed scale are taken in.
void TfSetupProfiles::loadGenderPictures()
{
    // The graphic packs are loaded early in the start-up; without them there is nothing to ask.
    if (MainGraphics.ProgramFolder.isEmpty())
        return;
    const double scale = screenScale();
    // 16 pixels at scale 1, 24 at scale 1.5.
    const int side = int(16 * scale);
    QLabel* const pictures[2] = {im2, if2};
    const char* const names[2] = {"Male", "Female"};
    for (int i = 0; i < 2; ++i) {
        const QImage png = MainGraphics.GetPng(QStringLiteral("UserIcons"), QLatin1String(names[i]));
        QLabel* label = pictures[i];
        label->setPixmap(QPixmap::fromImage(png.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        // Each picture stands right after its button's caption.
        const QRadioButton* button = i == 0 ? rbMale1 : rbFemale1;
        // sizeHint gives the room the caption needs, while the button's own width is fixed at 140.
        // Vertically the icon is centred on the button: at scale 1 that is 16 + 10 - 8 = 18, the
        // place the constructor gave it.
        label->setGeometry(button->x() + button->sizeHint().width() + 4,
                           button->y() + button->height() / 2 - side / 2, side, side);
    }
}

void TfSetupProfiles::im2Click() { rbMale1->setChecked(true); }
void TfSetupProfiles::if2Click() { rbFemale1->setChecked(true); }

bool TfSetupProfiles::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as only mouse events may be read as QMouseEvent. A
    // handled click ends here; everything else goes on to QDialog.
    if ((watched == im2 || watched == if2) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == im2)
            im2Click();
        else
            if2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Derives the clear button and the panel's text from EditorPhoto, so it has to follow each change
// of it. LoadProfile leaves that call to showEvent.
void TfSetupProfiles::photoCaption()
{
    btClearPhoto->setEnabled(!EditorPhoto.isEmpty());
    Panel4->setText(EditorPhoto.isEmpty() ? LangString(QStringLiteral("Account"), 1) : QString());
}

// Decodes a stored photo into the panel and centres it. On failure it hides the picture and
// returns false, but does not touch EditorPhoto; keeping that in step is left to the callers.
bool TfSetupProfiles::showPhoto(const QByteArray& photo)
{
    if (!LoadImageFromKindedBytes(imPhoto, photo, true)) {
        imPhoto->hide();
        return false;
    }
    int w = imPhoto->PictureWidth();
    int h = imPhoto->PictureHeight();
    const double scale = screenScale();
    const QRect client = Panel4->contentsRect();
    // Only a photo that fills the 300 x 400 limit in one direction grows with the screen; smaller
    // ones keep their own size.
    if (scale > 1.0 && (w >= 300 || h >= 400)) {
        if (h >= 400) {
            // 0.0025 is 1/400, so the width grows by the same factor as the height. In a panel of
            // 450 x 600 a 300 x 400 photo becomes 450 x 600, and in the branch below a 300 x 200
            // one becomes 450 x 300.
            w = RoundHalfUp(w * client.height() * 0.0025);
            h = client.height();
        } else {
            h = RoundHalfUp(double(h) * client.width() / 300);
            w = client.width();
        }
        ResizeImagePicture(imPhoto, w, h);
    }
    imPhoto->resize(w, h);
    imPhoto->move(client.x() + client.width() / 2 - w / 2, client.y() + client.height() / 2 - h / 2);
    imPhoto->show();
    return true;
}

void TfSetupProfiles::LoadProfile()
{
    // Cleared with each load, so a caller that wants the notice has to set the flag after this
    // call.
    ShowNoticeOnActivate = false;
    (Accounts.IsCurrentFemale() ? rbFemale1 : rbMale1)->setChecked(true);
    EditorPhoto.clear();
    imPhoto->hide();
    // EditorPhoto takes the stored photo only when it could be drawn, so the clear button and the
    // panel's text agree with what is seen.
    if (!Accounts.Photo.isEmpty() && showPhoto(Accounts.Photo))
        EditorPhoto = Accounts.Photo;
    eFullName->setText(Accounts.FullName);
    eBirthday->setText(Accounts.Birthday);
    mContacts->setPlainText(Accounts.Contacts);
    mWork->setPlainText(Accounts.Work);
    mNotes->setPlainText(Accounts.Notes);
}

void TfSetupProfiles::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With no account in use the title is made from an empty string; otherwise the login takes the
    // place of %NAME%.
    setWindowTitle(PlainTitle(Accounts.CurrentIndex < 0
                       ? QString()
                       : ReplaceFirst(LangString(QStringLiteral("Account"), 0), QStringLiteral("%NAME%"), Accounts.CurrentLogin)));
    photoCaption();
    loadGenderPictures();
}

void TfSetupProfiles::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The notice is shown once per opening: the box itself takes the activation away, and
    // closing it activates the editor again, which would otherwise show the box for ever.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ShowNoticeOnActivate) {
        // Cleared before the box opens, because activation changes arrive here again while it is
        // up.
        ShowNoticeOnActivate = false;
        ShowMessageBox(LangString(QStringLiteral("System"), 10), mbIconInformation, mbButtonsOK);
    }
}

// Turns picture bytes into the form kept in EditorPhoto and Accounts.Photo. JPEG, BMP and PNG are
// decoded, brought within 300 x 400 and encoded anew as JPEG behind a byte 1; a GIF keeps its
// bytes behind a byte 0. An empty result stands for bytes that cannot be read, a cancelled crop, a
// picture too large to store or an unknown kind.
QByteArray TfSetupProfiles::PreparePhoto(const QByteArray& bytes, int kind, bool quiet, QWidget* owner)
{
    const QString e = PictureKindToExtension(kind);
    if (e == QLatin1String("jpg") || e == QLatin1String("bmp") || e == QLatin1String("png")) {
        QImage bitmap;
        if (e == QLatin1String("jpg")) {
            if (!DecodeImageToBitmap(bytes, bitmap, true))
                return {};
        } else if (e == QLatin1String("png")) {
            QImage png;
            if (!LoadPngFromBytes(bytes, png))
                return {};
            // Transparent parts become white.
            bitmap = QImage(png.size(), QImage::Format_RGB32);
            // JPEG has no transparency, so the PNG is painted over a filled background; a new
            // QImage holds undefined pixels until it is filled.
            bitmap.fill(Qt::white);
            QPainter p(&bitmap);
            p.drawImage(0, 0, png);
        } else if (!LoadBitmapFromBytes(bytes, bitmap)) {
            return {};
        }
        bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
        if (bitmap.width() > 300 || bitmap.height() > 400) {
            if (quiet) {
                // The smaller ratio makes both sides fit: 1200 x 800 gives min(0.25, 0.5) = 0.25
                // and so 300 x 200. Cutting the fraction keeps the result within the limit, and
                // qMax saves very thin pictures: 3000 x 5 would otherwise end with a height of 0.
                const double f = qMin(300.0 / bitmap.width(), 400.0 / bitmap.height());
                bitmap = bitmap.scaled(qMax(1, int(bitmap.width() * f)), qMax(1, int(bitmap.height() * f)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            } else if (!fUserPhotoAdvanced.Get() || !fUserPhotoAdvanced->Execute(bitmap, owner)) {
                return {};
            }
        }
        QByteArray jpeg;
        if (!EncodeJpegWithinSize(bitmap, jpeg, kMaxPhotoBytes))
            return {};
        return ByteToBin(1) + jpeg;
    }
    if (e == QLatin1String("gif")) {
        // The GIF is checked but neither scaled nor cropped, so its size in bytes is the only
        // limit applied here.
        if (!VerifyPictureBytes(kind, bytes))
            return {};
        // The limit is for the picture alone: a GIF of exactly 81920 bytes passes and is stored as
        // 81921 with its kind byte.
        if (bytes.size() <= kMaxPhotoBytes)
            return ByteToBin(0) + bytes;
        if (!quiet)
            ShowMessageBox(LangString(QStringLiteral("Account"), 27), mbIconInformation, mbButtonsOK);
        return {};
    }
    return {};
}

void TfSetupProfiles::LoadPhotoFile(const QString& file)
{
    // The extension decides before the file is read, and it also chooses the decoder in
    // PreparePhoto.
    const QString ext = GetNormalisedExtension(QFileInfo(file).fileName());
    if (ext != QLatin1String("gif") && ext != QLatin1String("bmp") && ext != QLatin1String("png") &&
        ext != QLatin1String("jpg"))
        return;
    const QByteArray bytes = ReadFileBytes(file);
    if (bytes.isEmpty())
        return;
    const QByteArray photo = PreparePhoto(bytes, ExtensionToPictureKind(ext), false, this);
    // Up to here a refusal leaves the photo being edited and its picture as they were.
    if (photo.isEmpty())
        return;
    EditorPhoto = photo;
    // showPhoto has already hidden the previous picture when it fails, so the bytes are dropped
    // too and the panel falls back to its text.
    if (!showPhoto(photo))
        EditorPhoto.clear();
    photoCaption();
}

void TfSetupProfiles::btLoadPhotoClick()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), chooserfolder::StartFolder(),
        QStringLiteral("All (*.jpg *.jpeg *.bmp *.gif *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                       "Bitmaps (*.bmp);;GIF Image (*.gif);;PNG Image (*.png)"));
    chooserfolder::RememberFile(file);
    // A cancelled file dialog gives an empty name and changes nothing in the editor.
    if (!file.isEmpty())
        LoadPhotoFile(file);
}

void TfSetupProfiles::btClearPhotoClick()
{
    imPhoto->hide();
    // Clears the edited copy only; the account keeps its photo until OK.
    EditorPhoto.clear();
    photoCaption();
}

void TfSetupProfiles::btOKClick()
{
    // Trimmed exactly as the account's loader trims them, so the profile's digest is the same
    // after a restart and the profile is not sent again for nothing.
    Accounts.FullName = TrimBlanksAndControls(eFullName->text().left(50));
    Accounts.Birthday = TrimBlanksAndControls(eBirthday->text().left(25));
    Accounts.Contacts = TrimBlanksAndControls(mContacts->toPlainText().left(350));
    Accounts.Work = TrimBlanksAndControls(mWork->toPlainText().left(350));
    Accounts.Notes = TrimBlanksAndControls(mNotes->toPlainText().left(1000));
    // An empty EditorPhoto removes the account's photo. The copy has to be taken before the window
    // closes, because done() empties EditorPhoto.
    Accounts.Photo = EditorPhoto;
    Accounts.SendProfileInfo();
    Accounts.SaveAccountData();
    const bool female = !rbMale1->isChecked();
    // The gender is not written to Accounts here. It is sent as a request, and only when the
    // choice differs from the current one and there are links to send it through.
    if (female != Accounts.IsCurrentFemale() && links_) {
        // A true answer ends the method before the request is sent and leaves the editor open; the
        // fields above are already stored and sent by then.
        if (ChatLinesOf(*links_).CheckActionRate(0))
            return;
        // The packet's body is a single byte, 1 for female and 0 for male.
        ServerLinkOf(*links_).SendPacket(222, ByteToBin(female ? 1 : 0));
        // Only the name panel waits for the server's answer; the state menu stays usable.
        AccountPanelsOf(*links_).SetNamePanelEnabled(false);
    }
    btCancelClick();
}

// Also the last step of OK. close() on a visible dialog leads through reject() to done(), where
// the edited photo is dropped.
void TfSetupProfiles::btCancelClick() { close(); }

void TfSetupProfiles::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the memos; it never closes the editor.
    if (!HandleCancelKeyKeepingEnter(event, btCancel))
        QDialog::keyPressEvent(event);
}

void TfSetupProfiles::done(int result)
{
    // Accepting, rejecting and closing the visible window all pass through here. After it
    // EditorPhoto is empty, so showing the editor again without LoadProfile would make OK store no
    // photo.
    EditorPhoto.clear();
    QDialog::done(result);
}
