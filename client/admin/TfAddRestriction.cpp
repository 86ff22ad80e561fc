/*
 * Collects a restriction from the administrator, sends it in packet 230 and follows the server's
 * answer to it. Prepare resets the inputs, offers the areas that the account's rights allow and
 * creates the user-name box, so it has to run before the window is shown. An add or a replacement
 * goes out through SendRestriction with the affected-users check, and HandleReply then closes the
 * window, gives the inputs back, or asks and sends the same inputs again without the check. The id
 * of a restriction to be replaced waits in pendingReplaceId across these steps. The reasons typed
 * here are kept in the shared history in Accounts.
 */
#include "client/admin/TfAddRestriction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/accounts/hvAccounts.h"
#include "client/admin/TfAdminPanel.h"
#include "client/admin/AdminReplies.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/hvAccountCombo.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/language/LangString.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfAddRestriction, fAddRestriction);

namespace {
QString BansLang(int index) { return LangString(QStringLiteral("Bans"), index); }

// Replacing a restriction: the id of the old one, removed once the new one has gone out. A
// refused add therefore leaves the old restriction in force.
qint32 pendingReplaceId = 0;
}  // namespace

// Builds the controls and their connections. The area list stays empty and the user-name box is
// absent until Prepare supplies them, since both depend on the moment the window is opened.
TfAddRestriction::TfAddRestriction(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fAddRestriction"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);

    gbObject = new QGroupBox(this);
    gbObject->setObjectName(QStringLiteral("gbObject"));
    auto* objectLayout = new QVBoxLayout(gbObject);
    cbObject = new QComboBox(gbObject);
    cbObject->setObjectName(QStringLiteral("cbObject"));
    // UpdateLayout, UpdateButtons and SendRestriction switch on the index of these items, 0 for
    // user up to 3 for computer, so their order must not change.
    cbObject->addItems({QStringLiteral("user"), QStringLiteral("address"), QStringLiteral("range"),
                        QStringLiteral("computer")});
    objectLayout->addWidget(cbObject);
    // Holds the place of the user-name box above the check boxes, because the box itself is
    // created by Prepare and deleted on each close.
    userRow = new QWidget(gbObject);
    auto* userLayout = new QVBoxLayout(userRow);
    userLayout->setContentsMargins(0, 0, 0, 0);
    objectLayout->addWidget(userRow);
    cbIdentificatorUserName = new QCheckBox(gbObject);
    cbIdentificatorUserName->setObjectName(QStringLiteral("cbIdentificatorUserName"));
    cbIdentificatorUserIP = new QCheckBox(gbObject);
    cbIdentificatorUserIP->setObjectName(QStringLiteral("cbIdentificatorUserIP"));
    cbIdentificatorUserHardwareID = new QCheckBox(gbObject);
    cbIdentificatorUserHardwareID->setObjectName(QStringLiteral("cbIdentificatorUserHardwareID"));
    // The clicked signal comes from the user and not from setChecked, which is why Prepare has to
    // call UpdateButtons itself after resetting these boxes.
    for (QCheckBox* box : {cbIdentificatorUserName, cbIdentificatorUserIP, cbIdentificatorUserHardwareID}) {
        objectLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &TfAddRestriction::UpdateButtons);
    }
    eIP = new QLineEdit(gbObject);
    eIP->setObjectName(QStringLiteral("eIP"));
    eIP->setMaxLength(15);
    leIPRangeFrom = new QLineEdit(gbObject);
    leIPRangeFrom->setObjectName(QStringLiteral("leIPRangeFrom"));
    leIPRangeFrom->setMaxLength(15);
    leIPRangeTo = new QLineEdit(gbObject);
    leIPRangeTo->setObjectName(QStringLiteral("leIPRangeTo"));
    leIPRangeTo->setMaxLength(15);
    eHardwareID_32 = new QLineEdit(gbObject);
    eHardwareID_32->setObjectName(QStringLiteral("eHardwareID_32"));
    eHardwareID_32->setMaxLength(32);
    for (QLineEdit* edit : {eIP, leIPRangeFrom, leIPRangeTo, eHardwareID_32}) {
        if (edit == leIPRangeFrom || edit == leIPRangeTo) {
            // A labelled edit: its caption rides with it.
            auto* caption = new QLabel(gbObject);
            caption->setTextFormat(Qt::PlainText);
            caption->setBuddy(edit);
            objectLayout->addWidget(caption);
            // The edit carries a pointer to its caption so that UpdateLayout can show and hide the
            // two together.
            edit->setProperty("captionLabel", QVariant::fromValue<QObject*>(caption));
        }
        objectLayout->addWidget(edit);
        connect(edit, &QLineEdit::textChanged, this, &TfAddRestriction::UpdateButtons);
    }
    layout->addWidget(gbObject);

    gbSphere = new QGroupBox(this);
    gbSphere->setObjectName(QStringLiteral("gbSphere"));
    auto* sphereLayout = new QVBoxLayout(gbSphere);
    cbSphere = new QComboBox(gbSphere);
    cbSphere->setObjectName(QStringLiteral("cbSphere"));
    cbChannels = new QComboBox(gbSphere);
    cbChannels->setObjectName(QStringLiteral("cbChannels"));
    // Radio buttons with the same parent exclude one another, so at most one of the three is
    // checked when AreaCode reads them.
    rbSphere1 = new QRadioButton(gbSphere);
    rbSphere1->setObjectName(QStringLiteral("rbSphere1"));
    rbSphere2 = new QRadioButton(gbSphere);
    rbSphere2->setObjectName(QStringLiteral("rbSphere2"));
    rbSphere3 = new QRadioButton(gbSphere);
    rbSphere3->setObjectName(QStringLiteral("rbSphere3"));
    for (QWidget* w : std::initializer_list<QWidget*>{cbSphere, cbChannels, rbSphere1, rbSphere2, rbSphere3})
        sphereLayout->addWidget(w);
    layout->addWidget(gbSphere);

    gbExpiryDate = new QGroupBox(this);
    gbExpiryDate->setObjectName(QStringLiteral("gbExpiryDate"));
    auto* expiryLayout = new QHBoxLayout(gbExpiryDate);
    // Stores the new box in the member passed by reference and appends it with its caption to the
    // row, so the order of the calls below is the order on screen.
    auto spin = [this, expiryLayout](QSpinBox*& box, const char* name, const char* label) {
        auto* caption = new QLabel(gbExpiryDate);
        caption->setTextFormat(Qt::PlainText);
        caption->setObjectName(QString::fromLatin1(label));
        box = new QSpinBox(gbExpiryDate);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, 9999999);
        expiryLayout->addWidget(box);
        expiryLayout->addWidget(caption);
    };
    spin(seDays, "seDays", "lbDays");
    spin(seHours, "seHours", "lbHours");
    spin(seMins, "seMins", "lbMins");
    layout->addWidget(gbExpiryDate);

    gbReason = new QGroupBox(this);
    gbReason->setObjectName(QStringLiteral("gbReason"));
    auto* reasonLayout = new QVBoxLayout(gbReason);
    cbeReason = new QComboBox(gbReason);
    cbeReason->setObjectName(QStringLiteral("cbeReason"));
    cbeReason->setEditable(true);
    cbeReason->setMaxVisibleItems(16);
    // Pressing Enter must not add the text to the list: the history grows in SendRestriction, once
    // a restriction has been sent.
    cbeReason->setInsertPolicy(QComboBox::NoInsert);
    cbeReason->lineEdit()->setMaxLength(255);
    reasonLayout->addWidget(cbeReason);
    layout->addWidget(gbReason);
    connect(cbeReason, &QComboBox::editTextChanged, this, &TfAddRestriction::UpdateButtons);

    cbAnonymousRestriction = new QCheckBox(this);
    cbAnonymousRestriction->setObjectName(QStringLiteral("cbAnonymousRestriction"));
    layout->addWidget(cbAnonymousRestriction);

    stWait = new QLabel(QStringLiteral("Please wait..."), this);
    stWait->setTextFormat(Qt::PlainText);
    stWait->setObjectName(QStringLiteral("stWait"));
    stWait->setAlignment(Qt::AlignCenter);
    stWait->hide();
    layout->addWidget(stWait);

    auto* buttons = new QHBoxLayout();
    btReplace = new QPushButton(this);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btReplace->hide();
    btAdd = new QPushButton(this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btReplace);
    buttons->addWidget(btAdd);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // The chosen object decides which inputs are shown and also which of them must be complete, so
    // the buttons are judged again as well.
    connect(cbObject, &QComboBox::currentIndexChanged, this, [this] {
        UpdateLayout();
        UpdateButtons();
    });
    // The area has no part in UpdateButtons. Its radio buttons change meaning with the area, so a
    // default is chosen again after their new texts are set.
    connect(cbSphere, &QComboBox::currentIndexChanged, this, [this] {
        UpdateLayout();
        SelectDefaultAreaRadio();
    });
    connect(btAdd, &QPushButton::clicked, this, &TfAddRestriction::btAddClick);
    connect(btReplace, &QPushButton::clicked, this, &TfAddRestriction::btReplaceClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::close);
}

