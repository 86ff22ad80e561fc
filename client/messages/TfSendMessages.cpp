#include "client/messages/TfSendMessages.h"
#include "client/messages/MessageWindowShared.h"

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/inputtext/TfAddLink.h"
#include "client/composer/hvComposer.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/chat/files/VclTime.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/contacts/UserMenu.h"
#include "client/parts/TestSeams.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LanguageBindings.h"
#include "client/messages/ComposerText.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichViewEdit.h"
#include "platform/AccessibleRoles.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <stdexcept>
#include <cmath>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfSendMessages, fSendMessages);

// The composer's upload into the server's file store; the server's offsets drive it.
hvAttachmentUpload ComposerUpload;


// ---- the image buttons ----

hvImageButton::hvImageButton(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

// Without pictures (no pack yet) the button keeps its text and marks the latched state with a
// frame.
void hvImageButton::showPicture(const QPixmap& p)
{
    if (!p.isNull())
        setPixmap(p);
    else
        setFrameShape(Latched ? QFrame::Box : QFrame::NoFrame);
}

void hvImageButton::SetImages(const QPixmap& n, const QPixmap& o, const QPixmap& p)
{
    normal = n;
    over = o;
    pressed = p;
    showPicture(Hovered ? over : normal);
}

void hvImageButton::ShowNormal() { showPicture(normal); }
void hvImageButton::ShowOver() { showPicture(over); }

void hvImageButton::enterEvent(QEnterEvent*)
{
    Hovered = true;
    showPicture(over);
}

void hvImageButton::leaveEvent(QEvent*)
{
    Hovered = false;
    if (!Latched)
        showPicture(normal);
}

void hvImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showPicture(pressed);
}

void hvImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    showPicture(Hovered || Latched ? over : normal);
    if (rect().contains(event->position().toPoint()))
        emit Clicked();
}

// ---- the window ----

