// The channel options page: the options of a joined channel, edited locally and applied with
// packet 227; closing and renaming the channel.
#include "client/admin/TfAdminPanel.h"
#include "client/admin/MemoText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/accounts/hvAccounts.h"
#include "client/admin/TfRenameChannel.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/ServerLink.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"

namespace {
// Counted in UTF-16 units of the text, before StringWToBin and compression. The same number bounds
// what the memo accepts and what Apply sends.
constexpr int kWelcomeLimit = 15000;

// How many of the memo's characters fit the limit once Apply writes each line break as CR LF:
// the memo must never hold more than goes out, or the end of an edited greeting is lost unseen.
qsizetype FittingWelcomeLength(const QString& text)
{
    // Counts outgoing units while i counts memo characters. With 14999 letters followed by a line
    // break, the break would raise units from 14999 to 15001, so the result is 14999 and the break
    // is dropped whole instead of being split into a lone CR.
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        units += text[i] == QLatin1Char('\n') ? 2 : 1;
        if (units > kWelcomeLimit)
            return i;
    }
    // A result equal to the size tells the caller that nothing has to be cut.
    return text.size();
}
}  // namespace

// Builds the widgets and wires them up. Edits lead to UpdateChannelApply and a new choice in the
// chooser leads to cbChannelsChanOptChange. No channel is loaded here; FillChannelChooser does
// that once the widgets exist.
void TfAdminPanel::BuildChannelsOptionsPage()
{
    auto* layout = new QVBoxLayout(tsChannelsOptions);
    auto* chooserBox = new QGroupBox(tsChannelsOptions);
    chooserBox->setObjectName(QStringLiteral("gbChannelsOptionsChannel"));
    auto* chooserLayout = new QHBoxLayout(chooserBox);
    cbChannelsChanOpt = new QComboBox(chooserBox);
    cbChannelsChanOpt->setObjectName(QStringLiteral("cbChannelsChanOpt"));
    btRenameChannel = new QPushButton(chooserBox);
    btRenameChannel->setObjectName(QStringLiteral("btRenameChannel"));
    btCloseChannel = new QPushButton(chooserBox);
    btCloseChannel->setObjectName(QStringLiteral("btCloseChannel"));
    chooserLayout->addWidget(cbChannelsChanOpt, 1);
    chooserLayout->addWidget(btRenameChannel);
    chooserLayout->addWidget(btCloseChannel);
    layout->addWidget(chooserBox);

    auto* optionsBox = new QGroupBox(tsChannelsOptions);
    optionsBox->setObjectName(QStringLiteral("GroupBox11"));
    auto* optionsLayout = new QVBoxLayout(optionsBox);
    // The pointer is taken by reference so that the panel's own member is set. The connection uses
    // clicked, which setChecked does not emit, so loading a channel's flags into the boxes does
    // not count as an edit.
    auto box = [this, optionsBox, optionsLayout](QCheckBox*& b, const char* name) {
        b = new QCheckBox(optionsBox);
        b->setObjectName(QString::fromLatin1(name));
        optionsLayout->addWidget(b);
        connect(b, &QCheckBox::clicked, this, &TfAdminPanel::UpdateChannelApply);
    };
    box(cbVisibleMode, "cbVisibleMode");
    box(cbInviteOnly, "cbInviteOnly");
    box(cbModTopic, "cbModTopic");
    box(cbDisableMediaContent, "cbDisableMediaContent");
    box(cbDisableChannelFiles, "cbDisableChannelFiles");
    layout->addWidget(optionsBox);

    auto* picturesBox = new QGroupBox(tsChannelsOptions);
    picturesBox->setObjectName(QStringLiteral("gbPictures"));
    auto* picturesLayout = new QHBoxLayout(picturesBox);
    cbPictures = new QComboBox(picturesBox);
    cbPictures->setObjectName(QStringLiteral("cbPictures"));
    // The item index doubles as the channel's picture level, so the six entries have to stay in
    // the order 0 to 5 and in step with the range test in cbChannelsChanOptChange.
    for (int i = 0; i < 6; ++i)
        cbPictures->addItem(QString::number(i));
    picturesLayout->addWidget(cbPictures);
    layout->addWidget(picturesBox);

    auto* greetingBox = new QGroupBox(tsChannelsOptions);
    greetingBox->setObjectName(QStringLiteral("gbGreetings"));
    auto* greetingLayout = new QVBoxLayout(greetingBox);
    mWelcomeMessage = new QPlainTextEdit(greetingBox);
    mWelcomeMessage->setObjectName(QStringLiteral("mWelcomeMessage"));
    greetingLayout->addWidget(mWelcomeMessage);
    layout->addWidget(greetingBox, 1);

    auto* bottom = new QHBoxLayout();
    btApplyChannelOptions = new QPushButton(tsChannelsOptions);
    btApplyChannelOptions->setObjectName(QStringLiteral("btApplyChannelOptions"));
    // The enabled state of this button is also the mark for unapplied edits:
    // cbChannelsChanOptChange reads it to decide whether to ask before switching channels.
    btApplyChannelOptions->setEnabled(false);
    bottom->addStretch(1);
    bottom->addWidget(btApplyChannelOptions);
    layout->addLayout(bottom);

    // Code that moves the index itself sets channelChooserFilling first and calls the change
    // handler when it is ready, so a half-filled chooser never loads a channel through this
    // signal.
    connect(cbChannelsChanOpt, &QComboBox::currentIndexChanged, this, [this] {
        if (!channelChooserFilling)
            cbChannelsChanOptChange();
    });
    connect(mWelcomeMessage, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most the welcome limit; a longer paste is cut.
        const QString text = mWelcomeMessage->toPlainText();
        if (const qsizetype fit = FittingWelcomeLength(text); fit < text.size()) {
            // setPlainText would emit textChanged again and re-enter this handler, so the memo is
            // muted for the replacement and the Apply state is worked out once below.
            QSignalBlocker block(mWelcomeMessage);
            mWelcomeMessage->setPlainText(text.left(fit));
        }
        UpdateChannelApply();
    });
    // This signal also fires while a channel is being loaded. What it computes then is
    // provisional; the UpdateChannelApply call that ends cbChannelsChanOptChange settles the
    // button.
    connect(cbPictures, &QComboBox::currentIndexChanged, this, &TfAdminPanel::UpdateChannelApply);
    connect(btApplyChannelOptions, &QPushButton::clicked, this, &TfAdminPanel::btApplyChannelOptionsClick);
    connect(btCloseChannel, &QPushButton::clicked, this, &TfAdminPanel::btCloseChannelClick);
    connect(btRenameChannel, &QPushButton::clicked, this, &TfAdminPanel::btRenameChannelClick);
}