// Clears the global holder if it still refers to this window, so that it does not keep the address
// of a destroyed object.
TfAddRestriction::~TfAddRestriction()
{
    if (fAddRestriction == this)
        fAddRestriction = nullptr;
}

// Has an effect only between Prepare and the next close, while the name box exists; a caller
// therefore runs Prepare first.
void TfAddRestriction::SetUserName(const QString& name)
{
    if (cbUser)
        cbUser->setEditText(name);
}

// Puts the window into its starting state: add mode, one day, identification by name, no reason,
// and the areas that the current rights allow. The name box is created here when the last close
// has deleted it.
void TfAddRestriction::Prepare()
{
    btReplace->hide();
    ReplaceMode = false;
    ReplaceId = 0;
    // A replacement abandoned by closing the window while it waited leaves its id behind. Without
    // this reset, a later restriction could remove the old one.
    pendingReplaceId = 0;
    if (!cbUser) {
        // The shared name box: its list fills with the known names when it first drops down.
        cbUser = new hvAccountCombo(userRow);
        cbUser->setObjectName(QStringLiteral("cbUser"));
        cbUser->lineEdit()->setMaxLength(80);
        userRow->layout()->addWidget(cbUser);
        // The box is created after the other controls and would come last in the tab order; this
        // puts it right behind the object list.
        setTabOrder(cbObject, cbUser);
        connect(cbUser, &QComboBox::editTextChanged, this, &TfAddRestriction::UpdateButtons);
    }
    cbObject->setCurrentIndex(0);
    eHardwareID_32->clear();
    leIPRangeFrom->clear();
    leIPRangeTo->clear();
    cbUser->setEditText(QString());
    eIP->clear();
    cbIdentificatorUserName->setChecked(true);
    cbIdentificatorUserIP->setChecked(false);
    cbIdentificatorUserHardwareID->setChecked(false);
    seDays->setValue(1);
    seHours->setValue(0);
    seMins->setValue(0);
    cbAnonymousRestriction->setChecked(false);

    cbeReason->clear();
    if (Accounts.BanReasons)
        cbeReason->addItems(*Accounts.BanReasons);
    // Adding items to an empty combo box selects the first one and copies it into the edit field,
    // so the text is cleared after the list is filled.
    cbeReason->setEditText(QString());

    // The low byte of the rights decides the areas: 0x10 gives chat and channel, 0x20 gives
    // channel alone, 0x08 adds the bulletin board. With 0x28 the list holds channel and board, and
    // AreaKinds is {1, 2}; with 0x18 it is {0, 1, 2}.
    const int low = Accounts.Rights & 0xFF;
    bool chatArea = false, channelArea = false;
    AllChannelsEntry = false;
    cbChannels->clear();
    const QString current = ChanVis.GetCurrentName();
    // An empty name, or one that starts with & or ;, is not looked up among the channels; the
    // first entry is selected instead.
    const bool currentIsChannel =
        !current.isEmpty() && !current.startsWith(QLatin1Char('&')) && !current.startsWith(QLatin1Char(';'));
    // Tested before 0x20, so an account with both bits gets the full channel list and not just the
    // channels named in ChannelRights.
    if (low & 0x10) {
        cbChannels->addItem(LangString(QStringLiteral("Administration"), 29));
        for (const auto& channel : Channels.Items)
            cbChannels->addItem(channel->Name);
        // Tells SendRestriction that index 0 is the entry for all channels. In the other branch
        // index 0 is an ordinary channel, and its name has to be sent.
        AllChannelsEntry = true;
        chatArea = channelArea = true;
        if (currentIsChannel)
            SelectChannel(current);
        else
            cbChannels->setCurrentIndex(0);
    } else if (low & 0x20) {
        if (Accounts.ChannelRights && !Accounts.ChannelRights->isEmpty()) {
            cbChannels->addItems(*Accounts.ChannelRights);
            if (currentIsChannel)
                SelectChannel(current);
            else
                cbChannels->setCurrentIndex(0);
        }
        channelArea = true;
    }
    const bool boardArea = low & 0x08;

    // Adding the first item changes the current index before AreaKinds has its matching entry.
    // With the signals blocked, the handler does not see the half-built pair; the calls at the end
    // do its work once.
    cbSphere->blockSignals(true);
    cbSphere->clear();
    AreaKinds.clear();
    if (chatArea) {
        cbSphere->addItem(BansLang(30));
        AreaKinds << 0;
    }
    if (channelArea) {
        cbSphere->addItem(LangString(QStringLiteral("General"), 27));
        AreaKinds << 1;
    }
    if (boardArea) {
        cbSphere->addItem(LangString(QStringLiteral("General"), 30));
        AreaKinds << 2;
    }
    // The channel area is preferred when it is offered: with AreaKinds {0, 1, 2} position 1 is
    // selected. Otherwise the first area is taken.
    if (cbSphere->count() > 0)
        cbSphere->setCurrentIndex(channelArea ? AreaKinds.indexOf(1) : 0);
    cbSphere->blockSignals(false);

    Waiting = true;  // so that SetWaiting(false) shows everything
    SetWaiting(false);
    UpdateLayout();
    SelectDefaultAreaRadio();
    UpdateButtons();
}