TfSendMessages::TfSendMessages(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fSendMessages"));
    setWindowFlag(Qt::Window, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    imReceiverIcon = new QLabel(Panel1);
    imReceiverIcon->setTextFormat(Qt::PlainText);
    imReceiverIcon->setObjectName(QStringLiteral("imReceiverIcon"));
    imReceiverIcon->setCursor(Qt::PointingHandCursor);
    lbReceiverName = new QLabel(Panel1);
    // From the keyboard: Space or Enter chooses the recipients, the menu key opens their menu.
    SetKeyboardButton(lbReceiverName);
    lbReceiverName->setTextFormat(Qt::PlainText);
    lbReceiverName->setObjectName(QStringLiteral("lbReceiverName"));
    lbReceiverName->setCursor(Qt::PointingHandCursor);
    pInput = new QWidget(Panel1);
    pInput->setObjectName(QStringLiteral("pInput"));
    auto* input = new QVBoxLayout(pInput);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(0);
    pAttachments = new QWidget(pInput);
    pAttachments->setObjectName(QStringLiteral("pAttachments"));
    auto* rows = new QVBoxLayout(pAttachments);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    input->addWidget(pAttachments);
    rvSendMes = new RichViewEdit(pInput);
    rvSendMes->setObjectName(QStringLiteral("rvSendMes"));
    rvSendMes->AcceptFileDrops = true;
    input->addWidget(rvSendMes, 1);
    rvMesHistory = new RichView(pInput);
    rvMesHistory->setObjectName(QStringLiteral("rvMesHistory"));
    rvMesHistory->hide();
    input->addWidget(rvMesHistory);
    imAttachedFile = new QLabel(Panel1);
    imAttachedFile->setTextFormat(Qt::PlainText);
    imAttachedFile->setObjectName(QStringLiteral("imAttachedFile"));
    imAttachedFile->hide();
    pSmilies = new QFrame(Panel1);
    pSmilies->setObjectName(QStringLiteral("pSmilies"));
    pSmilies->hide();
    rvSmilies = new RichView(pSmilies);
    rvSmilies->setObjectName(QStringLiteral("rvSmilies"));
    rvSmilies->setFrameShape(QFrame::NoFrame);
    rvSmilies->hide();
    outer->addWidget(Panel1, 1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(composerScaled(7), composerScaled(7), composerScaled(7), composerScaled(7));
    bar->setSpacing(composerScaled(7));
    pSendMesBtns = new QWidget(Panel3);
    pSendMesBtns->setObjectName(QStringLiteral("pSendMesBtns"));
    auto* images = new QHBoxLayout(pSendMesBtns);
    images->setContentsMargins(0, 0, 0, 0);
    auto imageButton = [this, images](const char* name) {
        auto* b = new hvImageButton(pSendMesBtns);
        b->setObjectName(QLatin1String(name));
        images->addWidget(b);
        return b;
    };
    imInsertSmileNormal = imageButton("imInsertSmileNormal");
    imAttachFileNormal = imageButton("imAttachFileNormal");
    imImportanceNormal = imageButton("imImportanceNormal");
    bar->addWidget(pSendMesBtns);
    btLast = new QPushButton(Panel3);
    btLast->setObjectName(QStringLiteral("btLast"));
    btNext = new QPushButton(Panel3);
    btNext->setObjectName(QStringLiteral("btNext"));
    bar->addWidget(btLast);
    bar->addWidget(btNext);
    bar->addStretch(1);
    Panel4 = new QWidget(Panel3);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* sendBar = new QHBoxLayout(Panel4);
    sendBar->setContentsMargins(0, 0, 0, 0);
    sendBar->setSpacing(composerScaled(7));
    btSend = new QPushButton(Panel4);
    btSend->setObjectName(QStringLiteral("btSend"));
    btCancel = new QPushButton(Panel4);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    sendBar->addWidget(btSend);
    sendBar->addWidget(btCancel);
    bar->addWidget(Panel4);
    outer->addWidget(Panel3);

    auto menu = [this](const char* name, std::initializer_list<const char*> items) { return NamedMenu(this, name, items); };
    auto item = NamedMenuItem;
    pmHyperlink = menu("pmHyperlink", {"miCopyLink"});
    pmSelected = menu("pmSelected", {"miCopy"});
    pmSelectAll = menu("pmSelectAll", {"miSelectAll"});
    pmSmilie = menu("pmSmilie", {"miInsertSmilie", "miAddSmilieToFavorites", "miDeleteFromFavorites"});
    connect(item(pmHyperlink, "miCopyLink"), &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(LinkToCopy); });
    connect(item(pmSelected, "miCopy"), &QAction::triggered, this, [this] { rvMesHistory->CopyDef(); });
    connect(item(pmSelectAll, "miSelectAll"), &QAction::triggered, this, [this] { rvMesHistory->SelectAll(); });
    // The menus show the keys; the view's own key handling below does the work.
    item(pmSelectAll, "miSelectAll")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    item(pmSelected, "miCopy")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    for (int i = 0; i < 3; ++i)
        connect(pmSmilie->actions()[i], &QAction::triggered, this, [this, i] { pmSmilieItem(i); });

    connect(btSend, &QPushButton::clicked, this, [this] { btSendClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    connect(btLast, &QPushButton::clicked, this, [this] { btLastClick(); });
    connect(imImportanceNormal, &hvImageButton::Clicked, this, [this] { ToggleImportance(); });
    connect(imAttachFileNormal, &hvImageButton::Clicked, this, [this] { imAttachFileNormalClick(); });
    connect(imInsertSmileNormal, &hvImageButton::Clicked, this, [this] {
        if (pSmilies->isVisible()) {
            HideSmiliesPanel();
            rvSendMes->setFocus();
        } else {
            ShowSmiliesPanel(true);
        }
    });
    connect(rvSendMes, &RichViewEdit::Changed, this, [this] {
        HideSmiliesPanel();
        UpdateSendButton();
        for (int i = 0; i < rvSendMes->ItemCount(); ++i)
            if (rvSendMes->GetItemType(i) == RVItemType::Table) {
                rvSendMes->ReplaceTableWithText(i);
                break;
            }
    });
    connect(rvSendMes, &RichView::FilesDropped, this, [this](const QStringList& paths) { DropFiles(paths); });
    // Pasted and dropped pictures go into the message as picture items; pasted text keeps its
    // styles (the editor's own paste).
    rvSendMes->OnPasteContent = [this](const QMimeData* mime) { return Composer.PasteIntoChatInput(rvSendMes, mime); };
    rvSendMes->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(imReceiverIcon), static_cast<QWidget*>(lbReceiverName), Panel1, Panel3,
                       Panel4, pSendMesBtns})
        w->installEventFilter(this);

    rvMesHistory->installEventFilter(this);
    connect(rvMesHistory, &RichView::RVMouseDown, this,
            [this](Qt::MouseButton button, const QPoint&, int item, int) { rvMesHistoryMouseDown(button, item); });
    connect(rvMesHistory, &RichView::Jump, this, [this](int item) {
        QString link;
        if (InternalLinkOfTag(rvMesHistory->GetItemTag(item), link) && links_)
            ChatLinesOf(*links_).FollowInternalLink(link, 0);
    });
    rvMesHistory->OnItemHint = [this](int item) -> QString {
        QString link;
        return InternalLinkOfTag(rvMesHistory->GetItemTag(item), link) && links_
                   ? ChatLinesOf(*links_).DescribeInternalLink(link)
                   : QString();
    };
    connectSmilies();

    if (links_) {
        // The editor looks and spells like the chat input.
        if (ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Input))
            rvSendMes->SetStyle(ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Input));
        if (ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Messages))
            rvMesHistory->SetStyle(ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Messages));
        ChatRenderingOf(*links_).AttachSpellChecking(*rvSendMes);
    }
    // The editor takes chat markup: it gets the context menu of every text input.
    pmInputText = std::make_unique<hvPopupMenuInputText>();
    pmInputText->ButtonText = [](int n) { return composerLang("Buttons", n); };
    pmInputText->SpellcheckOn = [this] { return links_ && CurrentMainSettings().SpellcheckEnabled; };
    pmInputText->Attach(this, rvSendMes, nullptr);
    loadButtonImages();
    drawDeleteFileIcon();
    setMinimumSize(518, 320);
    resize(composerScaled(630), composerScaled(400));
    UpdateRecipients();
    UpdateNavigation();
}

