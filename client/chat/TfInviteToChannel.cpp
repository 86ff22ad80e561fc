#include "client/chat/TfInviteToChannel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "client/chat/hvChatUsers.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LanguagePart.h"
#include "richview/RichView.h"

TfInviteToChannel* fInviteToChannel = nullptr;

namespace {

// Each invitation: the inviter's name, then the channel, both W8 (so each is cut to 255 units).
QList<QByteArray> InvitationQueue;
// Set by Yes, cleared when an invitation is shown.
bool InvitationAccepted = false;

// The tag that marks the inviter's name as a link.
const QString kInviterTag = QStringLiteral("inviter");

}  // namespace

TfInviteToChannel::TfInviteToChannel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fInviteToChannel"));
    setFixedSize(297, 151);
    // Shown without taking the focus from the window the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    rvInviteToChannel = new RichView(this);
    rvInviteToChannel->setObjectName(QStringLiteral("rvInviteToChannel"));
    // The style sheet is made after the view so that it is destroyed after it.
    style = new RVStyle(this);
    RVTextStyle plain;
    RVTextStyle link;
    link.Jump = true;
    link.Underline = true;
    link.Color = QColor(0, 0, 200);
    style->SetTextStyles({plain, link});
    RVParaStyle para;
    RVParaStyle centred;
    centred.Alignment = RVAlignment::Center;
    style->SetParaStyles({para, centred});
    rvInviteToChannel->SetStyle(style);
    rvInviteToChannel->SetDocVAlign(RVDocVAlign::Center);
    rvInviteToChannel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rvInviteToChannel->setGeometry(8, 8, 281, 98);
    rvInviteToChannel->OnItemHint = [this](int item) { return rvInviteToChannelItemHint(item); };
    btApplyInvite = new QPushButton(this);
    btApplyInvite->setObjectName(QStringLiteral("btApplyInvite"));
    btApplyInvite->setGeometry(66, 116, 75, 25);
    btApplyInvite->setAutoDefault(false);
    btRejectInvite = new QPushButton(this);
    btRejectInvite->setObjectName(QStringLiteral("btRejectInvite"));
    btRejectInvite->setGeometry(156, 116, 75, 25);
    btRejectInvite->setAutoDefault(false);
    tmInvRequest = new QTimer(this);
    tmInvRequest->setInterval(1500);
    connect(tmInvRequest, &QTimer::timeout, this, [this] { tmInvRequestTimer(); });
    connect(btApplyInvite, &QPushButton::clicked, this, [this] { btApplyInviteClick(); });
    connect(btRejectInvite, &QPushButton::clicked, this, [this] { btRejectInviteClick(); });
    connect(rvInviteToChannel, &RichView::RVMouseDown, this,
            [this](Qt::MouseButton b, const QPoint&, int item, int) { onViewMouseDown(b, item); });
    ApplyLanguage();
}

TfInviteToChannel::~TfInviteToChannel()
{
    if (fInviteToChannel == this)
        fInviteToChannel = nullptr;
    InvitationQueue.clear();
}

void TfInviteToChannel::ApplyLanguage()
{
    setWindowTitle(LangString(QStringLiteral("Invite"), 0));
    btApplyInvite->setText(LangString(QStringLiteral("Buttons"), 48));
    btRejectInvite->setText(LangString(QStringLiteral("Buttons"), 49));
}

void TfInviteToChannel::QueueInvitation(const QString& inviter, const QString& channel)
{
    if (InvitationQueue.size() >= kQueueCapacity)
        return;
    InvitationQueue.append(PackStringW8(inviter) + PackStringW8(channel));
    tmInvRequest->start();
}

int TfInviteToChannel::QueuedCount() const { return int(InvitationQueue.size()); }

bool TfInviteToChannel::IsMainInputIdle()
{
    if (!fChatClient || fChatClient->CurrentChatWindowName().isEmpty())
        return false;
    if (QApplication::activeWindow() != fChatClient)
        return true;
    return fChatClient->IsCurrentChatInputEmpty();
}

