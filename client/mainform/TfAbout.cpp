/*
 * Shows the about box with the logo, the version, two addresses and a link that checks for
 * updates. The constructor builds the widgets once; each show event then fills in the texts of the
 * current language, lays the box out around their widths and resets the link colours, in that
 * order. The links are plain labels whose mouse events arrive through eventFilter. The main form's
 * data is reached through links_, which may be null, and defaults then take its place.
 */
#include "client/mainform/TfAbout.h"
#include "client/mainform/SupportAddress.h"
#include "client/parts/FormWindows.h"
#include "platform/SessionBus.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "client/language/LangString.h"
#include "client/parts/CompanionPrograms.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/hvGraphics.h"

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfAbout, fAbout);

namespace {
// The features ask for the about window through client/parts/FormWindows.h.
const bool aboutWindowNamed = [] {
    // The constant exists for its initialiser, which registers the source during static
    // initialisation. The inner function touches fAbout only when it is called.
    SetAboutWindowSource([]() -> QWidget* { return fAbout.MadeWidget(); });
    return true;
}();
}  // namespace

namespace {
// Both the text of lbSL and the address it opens, so what is shown and what is opened stay the
// same.
const char* const HomePage = "https://halvenor.example/";

// The main form's language, version and screen scale; the defaults while there is none.
QString currentLanguage(const hvLinks* links) {
    // An empty name makes SetLanguageTexts fall through to English.
    return links ? MainSettingsOf(*links).Values().Language : QString();
}
QString currentVersion(const hvLinks* links) {
    return links ? FormFactsOf(*links).ProgramVersionText : QString();
}
double currentScale(const hvLinks* links) {
    // A scale of zero or less counts as 1.0, because layoutBox multiplies by it.
    return links && FormFactsOf(*links).ScreenScale > 0 ? FormFactsOf(*links).ScreenScale : 1.0;
}
}  // namespace

