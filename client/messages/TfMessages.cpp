/*
 * Shows the received messages one at a time, with sender, date, attachments, text and picture. The
 * list lives in ReceivedMessages, whose Current index says which message is on show: paging moves
 * Current and calls ShowCurrent, which rebuilds the header, body and buttons from it.
 * ReceivedMessageStore reports new messages and a cleared list by signals. Closing, answering or
 * moving a message to the private chat removes it, and the window closes with the last one. Its
 * own close request is told from the user's by MessagesClosing.
 */
#include "client/messages/TfMessages.h"
#include "client/parts/Links.h"
#include "client/messages/MessageWindowShared.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/dialogs/SaveUserFile.h"

#include "client/composer/ChatFileStore.h"
#include "client/chat/ChatStores.h"
#include "client/composer/LinkFollowing.h"
#include "client/chat/files/FileCache.h"
#include "client/chat/files/VclTime.h"
#include "client/model/hvChatUsers.h"
#include "client/composer/hvComposer.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/parts/FormFacts.h"
#include "client/parts/TransferWindow.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/parts/LanguageTexts.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/Session.h"
#include "client/parts/MainWindowShell.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LanguageBindings.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/messages/TfSendMessages.h"
#include "client/model/hvMesVis.h"
#include "client/shell/DesktopOpen.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "client/contacts/UserMenu.h"
#include "client/foundation/text/WindowPlacement.h"
#include "richview/RVAccessible.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "platform/AccessibleRoles.h"
#include "platform/PlainText.h"
#include "client/parts/ChatInput.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include <cmath>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfMessages, fMessages);

namespace {

// Looks a text up in the language tables. Without links_ it gives an empty string, so the window
// can be built and laid out with blank captions.
QString lang(const hvLinks* links, int index, const QString& section = QStringLiteral("Messages"))
{
    return links ? links->languageTexts().GetLangString(section, index) : QString();
}

// Replaces the first occurrence only and does not look at the inserted text again, so a sender
// whose name contains "%NAME%" appears with that name as it is.
QString replaced(QString text, const QString& what, const QString& with)
{
    const int at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
    return text;
}

// A message from the server itself can be read but not answered.
bool isServerSender(const QString& sender)
{
    // Compares the first 15 characters, so a longer name that begins with ServerSenderName counts
    // too, while a name of 14 characters or fewer never does.
    return sender.size() > 14 && sender.left(15) == ServerSenderName;
}

}  // namespace

