/*
 * Asks an update service over one short TCP connection whether a newer client version exists, and
 * reports the answer in the system window, a message box or this dialog. StartCheck decides
 * whether a check is due and connects; ParseFrames cuts the received bytes into frames and
 * HandleFrame fills Answer. An answer, a bad frame, a lost connection and the deadline meet in
 * CloseConnection, which drops the socket before ShowResult reads Answer. Answer is blanked before
 * connecting, so a check that ends without an answer is reported as failed.
 */
#include "client/extensions/TfCheckForUpdates.h"
#include "client/parts/ServerLink.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "client/accounts/hvAccounts.h"
#include "client/composer/InputIdle.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/FormWindows.h"
#include "client/parts/TestSeams.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/DesktopOpen.h"
#include "client/shell/SettingDescriptors.h"
#include "platform/IniFile.h"
#include "platform/TcpClient.h"
#include "platform/TickCount.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "platform/PlainText.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfCheckForUpdates, fCheckForUpdates);

namespace {

constexpr char kFrameByte = 0x75;

// The Windows user-interface language id the service expects, from the system locale.
quint32 SystemLanguageId()
{
    switch (QLocale::system().language()) {
    case QLocale::Russian: return 0x0419;
    case QLocale::German: return 0x0407;
    case QLocale::Italian: return 0x0410;
    case QLocale::Ukrainian: return 0x0422;
    default: return 0x0409;
    }
}

// Turns the client's language name into the path part of the site's pages, ignoring case: "German"
// gives "de". An unlisted or empty name gives "en", so FormShow gets a usable page even without
// links.
QString SiteLanguage(const QString& languageName)
{
    const QString l = languageName.toLower();
    if (l == QLatin1String("russian"))
        return QStringLiteral("ru");
    if (l == QLatin1String("italian"))
        return QStringLiteral("it");
    if (l == QLatin1String("german"))
        return QStringLiteral("de");
    return QStringLiteral("en");
}

QLabel* LinkLabel(QWidget* parent, const char* name)
{
    // A QLabel has no click signal of its own, so the constructor puts an event filter on both
    // links, and eventFilter supplies the hover colours and the click.
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QString::fromLatin1(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: navy;"));
    l->hide();
    return l;
}

}  // namespace

TfCheckForUpdates::TfCheckForUpdates(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links)
{
    setObjectName(QStringLiteral("fCheckForUpdates"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // The size is given for a scale of 1.0 and truncated after scaling: at 1.5 the form becomes
    // 585 by 316. Without links there is no main form to ask for a scale.
    const double scale = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    resize(int(390 * scale), int(211 * scale));
    auto* layout = new QVBoxLayout(this);
    lInformation = new QLabel(this);
    lInformation->setObjectName(QStringLiteral("lInformation"));
    lInformation->setAlignment(Qt::AlignCenter);
    lInformation->setWordWrap(true);
    // The service's text, shown as the characters it holds.
    lInformation->setTextFormat(Qt::PlainText);
    layout->addWidget(lInformation, 1);
    auto* linkRow = new QHBoxLayout();
    lbChangesLink = LinkLabel(this, "lbChangesLink");
    lbDownloadLink = LinkLabel(this, "lbDownloadLink");
    linkRow->addStretch(1);
    linkRow->addWidget(lbChangesLink);
    linkRow->addSpacing(int(24 * scale));
    linkRow->addWidget(lbDownloadLink);
    linkRow->addStretch(1);
    layout->addLayout(linkRow);
    pAuto = new QWidget(this);
    pAuto->setObjectName(QStringLiteral("pAuto"));
    auto* buttons = new QHBoxLayout(pAuto);
    btUpdate = new QPushButton(pAuto);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    pbDownload = new QProgressBar(pAuto);
    pbDownload->setObjectName(QStringLiteral("pbDownload"));
    pbDownload->hide();
    btCancel = new QPushButton(pAuto);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btUpdate);
    buttons->addWidget(pbDownload);
    buttons->addWidget(btCancel);
    pAuto->hide();
    layout->addWidget(pAuto);
    btUpdate->setText(QStringLiteral("btUpdate"));
    btCancel->setText(QStringLiteral("btCancel"));
    connect(btUpdate, &QPushButton::clicked, this, &TfCheckForUpdates::btUpdateClick);
    connect(btCancel, &QPushButton::clicked, this, &TfCheckForUpdates::btCancelClick);
    lbChangesLink->installEventFilter(this);
    lbDownloadLink->installEventFilter(this);
    // ShowResult can run inside a socket callback. This timer brings the window up from the event
    // loop 30 ms later, so exec() does not nest inside that callback.
    tmShowFormCheckForUpdates.setInterval(30);
    tmShowFormCheckForUpdates.setSingleShot(true);
    connect(&tmShowFormCheckForUpdates, &QTimer::timeout, this, &TfCheckForUpdates::tmShowFormCheckForUpdatesTimer);
    // The time is polled four times a second, so a silent service is given up 15000 to about 15250
    // ms after the start.
    tmCheckDeadline.setInterval(250);
    connect(&tmCheckDeadline, &QTimer::timeout, this, [this] {
        if (socket && GetTickCount() - checkStartTick >= CheckDeadlineMs)
            CloseConnection(true);
    });
    // Esc closes, as in every tool window of the client.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QDialog::close);
}

TfCheckForUpdates::~TfCheckForUpdates()
{
    // No result is shown from here, since the dialog is already being torn down.
    CloseConnection(false);
    if (fCheckForUpdates == this)
        fCheckForUpdates = nullptr;
}

void TfCheckForUpdates::ApplyLanguage()
{
    // The captions come from the language bindings; the window's own layout needs nothing more.
    ArrangeControls();
}

QString TfCheckForUpdates::Text(int index) const
{
    return links_ ? LanguageTextsOf(*links_).GetLangString(QStringLiteral("CheckForUpdates"), index) : QString();
}

void TfCheckForUpdates::AddLine(const QString& text, bool withTime)
{
    if (links_)
        ChatLinesOf(*links_).AddSystemLine(text, QStringLiteral(";sys"), true, withTime, QStringLiteral("system"));
}

QString TfCheckForUpdates::UpdateHost(const hvLinks* links, quint16& port)
{
    port = CheckPort;
    if (!links || FormFactsOf(*links).DataFolder.isEmpty())
        return {};
    TMemIniFile ini(FormFactsOf(*links).DataFolder + QStringLiteral("Config/Main.ini"));
    QString host = ReadSettingText(ini, SettingRow(SettingName::CheckForUpdatesHost)).trimmed();
    // "host:port"; a port alone names no service.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // Splits at the last colon: "host:9000" gives "host" and 9000, while a plain "host" keeps
    // CheckPort. A port that is no number or lies outside 1 to 65535 yields an empty host, which
    // turns checking off instead of falling back to the default port.
    if (colon >= 0) {
        bool ok = false;
        const uint p = host.mid(colon + 1).toUInt(&ok);
        if (!ok || p == 0 || p > 65535)
            return {};
        port = quint16(p);
        host = host.left(colon);
    }
    return host;
}

void TfCheckForUpdates::StartCheck(bool manual, bool serverTriggered)
{
    if (Connected() || !links_)
        return;
    hvLinks& c = *links_;
    const int today = testseams::CurrentDayNumber();
    const int last = MainSettingsOf(c).Values().CheckForUpdatesLast;
    if (!manual && !serverTriggered) {
        // Automatic checks are spaced by day numbers. With beta versions on, one runs unless the
        // last answered check was today; otherwise more than seven days must have passed: with
        // last = 100, day 107 returns and day 108 goes on. Manual and server checks skip this
        // test.
        if (MainSettingsOf(c).Values().BetaVersions ? last == today : today - last <= 7)
            return;
    }
    quint16 port = 0;
    const QString host = UpdateHost(links_, port);
    // With CheckForUpdatesEnabled off, an automatic check that is due still connects but stays
    // silent: no opening line is written here, and ShowResult returns on the same condition.
    const bool shown = MainSettingsOf(c).Values().CheckForUpdatesEnabled || manual || serverTriggered;
    manualCheck = manual;
    serverCheck = serverTriggered;
    if (host.isEmpty()) {
        // No update service is set up: checking is off. A check the user asked for cannot reach
        // a service and says so as a failed check does: one line, and over the about box, where
        // the user asked from, a box as well.
        if (manual) {
            Answer = sAnswer();
            ShowResult();
        }
        return;
    }
    daysSinceLast = (today - last) & 0xFF;
    // Fixed at the start, so a check that runs past midnight is stored under the day it began.
    checkDay = today;
    if (shown)
        AddLine(Text(0), true);
    Answer = sAnswer();
    Connect();
}

bool TfCheckForUpdates::Connected() const { return socket != nullptr; }

void TfCheckForUpdates::Connect()
{
    quint16 port = 0;
    const QString host = UpdateHost(links_, port);
    received.clear();
    socket = new hvTcpClient(this);
    socket->OnConnected = [this] { SendFrame(1, CheckRequest()); };
    socket->OnReceived = [this](const QByteArray& bytes) {
        received += bytes;
        ParseFrames();
    };
    // Whatever was received before the end has been parsed already.
    socket->OnEnded = [this] { CloseConnection(true); };
    checkStartTick = GetTickCount();
    tmCheckDeadline.start();
    socket->ConnectToHost(host, port);
}

void TfCheckForUpdates::CloseConnection(bool show)
{
    if (!socket)
        return;
    hvTcpClient* s = socket;
    // The member is cleared before Abort, so a call that comes back here meanwhile returns at once
    // and Connected() already says no.
    socket = nullptr;
    tmCheckDeadline.stop();
    // Aborted, it calls back no more; it may be inside one of its calls now, so it goes later.
    s->Abort();
    s->deleteLater();
    received.clear();
    if (show)
        ShowResult();
}

QByteArray TfCheckForUpdates::CheckRequest() const
{
    const hvLinks& c = *links_;
    QByteArray p;
    AppendWord(p, hvFormFacts::ClientBuild);
    AppendWord(p, ServerLinkOf(c).ServerVersionNumber());
    // The first two letters of the language name, not a language code: "german" sends "ge". A
    // shorter name is replaced by "xx", so the field stays two bytes wide and the fields after it
    // keep their place.
    QByteArray lang = MainSettingsOf(c).Values().Language.toLower().toLatin1().left(2);
    if (lang.size() < 2)
        lang = "xx";
    p += lang;
    AppendInt(p, qint32(SystemLanguageId()));
    // The service learns nothing about which chat server the user talks to.
    p += QByteArray(16, '\0');
    int flags = 0;
    if (MainSettingsOf(c).Values().BetaVersions)
        flags |= 0x01;
    if (manualCheck)
        flags |= 0x02;
    if (serverCheck)
        flags |= 0x04;
    if (MainSettingsOf(c).Values().CheckForUpdatesEnabled)
        flags |= 0x08;
    AppendByte(p, flags);
    AppendByte(p, daysSinceLast);
    return p;
}

void TfCheckForUpdates::SendFrame(int type, const QByteArray& payload)
{
    if (!socket)
        return;
    QByteArray frame;
    frame += kFrameByte;
    // The length counts the type byte but not the marker or the length field itself: a payload of
    // 28 bytes gives length 29 and a frame of 33 bytes.
    AppendU24(frame, payload.size() + 1);
    AppendByte(frame, type);
    frame += payload;
    socket->Write(frame);
}

void TfCheckForUpdates::ParseFrames()
{
    // HandleFrame may close the connection, which nulls socket and empties received; testing
    // socket on each round ends the loop then. The four bytes are the marker and the 24-bit
    // length.
    while (socket && received.size() >= 4) {
        if (received.at(0) != kFrameByte) {
            CloseConnection(true);
            return;
        }
        const int length = BinToU24(received.mid(1, 3));
        // Checked before waiting for the body: a length under 1 leaves no room for the type byte,
        // and one above MaxFrameLength would make the client buffer that much before looking at
        // it.
        if (length < 1 || length > MaxFrameLength) {
            CloseConnection(true);
            return;
        }
        if (received.size() < 4 + length)
            return;
        const QByteArray body = received.mid(4, length);
        received.remove(0, 4 + length);
        HandleFrame(body);
    }
}

void TfCheckForUpdates::HandleFrame(const QByteArray& body)
{
    hvDataGet d;
    d.SetData(body);
    // Only type 3 is an answer. Frames of other types are skipped, and the check goes on until an
    // answer, an end or the deadline.
    if (d.ReadByte() != 3)
        return;
    Answer.VersionNumber = d.ReadWord();
    Answer.VersionText = d.ReadStringW8();
    Answer.Flags = d.ReadByte();
    // Cut to what is shown: a text of tens of thousands of characters would cost seconds to lay
    // out in the system window and the label.
    Answer.Information = CutTextToUnits(d.ReadStringW16(), MaxInformationText);
    Answer.SystemLine = CutTextToUnits(d.ReadStringW16(), MaxLineText);
    // A trailer addressed to the chat server is not passed on: the update service has no say in
    // what this client sends to the chat server.
    if (Answer.VersionNumber != 0 && !Answer.VersionText.isEmpty() && links_) {
        // The day of the last check counts only once a check got its answer.
        hvLinks& c = *links_;
        // Kept in the running settings and, when there is a data folder, in the ini file, so the
        // spacing in StartCheck holds both in this session and after a restart.
        MainSettingsOf(c).Store().Set(&sMainSettingsRecord::CheckForUpdatesLast, checkDay);
        if (!FormFactsOf(c).DataFolder.isEmpty()) {
            TMemIniFile ini(FormFactsOf(c).DataFolder + QStringLiteral("Config/Main.ini"));
            WriteSettingNumber(ini, SettingRow(SettingName::CheckForUpdatesLast), checkDay);
            ini.UpdateFile();
        }
    }
    CloseConnection(true);
}

void TfCheckForUpdates::ShowResult()
{
    if (!links_)
        return;
    hvLinks& c = *links_;
    if (!manualCheck && !serverCheck && !MainSettingsOf(c).Values().CheckForUpdatesEnabled)
        return;
    const bool overAbout = manualCheck && AboutWindowShown();
    auto noNewer = [&] {
        AddLine(Answer.SystemLine.isEmpty() ? Text(3) : Answer.SystemLine, false);
        if (overAbout)
            ShowMessageBox(Text(3), mbIconInformation, mbButtonsOK);
    };
    if (Answer.VersionNumber == 0 || Answer.VersionText.isEmpty()) {
        AddLine(Text(1), false);
        if (overAbout)
            ShowMessageBox(Text(1), mbIconInformation, mbButtonsOK);
        return;
    }
    // The order of these tests is the precedence of the flags. 0x01 reports no newer version; 0x08
    // opens the window without a system line, but only for matching rights; otherwise the line is
    // written and 0x02 adds the window. 0x04 shows the button panel, so 0x06 gives a line and a
    // window with the Update button.
    if (Answer.Flags & 0x01) {
        noNewer();
        return;
    }
    const bool beta = Answer.VersionText.toLower().contains(QLatin1String("beta"));
    lbChangesLink->setVisible(!beta);
    lbDownloadLink->setVisible(!beta);
    setWindowTitle(PlainTitle(QStringLiteral("Halvenor ") + Answer.VersionText));
    ShowAutoUpdatePanel((Answer.Flags & 0x04) != 0);
    if (Answer.Flags & 0x08) {
        // Either bit is enough: Rights 0x10 passes, while Rights 0x02 leaves 0 and the user is
        // told there is nothing newer.
        if ((Accounts.Rights & (0x10 | 0x01)) == 0) {
            noNewer();
            return;
        }
        lInformation->setText(Answer.Information.isEmpty()
                                  ? Text(6).replace(QStringLiteral("%NUM%"), Answer.VersionText)
                                  : Answer.Information);
        tmShowFormCheckForUpdates.start();
        return;
    }
    AddLine(Answer.SystemLine.isEmpty() ? Text(2).replace(QStringLiteral("%NUM%"), Answer.VersionText)
                                        : Answer.SystemLine,
            false);
    if (Answer.Flags & 0x02) {
        lInformation->setText(Answer.Information.isEmpty()
                                  ? Text(5).replace(QStringLiteral("%NUM%"), Answer.VersionText)
                                  : Answer.Information);
        tmShowFormCheckForUpdates.start();
    }
}

void TfCheckForUpdates::ShowAutoUpdatePanel(bool visible)
{
    pAuto->setVisible(visible);
    btUpdate->setVisible(true);
    pbDownload->hide();
}

void TfCheckForUpdates::tmShowFormCheckForUpdatesTimer()
{
    if (manualCheck && AboutWindowShown()) {
        // Passing the current flags keeps the dialog a window of its own; setParent without them
        // would embed it in the about window. From then on the about window is its Qt parent and
        // deletes it along with itself.
        setParent(MadeAboutWindow(), windowFlags());
        exec();
        return;
    }
    // Shown only when both inputs report idle. The timer is not restarted here, so otherwise the
    // window stays hidden for this answer.
    if (IsMainInputIdle() && IsMessageInputIdle())
        show();
}

QString TfCheckForUpdates::DownloadPage(const QString& languageName)
{
    return QStringLiteral("https://halvenor.chat/") + SiteLanguage(languageName) + QStringLiteral("/download/");
}

QString TfCheckForUpdates::NewsPage(const QString& languageName)
{
    return QStringLiteral("https://halvenor.chat/") + SiteLanguage(languageName) + QStringLiteral("/news/");
}

void TfCheckForUpdates::FormShow()
{
    const QString language = links_ ? MainSettingsOf(*links_).Values().Language : QString();
    // The click handlers open the tooltip's text, so it must be set before a link can be clicked.
    // Filling it on each show also picks up a changed language.
    lbDownloadLink->setToolTip(PlainHint(DownloadPage(language)));
    lbChangesLink->setToolTip(PlainHint(NewsPage(language)));
}

void TfCheckForUpdates::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TfCheckForUpdates::closeEvent(QCloseEvent* e)
{
    // Closing the window also gives up a check that is still running, without a message.
    CloseConnection(false);
    QDialog::closeEvent(e);
}

void TfCheckForUpdates::btUpdateClick()
{
    // The update is not downloaded and run from here: the user gets the download page and
    // installs what it offers himself.
    lbDownloadLinkClick();
    close();
}

void TfCheckForUpdates::lbChangesLinkClick() { desktopopen::Open(lbChangesLink->toolTip()); }

void TfCheckForUpdates::lbDownloadLinkClick() { desktopopen::Open(lbDownloadLink->toolTip()); }

bool TfCheckForUpdates::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == lbChangesLink || label == lbDownloadLink)) {
        switch (event->type()) {
        case QEvent::Enter: label->setStyleSheet(QStringLiteral("color: maroon; text-decoration: underline;")); break;
        case QEvent::Leave: label->setStyleSheet(QStringLiteral("color: navy;")); break;
        case QEvent::MouseButtonRelease:
            if (label == lbChangesLink)
                lbChangesLinkClick();
            else
                lbDownloadLinkClick();
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
