#include "client/inputtext/TfAddLink.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/model/hvChannels.h"
#include "client/foundation/dialogs/DialogButtons.h"
#include "client/parts/AccountPanels.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/parts/Links.h"

FORM_GLOBAL(TfAddLink, fAddLink);

namespace {

QString lang(int index) { return LangString(QStringLiteral("AddLink"), index); }

// Trim as the dialog means it: blanks and control characters at both ends.
QString trimmed(const QString& text)
{
    int b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

// Whether a copy of the text ends inside an unclosed pair of tags: every opening is overwritten
// in turn (its largest position kept), then every closing, and the last opening must come after
// the last closing.
bool endsInsideTag(const QString& text, const QStringList& openings, const QString& closing)
{
    bool any = false;
    for (const QString& o : openings)
        any = any || text.contains(o);
    if (!any)
        return false;
    QString copy = text;
    int lastOpen = 0;
    for (;;) {
        int at = -1;
        for (const QString& o : openings) {
            at = copy.indexOf(o);
            if (at >= 0)
                break;
        }
        if (at < 0)
            break;
        lastOpen = qMax(lastOpen, at + 1);
        const int cover = openings.front().size() - 1;
        copy.replace(at, cover, QString(cover, QLatin1Char('x')));
    }
    int lastClose = 0;
    for (;;) {
        const int at = copy.indexOf(closing);
        if (at < 0)
            break;
        lastClose = qMax(lastClose, at + 1);
        copy.replace(at, closing.size() - 1, QString(closing.size() - 1, QLatin1Char('x')));
    }
    return lastClose < lastOpen;
}

}  // namespace

TfAddLink::TfAddLink(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAddLink"));
    setFixedSize(387, 154);
    lbLinkMode = new QLabel(this);
    lbLinkMode->setTextFormat(Qt::PlainText);
    lbLinkMode->setObjectName(QStringLiteral("lbLinkMode"));
    lbLinkMode->setGeometry(8, 8, 120, 17);
    lbLinkMode->hide();
    cbLinkMode = new QComboBox(this);
    cbLinkMode->setObjectName(QStringLiteral("cbLinkMode"));
    cbLinkMode->setGeometry(8, 8, 371, 24);
    for (int i = 0; i < 4; ++i)
        cbLinkMode->addItem(QString());
    lbAddressCaption = new QLabel(this);
    lbAddressCaption->setTextFormat(Qt::PlainText);
    lbAddressCaption->setObjectName(QStringLiteral("lbAddressCaption"));
    lbAddressCaption->setGeometry(8, 38, 371, 17);
    eAddress = new QLineEdit(this);
    eAddress->setObjectName(QStringLiteral("eAddress"));
    eAddress->setGeometry(8, 56, 371, 24);
    cbAddress = new hvDropDownCombo(this);
    cbAddress->setObjectName(QStringLiteral("cbAddress"));
    cbAddress->setGeometry(8, 56, 371, 24);
    cbAddress->setEditable(true);
    cbAddress->setMaxVisibleItems(16);
    cbAddress->setInsertPolicy(QComboBox::NoInsert);
    cbAddress->completer()->setCompletionMode(QCompleter::InlineCompletion);
    cbAddress->hide();
    lbText = new QLabel(this);
    lbText->setTextFormat(Qt::PlainText);
    lbText->setObjectName(QStringLiteral("eText_label"));
    lbText->setGeometry(8, 84, 371, 17);
    eText = new QLineEdit(this);
    eText->setObjectName(QStringLiteral("eText"));
    eText->setGeometry(8, 100, 371, 24);
    btAdd = new QPushButton(this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btAdd->setGeometry(224, 126, 75, 25);
    btAdd->setAutoDefault(false);
    btCancel = new QPushButton(this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(304, 126, 75, 25);
    btCancel->setAutoDefault(false);

    connect(cbLinkMode, &QComboBox::currentIndexChanged, this, [this] { cbLinkModeChange(); });
    connect(eAddress, &QLineEdit::textChanged, this, [this] { UpdateAddButton(); });
    connect(cbAddress, &QComboBox::editTextChanged, this, [this] { UpdateAddButton(); });
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    ApplyLanguage();
    Reset();
}

TfAddLink::~TfAddLink()
{
    if (fAddLink == this)
        fAddLink = nullptr;
}

void TfAddLink::ApplyLanguage()
{
    setWindowTitle(lang(0));
    lbLinkMode->setText(lang(1));
    const int selected = cbLinkMode->currentIndex();
    for (int i = 0; i < 4; ++i)
        cbLinkMode->setItemText(i, lang(2 + i));
    cbLinkMode->setCurrentIndex(selected);
    lbText->setText(lang(6));
    const int mode = cbLinkMode->currentIndex();
    lbAddressCaption->setText(lang(mode <= 0 ? 7 : mode == 1 ? 8 : 9));
    btAdd->setText(LangString(QStringLiteral("Buttons"), 40));
    btCancel->setText(LangString(QStringLiteral("Buttons"), 4));
}

void TfAddLink::Execute(QWidget* owner)
{
    AdoptCaller(this, owner);
    Reset();
    exec();
}

void TfAddLink::Reset()
{
    cbLinkMode->setCurrentIndex(0);
    cbAddress->clear();
    eText->clear();
    eAddress->clear();
    cbAddress->setEditText(QString());
    LinkText.clear();
    cbLinkModeChange();
}

void TfAddLink::UpdateAddButton()
{
    const int mode = cbLinkMode->currentIndex();
    const QString address = mode == 0 ? eAddress->text() : cbAddress->currentText();
    btAdd->setEnabled(mode >= 0 && !trimmed(address).isEmpty());
}

void TfAddLink::cbLinkModeChange()
{
    UpdateAddButton();
    const int mode = cbLinkMode->currentIndex();
    if (mode >= 1 && mode <= 3) {
        const QString typed = cbAddress->currentText();
        cbAddress->clear();
        // The user modes fill the empty box from the server's registered names when it drops
        // down; the channel mode lists the joined channels.
        cbAddress->OnDropDown = nullptr;
        if (mode == 1) {
            for (const auto& channel : Channels.Items)
                cbAddress->addItem(channel->Name);
        } else {
            cbAddress->OnDropDown = [](QComboBox* box) {
                if (hvLinks* form = hvLinks::OfMainForm())
                    form->accountPanels().FillUserNamesOnDropDown(box);
            };
        }
        cbAddress->setEditText(typed);
        cbAddress->show();
        eAddress->hide();
    } else {
        cbAddress->OnDropDown = nullptr;
        eAddress->show();
        cbAddress->hide();
    }
    lbAddressCaption->setText(lang(mode <= 0 ? 7 : mode == 1 ? 8 : 9));
}

void TfAddLink::FormShow()
{
    cbLinkModeChange();
    if (eAddress->isVisible())
        eAddress->setFocus();
    else if (cbAddress->isVisible())
        cbAddress->setFocus();
}

void TfAddLink::btAddClick()
{
    const int mode = cbLinkMode->currentIndex();
    if (mode < 0 || mode > 3) {
        LinkText.clear();
        done(QDialog::Accepted);
        return;
    }
    const QString a = trimmed(mode == 0 ? eAddress->text() : cbAddress->currentText());
    const QString t = eText->text();
    const bool quoted = a.contains(QLatin1Char(']'));
    const QString opening = quoted ? QStringLiteral("[url=\"") : QStringLiteral("[url=");
    const QString closing = quoted ? QStringLiteral("\"]") : QStringLiteral("]");
    static const char* const prefixes[] = {"", "/channel: ", "/private: ", "/message: "};
    if (mode == 0)
        LinkText = t.isEmpty() ? QStringLiteral("[url]") + a + QStringLiteral("[/url]")
                               : opening + a + closing + t + QStringLiteral("[/url]");
    else
        LinkText = opening + QString::fromLatin1(prefixes[mode]) + a + closing + (t.isEmpty() ? a : t)
            + QStringLiteral("[/url]");
    done(QDialog::Accepted);
}

void TfAddLink::btCancelClick()
{
    LinkText.clear();
    done(QDialog::Rejected);
}

void TfAddLink::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void hvDropDownCombo::showPopup()
{
    if (OnDropDown)
        OnDropDown(this);
    QComboBox::showPopup();
}

void TfAddLink::done(int result)
{
    // The user names are fetched again at the next use, however the dialog ends.
    cbAddress->clear();
    QDialog::done(result);
}

void TfAddLink::closeEvent(QCloseEvent* event)
{
    // The user names are fetched again at the next use.
    cbAddress->clear();
    QDialog::closeEvent(event);
}

void TfAddLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (btCancel->hasFocus()) {
            btCancelClick();
            return;
        }
        if (btAdd->isEnabled())
            btAddClick();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btCancelClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfAddLink::IsInsideUrlTag(const QString& text)
{
    return endsInsideTag(text, {QStringLiteral("[url]"), QStringLiteral("[url=")}, QStringLiteral("[/url]"));
}

bool TfAddLink::IsInsideCodeTag(const QString& text)
{
    return endsInsideTag(text, {QStringLiteral("[code]")}, QStringLiteral("[/code]"));
}

namespace {

// Which of a pair of tags came last in the text read so far.
enum class LastTag : quint8 { None, Open, Close };

// The tag that starts at `at` of the text, if one does: the link and code tags the wrapping
// looks at.
void noteTagAt(const QString& text, qsizetype at, LastTag& url, LastTag& code)
{
    const QStringView rest = QStringView(text).mid(at);
    if (rest.startsWith(u"[url]") || rest.startsWith(u"[url="))
        url = LastTag::Open;
    else if (rest.startsWith(u"[/url]"))
        url = LastTag::Close;
    else if (rest.startsWith(u"[code]"))
        code = LastTag::Open;
    else if (rest.startsWith(u"[/code]"))
        code = LastTag::Close;
}

// One scheme's pass of WrapBareLinks over the text, in one reading from the start. The text is
// read from left to right, and at each address the pass looks only at what comes before it in
// the wrapped text (as the dialog's own tag tests do), so the result is the same as wrapping one
// address at a time and asking each question again of the whole text before it.
QString wrapScheme(const QString& text, const QString& scheme)
{
    static const QString open = QStringLiteral("[url]"), close = QStringLiteral("[/url]");
    QString out;
    out.reserve(text.size() + text.size() / 2);
    qsizetype copied = 0;   // text before this is in out
    // The closings wrapped addresses still owe: `owed` of them go before text[runEnd], the end
    // of the run of printable characters they share. An address inside that run runs on over them.
    qsizetype runEnd = -1;
    int owed = 0;
    auto copyTo = [&](qsizetype to) {
        if (owed > 0 && runEnd <= to) {
            out.append(QStringView(text).mid(copied, runEnd - copied));
            for (; owed > 0; --owed)
                out.append(close);
            copied = runEnd;
        }
        out.append(QStringView(text).mid(copied, to - copied));
        copied = to;
    };
    qsizetype tagsRead = 0;   // out before this was looked at for tags
    LastTag url = LastTag::None, code = LastTag::None;
    for (qsizetype from = 0;;) {
        const qsizetype c = text.indexOf(scheme, from);
        if (c < 0)
            break;
        from = c + scheme.size();
        copyTo(c);
        // An address right after an opening link tag is the link's own: this scheme's later
        // addresses stay as they are.
        if (out.endsWith(QLatin1String("[url]")) || out.endsWith(QLatin1String("[url="))
            || out.endsWith(QLatin1String("[url=\"")))
            break;
        for (; tagsRead < out.size(); ++tagsRead)
            if (out.at(tagsRead) == QLatin1Char('['))
                noteTagAt(out, tagsRead, url, code);
        if (url == LastTag::Open || code == LastTag::Open)
            continue;
        // Inside the run of a wrapped address (whose closings are still owed: those of a run
        // before c were written when c passed its end).
        const bool inRun = c < runEnd;
        qsizetype n = 0;
        if (inRun) {
            n = runEnd - c + owed * close.size();
        } else {
            while (c + n < text.size() && text.at(c + n).unicode() > 32)
                ++n;
        }
        if (n <= scheme.size())
            continue;
        out.append(open);
        if (!inRun)
            runEnd = c + n;
        ++owed;
    }
    copyTo(text.size());
    return out;
}

}  // namespace

// Each scheme's addresses are wrapped in turn, the later passes seeing the tags of the earlier
// ones. One reading per scheme: 40,000 characters of addresses take under a millisecond, where
// asking again of the text before each address took seconds (bench_messages,
// BM_WrapBareLinksAtTheLimit).
void TfAddLink::WrapBareLinks(QString& text)
{
    static const QString schemes[] = {QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("ftp://")};
    for (const QString& scheme : schemes)
        if (text.contains(scheme))
            text = wrapScheme(text, scheme);
}
