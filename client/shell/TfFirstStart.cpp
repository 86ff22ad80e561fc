/*
 * Asks for the server address and an optional proxy, and ends the program if the user leaves
 * without accepting. Edits of the address pass through eAddressChange to UpdateOkButton, which
 * decides whether OK can be pressed; btOKClick then stores the settings, sets FirstStartAccepted
 * and closes. OK, Escape and reject() all end in closeEvent, which reads that flag. The layout is
 * split in two: FitTexts sets the widths, UpdateProxyPanel the height and the button's vertical
 * place.
 */
#include "client/shell/TfFirstStart.h"
#include "client/parts/Links.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

#include "client/foundation/text/TextFormat.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/FormFacts.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/parts/ApplicationState.h"
#include "platform/PlainText.h"
#include "client/language/LangString.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfFirstStart, fFirstStart);
// Set by btOKClick before it closes the dialog; closeEvent takes false to mean that the user gave
// up.
bool FirstStartAccepted = false;

namespace {
QString trimmed(const QString& s) { return TrimBlanksAndControls(s); }

// Puts the answers in effect at once: first in the settings part, then in the connection, then on
// disk. The settings part must be filled before SaveNetworkSettings, which is given only a file
// name.
void storeNetworkSettings(hvLinks& c, const QString& server, const QString& proxyAddress, bool proxyEnabled,
                          int port, bool auth, const QString& login, const QString& password) {
    auto& n = c.shellSettingsPart().sNetworkSettings;
    n.Server_address = n.PendingServer_address = server;
    // The values in effect and the pending ones are set alike, so no change is left waiting.
    for (auto* p : {&n.Proxy, &n.PendingProxy}) {
        p->Enabled = proxyEnabled;
        p->Address = proxyAddress;
        p->Port = port;
        p->Authentication = auth;
        p->Login = login;
        p->Password = password;
    }
    // The connection works from its own copy of the settings in effect.
    ConnectSettings s = c.connection().ConnectionSettings();
    // Only these fields are replaced; the rest of the connection's settings keep the values just
    // read from it.
    s.Server_address = server;
    s.ProxyEnabled = proxyEnabled;
    s.ProxyAddress = proxyAddress;
    s.ProxyPort = port;
    s.ProxyAuthentication = auth;
    s.ProxyLogin = login;
    s.ProxyPassword = password;
    c.connection().SetConnectionSettings(s);
    // With no data folder, the settings hold in memory only and neither file is written.
    const QString folder = CurrentDataFolder();
    if (!folder.isEmpty()) {
        c.shellSettingsPart().SaveNetworkSettings(folder + QStringLiteral("Config/Network.ini"));
        c.shellSettingsPart().RecentServerAddresses.Add(server, folder + QStringLiteral("Config/ServerList.txt"));
    }
}

void markStartupFailed(hvLinks& c) { c.formFacts().StartupFailed = true; }
}  // namespace