// Selects the channel by exact, case-sensitive name. A name that is not listed falls back to the
// first entry.
void TfAddRestriction::SelectChannel(const QString& name)
{
    const int i = cbChannels->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cbChannels->setCurrentIndex(i >= 0 ? i : 0);
}

// Shows the inputs that belong to the chosen area and object and hides the others. Hidden inputs
// keep their contents, so switching back and forth loses nothing.
void TfAddRestriction::UpdateLayout()
{
    const int position = cbSphere->currentIndex();
    // The position in the list is not the kind, because areas without rights are left out. An
    // empty list gives -1, which leaves the area controls as they are.
    const int kind = position >= 0 && position < AreaKinds.size() ? AreaKinds[position] : -1;
    switch (kind) {
    case 0:
        cbChannels->hide();
        rbSphere1->setText(BansLang(37));
        rbSphere2->setText(BansLang(38));
        rbSphere1->show();
        rbSphere2->show();
        rbSphere3->hide();
        break;
    case 1:
        cbChannels->show();
        rbSphere1->setText(BansLang(40));
        rbSphere2->setText(BansLang(41));
        rbSphere3->setText(BansLang(42));
        rbSphere1->show();
        rbSphere2->show();
        rbSphere3->show();
        break;
    case 2:
        cbChannels->hide();
        rbSphere1->setText(BansLang(44));
        rbSphere1->show();
        rbSphere2->hide();
        rbSphere3->hide();
        break;
    default: break;
    }
    const int object = cbObject->currentIndex();
    const bool user = object == 0;
    userRow->setVisible(user);
    cbIdentificatorUserName->setVisible(user);
    cbIdentificatorUserIP->setVisible(user);
    cbIdentificatorUserHardwareID->setVisible(user);
    eIP->setVisible(object == 1);
    leIPRangeFrom->setVisible(object == 2);
    leIPRangeTo->setVisible(object == 2);
    for (QLineEdit* edit : {leIPRangeFrom, leIPRangeTo})
        if (auto* caption = qobject_cast<QLabel*>(edit->property("captionLabel").value<QObject*>()))
            caption->setVisible(object == 2);
    eHardwareID_32->setVisible(object == 3);
    // The set of visible inputs has changed, so the window is fitted to its new content.
    adjustSize();
}