TfSendMessages::~TfSendMessages()
{
    FreeAttachmentRows();
    releaseSmilies();
    if (pmInputText)
        pmInputText->Detach();
    if (UserPopupMenus[6].Owner == this)
        UserPopupMenus[6].Destroy();
    if (fSendMessages == this)
        fSendMessages = nullptr;
}

void TfSendMessages::loadButtonImages()
{
    const int side = composerScaled(25);
    // A composer made before the packs are loaded shows text symbols instead of asking for
    // pictures that are not there yet.
    if (MainGraphics.ProgramFolder.isEmpty()) {
        imInsertSmileNormal->setText(QStringLiteral(":)"));
        imAttachFileNormal->setText(QStringLiteral("+"));
        imImportanceNormal->setText(QStringLiteral("!"));
        for (hvImageButton* b : {imInsertSmileNormal, imAttachFileNormal, imImportanceNormal}) {
            b->setAlignment(Qt::AlignCenter);
            b->setFixedSize(side, side);
        }
        return;
    }
    auto png = [side](const QString& name) {
        const QImage& image = MainGraphics.GetPng(QStringLiteral("SendMessage"), name);
        return image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    auto load = [&](hvImageButton* b, const QString& base) {
        b->SetImages(png(base + QStringLiteral("_normal")), png(base + QStringLiteral("_over")),
                     png(base + QStringLiteral("_pressed")));
        b->setFixedSize(side, side);
    };
    load(imInsertSmileNormal, QStringLiteral("InsertSmile"));
    load(imAttachFileNormal, QStringLiteral("AttachFile"));
    load(imImportanceNormal, QStringLiteral("Importance"));
    imAttachedFile->setPixmap(png(QStringLiteral("AttachFile_normal")).scaled(composerScaled(16), composerScaled(16)));
}

void TfSendMessages::drawDeleteFileIcon()
{
    // Drawn here rather than loaded: it must be there before any pack is.
    const int side = composerScaled(12);
    QPixmap cross(side, side);
    cross.fill(Qt::transparent);
    QPainter p(&cross);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), qMax(1.5, side / 6.0), Qt::SolidLine, Qt::RoundCap));
    const double inset = side * 0.2;
    p.drawLine(QPointF(inset, inset), QPointF(side - inset, side - inset));
    p.drawLine(QPointF(side - inset, inset), QPointF(inset, side - inset));
    ilDeleteFileIcon = cross;
}

