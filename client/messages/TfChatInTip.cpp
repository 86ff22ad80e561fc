/*
 * Shows one message in a small tray window. Text comes in through SetTextContent or SetTitle,
 * which first rebuild the popup's text styles and clear the view. SetTextContent then calls
 * LayoutPopup to size the window around the text, while SetTitle leaves that call to its caller.
 * ApplySkin decides whether the window has a skin frame or a thin line, and LayoutPopup reads that
 * choice from Framed, so a skin change needs a new layout. Mouse releases on the window or its
 * child widgets end in OnMouseUp with a screen position.
 */
#include "client/messages/TfChatInTip.h"

#include "client/parts/ChatRendering.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/foundation/dialogs/TImage.h"
#include "client/shell/Skin.h"
#include "client/shell/SkinViewBackground.h"
#include "client/shell/hvGraphics.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"

#include <QMouseEvent>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfChatInTip, fChatInTip);

TfChatInTip::TfChatInTip(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fChatInTip"));
    // No frame, above other windows, no taskbar button, never takes the focus.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    styleChatInTip = new RVStyle(this);
    rvTrayPopupMessage = new RichView(this);
    rvTrayPopupMessage->setObjectName(QStringLiteral("rvTrayPopupMessage"));
    rvTrayPopupMessage->SetStyle(styleChatInTip);
    rvTrayPopupMessage->SetMargins(1, 1, 1, 1);
    rvTrayPopupMessage->SetWordWrap(false);
    rvTrayPopupMessage->SetVScrollVisible(false);
    rvTrayPopupMessage->setFocusPolicy(Qt::NoFocus);
    // Clicks on the text count as clicks on the popup.
    rvTrayPopupMessage->installEventFilter(this);
    // The view's own child widgets receive mouse events themselves, so each needs the filter too.
    // Children made after this point are not covered.
    for (QObject* child : rvTrayPopupMessage->findChildren<QWidget*>())
        child->installEventFilter(this);
    ApplySkin();
}

TfChatInTip::~TfChatInTip()
{
    // The holder is cleared only when it points at this very window, because a popup can also
    // exist outside the holder.
    Borders.DestroyImages();
    if (fChatInTip == this)
        fChatInTip = nullptr;
}

void TfChatInTip::ApplyLanguage()
{
    // The popups carry no texts of their own.
}

QString TfChatInTip::CutTo500(const QString& text)
{
    // The limit counts UTF-16 units before the dots are added: 500 units stay as they are, 501
    // become 500 plus "...", 503 in all.
    return text.size() > 500 ? text.left(500) + QStringLiteral("...") : text;
}

void TfChatInTip::prepareStyles()
{
    // The main style sheet is copied in order, so a style number of the chat also fits here. At
    // least one style is left at the end, since SetTextContent and SetTitle clamp their numbers to
    // the range from 0 to the last style.
    rvTrayPopupMessage->SetWordWrap(false);
    std::vector<RVTextStyle> styles;
    if (RVStyle* main = links_ ? ChatRenderingOf(*links_).StyleSheet(ChatStyleSheet::Main) : nullptr) {
        for (int i = 0; i < main->TextStyleCount(); ++i) {
            RVTextStyle s = main->TextStyle(i);
            hvChatRendering::ApplyFontToTextStyle(s, MainSettingsOf(*links_).Values().Font2);
            // Nothing in a popup acts as a link.
            s.Jump = false;
            styles.push_back(s);
        }
    }
    if (styles.empty())
        styles.push_back(RVTextStyle());
    styleChatInTip->SetTextStyles(std::move(styles));
    if (styleChatInTip->ParaStyleCount() == 0)
        styleChatInTip->AddParaStyle(RVParaStyle());
}

