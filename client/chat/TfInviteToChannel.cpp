#include "client/chat/TfInviteToChannel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "client/model/hvChatUsers.h"
#include "client/chat/markup/MarkupStyles.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/contacts/UserMenu.h"
#include "client/parts/ChatRendering.h"
#include "client/composer/InputIdle.h"
#include "client/parts/ServerLink.h"
#include "client/shell/Sounds.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <algorithm>
#include <vector>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfInviteToChannel, fInviteToChannel);

namespace {

// Each invitation: the inviter's name, then the channel, both W8 (so each is cut to 255 units).
QList<QByteArray> InvitationQueue;
// Set by Yes, cleared when an invitation is shown.
bool InvitationAccepted = false;

// Adds a language text with its markup, except that the names standing for its placeholders are
// shown as they are: a name or channel name may hold brackets, and they must neither format the
// sentence nor turn into links. The inviter's name is the one link; its tag carries the name.
// Without links (no main form) the text goes in as it is.
void addSentence(hvLinks* links, RichView& view, const QString& text, const QString& channel, const QString& inviter)
{
    struct Place {
        qsizetype at;
        int length;
        bool name;
    };
    std::vector<Place> places;
    const qsizetype chan = text.indexOf(QStringLiteral("%CHAN%"));
    const qsizetype name = text.indexOf(QStringLiteral("%NAME%"));
    if (chan >= 0)
        places.push_back({chan, 6, false});
    if (name >= 0 && (chan < 0 || name >= chan + 6 || name + 6 <= chan))
        places.push_back({name, 6, true});
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
    const RVStyle& sheet = *view.Style();
    const int plain = MarkupStyles::FindTextStyle(sheet, MarkupStyles::Plain, false, false, false, false);
    const int link = MarkupStyles::FindTextStyle(sheet, MarkupStyles::Url, false, false, false, false);
    auto markup = [links, &view](const QString& piece) {
        if (piece.isEmpty())
            return;
        if (links)
            ChatRenderingOf(*links).AddMarkupText(piece, view, false, 0, QString(), QString());
        else
            view.AddText(piece, 0, -1);
    };
    qsizetype from = 0;
    for (const Place& p : places) {
        markup(text.mid(from, p.at - from));
        if (p.name) {
            if (!inviter.isEmpty())
                view.AddText(inviter, link, -1, MarkupWriter::LinkTag(inviter));
        } else if (!channel.isEmpty()) {
            view.AddText(channel, plain, -1);
        }
        from = p.at + p.length;
    }
    markup(text.mid(from) + QLatin1Char('.'));
}

}  // namespace

TfInviteToChannel::TfInviteToChannel(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fInviteToChannel"));
    setFixedSize(297, 151);
    // Shown without taking the focus from the window the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    rvInviteToChannel = new RichView(this);
    rvInviteToChannel->setObjectName(QStringLiteral("rvInviteToChannel"));
    // The style sheet is made after the view so that it is destroyed after it.
    style = new RVStyle(this);
    // The main window's user-information sheet holds the markup styles; this one stands in, with
    // the same numbers, while there is no main window.
    style->SetTextStyles(MarkupStyles::DesignedTextStyles());
    MarkupStyles::AppendComposedStyles(*style);
    style->SetParaStyles(MarkupStyles::AlignedParaStyles());
    RVStyle* sheet = mainSheet();
    rvInviteToChannel->SetStyle(sheet ? sheet : style);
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
    // The user menu of the inviter's link belongs to this window: it acts on the invitation shown.
    hvUserPopupMenu& menu = UserPopupMenus[5];
    menu.Destroy();
    menu.Popup = new QMenu(this);
    menu.Build(5, this);
    ApplyLanguage();
}

RVStyle* TfInviteToChannel::mainSheet() const
{
    return links_ ? ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::UserInformation) : nullptr;
}

TfInviteToChannel::~TfInviteToChannel()
{
    if (fInviteToChannel == this)
        fInviteToChannel = nullptr;
    if (UserPopupMenus[5].Owner == this)
        UserPopupMenus[5].Destroy();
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

bool TfInviteToChannel::IsMainInputIdle() { return ::IsMainInputIdle(); }

bool TfInviteToChannel::IsMessageInputIdle() { return ::IsMessageInputIdle(); }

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

    // The main window's sheet may be made after this form.
    if (RVStyle* sheet = mainSheet(); sheet && rvInviteToChannel->Style() != sheet)
        rvInviteToChannel->SetStyle(sheet);
    const QString sentence = LangString(QStringLiteral("MainWindow"), user->Female ? 74 : 73);
    rvInviteToChannel->Clear();
    rvInviteToChannel->AddText(QString(), 0, 1);
    addSentence(links_, *rvInviteToChannel, sentence, channel, InviterName);
    rvInviteToChannel->AddText(QString(), 0, 1);
    const QString question = LangString(QStringLiteral("Invite"), 1);
    if (links_)
        ChatRenderingOf(*links_).AddMarkupText(question, *rvInviteToChannel, false, 0, QString(), QString());
    else
        rvInviteToChannel->AddText(question, 0, -1);
    rvInviteToChannel->Format();

    InvitationAccepted = false;
    answered = false;
    show();
    if (links_)
        SoundsOf(*links_).PlayEventSound(EventSound::Messages, channel);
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
        if (links_)
            ServerLinkOf(*links_).SendPacket(252, payload);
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
    if (UserPopupMenus[5].Popup && UserPopupMenus[5].Owner == this)
        UserPopupMenus[5].Popup->popup(QCursor::pos());
}