void TfSendMessages::ApplyLanguage()
{
    ApplyLanguageBindings(this, "TfSendMessages");
    UpdateRecipients();
    UpdateNavigation();
}

hvMesVis::sMessageVisual* TfSendMessages::current()
{
    return DraftHistory.Current >= 0 && DraftHistory.Current < DraftHistory.Count ? &DraftHistory.At(DraftHistory.Current)
                                                                                  : nullptr;
}

const hvMesVis::sMessageVisual* TfSendMessages::current() const
{
    return DraftHistory.Current >= 0 && DraftHistory.Current < DraftHistory.Count ? &DraftHistory.At(DraftHistory.Current)
                                                                                  : nullptr;
}

QStringList TfSendMessages::recipientNames() const
{
    const hvMesVis::sMessageVisual* d = current();
    return d ? UnpackRecipientList(d->Recipients) : QStringList();
}

// ---- what other parts ask ----

int TfSendMessages::GetRecipientCount() const
{
    const hvMesVis::sMessageVisual* d = current();
    return d ? RecipientListCount(d->Recipients) : 0;
}

void TfSendMessages::GetRecipients(QStringList& names) const
{
    names.clear();
    for (const QString& n : recipientNames())
        if (!n.isEmpty())
            names << n;
}

QByteArray TfSendMessages::GetFirstRecipientAddress() const
{
    const QString single = GetSingleRecipient();
    if (single.isEmpty())
        return {};
    const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(single));
    return u ? IPv4ToBin(u->Address) : QByteArray();
}

QString TfSendMessages::FormatRecipients(int k) const
{
    return FormatRecipientNames(recipientNames(), k);
}

QString TfSendMessages::GetSingleRecipient() const
{
    const QStringList names = recipientNames();
    return GetRecipientCount() == 1 && !names.isEmpty() ? names.first() : QString();
}

void TfSendMessages::SetRecipients(const QStringList& names)
{
    if (hvMesVis::sMessageVisual* d = current())
        d->Recipients = PackRecipientList(names);
}

void TfSendMessages::UpdateSendButton()
{
    const QStringList names = recipientNames();
    const bool recipients = GetRecipientCount() != 0 && !names.isEmpty() && !names.first().isEmpty();
    const bool content = ComposerFileCount > 0 || !rvSendMes->GetPlainText().isEmpty() ||
                         (rvSendMes->ItemCount() > 0 && rvSendMes->GetItemType(0) == RVItemType::Picture);
    btSend->setEnabled(current() && recipients && content);
}