// Builds the widgets and menus first, then connects them, and touches the message list last,
// because ShowCurrent and UpdateNavigation use nearly all of these members.
TfMessages::TfMessages(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fMessages"));
    setWindowFlag(Qt::Window, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pOsn1 = new QWidget(this);
    pOsn1->setObjectName(QStringLiteral("pOsn1"));
    imSenderIcon = new QLabel(pOsn1);
    imSenderIcon->setTextFormat(Qt::PlainText);
    imSenderIcon->setObjectName(QStringLiteral("imSenderIcon"));
    lbSenderName = new QLabel(pOsn1);
    lbSenderName->setObjectName(QStringLiteral("lbSenderName"));
    // The name is chosen by another user. With QLabel's automatic format, a name that looks like
    // HTML would be drawn as markup.
    lbSenderName->setTextFormat(Qt::PlainText);
    lbDateTime = new QLabel(pOsn1);
    lbDateTime->setTextFormat(Qt::PlainText);
    lbDateTime->setObjectName(QStringLiteral("lbDateTime"));
    rvMes = new RichView(pOsn1);
    rvMes->setObjectName(QStringLiteral("rvMes"));
    // The messages' sheet of the main window: its styles are the ones the markup renderer
    // writes (bold, colours, links), and it carries the chat font.
    if (RVStyle* sheet = links_ ? links_->chatRendering().StyleSheet(ChatStyleSheet::Messages) : nullptr)
        rvMes->SetStyle(sheet);
    outer->addWidget(pOsn1, 1);

    pOsn2 = new QWidget(this);
    pOsn2->setObjectName(QStringLiteral("pOsn2"));
    auto* bar = new QHBoxLayout(pOsn2);
    auto button = [this](const char* name) {
        auto* b = new QPushButton(pOsn2);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btLastFast = button("btLastFast");
    btLast = button("btLast");
    btNext = button("btNext");
    btNextFast = button("btNextFast");
    btAdditionalOptions = button("btAdditionalOptions");
    btReply = button("btReply");
    btCloseMes = button("btCloseMes");
    btLastFast->setText(QStringLiteral("|<"));
    btNextFast->setText(QStringLiteral(">|"));
    btAdditionalOptions->setText(QStringLiteral("..."));
    for (QPushButton* b : {btLastFast, btLast, btNext, btNextFast})
        bar->addWidget(b);
    bar->addStretch(1);
    for (QPushButton* b : {btAdditionalOptions, btReply, btCloseMes})
        bar->addWidget(b);
    outer->addWidget(pOsn2);

    pmAdditionalOptions = new QMenu(this);
    miAdditionalOptionsPrivate = pmAdditionalOptions->addAction(QString());
    miAdditionalOptionsPrivate->setObjectName(QStringLiteral("miAdditionalOptionsPrivate"));
    miAdditionalOptionsCloseAll = pmAdditionalOptions->addAction(QString());
    miAdditionalOptionsCloseAll->setObjectName(QStringLiteral("miAdditionalOptionsCloseAll"));
    connect(miAdditionalOptionsPrivate, &QAction::triggered, this, [this] { miAdditionalOptionsPrivateClick(); });
    connect(miAdditionalOptionsCloseAll, &QAction::triggered, this, [this] { miAdditionalOptionsCloseAllClick(); });

    pmAttachedFile = new QMenu(this);
    // The names, the icons and the cases of the switch below share one index, so an item added or
    // moved has to change in all three places.
    const char* items[] = {"miDownloadFile", "miExecuteFile", "miSaveFileAs", "miShowFileInFolder"};
    // The menu's pictures, one per item, from the "Other" graphic pack.
    const char* icons[] = {"FileDownload32", "FileExecute32", "FileSave32", "FileOpenFolder32"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = pmAttachedFile->addAction(QString());
        a->setObjectName(QLatin1String(items[i]));
        a->setIcon(QIcon(QPixmap::fromImage(MainGraphics.GetIcon(QStringLiteral("Other"), QLatin1String(icons[i])))));
        // The index is captured by value, as the loop variable is gone when the menu is used.
        // SelectedAttachment is read at the moment of the click, so it has to be set before the
        // menu opens.
        connect(a, &QAction::triggered, this, [this, i] {
            switch (i) {
            case 0: miDownloadFileClick(SelectedAttachment); break;
            case 1: miExecuteFileClick(SelectedAttachment); break;
            case 2: miSaveFileAsClick(SelectedAttachment); break;
            default: miShowFileInFolderClick(SelectedAttachment); break;
            }
        });
    }

    connect(btLast, &QPushButton::clicked, this, [this] { btLastClick(); });
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    connect(btLastFast, &QPushButton::clicked, this, [this] { btLastFastClick(); });
    connect(btNextFast, &QPushButton::clicked, this, [this] { btNextFastClick(); });
    connect(btCloseMes, &QPushButton::clicked, this, [this] { btCloseMesClick(); });
    connect(btReply, &QPushButton::clicked, this, [this] { btReplyClick(); });
    connect(btAdditionalOptions, &QPushButton::clicked, this, [this] {
        pmAdditionalOptions->popup(btAdditionalOptions->mapToGlobal(btAdditionalOptions->rect().bottomLeft()));
    });

    auto menu = [this](const char* name, std::initializer_list<const char*> items) { return NamedMenu(this, name, items); };
    auto item = NamedMenuItem;
    pmHyperlink = menu("pmHyperlink", {"miCopyLink"});
    pmSelected = menu("pmSelected", {"miCopy"});
    pmSelectAll = menu("pmSelectAll", {"miSelectAll", "miHistory"});
    // popupViewMenu finds miOpenOriginalImage by this name and uses the result at once, so the two
    // spellings have to stay the same.
    pmMesPicture = menu("pmMesPicture", {"miOpenOriginalImage", "nCopyPicture", "nSavePictureAs"});
    // LinkToCopy is filled by popupViewMenu just before it shows this menu.
    connect(item(pmHyperlink, "miCopyLink"), &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(LinkToCopy); });
    connect(item(pmSelected, "miCopy"), &QAction::triggered, this, [this] { rvMes->CopyDef(); });
    connect(item(pmSelectAll, "miSelectAll"), &QAction::triggered, this, [this] { rvMes->SelectAll(); });
    connect(item(pmSelectAll, "miHistory"), &QAction::triggered, this, [this] {
        if (links_ && !GetSenderName().isEmpty())
            links_->extensionsPart().RunHistoryViewer(QString(), QString(), GetSenderName());
    });
    connect(item(pmMesPicture, "miOpenOriginalImage"), &QAction::triggered, this, [this] { OpenOriginalPicture(); });
    connect(item(pmMesPicture, "nCopyPicture"), &QAction::triggered, this, [this] {
        if (shownPicture)
            QGuiApplication::clipboard()->setImage(shownPicture->CurrentImage());
    });
    connect(item(pmMesPicture, "nSavePictureAs"), &QAction::triggered, this, [this] {
        if (!shownPicture)
            return;
        QString path = ChooseFileToSave(this, QString(), QString(), QStringLiteral("JPEG Image (*.jpg)"));
        if (path.isEmpty())
            return;
        // A path typed as "photo" becomes "photo.jpg" and "photo.png" becomes "photo.png.jpg",
        // while "photo.jpeg" stays, because its normalised extension is already "jpg".
        if (GetNormalisedExtension(path) != QLatin1String("jpg"))
            path += QStringLiteral(".jpg");
        // The picture itself, byte for byte, as the view holds it: encoding it again would lose
        // quality at every save.
        if (shownPicture->SourceFormat() == "JPEG" && !shownPicture->SourceBytes().isEmpty())
            SaveUserFile(path, shownPicture->SourceBytes());
        else
            SaveUserPicture(path, shownPicture->CurrentImage(), "JPEG", 90);
    });
    connect(rvMes, &RichView::RVMouseDown, this,
            [this](Qt::MouseButton button, const QPoint&, int item, int offset) { rvMesRVMouseDown(button, item, offset); });
    connect(rvMes, &RichView::KeyDown, this, [this](QKeyEvent* e) {
        if (!IsKeyboardMenuKey(e))
            return;
        int item = -1, offset = 0;
        rvMes->GetKeyboardMenuPlace(item, offset);
        popupViewMenu(item, offset, KeyboardMenuPoint(rvMes));
        e->accept();
    });
    connect(rvMes, &RichView::Jump, this, [this](int item) { rvMesJump(item); });
    rvMes->AcceptFileDrops = true;
    connect(rvMes, &RichView::FilesDropped, this, [this](const QStringList& paths) { rvMesDropFiles(paths); });

    // Only internal links give a hint; any other item, or a window without links_, returns an
    // empty string.
    rvMes->OnItemHint = [this](int item) -> QString {
        QString link;
        return InternalLinkOfTag(rvMes->GetItemTag(item), link) && links_ ? links_->chatLines().DescribeInternalLink(link)
                                                                                  : QString();
    };
    // The sender's icon and name: his hint, the underline under the mouse, his menu.
    for (QLabel* l : {imSenderIcon, lbSenderName}) {
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }
    // The name is the keyboard's way to the sender's menu (Space, Enter or the menu key).
    SetKeyboardButton(lbSenderName);
    // The wheel over the message scrolls it by lines, wherever inside the view it turns.
    rvMes->viewport()->installEventFilter(this);
    // Slot 4 of the shared user menus serves this window. Whatever it held is destroyed before the
    // new menu is put in, and the destructor and eventFilter compare Owner with this window before
    // they touch the slot.
    hvUserPopupMenu& senderMenu = UserPopupMenus[4];
    senderMenu.Destroy();
    senderMenu.Popup = new QMenu(this);
    senderMenu.Build(4, this);
    connect(&ReceivedMessageStore, &hvMessageStoreModel::MessageAdded, this,
            [this](int index) { MessageAdded(index); });
    connect(&ReceivedMessageStore, &hvMessageStoreModel::ListCleared, this, [this] { ListCleared(); });
    resize(630, 400);
    // Messages that came before the window was made are listed from the start.
    if (ReceivedMessages.Count > 0)
        ShowCurrent();
    else
        UpdateNavigation();
}

TfMessages::~TfMessages()
{
    // Another window may have taken the slot or the global pointer by now, so each is released
    // only while it still refers to this object.
    if (UserPopupMenus[4].Owner == this)
        UserPopupMenus[4].Destroy();
    if (fMessages == this)
        fMessages = nullptr;
}

void TfMessages::ApplyLanguage()
{
    ApplyLanguageBindings(this, "TfMessages");
    // The previous and next buttons carry counts that change with the list, so their captions are
    // computed again after the bindings have been applied. The title contains the sender's name
    // and is rebuilt for the same reason.
    UpdateNavigation();
    if (ReceivedMessages.Count > 0) {
        const QString title = replaced(lang(links_, 3), QStringLiteral("%NAME%"), ReceivedMessages.GetSenderName());
        setWindowTitle(PlainTitle(title));
        rvMes->setAccessibleName(title);
    }
}

// ---- the list ----

void TfMessages::MessageAdded(int index)
{
    // The first message is shown and announced. A message that arrives behind others changes only
    // the buttons and their counts, so the one being read stays in place.
    if (index >= 0 && ReceivedMessages.Count == 1) {
        ShowCurrent();
        AnnounceShownMessage();
    } else {
        UpdateNavigation();
    }
}

void TfMessages::AnnounceShownMessage()
{
    if (rvMes->ParaCount() > 0)
        RVAnnounceNewParagraphs(*rvMes, 0);
}

void TfMessages::ListCleared() { closeEmpty(false); }

// ---- showing ----

void TfMessages::ShowCurrent()
{
    BuildAttachmentRows();
    const QString sender = ReceivedMessages.GetSenderName();
    const QString title = replaced(lang(links_, 3), QStringLiteral("%NAME%"), sender);
    setWindowTitle(PlainTitle(title));
    // A screen reader names the message's text by whom it is from, as the title does.
    rvMes->setAccessibleName(title);
    if (ReceivedMessages.Count > 0) {
        // The system's date and time text without its seconds.
        const QDateTime when = VclToDateTime(ReceivedMessages.GetTime());
        QString text = QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + when.time().toString(QStringLiteral("HH:mm:ss"));
        // Cuts the last three characters, so "18:05:42" becomes "18:05".
        if (text.size() > 3)
            text.chop(3);
        lbDateTime->setText(text);
        lbDateTime->adjustSize();
    } else {
        lbDateTime->clear();
    }
    rvMes->Clear();
    if (ReceivedMessages.Count > 0)
        RenderBody(ReceivedMessages.GetBody(), ReceivedMessages.GetPicture());
    lbSenderName->setText(sender);
    // A sender who is not among the present users has no entry. The colour rule is then looked up
    // with the address "N/A", and the neutral "User" icon is used.
    const int user = ChatUsers.FindByName(sender);
    const hvChatUsers::sUsers* u = ChatUsers.At(user);
    const qint32 colour = IgnoreList.FindUserListFontColor(sender, u ? u->Address : QStringLiteral("N/A"));
    QPalette palette = lbSenderName->palette();
    // -1 means that no rule sets a colour, and the normal text colour comes back, so the colour of
    // the previous sender does not linger. Otherwise red is in the lowest byte: 0x0080FF gives red
    // 255, green 128, blue 0.
    palette.setColor(QPalette::WindowText, colour == -1 ? QApplication::palette().color(QPalette::WindowText)
                                                        : QColor(colour & 0xFF, (colour >> 8) & 0xFF,
                                                                 (colour >> 16) & 0xFF));
    lbSenderName->setPalette(palette);
    const QString icon = !u ? QStringLiteral("User") : u->Female ? QStringLiteral("Female") : QStringLiteral("Male");
    const QImage& picture = MainGraphics.GetPng(QStringLiteral("UserIcons"), icon);
    const double s = links_ ? links_->formFacts().ScreenScale : 1.0;
    if (!picture.isNull())
        imSenderIcon->setPixmap(QPixmap::fromImage(picture.scaled(int(16 * s), int(16 * s), Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation)));
    const bool server = isServerSender(sender);
    btReply->setEnabled(!server);
    miAdditionalOptionsPrivate->setEnabled(!server);
    imSenderIcon->setVisible(!server);
    LayoutHeader();
    UpdateNavigation();
    // A message drawn while the window is hidden stays unread; changeEvent marks it once the
    // window becomes active.
    if (isVisible())
        MarkCurrentRead();
}

// The picture bytes begin with a three-byte text position and a kind byte. Kind 100 is followed by
// an id and a block whose first byte is the real type; with any other kind that byte is the type
// itself and the rest is the picture. The body is a count followed by texts that alternate between
// own words and quotes: 0 is text, 1 a quote, 2 text again.
void TfMessages::RenderBody(const QByteArray& body, const QByteArray& picture)
{
    int position = -1;
    int type = 0;
    QByteArray pictureData, pictureId;
    if (!picture.isEmpty()) {
        hvDataGet p;
        p.SetData(picture);
        position = p.ReadU24();
        const int kind = p.ReadByte();
        if (kind == 100) {
            pictureId = p.ReadStringA8();
            QByteArray data = p.ReadStringA24();
            // The block may be empty, so its first byte is read only when there is one; type 0
            // then leaves the picture out.
            type = data.isEmpty() ? 0 : quint8(data[0]);
            pictureData = data.mid(1);
        } else {
            type = kind;
            pictureData = p.GetRest();
        }
    }
    hvDataGet d;
    d.SetData(body);
    const int items = d.ReadWord();
    for (int i = 0; i < items; ++i) {
        const QString text = d.ReadStringW16();
        // The index alone decides what is a quote, so an empty text still has to be counted, or
        // the parts after it would swap roles.
        const bool quote = i % 2 == 1;
        const int para = quote ? 3 : 0;
        rvMes->AddText(QString(), 0, para);
        rvMes->AddText(QString(), 0, para);
        if (!links_)
            rvMes->AddText(text, 0, -1);
        else if (i == 0 && position >= 0 && position <= text.size()) {
            // The picture belongs to the first text and splits it: in "Hello" a position of 2
            // draws "He", the picture, then "llo". A position beyond the end fails the test above,
            // and the text is drawn whole without the picture.
            links_->chatRendering().AddMarkupText(text.left(position), *rvMes, quote, 0, QString(), QString());
            if (type == 1)
                RenderPicture(pictureData, pictureId);
            links_->chatRendering().AddMarkupText(text.mid(position), *rvMes, quote, 0, QString(), QString());
        } else {
            links_->chatRendering().AddMarkupText(text, *rvMes, quote, 0, QString(), QString());
        }
        rvMes->AddText(QString(), 0, para);
    }
    rvMes->Format();
}

// Adds the picture at the point the text has reached. Any failed check returns without drawing,
// and the message goes on with its text.
void TfMessages::RenderPicture(const QByteArray& jpeg, const QByteArray& id)
{
    if (!VerifyPictureBytes(1, jpeg))
        return;
    int maxBytes = 0, pixelLimit = 0;
    if (links_)
        links_->chatInput().GetPictureLimits(QStringLiteral("&message"), maxBytes, pixelLimit);
    // The size is read from the header alone, so a picture over the limit is refused before it is
    // decoded. The product is taken in 64 bits because 65535 by 65535 does not fit in an int. With
    // a limit of 1,000,000 pixels, 1,000,099 still pass and 1,000,100 do not.
    const QSize size = PictureHeaderSize(jpeg, "JPEG");
    if (!size.isValid() || qint64(size.width()) * size.height() >= qint64(pixelLimit) + 100)
        return;
    QImage image;
    // At scales below 1.5 the decoded image is not used further; decoding then only proves that
    // the bytes make a picture.
    if (!DecodePicture(jpeg, "JPEG", image, false))
        return;
    const double scale = links_ ? links_->formFacts().ScreenScale : 1.0;
    std::shared_ptr<RVGraphic> graphic;
    if (scale >= 1.5) {
        // At scale 1.5 a picture of 100 by 80 becomes 150 by 120. A scale of 1.25 is below the
        // threshold and leaves the picture at its own size.
        StretchBitmapInPlace(image, int(image.width() * scale + 0.5), int(image.height() * scale + 0.5), 2);
        QByteArray again;
        EncodeBitmapToJpeg(image, again, 90);
        graphic = RVGraphic::FromBytes(again, "JPEG");
    } else {
        // Shown as received, so that saving it keeps the sender's bytes.
        graphic = RVGraphic::FromBytes(jpeg, "JPEG");
    }
    if (!graphic)
        return;
    // The leading byte 70 marks a message picture for popupViewMenu and rvMesJump, and the id
    // follows it. Only a 16-byte id can fetch the original, so only then is the picture clickable;
    // without one the tag still opens the picture menu, with its first entry disabled.
    QByteArray tag(1, char(70));
    tag += id;
    const QString name = lang(links_, 19, QStringLiteral("MainWindow"));
    if (id.size() == 16)
        rvMes->AddHotPicture(name, graphic, -1, RVVAlign::Baseline, PackBytesInStringW(tag));
    else
        rvMes->AddPicture(name, graphic, -1, RVVAlign::Baseline, PackBytesInStringW(tag));
}

// Brings the buttons in line with the list and has to run after any change of Current or Count. A
// direction that has messages shows their number in place of %NUM%, the other a plain caption.
// Closing all is offered only when there is a message besides the current one.
void TfMessages::UpdateNavigation()
{
    const bool previous = ReceivedMessages.HasPrevious();
    const bool next = ReceivedMessages.HasNext();
    btLast->setEnabled(previous);
    btLastFast->setEnabled(previous);
    btNext->setEnabled(next);
    btNextFast->setEnabled(next);
    btLast->setText(previous ? replaced(lang(links_, 9, QStringLiteral("Buttons")), QStringLiteral("%NUM%"),
                                        QString::number(ReceivedMessages.CountBefore()))
                             : lang(links_, 8, QStringLiteral("Buttons")));
    btNext->setText(next ? replaced(lang(links_, 11, QStringLiteral("Buttons")), QStringLiteral("%NUM%"),
                                    QString::number(ReceivedMessages.CountAfter()))
                         : lang(links_, 10, QStringLiteral("Buttons")));
    miAdditionalOptionsCloseAll->setEnabled(previous || next);
}

void TfMessages::MarkCurrentRead()
{
    const int i = ReceivedMessages.Current;
    // Current is -1 after the list has been emptied, and activation can still call this method
    // then.
    if (i < 0 || i >= ReceivedMessages.Count)
        return;
    // The unread list is written only when the mark really changes, so activating the window
    // repeatedly saves nothing new.
    if (ReceivedMessages.At(i).Read == 0) {
        ReceivedMessages.At(i).Read = 1;
        ReceivedMessageStore.SaveUnreadList();
    }
}

void TfMessages::ShowMessageById(quint32 id)
{
    // An id that is no longer in the list leaves the current message on show.
    const int i = ReceivedMessages.FindById(qint32(id));
    if (i < 0)
        return;
    ReceivedMessages.Current = i;
    ShowCurrent();
}

QString TfMessages::GetSenderName() const { return ReceivedMessages.GetSenderName(); }
QString TfMessages::GetShownSenderName() const { return GetSenderName(); }

void TfMessages::rvMesDropFiles(const QStringList& paths)
{
    const QString sender = GetSenderName();
    // Files are taken only when bit 0x02 of the server's flags is set and there is a sender to
    // give them to.
    if (!links_ || !(sServerOptions.Flags & 0x02) || sender.isEmpty() || paths.isEmpty())
        return;
    // The transfer checks the rest: the sender online, no transfer running, the same transfer
    // level (else it says why not).
    if (ChatUsers.FindByName(sender) >= 0 && !links_->transferWindow().FileTransferRunning())
        links_->transferWindow().SendFilesTo(sender, paths);
}

QByteArray TfMessages::GetSenderAddress() const
{
    const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(GetSenderName()));
    // The address is known only while the sender is among the present users; otherwise it is
    // empty.
    return u ? IPv4ToBin(u->Address) : QByteArray();
}