TfFirstStart::TfFirstStart(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links) {
    setObjectName(QStringLiteral("fFirstStart"));
    setWindowTitle(QStringLiteral("Halvenor"));
    setFixedWidth(321);
    lbAddress = new QLabel(this);
    lbAddress->setTextFormat(Qt::PlainText);
    lbAddress->setGeometry(8, 8, 305, 17);
    eAddress = new QLineEdit(this);
    eAddress->setGeometry(8, 26, 305, 21);
    eAddress->setMaxLength(1000);
    // The filter sees the mouse enter and leave the edit, which start and cancel the hint.
    eAddress->installEventFilter(this);
    // The hint waits 200 ms, so a pointer merely crossing the edit does not raise it. A timer that
    // fires after the dialog is hidden shows nothing, because visibility is checked first.
    bhServerAddressDelay = new QTimer(this);
    bhServerAddressDelay->setSingleShot(true);
    bhServerAddressDelay->setInterval(200);
    connect(bhServerAddressDelay, &QTimer::timeout, this, [this] {
        // Shown for ten seconds at most, where the mouse is.
        if (eAddress->isVisible())
            QToolTip::showText(QCursor::pos(), PlainHint(bhServerAddressText), eAddress, QRect(), 10000);
    });
    lbAddress->setBuddy(eAddress);
    cbProxyEnabled = new QCheckBox(this);
    cbProxyEnabled->setGeometry(8, 56, 305, 17);
    gbProxySetup = new QGroupBox(this);
    gbProxySetup->setGeometry(8, 78, 305, 150);
    lbProxyAddress = new QLabel(gbProxySetup);
    lbProxyAddress->setTextFormat(Qt::PlainText);
    lbProxyAddress->setGeometry(8, 18, 200, 17);
    eProxyAddress = new QLineEdit(gbProxySetup);
    eProxyAddress->setGeometry(8, 36, 200, 21);
    eProxyAddress->setMaxLength(1000);
    lbPort2 = new QLabel(gbProxySetup);
    lbPort2->setTextFormat(Qt::PlainText);
    lbPort2->setGeometry(216, 18, 80, 17);
    seProxyPort = new QSpinBox(gbProxySetup);
    seProxyPort->setGeometry(216, 36, 80, 21);
    // The range keeps the proxy port valid, so btOKClick need not check it.
    seProxyPort->setRange(1, 65535);
    seProxyPort->setValue(1);
    cbProxyAuthentication = new QCheckBox(gbProxySetup);
    cbProxyAuthentication->setGeometry(8, 64, 288, 17);
    cbProxyAuthentication->setLayoutDirection(Qt::RightToLeft);
    lbProxyLogin = new QLabel(gbProxySetup);
    lbProxyLogin->setTextFormat(Qt::PlainText);
    lbProxyLogin->setGeometry(8, 90, 90, 17);
    eProxyLogin = new QLineEdit(gbProxySetup);
    eProxyLogin->setGeometry(100, 88, 196, 21);
    lbProxyPassword = new QLabel(gbProxySetup);
    lbProxyPassword->setTextFormat(Qt::PlainText);
    lbProxyPassword->setGeometry(8, 118, 90, 17);
    eProxyPassword = new QLineEdit(gbProxySetup);
    eProxyPassword->setGeometry(100, 116, 110, 21);
    eProxyPassword->setEchoMode(QLineEdit::Password);
    cbShowPassword = new QCheckBox(gbProxySetup);
    cbShowPassword->setGeometry(216, 118, 80, 17);
    btOK = new QPushButton(this);
    btOK->setGeometry(123, 236, 75, 25);
    btOK->setAutoDefault(false);
    btOK->setEnabled(false);

    connect(eAddress, &QLineEdit::textChanged, this, [this] { eAddressChange(); });
    // clicked comes from the user, not from setChecked(). Code that sets one of these boxes must
    // call the matching update method itself.
    connect(cbProxyEnabled, &QCheckBox::clicked, this, [this] { UpdateProxyPanel(); });
    connect(cbProxyAuthentication, &QCheckBox::clicked, this, [this] { UpdateProxyAuthFields(); });
    connect(cbShowPassword, &QCheckBox::clicked, this, [this] { cbShowPasswordClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    eAddress->setObjectName(QStringLiteral("eAddress"));
    btOK->setObjectName(QStringLiteral("btOK"));
    cbProxyEnabled->setObjectName(QStringLiteral("cbProxyEnabled"));
    gbProxySetup->setObjectName(QStringLiteral("gbProxySetup"));
    lbPort2->setObjectName(QStringLiteral("lbPort2"));
    cbProxyAuthentication->setObjectName(QStringLiteral("cbProxyAuthentication"));
    cbShowPassword->setObjectName(QStringLiteral("cbShowPassword"));
    lbProxyAddress->setObjectName(QStringLiteral("eProxyAddress_label"));
    lbProxyLogin->setObjectName(QStringLiteral("eProxyLogin_label"));
    lbProxyPassword->setObjectName(QStringLiteral("eProxyPassword_label"));
    // The controls have no texts until here, and FitTexts, called at the end of ApplyLanguage,
    // measures those texts.
    ApplyLanguage();
    UpdateProxyAuthFields();
    UpdateProxyPanel();
}

TfFirstStart::~TfFirstStart() {
    if (fFirstStart == this) fFirstStart = nullptr;
}

void TfFirstStart::ApplyLanguage() {
    auto lang = [](const char* s, int i) { return LangString(QString::fromLatin1(s), i); };
    lbAddress->setText(lang("Options", 14));
    btOK->setText(lang("Buttons", 3));
    bhServerAddressText = fWrapString(lang("FirstStart", 2), 30);
    cbProxyEnabled->setText(lang("FirstStart", 5));
    gbProxySetup->setTitle(lang("FirstStart", 6));
    lbProxyAddress->setText(lang("FirstStart", 7));
    lbPort2->setText(lang("FirstStart", 0));
    cbProxyAuthentication->setText(lang("FirstStart", 9));
    lbProxyLogin->setText(lang("FirstStart", 10));
    lbProxyPassword->setText(lang("Password", 1));
    cbShowPassword->setText(lang("Password", 2));
    FitTexts();
}

// Each width starts from its design minimum and not from the current size, so a later language
// with shorter texts shrinks the dialog again.
void TfFirstStart::FitTexts() {
    // The design sizes fit the texts in the font the design was made with; a desktop font may be
    // wider. A text that needs more room widens its control, the controls to its right move
    // along, and the group box and the dialog grow with them.
    auto need = [](QWidget* w, int design) { return qMax(design, w->sizeHint().width()); };
    // The login and password rows: a label column, the edits, and the show-password box.
    const int labelColumn = qMax(need(lbProxyLogin, 90), need(lbProxyPassword, 90));
    // At the design width of 90 the edits start at 8 + 90 + 2 = 100. A label of 120 moves them to
    // 130, and the show-password box, 116 further on, to 246.
    const int edits = 8 + labelColumn + 2;
    lbProxyLogin->setGeometry(8, 90, labelColumn, 17);
    lbProxyPassword->setGeometry(8, 118, labelColumn, 17);
    eProxyLogin->setGeometry(edits, 88, 196, 21);
    eProxyPassword->setGeometry(edits, 116, 110, 21);
    cbShowPassword->setGeometry(edits + 116, 118, need(cbShowPassword, 80), 17);
    // The address and port row.
    lbProxyAddress->setGeometry(8, 18, need(lbProxyAddress, 200), 17);
    // The port column stays at 216 until the address label outgrows 200. The address edit then
    // ends 8 pixels before it, as 216 - 16 = 200 wide from x = 8.
    const int portLeft = qMax(216, lbProxyAddress->x() + lbProxyAddress->width() + 8);
    eProxyAddress->setGeometry(8, 36, portLeft - 16, 21);
    lbPort2->setGeometry(portLeft, 18, need(lbPort2, 80), 17);
    seProxyPort->setGeometry(portLeft, 36, 80, 21);
    cbProxyAuthentication->setGeometry(8, 64, need(cbProxyAuthentication, 288), 17);

    // The right edge of the design's contents, 216 + 80; a control reaching further pushes it out.
    int inner = 296;
    for (QWidget* w : {static_cast<QWidget*>(eProxyLogin), static_cast<QWidget*>(cbShowPassword),
                       static_cast<QWidget*>(lbPort2), static_cast<QWidget*>(seProxyPort),
                       static_cast<QWidget*>(cbProxyAuthentication)})
        inner = qMax(inner, w->x() + w->width());
    // 9 pixels are left inside the group's right edge: 296 + 9 = 305. With the labels at 120, the
    // login edit ends at 130 + 196 = 326, so the group becomes 335 wide and the dialog 351.
    const int width = std::max({305, inner + 9, need(lbAddress, 305), need(cbProxyEnabled, 305)});
    // The authentication box's text sits at its right end: it spans the group's inner width.
    cbProxyAuthentication->setGeometry(8, 64, width - 17, 17);
    gbProxySetup->setGeometry(8, 78, width, 150);
    lbAddress->setGeometry(8, 8, width, 17);
    eAddress->setGeometry(8, 26, width, 21);
    cbProxyEnabled->setGeometry(8, 56, width, 17);
    setFixedWidth(width + 16);
    // Centres the button, (321 - 75) / 2 = 123 at the design width. Its y is left as it is, for
    // UpdateProxyPanel to set.
    btOK->move((width + 16 - btOK->width()) / 2, btOK->y());
}

// Places OK 8 pixels below the lowest control shown and fits the height to it. Without the proxy
// that is y = 56 + 17 + 8 = 81 and a height of 114; with it, y = 78 + 150 + 8 = 236 and a height
// of 269.
void TfFirstStart::UpdateProxyPanel() {
    gbProxySetup->setVisible(cbProxyEnabled->isChecked());
    // The check box is asked and not the group's isVisible(), which is false as long as the dialog
    // itself is not shown.
    QWidget* above = cbProxyEnabled->isChecked() ? static_cast<QWidget*>(gbProxySetup) : cbProxyEnabled;
    btOK->move(btOK->x(), above->y() + above->height() + 8);
    setFixedHeight(btOK->y() + btOK->height() + 8);
}

// Switching authentication off only locks the fields. Their texts stay, and btOKClick still stores
// them beside the flag.
void TfFirstStart::UpdateProxyAuthFields() {
    const bool on = cbProxyAuthentication->isChecked();
    for (QLineEdit* e : {eProxyLogin, eProxyPassword}) {
        e->setEnabled(on);
        e->setReadOnly(!on);
    }
    cbShowPassword->setEnabled(on);
}

// An address without a colon needs only to be non-empty; otherwise all that follows the first
// colon must be a port. "host" and "host:8080" pass, while "host:", "host:0", "host:70000" and
// "host:1:2" do not.
void TfFirstStart::UpdateOkButton() {
    const QString text = eAddress->text();
    bool valid = !text.isEmpty();
    const int colon = text.indexOf(QLatin1Char(':'));
    if (valid && colon >= 0) {
        const QString port = text.mid(colon + 1);
        bool ok = false;
        // toInt also accepts a sign, as in "+80", which is why the characters are checked as well.
        // A number too large for an int clears ok.
        const int value = port.toInt(&ok, 10);
        // Only plain decimal digits count as a port.
        for (QChar ch : port)
            if (!ch.isDigit() || ch.unicode() > 0x7F) ok = false;
        valid = !port.isEmpty() && ok && value >= 1 && value <= 65535;
    }
    btOK->setEnabled(valid);
}

// Removes spaces as they are typed or pasted, then judges the cleaned text.
void TfFirstStart::eAddressChange() {
    const int caret = eAddress->cursorPosition();
    QString text = eAddress->text();
    if (text.contains(QLatin1Char(' '))) {
        text.remove(QLatin1Char(' '));
        // setText would emit textChanged and enter this method again; the block ends with these
        // braces, before the button is updated.
        const QSignalBlocker block(eAddress);
        eAddress->setText(text);
        // setText moves the caret to the end, so its old position is restored, limited to the
        // shortened text.
        eAddress->setCursorPosition(qMin(caret, text.size()));
    }
    UpdateOkButton();
}

void TfFirstStart::cbShowPasswordClick() {
    eProxyPassword->setEchoMode(cbShowPassword->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TfFirstStart::btOKClick() {
    if (!btOK->isEnabled()) return;
    const QString server = trimmed(eAddress->text());
    QString proxyAddress = trimmed(eProxyAddress->text());
    // The proxy may not be the server itself, whatever the case: "Host" and "host" count as equal.
    // The dialog then stays open with nothing stored.
    if (cbProxyEnabled->isChecked() && !proxyAddress.isEmpty() && proxyAddress.toLower() == server.toLower()) {
        ShowMessageBox(LangString(QStringLiteral("FirstStart"), 11), 1, 0);
        return;
    }
    // A ticked proxy with an empty address is stored as disabled.
    const bool proxyEnabled = cbProxyEnabled->isChecked() && !proxyAddress.isEmpty();
    if (links_)
        storeNetworkSettings(*links_, server, proxyAddress, proxyEnabled, seProxyPort->value(),
                             cbProxyAuthentication->isChecked(), eProxyLogin->text(), eProxyPassword->text());
    // This must come before close(), whose closeEvent would otherwise end the program.
    FirstStartAccepted = true;
    close();
}

// QDialog's own closeEvent is not called: it calls reject(), which here leads back to close().
void TfFirstStart::closeEvent(QCloseEvent* event) {
    QToolTip::hideText();
    if (!FirstStartAccepted) {
        if (links_) markStartupFailed(*links_);
        Application.Terminate();
    }
    // Accepting the event hides the dialog, which also ends its modal loop.
    event->accept();
}

// QDialog::reject() would hide the dialog without a close event, and the program would not be told
// that the user gave up.
void TfFirstStart::reject() { close(); }

void TfFirstStart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    eAddress->setFocus();
    // The password is hidden again at each showing. setChecked() does not emit clicked, so the
    // echo mode is set directly.
    cbShowPassword->setChecked(false);
    eProxyPassword->setEchoMode(QLineEdit::Password);
}

bool TfFirstStart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eAddress) {
        if (event->type() == QEvent::Enter)
            eAddressMouseEnter();
        else if (event->type() == QEvent::Leave)
            eAddressMouseLeave();
    }
    return QDialog::eventFilter(watched, event);
}

void TfFirstStart::eAddressMouseEnter() { bhServerAddressDelay->start(); }

void TfFirstStart::eAddressMouseLeave() {
    bhServerAddressDelay->stop();
    QToolTip::hideText();
}

void TfFirstStart::keyPressEvent(QKeyEvent* event) {
    // OK is not an automatic default button, so Enter has to be handled here, and only in the
    // address edit. While OK is disabled the key goes on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == eAddress) {
        if (btOK->isEnabled()) {
            btOKClick();
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Breaks the text at the first space once a line has passed about n characters, so n is a lower
// bound and lines may run longer. Spaces are overwritten in place, and the length stays the same.
QString TfFirstStart::fWrapString(const QString& source, int n) {
    QString text = source;
    const int len = text.size();
    if (n > len) return text;
    int last = 1;
    for (int i = 1; i < len - 1; ++i) {
        if (len - last < n) break;
        // i counts from 1, so text[i - 1] is the i-th character. With n = 3, "abcd ef ghij" breaks
        // at i = 5 (5 - 1 > 3); the space at i = 8 is kept, because 8 - 5 is not above 3.
        if (i - last > n && text[i - 1] == QLatin1Char(' ')) {
            text[i - 1] = QLatin1Char('\n');
            last = i;
        }
    }
    return text;
}