// Creates the widgets at their starting places; the texts that depend on the language stay empty
// until the first show. Each widget has a parent, so Qt deletes it along with the box.
TfAbout::TfAbout(hvLinks* links, QWidget* parent) : QDialog(parent), links_(links) {
    setObjectName(QStringLiteral("fAbout"));
    setFixedSize(332, 306);
    Panel1 = new QWidget(this);
    Panel1->setGeometry(8, 8, 316, 261);
    // A plain child widget does not paint its background by itself; without this the white palette
    // colour below would not show.
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(pal);
    imLogo = new QLabel(Panel1);
    imLogo->setTextFormat(Qt::PlainText);
    imLogo->setAlignment(Qt::AlignCenter);
    lbVersion = new QLabel(Panel1);
    lbVersion->setTextFormat(Qt::PlainText);
    lbVersion->move(0, 100);
    lbCheckForUpdates = new QLabel(Panel1);
    lbCheckForUpdates->setTextFormat(Qt::PlainText);
    lbCheckForUpdates->move(0, 120);
    lbCheckForUpdates->setCursor(Qt::PointingHandCursor);
    lbCSL = new QLabel(Panel1);
    lbCSL->setTextFormat(Qt::PlainText);
    lbCSL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbCSL->setGeometry(5, 144, 150, 17);
    lbSL = new QLabel(Panel1);
    lbSL->setTextFormat(Qt::PlainText);
    lbSL->setCursor(Qt::PointingHandCursor);
    lbSL->setText(QString::fromLatin1(HomePage));
    lbCSL2 = new QLabel(Panel1);
    lbCSL2->setTextFormat(Qt::PlainText);
    lbCSL2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbCSL2->setGeometry(5, 162, 150, 17);
    lbSL2 = new QLabel(Panel1);
    lbSL2->setTextFormat(Qt::PlainText);
    lbSL2->setCursor(Qt::PointingHandCursor);
    lbSL2->setText(QString::fromLatin1(kSupportMail));
    lbSMAuthor = new QLabel(Panel1);
    lbSMAuthor->setTextFormat(Qt::PlainText);
    lbSMAuthor->setGeometry(8, 184, 300, 67);
    lbSMAuthor->setAlignment(Qt::AlignCenter);
    lbSMAuthor->setWordWrap(true);
    lbCopyr = new QLabel(Panel1);
    lbCopyr->setTextFormat(Qt::PlainText);
    lbCopyr->move(0, 242);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(128, 275, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // QLabel has no clicked signal, so hovering and clicking on these three are picked up by
    // eventFilter.
    for (QLabel* l : {lbSL, lbSL2, lbCheckForUpdates}) l->installEventFilter(this);
}

TfAbout::~TfAbout() {
    // Only the instance the global points to clears it; the end of another one leaves the global
    // alone.
    if (fAbout == this) fAbout = nullptr;
}

// Sets the texts of the named language, in any letter case; a name other than the two below gets
// English. The captions end in a space to stand off the address beside them. Text widths change
// here, so layoutBox has to run afterwards.
void TfAbout::SetLanguageTexts(const QString& languageName) {
    const QString lang = languageName.toLower();
    QString home, mail, version, updates, credits, notice;
    if (lang == QLatin1String("russian")) {
        home = QStringLiteral("Домашняя страница: ");
        mail = QStringLiteral("Электронная почта: ");
        version = QStringLiteral("Версия ");
        updates = QStringLiteral("проверить наличие новой версии");
        credits = QStringLiteral("Смайлы по умолчанию: авторы набора смайлов Halvenor");
        notice = QStringLiteral("Все права защищены");
    } else if (lang == QLatin1String("ukrainian")) {
        home = QStringLiteral("Домашня сторінка: ");
        mail = QStringLiteral("Електронна адреса: ");
        version = QStringLiteral("Версія ");
        updates = QStringLiteral("перевірити наявність нової версії");
        credits = QStringLiteral("Смайли за замовчуванням: автори набору смайлів Halvenor\nПереклад українською: перекладачі Halvenor");
        notice = QStringLiteral("Усі права захищено");
    } else {
        home = QStringLiteral("Home page: ");
        mail = QStringLiteral("Support e-mail: ");
        version = QStringLiteral("Version ");
        updates = QStringLiteral("check for updates");
        credits = QStringLiteral("Default emoticons: the Halvenor emoticon pack authors");
        notice = QStringLiteral("All rights reserved");
    }
    lbCSL->setText(home);
    lbCSL2->setText(mail);
    lbVersion->setText(version + currentVersion(links_));
    lbCheckForUpdates->setText(updates);
    lbSMAuthor->setText(credits);
    lbCopyr->setText(notice);
}

void TfAbout::layoutBox() {
    // The captions end and the addresses begin in the middle of the panel while both halves hold
    // their texts; a wider text moves the middle, and where the panel cannot hold both the box
    // grows, so that no address is cut off.
    lbSL->adjustSize();
    lbSL2->adjustSize();
    const int margin = 5;
    const int captions = qMax(lbCSL->sizeHint().width(), lbCSL2->sizeHint().width());
    const int links = qMax(lbSL->width(), lbSL2->width());
    int pw = Panel1->width();
    int middle = pw / 2;
    // With a panel of 316 the middle is 158. Addresses 170 wide would need 333, so the middle
    // moves left to 316 - 5 - 170 = 141 if the captions allow it. Captions 180 wide hold it at 185
    // instead, and the box then grows by 185 + 170 + 5 - 316 = 44.
    if (middle + links + margin > pw) middle = qMax(margin + captions, pw - margin - links);
    if (middle < margin + captions) middle = margin + captions;
    const int grow = middle + links + margin - pw;
    // The box grows but does not shrink again: a later show with shorter texts starts from the
    // widened panel.
    if (grow > 0) {
        setFixedWidth(width() + grow);
        Panel1->resize(pw + grow, Panel1->height());
        pw = Panel1->width();
    }
    // The captions are right-aligned, so with this width their text ends exactly at the middle,
    // where the addresses begin.
    for (QLabel* l : {lbCSL, lbCSL2}) l->setGeometry(margin, l->y(), middle - margin, l->height());
    lbSL->move(middle, lbCSL->y());
    lbSL2->move(middle, lbCSL2->y());
    // The labels take the size of their new texts first, because the centring below uses their
    // widths.
    for (QLabel* l : {lbVersion, lbCheckForUpdates, lbCopyr}) l->adjustSize();
    for (QWidget* w : {static_cast<QWidget*>(lbVersion), static_cast<QWidget*>(lbSMAuthor),
                       static_cast<QWidget*>(lbCheckForUpdates), static_cast<QWidget*>(lbCopyr)})
        w->move(pw / 2 - w->width() / 2, w->y());
    OKButton->move(width() / 2 - OKButton->width() / 2, OKButton->y());
    const int w = static_cast<int>(pw - 16 * currentScale(links_));
    // Multiplying comes first, as 311 / 1280 alone would be 0 in whole numbers. At scale 1.0 a
    // panel of 316 gives w = 300 and h = 93300 / 1280 = 72, so the logo ends at 80, above the
    // version line at 100.
    const int h = w * 311 / 1280;
    imLogo->setGeometry(pw / 2 - w / 2, 8, w, h);
    // The logo scaled with its alpha channel; the name stands in only without the packs.
    const QImage logo = MainGraphics.ProgramFolder.isEmpty() ? QImage()
                                                             : MainGraphics.GetPng(QStringLiteral("Other"), QStringLiteral("Logo"));
    if (logo.isNull() || w <= 0 || h <= 0) {
        imLogo->setText(QStringLiteral("Halvenor"));
    } else {
        imLogo->setText(QString());
        // w and h already carry the wanted proportions, so the picture is fitted to them exactly.
        imLogo->setPixmap(QPixmap::fromImage(logo.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

// Refreshes the box on each show, so a language changed in the meantime is picked up. The update
// link is enabled first, since restLink would otherwise paint it grey, and the texts are set
// before layoutBox measures them.
void TfAbout::showEvent(QShowEvent* event) {
    lbCheckForUpdates->setEnabled(true);
    setWindowTitle(LangString(QStringLiteral("MainWindow"), 1));
    SetLanguageTexts(currentLanguage(links_));
    layoutBox();
    for (QLabel* l : {lbSL, lbSL2, lbCheckForUpdates}) restLink(l);
    QDialog::showEvent(event);
}

void TfAbout::restLink(QLabel* link) {
    const bool disabled = link == lbCheckForUpdates && !link->isEnabled();
    link->setStyleSheet(disabled ? QStringLiteral("color: grey") : QStringLiteral("color: navy"));
}

void TfAbout::hotLink(QLabel* link) {
    // A used update link stays grey under the pointer.
    if (link == lbCheckForUpdates && !link->isEnabled()) return;
    link->setStyleSheet(QStringLiteral("color: maroon; text-decoration: underline"));
}

// Starts a check once per showing: the label is then disabled until the next show event enables
// it. Without links_ no check starts, but the label is disabled all the same.
void TfAbout::lbCheckForUpdatesClick() {
    if (!lbCheckForUpdates->isEnabled()) return;
    if (links_) CompanionProgramsOf(*links_).StartManualUpdateCheck();
    lbCheckForUpdates->setEnabled(false);
    // The pointer is usually still over the label, so its hover style has to be replaced by grey
    // here.
    restLink(lbCheckForUpdates);
}

// Turns mouse events of the three labels into link behaviour. A release is consumed by returning
// true; entering and leaving only change the style and still go on to the base class, as do events
// of other objects.
bool TfAbout::eventFilter(QObject* watched, QEvent* event) {
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (link == lbSL || link == lbSL2 || link == lbCheckForUpdates)) {
        switch (event->type()) {
        case QEvent::Enter: hotLink(link); break;
        case QEvent::Leave: restLink(link); break;
        case QEvent::MouseButtonRelease:
            if (link == lbSL)
                WithStartedProgramEnvironment([] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(HomePage))); });
            else if (link == lbSL2)
                WithStartedProgramEnvironment([] {
                    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail)));
                });
            else
                lbCheckForUpdatesClick();
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the OK button and so ends in accept(); QDialog's own handling would
        // call reject() and give a different result code.
        OKButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