// Places the children of pOsn1 by hand, as no Qt layout manages them. At scale 1 with a label 20
// pixels high, the margin is 7, the icon takes x 7 to 25 and the name starts at 26. The rows start
// at 7 + 20 + 7 = 34; with two attachments the second lies at 34, the first at 57 and the text at
// 80.
void TfMessages::LayoutHeader()
{
    const double s = links_ ? links_->formFacts().ScreenScale : 1.0;
    const int m = int(7 * s);
    const int icon = int(16 * s);
    const int labelHeight = lbSenderName->sizeHint().height();
    imSenderIcon->setGeometry(m, m + (labelHeight - icon) / 2, icon + int(3 * s), icon);
    // isVisible is also false while the whole window is hidden, so showEvent lays the header out
    // again once the icon can count.
    const int nameLeft = imSenderIcon->isVisible() ? imSenderIcon->geometry().right() + 1 : m;
    lbSenderName->setGeometry(nameLeft, m, lbSenderName->sizeHint().width(), labelHeight);
    imSenderIcon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    int top = lbSenderName->geometry().bottom() + 1 + m;
    // The last attachment's row is topmost; the first one's lies right above the text.
    const int rowHeight = int(22 * s);
    for (int i = AttachmentRows.size() - 1; i >= 0; --i) {
        AttachmentRows[i]->setGeometry(m, top, pOsn1->width() - 2 * m, rowHeight);
        top += rowHeight + int(1 * s);
    }
    // Clamped at 0, because a very small window or many attachment rows would give a negative
    // size.
    rvMes->setGeometry(m, top, qMax(0, pOsn1->width() - 2 * m), qMax(0, pOsn1->height() - top));
    const int dateWidth = lbDateTime->sizeHint().width();
    // The date ends at the right edge of the text, so the view's geometry has to be set first.
    lbDateTime->setGeometry(rvMes->geometry().right() + 1 - dateWidth, m, dateWidth, labelHeight);
}