// Rebuilds the chooser from the joined channels, selects the channel now in view if it is listed,
// and loads its options. The filling flag spans the whole run, so the options are loaded once and
// no question about unapplied edits appears.
void TfAdminPanel::FillChannelChooser()
{
    channelChooserFilling = true;
    cbChannelsChanOpt->clear();
    // With this right bit set, only channels named in ChannelRights are offered; without it, every
    // joined channel is. A null ChannelRights counts as an empty list, which leaves the chooser
    // empty when the bit is set.
    const bool listed = Accounts.Rights & 0x20;
    const QStringList moderated = Accounts.ChannelRights ? *Accounts.ChannelRights : QStringList();
    for (const auto& channel : Channels.Items)
        if (!listed || IndexOfExact(moderated, channel->Name) >= 0)
            cbChannelsChanOpt->addItem(channel->Name);
    // The first entry is the fallback. With "lobby" and "news" listed and "news" in view, the
    // index goes to 0 here and to 1 in the loop below.
    if (cbChannelsChanOpt->count() > 0)
        cbChannelsChanOpt->setCurrentIndex(0);
    const QString current = ChanVis.GetCurrentName();
    for (int i = 0; i < cbChannelsChanOpt->count(); ++i)
        if (cbChannelsChanOpt->itemText(i) == current)
            cbChannelsChanOpt->setCurrentIndex(i);
    // The index signal was muted, so the load has to be called by hand, and it must come before
    // the flag is cleared.
    cbChannelsChanOptChange();
    channelChooserFilling = false;
}