// Checks the second variant for a channel and the first for chat and board. This also unchecks a
// button that the new area hides, which AreaCode would otherwise answer with -1.
void TfAddRestriction::SelectDefaultAreaRadio()
{
    const int position = cbSphere->currentIndex();
    const int kind = position >= 0 && position < AreaKinds.size() ? AreaKinds[position] : -1;
    if (kind == 0 || kind == 2)
        rbSphere1->setChecked(true);
    else if (kind == 1)
        rbSphere2->setChecked(true);
}

// Accepts 1 and 2 for the first two buttons; any other number checks the third.
void TfAddRestriction::CheckAreaRadio(int number)
{
    QRadioButton* radio = number == 1 ? rbSphere1 : (number == 2 ? rbSphere2 : rbSphere3);
    radio->setChecked(true);
}

// Trims before cutting, so blanks in front of the text do not use up part of the 255 characters.
QString TfAddRestriction::ReasonText() const
{
    return TrimBlanksAndControls(cbeReason->currentText()).left(255);
}

// Enables adding and replacing together, once the chosen object is fully described and a reason is
// left after trimming. A user needs a name and at least one of the three identifiers.
void TfAddRestriction::UpdateButtons()
{
    bool complete = false;
    switch (cbObject->currentIndex()) {
    case 0:
        complete = cbUser && !cbUser->currentText().isEmpty() &&
                   (cbIdentificatorUserName->isChecked() || cbIdentificatorUserIP->isChecked() ||
                    cbIdentificatorUserHardwareID->isChecked());
        break;
    case 1: complete = IsValidIPv4(eIP->text()); break;
    case 2: complete = IsValidIPv4(leIPRangeFrom->text()) && IsValidIPv4(leIPRangeTo->text()); break;
    case 3: complete = eHardwareID_32->text().size() == 32; break;
    default: break;
    }
    const bool enabled = complete && !ReasonText().isEmpty();
    btAdd->setEnabled(enabled);
    btReplace->setEnabled(enabled);
}