// ---- paging and removal ----

void TfMessages::btLastClick()
{
    // The list itself is asked, not the button's state, so Current cannot leave the range whoever
    // calls this.
    if (!ReceivedMessages.HasPrevious())
        return;
    --ReceivedMessages.Current;
    ShowCurrent();
}

void TfMessages::btNextClick()
{
    if (!ReceivedMessages.HasNext())
        return;
    ++ReceivedMessages.Current;
    ShowCurrent();
}

void TfMessages::btLastFastClick()
{
    if (!ReceivedMessages.HasPrevious())
        return;
    ReceivedMessages.Current = 0;
    ShowCurrent();
}

void TfMessages::btNextFastClick()
{
    if (!ReceivedMessages.HasNext())
        return;
    ReceivedMessages.Current = ReceivedMessages.Count - 1;
    ShowCurrent();
}

void TfMessages::btCloseMesClick()
{
    if (ReceivedMessages.Count == 0)
        return;
    // A refusal here keeps the message, its attachments and the window as they are. Escape and the
    // window's own close button come through this method as well.
    if (!ConfirmUndownloadedFiles())
        return;
    CloseCurrentMessage(false);
}

void TfMessages::closeEmpty(bool activateMain)
{
    ReceivedMessages.Current = -1;
    FreeAttachmentRows();
    rvMes->Clear();
    // Set before close(), because closeEvent would otherwise take the request for the user's and
    // try to close a message. showEvent clears it again.
    MessagesClosing = true;
    close();
    if (activateMain && links_)
        links_->formWindow().activateWindow();
}