void TfSendMessages::UpdateRecipients()
{
    const QString shown = FormatRecipients(7);
    lbReceiverName->setText(shown);
    setWindowTitle(PlainTitle(shown.isEmpty() ? composerLang("Messages", 1)
                                   : composerLang("Messages", 2).replace(QStringLiteral("%NAME%"), shown)));
    const int count = GetRecipientCount();
    QString icon;
    QPalette palette = lbReceiverName->palette();
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    if (count == 1) {
        const QString name = GetSingleRecipient();
        const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(name));
        icon = !u ? QStringLiteral("User") : u->Female ? QStringLiteral("Female") : QStringLiteral("Male");
        const qint32 vcl = IgnoreList.FindUserListFontColor(name, u ? u->Address : QStringLiteral("N/A"));
        if (vcl >= 0)
            colour = QColor(vcl & 0xFF, (vcl >> 8) & 0xFF, (vcl >> 16) & 0xFF);
    } else if (count >= 2) {
        icon = QStringLiteral("Group");
    }
    palette.setColor(QPalette::WindowText, colour);
    lbReceiverName->setPalette(palette);
    if (icon.isEmpty()) {
        imReceiverIcon->hide();
    } else {
        const int side = composerScaled(16);
        const QImage image = MainGraphics.ProgramFolder.isEmpty()
                                 ? QImage()
                                 : MainGraphics.GetPng(QStringLiteral("UserIcons"), icon);
        QPixmap p(side + composerScaled(3), side);
        p.fill(Qt::transparent);
        if (!image.isNull()) {
            QPainter painter(&p);
            painter.drawImage(QRect(0, 0, side, side), image);
        }
        imReceiverIcon->setPixmap(p);
        imReceiverIcon->show();
    }
    UpdateSendButton();
    LayoutControls();
}

void TfSendMessages::recipientHint()
{
    QString hint;
    if (GetRecipientCount() == 1) {
        hint = UserHintText(GetSingleRecipient());
    }
    imReceiverIcon->setToolTip(PlainHint(hint));
    lbReceiverName->setToolTip(PlainHint(hint));
}

// ---- drafts ----

bool TfSendMessages::StartMessage(const QByteArray& recipients, const QString& draftText, const QByteArray& answered)
{
    // A fault on the way leaves the drafts as they were and is reported in the system window.
    const int countBefore = DraftHistory.Count;
    const int currentBefore = DraftHistory.Current;
    bool added = false;
    try {
        HideSmiliesPanel();
        ResetImportance();
        SaveDraft();
        added = DraftHistory.Add(recipients, QString(), -1, 1, QByteArray(), answered, QByteArray(), draftText,
                                 VclNow());
        // When the list is full the last draft is shown instead.
        DraftHistory.Current = DraftHistory.Count - 1;
        testseams::EnterModuleStepSeam(ErrorModule::MessageStart, 3);
        LoadDraft();
        show();
        raise();
        activateWindow();
        rvSendMes->setFocus();
        if (recipients.size() <= 4 && fSendMesChoseUsers.Get()) {
            fSendMesChoseUsers->Execute();
            CloseIfNoRecipient();
        }
        return true;
    } catch (const std::exception&) {
        if (added && DraftHistory.Count > countBefore)
            DraftHistory.Delete(DraftHistory.Count - 1);
        DraftHistory.Current = currentBefore;
        LoadDraft();
        if (links_)
            FormFactsOf(*links_).ReportModuleError(ErrorModule::MessageStart, 3);
        return false;
    }
}

void TfSendMessages::CloseIfNoRecipient()
{
    const hvMesVis::sMessageVisual* d = current();
    if (rvSendMes->GetPlainText().isEmpty() && rvSendMes->FirstPictureItem() < 0 &&
        (!d || d->Recipients.size() <= 4) && ComposerFileCount == 0)
        btCancelClick();
}

void TfSendMessages::SaveDraft()
{
    hvMesVis::sMessageVisual* d = current();
    if (!d)
        return;
    d->DraftText = rvSendMes->GetPlainText();
    d->Picture.clear();
    const int item = rvSendMes->FirstPictureItem();
    if (item >= 0) {
        const std::shared_ptr<RVGraphic> picture = rvSendMes->GetPicture(item);
        if (picture) {
            const QByteArray part = PrepareDraftPicture(*picture);
            if (!part.isEmpty()) {
                d->Picture = U24ToBin(rvSendMes->TextOffsetBeforeItem(item));
                d->Picture += part;
            }
        }
    }
    d->SenderName.clear();
    d->Time = VclNow();
    DraftHistory.ClearFiles(DraftHistory.Current);
    for (int i = 0; i < ComposerFileCount; ++i) {
        d->Files[size_t(i)] = ComposerFiles[size_t(i)];
    }
    d->FileCount = ComposerFileCount;
}