// Loads the chosen channel into the controls. Until the loading block runs, the controls still
// belong to shownChannelName, which is why the offer to apply comes first and the new record
// second.
void TfAdminPanel::cbChannelsChanOptChange()
{
    const QString name = cbChannelsChanOpt->currentIndex() >= 0 ? cbChannelsChanOpt->currentText() : QString();
    // The position in this array is the bit number in the channel's Flags: cbVisibleMode is bit 0,
    // cbDisableChannelFiles bit 4. ChannelOptionsChanged and btApplyChannelOptionsClick repeat the
    // same order, and all three must agree or a box would change another option.
    QCheckBox* boxes[] = {cbVisibleMode, cbInviteOnly, cbModTopic, cbDisableMediaContent, cbDisableChannelFiles};
    if (name.isEmpty()) {
        mWelcomeMessage->clear();
        mWelcomeMessage->setReadOnly(true);
        mWelcomeMessage->setBackgroundRole(QPalette::Window);
        btRenameChannel->setEnabled(false);
        btCloseChannel->setEnabled(false);
        cbPictures->setEnabled(false);
        for (QCheckBox* b : boxes)
            b->setEnabled(false);
        shownChannelIndex = -1;
        return;
    }
    // Skipped during a refill or a removal, when the change of channel is not the user's choice.
    if (!channelChooserFilling && btApplyChannelOptions->isEnabled()) {
        const int chosen = cbChannelsChanOpt->currentIndex();
        if (ShowMessageBox(LangString(QStringLiteral("Administration"), 55), mbIconNone, mbButtonsYesNo) ==
            mbResultYes) {
            // The options of the channel shown so far go first.
            const int old = cbChannelsChanOpt->findText(shownChannelName, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // btApplyChannelOptionsClick takes the channel name from the chooser, so the chooser
            // goes back to the old channel for the call and then forward again. The flag keeps
            // both moves from re-entering this method. If the old name is no longer listed, the
            // index becomes -1 and Apply returns without sending.
            channelChooserFilling = true;
            cbChannelsChanOpt->setCurrentIndex(old);
            btApplyChannelOptionsClick();
            cbChannelsChanOpt->setCurrentIndex(chosen);
            channelChooserFilling = false;
        }
    }
    // Renaming depends on a right bit, while closing is offered for whichever channel could be
    // chosen.
    btRenameChannel->setEnabled(Accounts.Rights & 0x10);
    btCloseChannel->setEnabled(true);
    mWelcomeMessage->setBackgroundRole(QPalette::Base);
    mWelcomeMessage->setReadOnly(false);
    cbPictures->setEnabled(true);
    for (QCheckBox* b : boxes)
        b->setEnabled(true);
    const int channel = Channels.FindByName(name);
    if (channel >= 0) {
        const hvChannels::sChans& record = *Channels.Items[size_t(channel)];
        // The flag may already be set by FillChannelChooser or RemoveChannelFromChooser, so its
        // former value is restored afterwards instead of being cleared under them.
        const bool filling = channelChooserFilling;
        channelChooserFilling = true;
        {
            QSignalBlocker block(mWelcomeMessage);
            mWelcomeMessage->setPlainText(record.Greeting.left(kWelcomeLimit));
        }
        // Both forms are kept because the editor changes line breaks: a stored "Hi" CR LF "all"
        // reads back with a single LF. MemoStoredText needs the pair to tell an untouched greeting
        // from an edited one.
        welcomeStoredAtLoad = record.Greeting;
        welcomeShownAtLoad = mWelcomeMessage->toPlainText();
        // Flags of 5, which is 1 + 4, ticks cbVisibleMode and cbModTopic and unticks the other
        // three.
        for (int bit = 0; bit < 5; ++bit)
            boxes[bit]->setChecked(record.Flags & (1 << bit));
        // Level 5 selects the last item; a level of 6 or more has no item and leaves the box
        // without a selection.
        cbPictures->setCurrentIndex(record.PictureLevel <= 5 ? record.PictureLevel : -1);
        channelChooserFilling = filling;
        // Set last, once the controls really show this channel, since ChannelOptionsChanged
        // compares them with the record of this name.
        shownChannelName = name;
    }
    UpdateChannelApply();
}

// Compares the controls with the live record in Channels, not with a copy made at load time. An
// empty chooser, no channel shown yet, or a shown channel that is no longer in Channels counts as
// unchanged.
bool TfAdminPanel::ChannelOptionsChanged() const
{
    if (cbChannelsChanOpt->count() == 0 || shownChannelName.isEmpty())
        return false;
    const int channel = Channels.FindByName(shownChannelName);
    if (channel < 0)
        return false;
    const hvChannels::sChans& record = *Channels.Items[size_t(channel)];
    // The memo is brought to its stored form first; compared directly, its LF breaks would make a
    // greeting of several lines look edited.
    if (MemoStoredText(mWelcomeMessage->toPlainText(), welcomeShownAtLoad, welcomeStoredAtLoad) != record.Greeting)
        return true;
    const QCheckBox* boxes[] = {cbVisibleMode, cbInviteOnly, cbModTopic, cbDisableMediaContent, cbDisableChannelFiles};
    for (int bit = 0; bit < 5; ++bit)
        if (boxes[bit]->isChecked() != bool(record.Flags & (1 << bit)))
            return true;
    return cbPictures->currentIndex() != record.PictureLevel;
}

// Works the state out afresh each time, so taking an edit back by hand turns Apply off again.
void TfAdminPanel::UpdateChannelApply()
{
    btApplyChannelOptions->setEnabled(ChannelOptionsChanged());
}

// Sends the controls under the name selected in the chooser, not under shownChannelName. The two
// must match when this runs, which cbChannelsChanOptChange arranges before calling it.
void TfAdminPanel::btApplyChannelOptionsClick()
{
    if (cbChannelsChanOpt->currentIndex() < 0)
        return;
    const QCheckBox* boxes[] = {cbVisibleMode, cbInviteOnly, cbModTopic, cbDisableMediaContent, cbDisableChannelFiles};
    // Packs the boxes by array position: cbInviteOnly and cbDisableChannelFiles alone give 2 + 16
    // = 18.
    int flags = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (boxes[bit]->isChecked())
            flags |= 1 << bit;
    // The greeting goes in its stored form: CR LF line breaks, and unchanged when not edited.
    const QString text =
        MemoStoredText(mWelcomeMessage->toPlainText(), welcomeShownAtLoad, welcomeStoredAtLoad).left(kWelcomeLimit);
    QByteArray welcome;
    // An empty greeting is sent as an empty field, without even the leading format byte.
    if (!text.isEmpty()) {
        const QByteArray raw = StringWToBin(text);
        const QByteArray packed = CompressString(raw);
        // The first byte tells the forms apart, 1 for compressed and 0 for plain. Compression is
        // used only when it is strictly shorter: 40 raw bytes that pack to 48 go out plain, as 41
        // bytes with the marker.
        welcome = packed.size() < raw.size() ? ByteToBin(1) + packed : ByteToBin(0) + raw;
    }
    // The leading byte selects the action within packet 227: 1 carries options, 2 in
    // btCloseChannelClick closes. The name, flags, picture level and greeting follow in this fixed
    // order.
    QByteArray p = ByteToBin(1);
    p += PackStringW8(cbChannelsChanOpt->currentText());
    AppendByte(p, flags);
    AppendByte(p, qMax(0, cbPictures->currentIndex()));
    AppendStringA16(p, welcome);
    if (links_)
        ServerLinkOf(*links_).SendPacket(227, p);
    // Switched off directly. This method does not write the sent values into the channel's record,
    // so a comparison with the record could still report a difference.
    btApplyChannelOptions->setEnabled(false);
}

// Only sends the request. The row stays in the chooser until RemoveChannelFromChooser is called.
// Both the index and the name are read after the question is answered.
void TfAdminPanel::btCloseChannelClick()
{
    if (ShowMessageBox(LangString(QStringLiteral("Administration"), 36), mbIconNone, mbButtonsYesNo) != mbResultYes)
        return;
    if (cbChannelsChanOpt->currentIndex() < 0)
        return;
    QByteArray p = ByteToBin(2);
    p += PackStringW8(cbChannelsChanOpt->currentText());
    if (links_)
        ServerLinkOf(*links_).SendPacket(227, p);
}

// Hands the name and this panel to the rename form; nothing is sent from here, and the chooser
// text changes through RenameChannelInChooser.
void TfAdminPanel::btRenameChannelClick()
{
    if (fRenameChannel.Get() && cbChannelsChanOpt->currentIndex() >= 0)
        fRenameChannel->Open(cbChannelsChanOpt->currentText(), this);
}

// Drops one channel without refilling, so edits to another channel that is being shown survive.
// The match is exact and case-sensitive, and an unknown name changes nothing.
void TfAdminPanel::RemoveChannelFromChooser(const QString& name)
{
    const int i = cbChannelsChanOpt->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return;
    // Must be found out before the removal, which shifts the rows and makes the combo box pick
    // another current item.
    const bool shown = i == cbChannelsChanOpt->currentIndex();
    channelChooserFilling = true;
    cbChannelsChanOpt->removeItem(i);
    // Loads whichever channel took the removed one's place, or blanks the page if none is left.
    // The flag is still set, so there is no offer to apply options to the channel that has gone.
    if (shown)
        cbChannelsChanOptChange();
    channelChooserFilling = false;
}

// Changes the text in place, so that the selection and any unapplied edits stay as they are.
void TfAdminPanel::RenameChannelInChooser(const QString& oldName, const QString& newName)
{
    const int i = cbChannelsChanOpt->findText(oldName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return;
    channelChooserFilling = true;
    const int selected = cbChannelsChanOpt->currentIndex();
    cbChannelsChanOpt->setItemText(i, newName);
    cbChannelsChanOpt->setCurrentIndex(selected);
    channelChooserFilling = false;
    // Without this, ChannelOptionsChanged and the offer to apply would go on looking for the old
    // name and find no channel.
    if (shownChannelName == oldName)
        shownChannelName = newName;
}