bool TfInviteToChannel::IsMessageInputIdle()
{
    QWidget* front = QApplication::activeWindow();
    if (!front || front->objectName() != QLatin1String("fSendMessages"))
        return true;
    const RichView* text = front->findChild<RichView*>(QStringLiteral("rvSendMes"));
    return !text || text->GetPlainText().trimmed().isEmpty();
}

void TfInviteToChannel::tmInvRequestTimer()
{
    if (InvitationQueue.isEmpty()) {
        tmInvRequest->stop();
        return;
    }
    if (isVisible() || !IsMainInputIdle() || !IsMessageInputIdle())
        return;
    ShowNextInvitation();
}

void TfInviteToChannel::ShowNextInvitation()
{
    if (InvitationQueue.isEmpty() || isVisible())
        return;
    QByteArray item = InvitationQueue.takeFirst();
    const QString inviter = CutStringW8(item);
    const QString channel = CutStringW8(item);
    const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(inviter));
    if (!user)
        return;   // the inviter has left: dropped without an answer
    InviterName = user->Name;
    InviterIP = user->Address;
    InviteChannel = channel;

    const QString sentence = LangString(QStringLiteral("MainWindow"), user->Female ? 74 : 73);
    QString before = ReplaceFirst(sentence, QStringLiteral("%CHAN%"), channel);
    QString after;
    const int at = before.indexOf(QStringLiteral("%NAME%"));
    if (at >= 0) {
        after = before.mid(at + 6);
        before = before.left(at);
    }
    rvInviteToChannel->Clear();
    rvInviteToChannel->AddText(QString(), 0, 1);
    rvInviteToChannel->AddText(before, 0, 1);
    if (at >= 0)
        rvInviteToChannel->AddText(InviterName, 1, -1, kInviterTag);
    rvInviteToChannel->AddText(after + QLatin1Char('.'), 0, -1);
    rvInviteToChannel->AddText(QString(), 0, 1);
    rvInviteToChannel->AddText(LangString(QStringLiteral("Invite"), 1), 0, 1);
    rvInviteToChannel->Format();

    InvitationAccepted = false;
    answered = false;
    show();
    if (fChatClient)
        fChatClient->PlayEventSound(0, channel);
}

void TfInviteToChannel::btApplyInviteClick()
{
    InvitationAccepted = true;
    close();
}

void TfInviteToChannel::btRejectInviteClick()
{
    close();
}

void TfInviteToChannel::done(int result)
{
    // Every way of closing passes here, the close box included: exactly one answer per shown
    // invitation.
    if (!answered) {
        answered = true;
        QByteArray payload;
        if (InvitationAccepted)
            payload = ByteToBin(1) + PackStringW8(InviteChannel) + PackStringW8(InviterName);
        else
            payload = ByteToBin(2) + PackStringW8(InviteChannel);
        if (fChatClient)
            fChatClient->SendPacket(252, payload);
    }
    QDialog::done(result);
}

void TfInviteToChannel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    rvInviteToChannel->setFocus();
}

void TfInviteToChannel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btRejectInvite->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString TfInviteToChannel::rvInviteToChannelItemHint(int item) const
{
    if (!rvInviteToChannel->ValidItem(item) || rvInviteToChannel->GetItemTag(item).isEmpty())
        return QString();
    return ReplaceBarsWithSlashes(InviterName + QLatin1Char('\n') + InviterIP);
}

void TfInviteToChannel::onViewMouseDown(Qt::MouseButton button, int item)
{
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    if (!rvInviteToChannel->ValidItem(item) || rvInviteToChannel->GetItemTag(item).isEmpty())
        return;
    if (fChatClient)
        fChatClient->ShowUserMenu(5, sUserMenuTargets(), QCursor::pos());
}