void TfSendMessages::LoadDraft()
{
    rvSendMes->Clear();
    rvSendMes->SetPlainText(QString());
    const hvMesVis::sMessageVisual* d = current();
    if (d) {
        hvDataGet picture;
        picture.SetData(d->Picture);
        const int position = picture.ReadU24();
        const int type = picture.ReadByte();
        const QByteArray jpeg = picture.GetRest();
        if (type == 1 && !jpeg.isEmpty()) {
            rvSendMes->InsertText(d->DraftText.left(position));
            rvSendMes->InsertPicture(composerLang("MainWindow", 19), RVGraphic::FromBytes(jpeg, "jpeg"));
            rvSendMes->InsertText(d->DraftText.mid(position));
        } else {
            rvSendMes->InsertText(d->DraftText);
        }
    }
    rvSendMes->SetCaret(0, 0);
    rvSendMes->Format();

    rvMesHistory->Clear();
    if (d && links_) {
        hvDataGet body;
        body.SetData(d->Body);
        const int count = body.ReadWord();
        for (int i = 0; i < count && body.Remaining() > 0; ++i) {
            const QString text = body.ReadStringW16();
            const bool marked = i % 2 == 0;
            const int para = marked ? 3 : 0;
            rvMesHistory->AddText(QString(), 0, para);
            rvMesHistory->AddText(QString(), 0, para);
            ChatRenderingOf(*links_).AddMarkupText(text, *rvMesHistory, marked, 0, QString(), QString());
            rvMesHistory->AddText(QString(), 0, para);
        }
    }
    rvMesHistory->Format();

    UpdateRecipients();
    ClearAttachments();
    if (d) {
        for (int i = 0; i < d->FileCount && i < hvMesVis::MaxFiles; ++i)
            ComposerFiles[size_t(i)] = d->Files[size_t(i)];
        ComposerFileCount = d->FileCount;
    }
    BuildAttachmentRows();
    LayoutControls();
    UpdateNavigation();
}

void TfSendMessages::UpdateNavigation()
{
    const bool before = DraftHistory.HasPrevious() && current();
    const bool after = DraftHistory.HasNext() && current();
    btLast->setEnabled(before);
    btLast->setText(before ? composerLang("Buttons", 9).replace(QStringLiteral("%NUM%"),
                                                         QString::number(DraftHistory.CountBefore()))
                           : composerLang("Buttons", 8));
    btNext->setEnabled(after);
    btNext->setText(after ? composerLang("Buttons", 11).replace(QStringLiteral("%NUM%"), QString::number(DraftHistory.CountAfter()))
                          : composerLang("Buttons", 10));
    btLast->setVisible(before || after);
    btNext->setVisible(before || after);
    UpdateSendButton();
}

void TfSendMessages::btNextClick()
{
    if (!DraftHistory.HasNext())
        return;
    HideSmiliesPanel();
    ResetImportance();
    SaveDraft();
    ++DraftHistory.Current;
    LoadDraft();
}

void TfSendMessages::btLastClick()
{
    if (!DraftHistory.HasPrevious())
        return;
    HideSmiliesPanel();
    ResetImportance();
    SaveDraft();
    --DraftHistory.Current;
    LoadDraft();
}

void TfSendMessages::btCancelClick()
{
    HideSmiliesPanel();
    if (DraftHistory.Count > 0 && DraftHistory.Current >= 0) {
        DraftHistory.Delete(DraftHistory.Current);
        if (current()) {
            LoadDraft();
            return;
        }
    }
    DraftHistory.Clear();
    DraftHistory.Current = -1;
    Closing = true;
    close();
    Closing = false;
}