// Removes the message on show, then displays what is left or closes the window. After a reply the
// main window is not activated, which would take the focus from the composer that was just opened.
void TfMessages::CloseCurrentMessage(bool afterReply)
{
    const int i = ReceivedMessages.Current;
    if (i < 0 || i >= ReceivedMessages.Count)
        return;
    ActivateOnEmpty = !afterReply;
    // Done while index i still names this message; after Delete the same index may belong to the
    // next one.
    ReleaseAttachments(i);
    ReceivedMessages.Delete(i);
    ReceivedMessageStore.MessagesRemoved();
    // Counted only after MessagesRemoved, because messages that waited behind a full list may have
    // come in, and then the window stays open.
    if (ReceivedMessages.Count == 0)
        closeEmpty(ActivateOnEmpty);
    else
        ShowCurrent();
    if (links_)
        links_->messagesPart().UpdateMessageNotifiers();
}

// Removes a message by its id without asking about files that were not downloaded. Unlike
// CloseCurrentMessage, it does not bring the main window forward and does not update the
// notifiers.
void TfMessages::DeleteMessage(qint32 id)
{
    const int i = ReceivedMessages.FindById(id);
    if (i < 0)
        return;
    ReleaseAttachments(i);
    ReceivedMessages.Delete(i);
    ReceivedMessageStore.MessagesRemoved();
    if (ReceivedMessages.Count == 0)
        closeEmpty(false);
    else
        ShowCurrent();
}