// Joins kind and variant into one code: chat gives 0 or 1, a channel 2 to 4, the board 5. The
// second channel variant, for example, gives 1 + 2 = 3. A variant that the kind does not have
// gives -1, and SendRestriction then sends nothing.
int TfAddRestriction::AreaCode() const
{
    const int position = cbSphere->currentIndex();
    const int kind = position >= 0 && position < AreaKinds.size() ? AreaKinds[position] : -1;
    const int radio = rbSphere1->isChecked() ? 1 : (rbSphere2->isChecked() ? 2 : (rbSphere3->isChecked() ? 3 : 0));
    switch (kind) {
    case 0: return radio == 1 ? 0 : (radio == 2 ? 1 : -1);
    case 1: return radio == 0 ? -1 : 1 + radio;
    case 2: return radio == 1 ? 5 : -1;
    default: return -1;
    }
}

// Reads the inputs, builds the packet and starts what follows it. Every test that can return false
// comes before the packet is built, so after false nothing has been sent and the window is
// unchanged.
bool TfAddRestriction::SendRestriction(bool precheck)
{
    int flags = 0;
    QString userName;
    QByteArray address, range, hardwareId;
    switch (cbObject->currentIndex()) {
    case 0:
        if (!cbUser || cbUser->currentText().isEmpty())
            return false;
        // The identifiers of a user can be combined: name and computer together give 0x01 | 0x08 =
        // 0x09. The other objects each set a single bit of their own.
        flags = (cbIdentificatorUserName->isChecked() ? 0x01 : 0) | (cbIdentificatorUserIP->isChecked() ? 0x02 : 0) |
                (cbIdentificatorUserHardwareID->isChecked() ? 0x08 : 0);
        userName = cbUser->currentText().left(80);
        break;
    case 1:
        if (eIP->text().isEmpty())
            return false;
        flags = 0x04;
        address = IPv4ToBin(eIP->text());
        break;
    case 2:
        if (leIPRangeFrom->text().isEmpty() || leIPRangeTo->text().isEmpty())
            return false;
        flags = 0x20;
        // The two ends follow each other in one string, the start of the range first.
        range = IPv4ToBin(leIPRangeFrom->text()) + IPv4ToBin(leIPRangeTo->text());
        break;
    case 3:
        if (eHardwareID_32->text().size() != 32)
            return false;
        flags = 0x10;
        hardwareId = HexToBin16(eHardwareID_32->text().toLatin1());
        break;
    default: return false;
    }
    const int area = AreaCode();
    if (area < 0)
        return false;
    QString channel;
    // Only codes 2 to 4 concern a channel. The name stays empty for the other areas and for the
    // entry that stands for all channels.
    if (area >= 2 && area <= 4 && !(AllChannelsEntry && cbChannels->currentIndex() == 0))
        channel = cbChannels->currentText();
    const QString reason = ReasonText();
    if (reason.isEmpty())
        return false;
    // With all three boxes at 0 there is no positive duration, so the shortest one is sent:
    // 1/86400 of a day, which is one second.
    double duration = GetDurationFromSpinEdits(seDays, seHours, seMins);
    if (!(duration > 0))
        duration = 1.0 / 86400;

    // The fields have a fixed order, and those that the object does not use go out empty. For a
    // single address, user name, range and hardware id are all empty. The first byte is 0 for a
    // checked request and 1 for an immediate one; a removal uses 2.
    QByteArray p = ByteToBin(precheck ? 0 : 1);
    AppendByte(p, area);
    p += PackStringW8(channel);
    AppendDouble(p, duration);
    AppendByte(p, flags);
    p += PackStringW8(userName);
    AppendStringA8(p, address);
    AppendStringA8(p, range);
    AppendStringA8(p, hardwareId);
    p += PackStringW8(reason);
    AppendByte(p, cbAnonymousRestriction->isChecked() ? 1 : 0);
    if (links_)
        ServerLinkOf(*links_).SendPacket(230, p);
    // After a checked request the window stays open and HandleReply decides what comes next. An
    // unchecked one waits for no answer, so the window finishes here.
    if (precheck) {
        SetWaiting(true);
    } else {
        // The new restriction has gone out: now the one it replaces may go.
        if (pendingReplaceId != 0 && links_) {
            QByteArray remove = ByteToBin(2);
            AppendInt(remove, pendingReplaceId);
            remove += PackStringW8(QString());
            ServerLinkOf(*links_).SendPacket(230, remove);
        }
        pendingReplaceId = 0;
        close();
        // The list is asked for again only when the administrator is looking at it. The holder is
        // tested before it is dereferenced, so a panel that is not open is left alone.
        if (fAdminPanel.IsVisible() && fAdminPanel->ActivePage() == fAdminPanel->tsRestrictions)
            fAdminPanel->RequestTabData(TfAdminPanel::tabRestrictions);
    }

    // The reason history keeps the text as typed, newest first, at most 30.
    if (!Accounts.BanReasons)
        Accounts.BanReasons = std::make_unique<QStringList>();
    // Still readable after close(), which deletes the user-name box but leaves the reason box in
    // place.
    const QString typed = cbeReason->currentText();
    // A text that differs only in case counts as known and keeps its place in the list. A new one
    // goes to the front; as the 31st entry it pushes out the oldest.
    if (!Accounts.BanReasons->contains(typed, Qt::CaseInsensitive)) {
        Accounts.BanReasons->prepend(typed);
        if (Accounts.BanReasons->size() > 30)
            Accounts.BanReasons->removeLast();
        Accounts.SaveReasonLists();
    }
    return true;
}