void TfChatInTip::SetTextContent(const QString& title, const QString& text, const QByteArray& parts, int mode,
                                 int textStyle, int titleStyle)
{
    prepareStyles();
    RichView* view = rvTrayPopupMessage;
    view->Clear();
    const int last = styleChatInTip->TextStyleCount() - 1;
    textStyle = qBound(0, textStyle, last);
    titleStyle = qBound(0, titleStyle, last);
    // A topic, a state text or an event line is shown as it is, never read as chat markup.
    const bool plain = (mode & hvMessageWindows::PopupPlainText) != 0;
    // The flag is taken out of the mode, or the comparison with 1 below would fail for a
    // plain-text action.
    mode &= ~hvMessageWindows::PopupPlainText;
    auto markup = [&](const QString& t) {
        if (links_ && !plain)
            ChatRenderingOf(*links_).AddMarkupText(t, *view, false, textStyle, QString(), QString());
        else
            view->AddText(t, textStyle, -1);
    };
    if (mode == 1) {
        // Each text is a little-endian 16-bit count of UTF-16 units followed by the units. The
        // bytes 02 00 41 00 42 00 give "AB" and six bytes are consumed. A count that reaches past
        // the end gives an empty text and consumes nothing, so the later texts come out empty as
        // well.
        QByteArray rest = parts;
        auto cut = [&rest]() {
            if (rest.size() < 2)
                return QString();
            const int n = quint8(rest[0]) | (quint8(rest[1]) << 8);
            if (rest.size() < 2 + 2 * n)
                return QString();
            const QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(rest.constData() + 2), n);
            rest.remove(0, 2 + 2 * n);
            return s;
        };
        const QString leading = CutTo500(cut());
        const QString following = CutTo500(cut());
        const QString name = CutTo500(cut());
        // The name is stored last but shown between the other two texts, in the title style.
        markup(leading);
        view->AddText(name, titleStyle, 0);
        if (!following.isEmpty())
            markup(following);
    } else {
        view->AddText(CutTo500(title), titleStyle, 0);
        // This empty item opens a new line under the title, which the text then continues. Plain
        // text is added with paragraph -1 and would otherwise run on behind the title.
        view->AddText(QString(), textStyle, 0);
        markup(CutTo500(text));
    }
    LayoutPopup();
}

void TfChatInTip::SetTitle(const QString& title, int titleStyle)
{
    prepareStyles();
    rvTrayPopupMessage->Clear();
    rvTrayPopupMessage->AddText(CutTo500(title), qBound(0, titleStyle, styleChatInTip->TextStyleCount() - 1), 0);
}

void TfChatInTip::LayoutPopup()
{
    const double s = links_ ? FormFactsOf(*links_).ScreenScale : 1.0;
    // The limit holds for both width and height, so a screen scale of 1.5 gives 600 pixels. The
    // text is first formatted unwrapped to learn its natural width, and is wrapped only when that
    // exceeds the limit.
    const int limit = int(400 * s);
    const int left = Framed ? Borders.leftWidth : 1;
    const int top = Framed ? Borders.topHeight : 1;
    RichView* view = rvTrayPopupMessage;
    view->SetWordWrap(false);
    view->Format();
    int width = view->NaturalWidth();
    if (width > limit) {
        width = limit;
        view->resize(width, limit);
        view->SetWordWrap(true);
        view->Format();
    }
    // The height depends on where lines break, so the view gets its final width before the height
    // is read.
    view->resize(width, limit);
    view->Format();
    const int height = qMin(view->DocumentHeight(), limit);
    view->setGeometry(left, top, width, height);
    if (Framed) {
        Borders.PlaceAround(left, top, width, height);
        resize(Borders.outerWidth, Borders.outerHeight);
    } else {
        // One pixel on each side stays free for the line in the window colour: a view of 120 by 40
        // gives a window of 122 by 42.
        resize(width + 2, height + 2);
    }
}

void TfChatInTip::ApplySkin()
{
    // The pieces of an earlier skin go first, so repeated calls do not pile up images. The new
    // pieces have no place until LayoutPopup puts them around the view.
    Borders.DestroyImages();
    const hvBorders& skin = MainGraphics.trayPopupBorders;
    Framed = links_ && SkinOf(*links_).IsSkinApplied() && skin.loaded;
    if (!Framed) {
        // Without a skin: a thin line in the shadow colour around a window-coloured view.
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Shadow));
        setPalette(p);
        return;
    }
    Borders.Assign(skin);
    for (int i = 0; i < 8; ++i) {
        // A click on the frame reaches the popup as its own click.
        auto* piece = new TImage(this);
        piece->show();
        Borders.pieces[i].image = piece;
    }
    if (!MainGraphics.trayPopupBackground.isNull())
        rvTrayPopupMessage->SetBackgroundImage(QPixmap::fromImage(MainGraphics.trayPopupBackground),
                                               SkinViewBackgroundStyle(MainGraphics.trayPopupDrawStyle));
    // The frame pieces were created after the view and would lie above it.
    rvTrayPopupMessage->raise();
}

void TfChatInTip::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(event->button(), event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}

bool TfChatInTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && OnMouseUp) {
        auto* e = static_cast<QMouseEvent*>(event);
        // The event is only observed here and still goes on to the widget it was meant for.
        OnMouseUp(e->button(), e->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}