void TfMessages::miAdditionalOptionsCloseAllClick()
{
    if (ShowMessageBox(lang(links_, 16), mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;
    // Index 0 is removed until none is left, so no index has to be corrected as the list shrinks.
    while (ReceivedMessages.Count > 0) {
        ReleaseAttachments(0);
        ReceivedMessages.Delete(0);
    }
    ReceivedMessages.Current = -1;
    // Messages that waited behind the full list were never shown: they come in now.
    ReceivedMessageStore.MessagesRemoved();
    if (links_)
        links_->messagesPart().UpdateMessageNotifiers();
    // The list may have been refilled just above, so an empty one cannot be taken for granted
    // here.
    if (ReceivedMessages.Count == 0)
        closeEmpty(true);
    else
        ShowCurrent();
}

// Gives the body with the picture's caption in it, for a place that takes text alone. The first
// three picture bytes are the same position RenderBody splits at. When the insertion yields
// nothing, the body is returned unchanged.
QByteArray TfMessages::bodyWithPictureText() const
{
    QByteArray body = ReceivedMessages.GetBody();
    const QByteArray picture = ReceivedMessages.GetPicture();
    if (!picture.isEmpty()) {
        const QByteArray withText = InsertIntoMessageText(body, BinToU24(picture.left(3)),
                                                          lang(links_, 19, QStringLiteral("MainWindow")));
        if (!withText.isEmpty())
            body = withText;
    }
    return body;
}

void TfMessages::btReplyClick()
{
    const QString sender = ReceivedMessages.GetSenderName();
    if (sender.isEmpty() || isServerSender(sender) || !ConfirmUndownloadedFiles())
        return;
    QByteArray recipients;
    // The recipient list is a three-byte count followed by the names, here a single one.
    AppendU24(recipients, 1);
    AppendStringW8(recipients, sender);
    // The reply quotes the text as it came, without its picture: the quote goes back to the sender
    // as text, where a placeholder for the picture would read as a line he wrote. The message
    // goes only once the composer holds the reply: until then it stays.
    if (!fSendMessages.Get() || !fSendMessages->StartMessage(recipients, QString(), ReceivedMessages.GetBody()))
        return;
    CloseCurrentMessage(true);
}

void TfMessages::miAdditionalOptionsPrivateClick()
{
    const QString sender = ReceivedMessages.GetSenderName();
    if (sender.isEmpty() || isServerSender(sender) || !links_)
        return;
    // When the first question is declined, the one about undownloaded files is not asked.
    if (ShowMessageBox(lang(links_, 15), mbIconNone, mbButtonsYesNo) != mbResultYes || !ConfirmUndownloadedFiles())
        return;
    hvLinks& c = *links_;
    // Taken before the message is removed at the end, since the chat line and the packet are both
    // made from it.
    const QByteArray body = bodyWithPictureText();
    c.chatLines().ShowPrivateMessageList(body, sender, false);
    // The text is also sent to the server when its version is above 580, except for a message from
    // the user himself.
    if (c.serverLink().ServerVersionNumber() > 580 && !c.session().IsOwnName(sender)) {
        QByteArray p;
        AppendByte(p, 5);
        AppendStringW8(p, sender);
        AppendStringA16(p, CompressString(body));
        c.serverLink().SendPacket(246, p);
    }
    // Private chat windows are named by "&" and the user's name.
    c.chatLines().SwitchChatWindow(QLatin1Char('&') + sender, true);
    c.mainWindowShell().RestoreFromTray();
    CloseCurrentMessage(false);
}

// ---- the view's menus ----

void TfMessages::rvMesRVMouseDown(Qt::MouseButton button, int item, int offset)
{
    if (button == Qt::RightButton)
        popupViewMenu(item, offset, QCursor::pos());
}

// Chooses the menu for the place that was clicked, in this order: the selection when the click
// lies inside it, a message picture, a link, and otherwise the general menu. It also stores what
// the chosen menu will act on, so the actions need no place of their own.
void TfMessages::popupViewMenu(int item, int offset, const QPoint& at)
{
    QMenu* menu = pmSelectAll;
    const QByteArray tag = rvMes->ValidItem(item) ? UnpackBytesFromStringW(rvMes->GetItemTag(item)) : QByteArray();
    if (rvMes->SelectionExists() && rvMes->SelectionContainsPoint(item, offset)) {
        menu = pmSelected;
    } else if (rvMes->ValidItem(item) && rvMes->GetPicture(item)) {
        if (!tag.isEmpty() && quint8(tag[0]) == 70) {
            SelectedPictureId = tag.mid(1);
            shownPicture = rvMes->GetPicture(item);
            pmMesPicture->findChild<QAction*>(QStringLiteral("miOpenOriginalImage"))
                ->setEnabled(SelectedPictureId.size() == 16);
            menu = pmMesPicture;
        }
    } else if (!tag.isEmpty() && quint8(tag[0]) == 1 && tag.size() > 1) {
        const QByteArray raw = tag.mid(1);
        // A link tag is the byte 1 followed by UTF-16 units, hence the size divided by two; eight
        // bytes after the mark make four characters.
        LinkToCopy = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        menu = pmHyperlink;
    }
    menu->popup(at);
}

// Reads the same tags as popupViewMenu: byte 1 follows a link, byte 70 opens the original picture.
void TfMessages::rvMesJump(int item)
{
    const QByteArray tag = UnpackBytesFromStringW(rvMes->GetItemTag(item));
    if (tag.isEmpty())
        return;
    if (quint8(tag[0]) == 1 && tag.size() > 1 && links_) {
        const QByteArray raw = tag.mid(1);
        links_->chatLines().FollowInternalLink(
            QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2), 0);
    } else if (quint8(tag[0]) == 70) {
        SelectedPictureId = tag.mid(1);
        OpenOriginalPicture();
    }
}

void TfMessages::OpenOriginalPicture()
{
    if (SelectedPictureId.size() != 16 || !links_) {
        SelectedPictureId.clear();
        return;
    }
    // The chat windows' fetch of a full-size picture: from the file cache, else from the server.
    Composer.ClickedOriginalId = SelectedPictureId;
    Composer.OpenOriginalPicture(*links_, this);
    // Cleared on both ways out, so an id serves one opening; a new click or menu sets it again.
    SelectedPictureId.clear();
}

// ---- window events ----

void TfMessages::closeEvent(QCloseEvent* event)
{
    // Set only by closeEmpty, when no message is left to keep the window open.
    if (MessagesClosing) {
        FreeAttachmentRows();
        event->accept();
        return;
    }
    // The window's own close button closes the message shown.
    event->ignore();
    btCloseMesClick();
}

void TfMessages::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && btCloseMes->isEnabled()) {
        btCloseMesClick();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        rvMes->SelectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfMessages::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutHeader();
    recordPlacement();
}