void TfSendMessages::closeEvent(QCloseEvent* event)
{
    if (Closing) {
        FreeAttachmentRows();
        ClearAttachments();
        event->accept();
        return;
    }
    // The title bar's close discards the shown draft only.
    event->ignore();
    btCancelClick();
}

void TfSendMessages::ToggleImportance()
{
    if (Importance) {
        ResetImportance();
        return;
    }
    Importance = 1;
    imImportanceNormal->Latched = true;
    imImportanceNormal->ShowOver();
}

void TfSendMessages::ResetImportance()
{
    Importance = 0;
    imImportanceNormal->Latched = false;
    imImportanceNormal->ShowNormal();
}

void TfSendMessages::LayoutControls()
{
    const int gap = composerScaled(7);
    const int labelTop = gap;
    const int labelHeight = qMax(lbReceiverName->sizeHint().height(), 1);
    int left = gap;
    if (!imReceiverIcon->isHidden()) {
        const QSize icon = imReceiverIcon->pixmap().size();
        imReceiverIcon->setGeometry(left, labelTop + (labelHeight - icon.height()) / 2, icon.width(), icon.height());
        left += icon.width();
    }
    lbReceiverName->setGeometry(left, labelTop, qMax(0, Panel1->width() - left - gap), labelHeight);
    const int inputTop = labelTop + labelHeight + gap;
    pInput->setGeometry(gap, inputTop, qMax(0, Panel1->width() - 2 * gap), qMax(0, Panel1->height() - inputTop));
    const bool history = rvMesHistory->ItemCount() > 0;
    rvMesHistory->setVisible(history);
    if (history) {
        const int frame = 2 * rvMesHistory->frameWidth();
        rvMesHistory->setFixedHeight(qMax(0, qMin(rvMesHistory->DocumentHeight() + frame, pInput->height() / 2 - 3)));
    }
    if (!pSmilies->isHidden()) {
        const QPoint corner = pInput->mapTo(Panel1, QPoint(0, pInput->height()));
        pSmilies->move(corner.x(), corner.y() - pSmilies->height());
    }
}

void TfSendMessages::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
    recordPlacement();
}

void TfSendMessages::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    recordPlacement();
}

QRect TfSendMessages::FirstPlacement(const QRect& workArea, const QRect* saved, double scale)
{
    const QSize size = saved ? saved->size() : QSize(int(std::trunc(630 * scale)), int(std::trunc(400 * scale)));
    return CentredInArea(workArea, size);
}

void TfSendMessages::placeOnFirstShow()
{
    sWindowPlace& place = WindowPlaces[wpSendMessages];
    if (placed)
        return;
    placed = true;
    // The work area of the monitor that holds the window.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    if (!place.Loaded || place.Placed) {
        // No store was read (or another composer used it this run): keep the size, centre it.
        const QRect size(0, 0, width(), height());
        setGeometry(FirstPlacement(area, &size, scale));
        return;
    }
    PlaceFromRecord(*this, place, [&](const QRect* saved) { return FirstPlacement(area, saved, scale); });
}

void TfSendMessages::recordPlacement()
{
    if (placed)
        RecordShownWindowPlace(WindowPlaces[wpSendMessages], *this);
}

bool TfSendMessages::ForeignModalOpen() const
{
    int modal = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isModal())
            ++modal;
    if (modal != 1)
        return false;
    if (fSendMesChoseUsers.IsVisible())
        return false;
    if (fAddLink.IsVisible() && fAddLink->parentWidget() == this)
        return false;
    return true;
}

void TfSendMessages::setVisible(bool visible)
{
    // While another form's modal window is open the composer stays where it is (minimised, with
    // its taskbar button) when something else takes windows down; only its own close hides it.
    if (!visible && !Closing && isVisible() && ForeignModalOpen())
        return;
    QWidget::setVisible(visible);
}

bool TfSendMessages::event(QEvent* event)
{
    // While another form's modal window is open the composer would cover it: an activation
    // minimises the composer again.
    if (event->type() == QEvent::WindowActivate && ForeignModalOpen()) {
        const bool handled = QWidget::event(event);
        showMinimized();
        return handled;
    }
    return QWidget::event(event);
}