// Forgets any replacement left from an earlier attempt, so that a plain add removes nothing.
void TfAddRestriction::btAddClick()
{
    pendingReplaceId = 0;
    SendRestriction(true);
}

void TfAddRestriction::btReplaceClick()
{
    if (ReplaceId == 0)
        return;
    // The new restriction goes first, with the affected-users check; the old one is removed
    // only once the new one has gone out, so a refusal leaves it in force.
    pendingReplaceId = ReplaceId;
    // Nothing was sent, so no answer will come for this id; keeping it could make a later request
    // remove the old restriction.
    if (!SendRestriction(true))
        pendingReplaceId = 0;
}

// Exchanges the input groups for the wait label and back. Hiding whole groups keeps the visibility
// that UpdateLayout gave to the controls inside them. The replace button is handled separately
// because it returns only in replace mode.
void TfAddRestriction::SetWaiting(bool waiting)
{
    Waiting = waiting;
    for (QWidget* w : std::initializer_list<QWidget*>{btAdd, btCancel, gbObject, gbSphere, gbExpiryDate, gbReason,
                                                      cbAnonymousRestriction})
        w->setVisible(!waiting);
    btReplace->setVisible(!waiting && ReplaceMode);
    stWait->setVisible(waiting);
}

// Handles the answer to a checked request. An answer that arrives after the window was closed, or
// while it is not waiting, is dropped unread.
void TfAddRestriction::HandleReply(hvDataGet& data)
{
    if (!isVisible() || !Waiting)
        return;
    const int result = data.ReadByte();
    switch (result) {
    // The restriction is in force without further questions, so the one it replaces can be removed
    // and the window closed.
    case 0:
        if (pendingReplaceId != 0 && links_) {
            QByteArray remove = ByteToBin(2);
            AppendInt(remove, pendingReplaceId);
            remove += PackStringW8(QString());
            ServerLinkOf(*links_).SendPacket(230, remove);
        }
        pendingReplaceId = 0;
        Waiting = false;
        close();
        if (fAdminPanel.IsVisible() && fAdminPanel->ActivePage() == fAdminPanel->tsRestrictions)
            fAdminPanel->RequestTabData(TfAdminPanel::tabRestrictions);
        break;
    // The inputs come back as they were, so the administrator can change them and send again.
    case 1:
        ShowMessageBox(BansLang(23), mbIconInformation, mbButtonsOK);
        SetWaiting(false);
        break;
    case 2: {
        // The count may exceed the names that follow, since an empty name ends the list early.
        // With a count of 5 and the names a, b and an empty one, the text becomes "a, b..." while
        // the number shown stays 5.
        const int count = data.ReadU24();
        QString names;
        for (int i = 0; i < count; ++i) {
            const QString name = data.ReadStringW8();
            if (name.isEmpty()) {
                names += QStringLiteral("...");
                break;
            }
            if (i > 0)
                names += QStringLiteral(", ");
            names += name;
        }
        QString text = BansLang(24);
        // The number is filled in before the names, so a user name that happens to contain %NUM%
        // is left as it is.
        text.replace(QStringLiteral("%NUM%"), QString::number(count));
        text.replace(QStringLiteral("%USERS%"), names);
        // Yes sends the same inputs again without the check, and pendingReplaceId is still set, so
        // that call also removes the old restriction. Any other answer returns to the inputs.
        if (ShowMessageBox(ExpandNewlineEscapes(text), mbIconNone, mbButtonsYesNo) == mbResultYes)
            SendRestriction(false);
        else
            SetWaiting(false);
        break;
    }
    default: break;
    }
}

// Keeps the channel list current without running Prepare, which would reset everything entered so
// far. A name that is not listed changes nothing.
void TfAddRestriction::RenameChannel(const QString& oldName, const QString& newName)
{
    const int selected = cbChannels->currentIndex();
    for (int i = 0; i < cbChannels->count(); ++i)
        if (cbChannels->itemText(i) == oldName)
            cbChannels->setItemText(i, newName);
    cbChannels->setCurrentIndex(selected);
}

void TfAddRestriction::closeEvent(QCloseEvent* e)
{
    // The user-name box is made anew by the next Prepare.
    delete cbUser;
    // The null pointer is how SetUserName, UpdateButtons and SendRestriction recognise that the
    // box is gone.
    cbUser = nullptr;
    QDialog::closeEvent(e);
}

// Escape takes the same way as the Cancel button. A hidden button can still be clicked by the
// program, so Escape also closes the window while it waits for an answer.
void TfAddRestriction::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        btCancel->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