void TfMessages::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // While a modal window of the program is open, this window is of no use: it is not
    // restored from the taskbar, and brought to the front from elsewhere it goes back there.
    QWidget* modal = QApplication::activeModalWidget();
    const bool blocked = modal && modal != this && !isAncestorOf(modal);
    if (event->type() == QEvent::WindowStateChange && blocked) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Only the step out of the minimised state is undone; other state changes, such as
        // maximising, pass.
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) {
            // Put off until this event has been handled, so the window state is not changed from
            // inside its own change notice.
            QTimer::singleShot(0, this, [this] { showMinimized(); });
            return;
        }
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (blocked && !isMinimized()) {
            QTimer::singleShot(0, this, [this] { showMinimized(); });
            return;
        }
        MarkCurrentRead();
    }
}

QString TfMessages::SenderHint() const
{
    const QString sender = GetSenderName();
    if (sender.isEmpty())
        return QString();
    return UserHintText(sender);
}

void TfMessages::setSenderUnderlined(bool on)
{
    QFont f = lbSenderName->font();
    if (f.underline() == on)
        return;
    f.setUnderline(on);
    lbSenderName->setFont(f);
}

// Watches the sender's icon and name and the viewport of the message text. Returning true ends the
// event here; the other paths let it go on to its widget.
bool TfMessages::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imSenderIcon || watched == lbSenderName) {
        switch (event->type()) {
        case QEvent::Enter: {
            // Shown as typed: the state text is another user's.
            const QString hint = SenderHint();
            imSenderIcon->setToolTip(PlainHint(hint));
            lbSenderName->setToolTip(PlainHint(hint));
            setSenderUnderlined(true);
            break;
        }
        case QEvent::Leave: setSenderUnderlined(false); break;
        case QEvent::MouseButtonRelease: {
            hvUserPopupMenu& menu = UserPopupMenus[4];
            if (GetSenderName().isEmpty() || menu.Owner != this || !menu.Popup)
                break;
            // The targets are reset as a whole first, so nothing from an earlier opening of this
            // menu remains.
            menu.Targets = sUserMenuTargets();
            menu.Targets.Names = {GetSenderName()};
            menu.Targets.Address = GetSenderAddress();
            menu.Popup->popup(ClickMenuPoint());
            return true;
        }
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == rvMes->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return false;
        // Strictly inside the view: its edge belongs to the window around it.
        const QPoint at = rvMes->mapFromGlobal(wheel->globalPosition().toPoint());
        if (at.x() <= 0 || at.y() <= 0 || at.x() >= rvMes->width() - 1 || at.y() >= rvMes->height() - 1)
            return false;
        // A notch is 120; finer wheels send parts of one, which add up to the same distance.
        if ((delta > 0) != (pendingWheel > 0))
            pendingWheel = 0;
        pendingWheel += delta;
        const int line = QFontMetrics(rvMes->font()).lineSpacing();
        // Three steps of 40 make one notch and scroll three lines. A single step of 300 scrolls
        // two notches and leaves 60 waiting for the next event.
        while (pendingWheel >= 120 || pendingWheel <= -120) {
            const bool up = pendingWheel > 0;
            pendingWheel += up ? -120 : 120;
            rvMes->SetVScrollPos(rvMes->VScrollPos() + (up ? -3 : 3) * line);
        }
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Gives the centred place for the first showing. Without a record the size is 630 by 400 times the
// scale, truncated: 787 by 500 at 1.25. A saved width is raised to at least 485 times the scale,
// while the saved height is taken as it is.
QRect TfMessages::FirstPlacement(const QRect& workArea, const QRect* saved, double scale)
{
    QSize size(int(std::trunc(630 * scale)), int(std::trunc(400 * scale)));
    if (saved)
        size = QSize(qMax(saved->width(), int(std::trunc(485 * scale))), saved->height());
    return CentredInArea(workArea, size);
}

void TfMessages::placeOnFirstShow()
{
    sWindowPlace& place = WindowPlaces[wpMessages];
    // Runs once the records are loaded and only until the window has been placed, so a later
    // showing keeps the place the user gave it.
    if (place.Placed || !place.Loaded)
        return;
    // The work area of the monitor that shows the main window.
    QScreen* screen = links_ ? links_->formWindow().screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double scale = links_ ? links_->formFacts().ScreenScale : 1.0;
    PlaceFromRecord(*this, place, [&](const QRect* saved) { return FirstPlacement(area, saved, scale); });
}

void TfMessages::recordPlacement() { RecordShownWindowPlace(WindowPlaces[wpMessages], *this); }

void TfMessages::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    recordPlacement();
}

void TfMessages::showEvent(QShowEvent* event)
{
    placeOnFirstShow();
    // closeEmpty leaves this set. Without the reset, the close button would close the window at
    // its next showing and leave the message in the list.
    MessagesClosing = false;
    QWidget::showEvent(event);
    LayoutHeader();
    rvMes->setFocus();
}