void TfSendMessages::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A restore from the taskbar while another form's modal window is open is refused.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized() && ForeignModalOpen())
        setWindowState(windowState() | Qt::WindowMinimized);
    else
        recordPlacement();
}

void TfSendMessages::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ResetImportance();
    placeOnFirstShow();
    rvSendMes->setFocus();
    pSmilies->raise();
    LayoutControls();
}

bool TfSendMessages::editorKey(QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (key->modifiers() & Qt::ControlModifier)) {
        if (btSend->isEnabled())
            btSendClick();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        if (btCancel->isEnabled())
            btCancelClick();
        return true;
    }
    if (key->key() == Qt::Key_F8 || key->key() == Qt::Key_F5) {
        ConvertComposerText(*rvSendMes, key->key() == Qt::Key_F8);
        return true;
    }
    return false;
}

void TfSendMessages::keyPressEvent(QKeyEvent* event)
{
    // Esc that no control of the window took (the focus on a button, the answered texts, the
    // recipient label) cancels as it does in the editor.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (btCancel->isEnabled())
            btCancelClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfSendMessages::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rvSendMes && event->type() == QEvent::KeyPress)
        return editorKey(static_cast<QKeyEvent*>(event));
    if (watched == rvMesHistory && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A) {
            rvMesHistory->SelectAll();
            return true;
        }
        if (IsKeyboardMenuKey(key)) {
            int item = -1, offset = 0;
            rvMesHistory->GetKeyboardMenuPlace(item, offset);
            popupHistoryMenu(item, rvMesHistory->SelectionExists(), KeyboardMenuPoint(rvMesHistory));
            return true;
        }
    }
    if (watched == imReceiverIcon || watched == lbReceiverName) {
        switch (event->type()) {
        case QEvent::Enter: {
            recipientHint();
            QFont f = lbReceiverName->font();
            f.setUnderline(true);
            lbReceiverName->setFont(f);
            break;
        }
        case QEvent::Leave: {
            QFont f = lbReceiverName->font();
            f.setUnderline(false);
            lbReceiverName->setFont(f);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && fSendMesChoseUsers.Get())
                fSendMesChoseUsers->Execute();
            else if (mouse->button() == Qt::RightButton && GetRecipientCount() > 0)
                popupUserMenu();
            return true;
        }
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == Panel1 || watched == Panel3 || watched == Panel4 || watched == pSendMesBtns))
        HideSmiliesPanel();
    return QWidget::eventFilter(watched, event);
}

void TfSendMessages::popupUserMenu()
{
    hvUserPopupMenu& menu = UserPopupMenus[6];
    if (!menu.Popup || menu.Owner != this)
        menu.Build(6, this);
    menu.TargetName.clear();
    GetRecipients(menu.Targets.Names);
    menu.Targets.Address = GetFirstRecipientAddress();
    if (menu.Popup)
        menu.Popup->popup(ClickMenuPoint());
}

void TfSendMessages::rvMesHistoryMouseDown(Qt::MouseButton button, int item)
{
    if (button != Qt::RightButton)
        return;
    popupHistoryMenu(item, rvMesHistory->SelectionExists() && rvMesHistory->SelectionContainsItem(item), QCursor::pos());
}

void TfSendMessages::popupHistoryMenu(int item, bool onSelection, const QPoint& at)
{
    if (onSelection) {
        pmSelected->popup(at);
        return;
    }
    const QByteArray tag = rvMesHistory->ValidItem(item) ? UnpackBytesFromStringW(rvMesHistory->GetItemTag(item)) : QByteArray();
    if (!tag.isEmpty() && quint8(tag[0]) == 1) {
        const QByteArray raw = tag.mid(1);
        LinkToCopy = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        pmHyperlink->popup(at);
        return;
    }
    pmSelectAll->popup(at);
}

