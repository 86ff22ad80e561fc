// The conference speaker panel at the top of a conference channel's chat area: the connect and
// device buttons before joining; the speaker's picture, the speak button, the microphone level
// image and the leave, device, desktop and full-screen buttons after it, laid out by the
// conference settings. Its height follows the speaker picture and can be dragged. Also the tile
// area that covers the user list while participant pictures are shown.
#include "client/media/MediaPart.h"
#include "client/parts/Checkpoints.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/language/LanguageBindings.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Session.h"
#include "client/shell/Skin.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/MediaPicture.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/ConferencePackets.h"
#include "client/media/ScreenCastShare.h"
#include "platform/ScreenCapture.h"
#include "client/shell/SkinSurface.h"
#include "platform/TickCount.h"
#include "platform/WorkerThread.h"
#include "client/parts/ChatSurface.h"
#include "platform/AccessibleRoles.h"

#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>

namespace {

const QColor kHoverBorder(0x7E, 0xB4, 0xEA);
const QColor kHoverFill(0xE5, 0xF1, 0xFC);
const QColor kLevelInk(0x64, 0x20, 0x20);

// The speak button: its picture stands above its caption, or below it while the own user speaks.
class SpeakButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // A plain field: changing it repaints nothing, so UpdateConferencePanel calls update() after
    // setting it.
    bool PictureBelow = false;

protected:
    // Lets the style draw an empty button, then places picture and caption itself as one centred
    // block with 2 pixels between them. In a button 48 high with a picture of 24 and a text line
    // of 14 the block is 40 high and starts at 4: the caption stands at 30, or with PictureBelow
    // the caption at 4 and the picture at 20.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // Text and icon are kept before the option is emptied; left in the option they would be
        // drawn a second time by the style.
        const QString text = opt.text;
        const QIcon icon = opt.icon;
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        const QPixmap pm = icon.pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QFontMetrics fm(font());
        const int total = pm.height() + 2 + fm.height();
        int top = (height() - total) / 2;
        const int textTop = PictureBelow ? top : top + pm.height() + 2;
        const int pictureTop = PictureBelow ? top + fm.height() + 2 : top;
        p.drawPixmap((width() - pm.width()) / 2, pictureTop, pm);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(QRect(0, textTop, width(), fm.height()), Qt::AlignCenter, text);
    }
};

// A skin may bring fewer images than the buttons ask for: an index outside the list or a null
// image gives an empty icon, and the button then has no picture.
QIcon iconOf(const hvSkinImageList& list, int index)
{
    if (index < 0 || index >= list.images.size() || list.images[index].isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(list.images[index]));
}

// Meant for values from zero up, as int() cuts towards zero: 2.4 gives 2 and 2.5 gives 3.
int roundHalfUp(double x) { return int(x + 0.5); }

// Finds the channel of the current chat window in Channels, which keeps ownership of it. Null when
// the window's name is not found there, so callers test the result. Whether the conference of that
// channel was joined is a separate matter, told by ConferenceJoined.
const hvChannels::sChans* currentJoinedChannel(const hvLinks& c)
{
    const int i = Channels.FindByName(c.chatLines().CurrentChatWindowName());
    return i >= 0 ? Channels.Items[size_t(i)].get() : nullptr;
}

void place(QWidget* w, int left, int top)
{
    if (w->pos() != QPoint(left, top))
        w->move(left, top);
}

}  // namespace

// ---- Creation ----

void MediaPart::CreateConferenceTimers()
{
    // The first timer stands for both. A second pass would leave the old timers with the window
    // and connect new ones beside them. Both are created stopped.
    if (tmVideoConferenceDeviceController)
        return;
    hvLinks& c = links();
    tmVideoConferenceDeviceController = new QTimer(&c.formWindow());
    tmVideoConferenceDeviceController->setObjectName(QStringLiteral("tmVideoConferenceDeviceController"));
    tmVideoConferenceDeviceController->setInterval(30);
    QObject::connect(tmVideoConferenceDeviceController, &QTimer::timeout, &c.formWindow(), [this] { tmVideoConferenceDeviceControllerTimer(); });
    tmVideoConferenceOnlySendDesktop = new QTimer(&c.formWindow());
    tmVideoConferenceOnlySendDesktop->setObjectName(QStringLiteral("tmVideoConferenceOnlySendDesktop"));
    tmVideoConferenceOnlySendDesktop->setInterval(33);
    QObject::connect(tmVideoConferenceOnlySendDesktop, &QTimer::timeout, &c.formWindow(), [this] { tmVideoConferenceOnlySendDesktopTimer(); });
}

// Builds the panel, its buttons, the tile area and the menu on the first call; the layout and
// display methods call it before they use the controls. When there is no chat area even after
// EnsureMainSurfaceArea it returns with nothing made, and the next call tries again.
void MediaPart::CreateConferenceControls()
{
    if (sbVideoConferenceSpeaker)
        return;
    hvLinks& c = links();
    CreateConferenceTimers();
    // The controls live on the main surface's chat area.
    if (!c.skin().ChatArea()) {
        c.skin().EnsureMainSurfaceArea();
        if (!c.skin().ChatArea())
            return;
    }
    const int B = c.formFacts().ConferenceButtonSize;
    const double scale = c.formFacts().ScreenScale;
    auto* panel = new MediaPicture(c.skin().ChatArea());
    panel->setObjectName(QStringLiteral("sbVideoConferenceSpeaker"));
    panel->hide();
    sbVideoConferenceSpeaker = panel;
    // Its menu from the keyboard; its left button drags the speaking slider, no key does that.
    SetKeyboardMenuControl(panel);
    // The drag works with screen heights because the events come from two widgets, the panel and
    // the picture frame inside it, whose own y values start at different places, and because the
    // panel changes size under the pointer. The right button prepares the menu first and then
    // opens it, and starts no drag.
    auto mouseDown = [this](int button, QWidget* from, int y) {
        if (button == kMouseRight) {
            pmVideoConferencePopup();
            pmVideoConference->popup(ClickMenuPoint());
            return;
        }
        sbVideoConferenceSpeakerMouseDown(button, from->mapToGlobal(QPoint(0, y)).y());
    };
    panel->OnMouseDown = [panel, mouseDown](int b, int, int y) { mouseDown(b, panel, y); };
    panel->OnMouseMove = [this, panel](int, int y) { sbVideoConferenceSpeakerMouseMove(panel->mapToGlobal(QPoint(0, y)).y()); };
    panel->OnMouseUp = [this, panel](int b, int, int y) { sbVideoConferenceSpeakerMouseUp(b, panel->mapToGlobal(QPoint(0, y)).y()); };

    // The frame covers a large part of the panel and would keep the mouse from it, so it forwards
    // its events to the same three drag handlers.
    imSpeakerFrame = new MediaPicture(panel);
    imSpeakerFrame->setObjectName(QStringLiteral("imSpeakerFrame"));
    imSpeakerFrame->hide();
    imSpeakerFrame->OnMouseDown = [this, mouseDown](int b, int, int y) { mouseDown(b, imSpeakerFrame, y); };
    imSpeakerFrame->OnMouseMove = [this](int, int y) { sbVideoConferenceSpeakerMouseMove(imSpeakerFrame->mapToGlobal(QPoint(0, y)).y()); };
    imSpeakerFrame->OnMouseUp = [this](int b, int, int y) {
        sbVideoConferenceSpeakerMouseUp(b, imSpeakerFrame->mapToGlobal(QPoint(0, y)).y());
    };
    imSpeakerFrame->OnDoubleClick = [this] { imSpeakerFrameDblClick(); };

    imSoundLevel = new MediaPicture(panel);
    imSoundLevel->setObjectName(QStringLiteral("imSoundLevel"));
    imSoundLevel->resize(B, B);
    imSoundLevel->hide();
    imSoundLevel->OnClick = [this] { imSoundLevelClick(); };
    imSoundLevel->OnMouseEnter = [this] { imSoundLevelMouseEnter(); };
    imSoundLevel->OnMouseLeave = [this] { imSoundLevelMouseLeave(); };
    imSoundLevel->OnMouseDown = [this](int b, int, int) { imSoundLevelMouseDown(b); };
    imSoundLevel->OnMouseUp = [this](int b, int, int) { imSoundLevelMouseUp(b); };

    // Gives a button its name, size and, from picture 0 up, its image from ConferenceButtonImages;
    // -1 leaves the icon to the caller. Image 0 is for leaving, 1 and 2 for the desktop off and
    // on, 3 for full screen and 4 for the devices. Every button starts hidden and is shown by
    // UpdateConferencePanel when the layout has a place for it.
    auto button = [&](QToolButton* b, const char* name, int width, int height, int picture) {
        b->setObjectName(QLatin1String(name));
        b->resize(width, height);
        b->setAutoRaise(false);
        if (picture >= 0) {
            b->setIcon(iconOf(c.skin().ConferenceButtonImages(), picture));
            b->setIconSize(QSize(c.skin().ConferenceButtonImages().width, c.skin().ConferenceButtonImages().height));
        }
        b->hide();
        return b;
    };
    QFont small = c.formWindow().font();
    small.setPointSize(8);
    btVideoConferenceConnect = button(new QToolButton(panel), "btVideoConferenceConnect", int(scale * 216), B, -1);
    btVideoConferenceConnect->setFont(small);
    btVideoConferenceConnect->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btVideoConferenceConnect->setEnabled(!c.session().IsOutOfSession());
    QObject::connect(btVideoConferenceConnect, &QToolButton::clicked, &c.formWindow(), [this] { btVideoConferenceConnectClick(); });
    auto* speak = new SpeakButton(panel);
    // This has to remain a SpeakButton: UpdateConferencePanel casts the stored pointer back to
    // that class without a check.
    btVideoConferenceStartRecord = button(speak, "btVideoConferenceStartRecord", 3 * B + 16, B, -1);
    speak->setFont(small);
    speak->setIconSize(QSize(c.skin().ConferenceMiniButtonImages().width, c.skin().ConferenceMiniButtonImages().height));
    speak->setIcon(iconOf(c.skin().ConferenceMiniButtonImages(), 0));
    speak->setText(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 111));
    // The two properties carry the button's state between calls: "speaking" is read by
    // UpdateSpeakButtonEnabled, "picture" tells UpdateConferencePanel which image is set already.
    speak->setProperty("speaking", false);
    speak->setProperty("picture", 0);
    QObject::connect(speak, &QToolButton::clicked, &c.formWindow(), [this] { btVideoConferenceStartRecordClick(); });
    btVideoConferenceDisconnect = button(new QToolButton(panel), "btVideoConferenceDisconnect", B, B, 0);
    QObject::connect(btVideoConferenceDisconnect, &QToolButton::clicked, &c.formWindow(), [this] { btVideoConferenceDisconnectClick(); });
    btVideoConferenceConfigureDevices = button(new QToolButton(panel), "btVideoConferenceConfigureDevices", B, B, 4);
    QObject::connect(btVideoConferenceConfigureDevices, &QToolButton::clicked, &c.formWindow(), [this] { btVideoConferenceConfigureDevicesClick(); });
    btVideoConferenceSendDesktop = button(new QToolButton(panel), "btVideoConferenceSendDesktop", B, B, 1);
    btVideoConferenceSendDesktop->setProperty("picture", 1);
    QObject::connect(btVideoConferenceSendDesktop, &QToolButton::clicked, &c.formWindow(), [this] { btVideoConferenceSendDesktopClick(); });
    btVideoConferenceFullScreen = button(new QToolButton(panel), "btVideoConferenceFullScreen", B, B, 3);
    QObject::connect(btVideoConferenceFullScreen, &QToolButton::clicked, &c.formWindow(), [this] { btVideoConferenceFullScreenClick(); });

    // The tile area, over the user list's place when shown.
    sbVideoConferenceUL = new QScrollArea(c.skin().MainSurfaceArea());
    sbVideoConferenceUL->setObjectName(QStringLiteral("sbVideoConferenceUL"));
    sbVideoConferenceUL->setFrameShape(QFrame::NoFrame);
    // The scroll area does not size its content by itself; sbVideoConferenceULResize sets the
    // width of the tiles by hand.
    sbVideoConferenceUL->setWidgetResizable(false);
    sbVideoConferenceUL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("imVideoConferenceULBackground"));
    tiles->setAutoFillBackground(true);
    // The tiles widget is made without a parent; the scroll area takes ownership of it here.
    sbVideoConferenceUL->setWidget(tiles);
    sbVideoConferenceUL->hide();
    UserListVideo.Attach(sbVideoConferenceUL, links());

    CreateConferenceMenu();
    // Made after the language was applied to the main window: its texts for these controls.
    if (c.languagePart().LanguageLoaded)
        ApplyLanguageBindings(&c.formWindow(), "TfChatClient", panel);
}

// ---- Layout ----

bool MediaPart::SpeakButtonOffered() const
{
    // Modes 0 and 1 offer the button to everybody, mode 2 to a user who can manage the current
    // channel. In any other mode, or in mode 2 without a current channel, it is not offered.
    const int mode = sVideoConfSettings.speakerMode;
    if (mode == 0 || mode == 1)
        return true;
    const hvChannels::sChans* ch = currentJoinedChannel(links());
    return mode == 2 && ch && Accounts.CanManageChannel(ch->Name);
}

// The check mark of the menu item is the one record of the choice. Before the menu is made the
// answer is false.
bool MediaPart::DesktopSourceChecked() const { return miVideoConferenceSourceDesktop && miVideoConferenceSourceDesktop->isChecked(); }

// isHidden() asks whether a widget itself was hidden, so the answer does not change when the
// window around it is minimised or hidden. A disabled button counts as not ready.
bool MediaPart::SpeakButtonReady() const
{
    return sbVideoConferenceSpeaker && !sbVideoConferenceSpeaker->isHidden() && btVideoConferenceStartRecord &&
           !btVideoConferenceStartRecord->isHidden() && btVideoConferenceStartRecord->isEnabled();
}

// Arranges the panel for the channel of the current chat window, choosing one of four layouts by
// ConferenceJoined and the settings flags, and then brings the speak button and the level image up
// to date. It neither sets the panel's height nor shows the panel; the height comes from
// LayoutSpeakerPanel or a drag. Without a current channel it leaves everything as it is.
void MediaPart::UpdateConferencePanel()
{
    formFacts().TraceCheckpoint(checkpoint::UpdateConferencePanel);
    FollowSpeakKey();
    hvLinks& c = links();
    const hvChannels::sChans* ch = currentJoinedChannel(c);
    if (!ch)
        return;
    CreateConferenceControls();
    MediaPicture* panel = sbVideoConferenceSpeaker;
    if (c.skin().ChatArea() && panel->width() != c.skin().ChatArea()->width())
        panel->resize(c.skin().ChatArea()->width(), panel->height());
    const int W = panel->width();
    const int B = c.formFacts().ConferenceButtonSize;
    const double scale = c.formFacts().ScreenScale;
    const quint16 f = sVideoConfSettings.flags;
    // Once joined, the flags decide: no speaker place, or everyone's sound without a speaker
    // picture, gives layout 2; a place with a picture gives layout 3, whether or not everyone
    // sends sound; a place with neither gives layout 4.
    const bool has04 = f & ConfFlagSpeakerPlace, has08 = f & ConfFlagSpeakerPicture, has20 = f & ConfFlagEveryoneSound;
    const bool speaking = ch->ConferenceSpeaking;
    QToolButton* leave = btVideoConferenceDisconnect;
    QToolButton* devices = btVideoConferenceConfigureDevices;
    QToolButton* speak = btVideoConferenceStartRecord;
    // Centres the widgets in a line with gaps of 8. The caller works out the whole width, gaps
    // included: in a panel 600 wide, widgets of 32 and 216 make 256, so the first stands at 300 -
    // 128 = 172 and the second at 212. A width that does not match the widgets puts the line off
    // centre.
    auto row = [&](std::initializer_list<QWidget*> widgets, int width, int top) {
        int left = W / 2 - width / 2;
        for (QWidget* w : widgets) {
            place(w, left, top);
            left += w->width() + 8;
        }
    };
    if (!ch->ConferenceJoined) {
        // 1. Before joining.
        for (QWidget* w : {static_cast<QWidget*>(imSpeakerFrame), static_cast<QWidget*>(imSoundLevel), static_cast<QWidget*>(speak),
                           static_cast<QWidget*>(leave), static_cast<QWidget*>(btVideoConferenceSendDesktop),
                           static_cast<QWidget*>(btVideoConferenceFullScreen)})
            w->hide();
        row({devices, btVideoConferenceConnect}, devices->width() + 8 + btVideoConferenceConnect->width(), 16);
        devices->show();
        btVideoConferenceConnect->show();
    } else if (!has04 || (has20 && !has08)) {
        // 2. Everybody talks, nobody is shown.
        for (QWidget* w : {static_cast<QWidget*>(imSpeakerFrame), static_cast<QWidget*>(speak), static_cast<QWidget*>(btVideoConferenceConnect),
                           static_cast<QWidget*>(devices), static_cast<QWidget*>(btVideoConferenceSendDesktop),
                           static_cast<QWidget*>(btVideoConferenceFullScreen)})
            w->hide();
        row({leave, imSoundLevel}, leave->width() + 8 + imSoundLevel->width(), 16);
        leave->show();
        imSoundLevel->show();
    } else if (has08) {
        // 3. Speaker video.
        place(imSpeakerFrame, W / 2 - imSpeakerFrame->width() / 2, 8);
        // The level image is of use when this user's sound can go out: with everyone's sound on,
        // or while he speaks. The desktop button belongs to the speaker alone.
        const bool levelVisible = has20 || speaking;
        const bool desktopVisible = speaking;
        // The row hangs below the frame, so the frame must have its final size before this method
        // runs.
        const int top = imSpeakerFrame->y() + imSpeakerFrame->height() + 8;
        imSoundLevel->setVisible(levelVisible);
        btVideoConferenceSendDesktop->setVisible(desktopVisible);
        if (SpeakButtonOffered()) {
            // The row is as wide as the picture within limits: at B = 32 and scale 1 no narrower
            // than 7 * 32 + 48 = 272 and no wider than 528.
            const int r = std::clamp(imSpeakerFrame->width(), 7 * B + 48, 7 * B + 48 + int(256 * scale));
            // The speak button takes what the others leave. Leave, devices, level and full screen
            // take 4 * B and four gaps of 8; without the level it is 3 * B and three gaps; the
            // desktop button takes another B + 8. At B = 32 and r = 272, with level and desktop
            // shown, 272 - 128 - 32 - 40 = 72 remain.
            int speakWidth = levelVisible ? r - 4 * B - 32 : r - 3 * B - 24;
            if (desktopVisible)
                speakWidth -= B + 8;
            // Resized before the loop below, which reads the width to find the place of the next
            // button.
            speak->resize(std::max(0, speakWidth), B);
            speak->show();
            QList<QWidget*> widgets{leave, devices};
            if (levelVisible)
                widgets << imSoundLevel;
            if (desktopVisible)
                widgets << btVideoConferenceSendDesktop;
            widgets << speak << btVideoConferenceFullScreen;
            int left = W / 2 - r / 2;
            for (QWidget* w : widgets) {
                place(w, left, top);
                left += w->width() + 8;
            }
        } else {
            speak->hide();
            QList<QWidget*> widgets{leave, devices};
            if (levelVisible)
                widgets << imSoundLevel;
            widgets << btVideoConferenceFullScreen;
            // Without a speak button nothing stretches: four buttons with three gaps, or three
            // with two.
            int left = W / 2 - (levelVisible ? 4 * B + 24 : 3 * B + 16) / 2;
            for (QWidget* w : widgets) {
                place(w, left, top);
                left += w->width() + 8;
            }
        }
        imSpeakerFrame->show();
        devices->show();
        btVideoConferenceFullScreen->show();
        leave->show();
        btVideoConferenceConnect->hide();
    } else {
        // 4. A tribune for sound only.
        for (QWidget* w : {static_cast<QWidget*>(imSpeakerFrame), static_cast<QWidget*>(btVideoConferenceConnect),
                           static_cast<QWidget*>(btVideoConferenceSendDesktop), static_cast<QWidget*>(btVideoConferenceFullScreen)})
            w->hide();
        if (SpeakButtonOffered()) {
            // One width serves both cases. While speaking, the level takes B, the speak button 2 *
            // B + 8 and the three gaps 24; otherwise the button takes 3 * B + 16 and the two gaps
            // 16. Both add 3 * B + 32 to the first two buttons, so those stay where they are when
            // the user starts or stops speaking.
            const int width = leave->width() + devices->width() + 3 * B + 32;
            int left = W / 2 - width / 2;
            QList<QWidget*> widgets{leave, devices};
            if (speaking) {
                speak->resize(2 * B + 8, B);
                widgets << imSoundLevel << speak;
                imSoundLevel->show();
            } else {
                speak->resize(3 * B + 16, B);
                widgets << speak;
                imSoundLevel->hide();
            }
            for (QWidget* w : widgets) {
                place(w, left, 16);
                left += w->width() + 8;
            }
            speak->show();
        } else {
            row({leave, devices}, leave->width() + devices->width() + 8, 16);
            speak->hide();
            imSoundLevel->hide();
        }
        devices->show();
        leave->show();
    }
    // 5. The speak button's look.
    auto* button = static_cast<SpeakButton*>(speak);
    // Picture and position are compared with the state kept in the button, so an unchanged state
    // neither builds a new icon nor repaints.
    const int picture = speaking ? 1 : 0;
    if (speak->property("picture").toInt() != picture || button->PictureBelow != speaking) {
        speak->setIcon(iconOf(c.skin().ConferenceMiniButtonImages(), picture));
        speak->setProperty("picture", picture);
        button->PictureBelow = speaking;
        speak->update();
    }
    // The caption is fetched on each pass, so a change of language shows at the next one.
    const QString caption = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), speaking ? 112 : 111);
    if (speak->text() != caption)
        speak->setText(caption);
    // Has to come before UpdateSpeakButtonEnabled at the end, which judges by this property and
    // not by the channel's state.
    speak->setProperty("speaking", speaking);
    // 6.
    DrawConferenceSoundLevel(-1);
    UpdateSpeakButtonEnabled();
}

// The button is disabled in one case: the flag 0x80 is set, somebody holds the tribune and the
// button does not show this user as speaking. The speaker himself keeps an enabled button, since
// it is also the way to give the tribune up.
void MediaPart::UpdateSpeakButtonEnabled()
{
    formFacts().TraceCheckpoint(checkpoint::UpdateSpeakButtonEnabled);
    const hvChannels::sChans* ch = currentJoinedChannel(links());
    if (!ch || !btVideoConferenceStartRecord)
        return;
    const bool notSpeakingLook = !btVideoConferenceStartRecord->property("speaking").toBool();
    const bool exclusive = sVideoConfSettings.flags & 0x80;
    btVideoConferenceStartRecord->setEnabled(!(exclusive && notSpeakingLook && !ch->Speaker.isEmpty()));
}

// The 24 added to picture and button height are three margins of 8: above the picture, between
// picture and buttons, and below the buttons. At scale 1 and H = 32 a speaker height of 480 gives
// an upper limit of 536 and a lower one of 116. With 240 the upper limit is 416, from the minimum
// of 360. That minimum also keeps the upper limit above the lower one, which std::clamp needs.
void MediaPart::SpeakerPanelLimits(int& lower, int& upper) const
{
    const hvLinks& c = links();
    const double scale = c.formFacts().ScreenScale;
    const int H = btVideoConferenceStartRecord ? btVideoConferenceStartRecord->height() : c.formFacts().ConferenceButtonSize;
    upper = int(sVideoConfSettings.speakerHeight * scale + 24 + H);
    upper = std::max(upper, int(scale * 360 + 24 + H));
    lower = int(scale * 60 + 24 + H);
}

namespace {

// The picture size for an image height with the speaker's proportions; the speaker's own size
// when the height is his. Never wider than the chat window shows it (less the panel's margins):
// the image is a bitmap of its size.
QSize speakerImageSize(int imageHeight, int chatWidth)
{
    const TVideoConfSettings& s = sVideoConfSettings;
    // A width of 0 means that there is no chat area to measure by, and the general limit for
    // pictures applies. Otherwise 8 pixels stay free at either side, and a chat narrower than 16
    // gives 0, not a negative width.
    const int widest = chatWidth > 0 ? std::clamp(chatWidth - 16, 0, confwire::kMaxPictureSide) : confwire::kMaxPictureSide;
    if (imageHeight == s.speakerHeight)
        return QSize(std::min(s.speakerWidth, widest), imageHeight);
    // A record without a height has no proportions to keep. Proportions far from any screen's (a
    // speaker picture thousands of times wider than high) would make an image wider than any
    // window.
    const double ratio = s.speakerHeight > 0 ? double(s.speakerWidth) / s.speakerHeight : 0.0;
    // The product is limited while it is still a double, so an extreme ratio cannot leave the
    // range of int. At 4:3 a height of 180 gives 240. In a chat 200 wide it gives 184 with the
    // height still at 180, as this function does not touch the height.
    return QSize(std::min(roundHalfUp(std::min(imageHeight * ratio, double(widest))), widest), imageHeight);
}

}  // namespace

// Works out the panel's height and the frame's size for a channel, from the remembered height, the
// limits and the room in the chat area. The buttons stay where they are until
// UpdateConferencePanel places them. A name that is not in Channels changes nothing.
void MediaPart::LayoutSpeakerPanel(const QString& channel)
{
    formFacts().TraceCheckpoint(checkpoint::LayoutSpeakerPanel);
    hvLinks& c = links();
    const int i = Channels.FindByName(channel);
    if (i < 0)
        return;
    CreateConferenceControls();
    const hvChannels::sChans& ch = *Channels.Items[size_t(i)];
    const quint16 f = sVideoConfSettings.flags;
    const int H = btVideoConferenceStartRecord->height();
    if (!ch.ConferenceJoined || !(f & ConfFlagSpeakerPlace) || !(f & ConfFlagSpeakerPicture)) {
        // Without a speaker picture the panel holds one row of buttons, with 16 pixels above and
        // below. SpeakerPanelHeight is left alone here, so a height the user dragged is there
        // again when the picture returns.
        sbVideoConferenceSpeaker->resize(sbVideoConferenceSpeaker->width(), btVideoConferenceConnect->height() + 32);
        return;
    }
    const int chatH = c.skin().ChatArea() ? c.skin().ChatArea()->height() : 0;
    const int chatW = c.skin().ChatArea() ? c.skin().ChatArea()->width() : 0;
    int L = 0, U = 0;
    SpeakerPanelLimits(L, U);
    // Zero or less means that no height was set yet, and the panel then starts as high as it may
    // be.
    int h = SpeakerPanelHeight <= 0 ? U : std::clamp(SpeakerPanelHeight, L, U);
    // Keeps 100 pixels for the chat: in an area 500 high a panel of 536 is cut to 400.
    if (chatH - h < 100)
        h = chatH - 100;
    const TVideoConfSettings& s = sVideoConfSettings;
    const double ratio = s.speakerHeight > 0 ? double(s.speakerWidth) / s.speakerHeight : 0.0;
    int imageH = h - H - 24;
    int imageW = roundHalfUp(imageH * ratio);
    // A picture too wide for the chat is narrowed and the height follows. With H = 32, h = 400 and
    // 4:3 the picture would be 344 high and 459 wide; in a chat 400 wide it becomes 384 by 288,
    // and the panel 32 + 288 + 24 = 344.
    if (imageW > chatW - 16) {
        imageW = chatW - 16;
        // The ratio is 0 when the settings give no speaker height, and must not be divided by.
        imageH = ratio > 0 ? roundHalfUp(imageW / ratio) : 0;
        h = H + imageH + 24;
    }
    // The cuts above may have gone below the lower limit. That limit wins, even if less than 100
    // pixels are left for the chat.
    h = std::clamp(h, L, U);
    // Taken from the final height and limited in width once more, since the clamp may have raised
    // the height again.
    const QSize image = speakerImageSize(h - H - 24, chatW);
    if (imSpeakerFrame->size() != image) {
        imSpeakerFrame->resize(image);
        imSpeakerFrame->SetPictureSize(image.width(), image.height());
    }
    sbVideoConferenceSpeaker->resize(sbVideoConferenceSpeaker->width(), h);
    // The height in use becomes the remembered one, including any cut made for a small window, and
    // the next layout starts from it.
    SpeakerPanelHeight = h;
}

// The counterpart of LayoutSpeakerPanel for a drag: the panel already has its height, and the
// picture, the buttons and the chat views are fitted to it. The picture on show is rescaled, so
// the frame is not empty until the next one arrives.
void MediaPart::ApplySpeakerPanelHeight()
{
    formFacts().TraceCheckpoint(checkpoint::ApplySpeakerPanelHeight);
    CreateConferenceControls();
    const int H = btVideoConferenceStartRecord->height();
    const QSize image = speakerImageSize(sbVideoConferenceSpeaker->height() - H - 24,
                                         links().skin().ChatArea() ? links().skin().ChatArea()->width() : 0);
    if (imSpeakerFrame->size() != image) {
        // Taken here because SetPicture or ResetSpeakerFrame replaces the picture further down.
        const QImage before = imSpeakerFrame->Picture();
        imSpeakerFrame->resize(image);
        if (!ShownSpeaker.isEmpty()) {
            // Pictures still on their way were prepared for the former size; with their markers
            // gone their results are dropped and cannot replace the canvas made below.
            DropPendingSpeakerFrames();
            QImage fitted;
            // Without a former picture fitted stays null, and the canvas shows just the fill and
            // its border.
            if (!before.isNull())
                FitBitmapInto(before, fitted, 0, image.width(), image.height(), 1);
            QImage canvas(std::max(0, image.width()), std::max(0, image.height()), QImage::Format_RGB32);
            // An image with a side of 0 is null and cannot be painted on; it is then handed over
            // as it is.
            if (!canvas.isNull()) {
                canvas.fill(kConferencePanelFill);
                QPainter p(&canvas);
                p.setPen(kConferenceSilver);
                p.drawRect(0, 0, canvas.width() - 1, canvas.height() - 1);
                p.drawImage((canvas.width() - fitted.width()) / 2, (canvas.height() - fitted.height()) / 2, fitted);
            }
            imSpeakerFrame->SetPicture(canvas);
        } else {
            ResetSpeakerFrame(QString(), image.width(), image.height());
        }
        // Needed after a change of size, because the buttons stand below the frame and the row
        // takes its width from it.
        UpdateConferencePanel();
    }
    FitChatViewsBelowSpeakerPanel();
}

// A panel that is hidden or not made yet takes no room from the chat.
int MediaPart::ShownSpeakerPanelHeight() const
{
    return sbVideoConferenceSpeaker && !sbVideoConferenceSpeaker->isHidden() ? sbVideoConferenceSpeaker->height() : 0;
}

void MediaPart::FitChatViewsBelowSpeakerPanel()
{
    hvLinks& c = links();
    if (!c.skin().ChatArea())
        return;
    const int R = ShownSpeakerPanelHeight();
    // The views get what the panel leaves: 156 of 500 pixels under a panel of 344. The floor of 5
    // keeps their height positive when the panel fills the area.
    c.chatSurface().FitChatViews(c.skin().ChatArea()->width(), std::max(5, c.skin().ChatArea()->height() - R), R);
}

// ---- The level image ----

void MediaPart::DrawConferenceSoundLevel(int level)
{
    // Paints the whole image anew: fill, border, pause sign and, unless muted, the level curve.
    // SoundLevelPoints keeps the curve between calls, so a redraw for another reason shows the
    // same one.
    formFacts().TraceCheckpoint(checkpoint::DrawConferenceSoundLevel);
    hvLinks& c = links();
    if (!imSoundLevel)
        return;
    const int B = c.formFacts().ConferenceButtonSize;
    const int half = B / 2;
    // One point for every second pixel and one more for the end, at first all on the middle line.
    // Another button size starts the curve afresh.
    if (SoundLevelPoints.size() != half + 1)
        SoundLevelPoints = QList<int>(half + 1, half);
    // A negative level means that there is no new measurement, just a new look; hover, press and
    // mute redraw this way without making the curve jump.
    if (level >= 0) {
        // The level sets how far the curve may swing. At B = 32 a level of 64 gives a = 16 and e =
        // 8, so the even points lie 0 to 7 above the middle and the odd ones 0 to 7 below it.
        // Level 3 gives e = 0 and a flat line; anything from 128 up counts as full.
        const int a = std::clamp(int(level / 128.0 * B + 0.5), 0, B);
        const int e = a / 2;
        for (int i = 0; i <= half; ++i) {
            const int n = e == 0 ? 0 : int(QRandomGenerator::global()->bounded(quint32(e)));
            SoundLevelPoints[i] = i % 2 == 0 ? half - n : half + n;
        }
    }
    QImage bitmap(B, B, QImage::Format_RGB32);
    bitmap.fill(SoundLevelHover ? kHoverFill : kConferencePanelFill);
    QPainter p(&bitmap);
    p.setPen(SoundLevelHover ? kHoverBorder : kConferenceSilver);
    p.drawRect(0, 0, B - 1, B - 1);
    // The pause sign: dark while it means what a click will do.
    const bool dark = SoundLevelPressed != ConferenceMicMuted;
    // The halving and doubling keep width and height even, so the bars lie evenly around their
    // centres. At B = 32 each bar is 4 wide and 16 high, from 8 down, with the centres at 12 and
    // 20.
    const int barWidth = 2 * (B / 6 / 2);
    const int barTop = half - B / 4;
    const int barHeight = 2 * (B / 4);
    for (const int centre : {half - B / 8, half + B / 8})
        p.fillRect(centre - barWidth / 2, barTop, barWidth, barHeight, dark ? kLevelInk : kConferenceSilver);
    if (!ConferenceMicMuted) {
        p.setPen(kLevelInk);
        // The ends are set at 1 and B - 1, the points between them 2 pixels apart: at B = 32 the
        // curve runs through 1, 2, 4 and so on to 30, then 31.
        QPoint last(1, SoundLevelPoints[0]);
        for (int i = 1; i < half; ++i) {
            const QPoint next(2 * i, SoundLevelPoints[i]);
            p.drawLine(last, next);
            last = next;
        }
        p.drawLine(last, QPoint(B - 1, SoundLevelPoints[half]));
    }
    // The painter has to let go of the image before the image is passed on.
    p.end();
    if (imSoundLevel->size() != QSize(B, B))
        imSoundLevel->resize(B, B);
    imSoundLevel->SetPicture(bitmap);
}

void MediaPart::imSoundLevelClick()
{
    formFacts().TraceCheckpoint(checkpoint::imSoundLevelClick);
    // The click turns the flag over and redraws; it does not touch the microphone itself.
    ConferenceMicMuted = !ConferenceMicMuted;
    DrawConferenceSoundLevel(-1);
}

void MediaPart::imSoundLevelMouseEnter()
{
    formFacts().TraceCheckpoint(checkpoint::imSoundLevelMouseEnter);
    SoundLevelHover = true;
    DrawConferenceSoundLevel(-1);
}

void MediaPart::imSoundLevelMouseLeave()
{
    formFacts().TraceCheckpoint(checkpoint::imSoundLevelMouseLeave);
    SoundLevelHover = false;
    DrawConferenceSoundLevel(-1);
}

void MediaPart::imSoundLevelMouseDown(int button)
{
    formFacts().TraceCheckpoint(checkpoint::imSoundLevelMouseDown);
    if (button != kMouseLeft)
        return;
    // Pressing inverts the pause sign, so the image already has the look it will keep once the
    // click has changed the mute.
    SoundLevelPressed = true;
    DrawConferenceSoundLevel(-1);
}

void MediaPart::imSoundLevelMouseUp(int button)
{
    formFacts().TraceCheckpoint(checkpoint::imSoundLevelMouseUp);
    if (button != kMouseLeft)
        return;
    SoundLevelPressed = false;
    DrawConferenceSoundLevel(-1);
}

// ---- The height drag ----

namespace {
// The panel can be dragged in the layout with a speaker picture; the other layouts have a fixed
// height.
bool speakerVideoOn()
{
    return (sVideoConfSettings.flags & ConfFlagSpeakerPlace) && (sVideoConfSettings.flags & ConfFlagSpeakerPicture);
}
}  // namespace

void MediaPart::sbVideoConferenceSpeakerMouseDown(int button, int y)
{
    formFacts().TraceCheckpoint(checkpoint::sbVideoConferenceSpeakerMouseDown);
    const hvChannels::sChans* ch = currentJoinedChannel(links());
    if (button != kMouseLeft || !speakerVideoOn() || !ch || !ch->ConferenceJoined)
        return;
    // The drag starts from the panel's actual height and the pointer's screen position; the moves
    // then add their differences to these.
    SpeakerDragActive = true;
    SpeakerDragY = y;
    SpeakerDragHeight = sbVideoConferenceSpeaker->height();
}

void MediaPart::sbVideoConferenceSpeakerMouseMove(int y)
{
    formFacts().TraceCheckpoint(checkpoint::sbVideoConferenceSpeakerMouseMove);
    if (!SpeakerDragActive || !speakerVideoOn())
        return;
    int L = 0, U = 0;
    SpeakerPanelLimits(L, U);
    // Works step by step: from 300, a move from y = 500 to 512 gives 312. What goes past a limit
    // is forgotten: at a limit of 416, 410 plus 20 gives 416, and 5 back gives 411 at once,
    // without first making up the way beyond.
    SpeakerDragHeight = std::clamp(SpeakerDragHeight + y - SpeakerDragY, L, U);
    SpeakerDragY = y;
    // The panel follows every move, while the costlier fitting of picture and chat views below
    // runs at most about every 30 ms.
    sbVideoConferenceSpeaker->resize(sbVideoConferenceSpeaker->width(), SpeakerDragHeight);
    SpeakerPanelHeight = SpeakerDragHeight;
    const uint32_t now = GetTickCount();
    SpeakerDragStepTick = now;
    // The tick count starts again from 0 after some 49 days. A stored tick later than the present
    // one is set to now, and the 30 ms are counted from here.
    if (SpeakerResizeTick > now)
        SpeakerResizeTick = now;
    // A tick of 0 means that no fitting has to be waited for: the mouse release uses it to have
    // the last position applied.
    if (SpeakerResizeTick == 0 || now - SpeakerResizeTick >= 30) {
        ApplySpeakerPanelHeight();
        SpeakerResizeTick = now;
    }
}

void MediaPart::sbVideoConferenceSpeakerMouseUp(int button, int y)
{
    formFacts().TraceCheckpoint(checkpoint::sbVideoConferenceSpeakerMouseUp);
    if (button != kMouseLeft || !speakerVideoOn())
        return;
    // Clears the wait, so the move below fits the picture to the final height even if the last
    // fitting was a moment ago. When no drag was started, the move returns without doing anything.
    SpeakerResizeTick = 0;
    sbVideoConferenceSpeakerMouseMove(y);
    const hvChannels::sChans* ch = currentJoinedChannel(links());
    if (ch && ch->ConferenceJoined) {
        SpeakerDragActive = false;
        SpeakerResizeTick = 0;
    }
}

// ---- Buttons ----

void MediaPart::btVideoConferenceConfigureDevicesClick()
{
    formFacts().TraceCheckpoint(checkpoint::btVideoConferenceConfigureDevicesClick);
    // Brings the menu up to date before it opens, as the right click on the panel does.
    pmVideoConferencePopup();
    pmVideoConference->popup(btVideoConferenceConfigureDevices->mapToGlobal(QPoint(0, btVideoConferenceConfigureDevices->height())));
}

// The one place where the desktop source is switched. The menu item, a lost cast and a refused one
// come here too, so that check mark, button image and cast stay in step. It toggles, so a caller
// that wants the source off must first make sure that it is on.
void MediaPart::btVideoConferenceSendDesktopClick()
{
    formFacts().TraceCheckpoint(checkpoint::btVideoConferenceSendDesktopClick);
    hvLinks& c = links();
    CreateConferenceControls();
    miVideoConferenceSourceDesktop->setChecked(!miVideoConferenceSourceDesktop->isChecked());
    const bool on = miVideoConferenceSourceDesktop->isChecked();
    btVideoConferenceSendDesktop->setIcon(iconOf(c.skin().ConferenceButtonImages(), on ? 2 : 1));
    btVideoConferenceSendDesktop->setProperty("picture", on ? 2 : 1);
    // With the camera off the desktop has a timer of its own for its pictures; otherwise none is
    // started here.
    if (on && ConferenceCameraOff)
        EnableConferenceTimer(tmVideoConferenceOnlySendDesktop);
    // Called after the check mark is set, because the callbacks of the cast judge by it.
    holdDesktopCast(on);
}

// Keeps the shared screen cast for as long as the desktop is the source. Switching off gives back
// the conference's hold, if it has one.
void MediaPart::holdDesktopCast(bool on)
{
    ScreenCastShare& cast = ScreenCastShare::Instance();
    if (!on) {
        if (cast.Holds(ScreenCastShare::Holder::Conference))
            cast.Release(ScreenCastShare::Holder::Conference);
        return;
    }
    // A cast has to be held just where the session grabs the screen through the portal; with any
    // other way there is nothing to acquire.
    if (ScreenGrabber::SessionWay() != ScreenGrabber::Way::Portal)
        return;
    // Connected once for the life of the part; otherwise each switching on would add another
    // connection.
    if (!desktopCastWatched) {
        desktopCastWatched = true;
        // The check is needed because the click toggles: with the source already off it would be
        // switched on again.
        QObject::connect(&cast, &ScreenCastShare::Lost, &formWindow(), [this] {
            if (DesktopSourceChecked())
                btVideoConferenceSendDesktopClick();
        });
    }
    cast.Acquire(false, [this, form = QPointer<QMainWindow>(&formWindow())](ScreenCastShare::Outcome outcome) {
        // The answer may come after the main window has gone, so the window is tested before any
        // member is touched. When the cast has started there is nothing left to do.
        if (!form || outcome == ScreenCastShare::Outcome::Started)
            return;
        // The desktop's dialog cancelled, or no cast to be had: the desktop is no source.
        if (DesktopSourceChecked())
            btVideoConferenceSendDesktopClick();
    }, ScreenCastShare::Holder::Conference);
}

void MediaPart::miVideoConferenceSourceDesktopClick()
{
    formFacts().TraceCheckpoint(checkpoint::miVideoConferenceSourceDesktopClick);
    btVideoConferenceSendDesktopClick();
}

// The button, the double click on the picture and the menu item all end here. When Get() gives no
// window, the click has no effect; otherwise the window is shown, put in front and made active to
// receive the keys.
void MediaPart::btVideoConferenceFullScreenClick()
{
    formFacts().TraceCheckpoint(checkpoint::btVideoConferenceFullScreenClick);
    if (!fVideoConferenceFullScreen.Get())
        return;
    fVideoConferenceFullScreen->showFullScreen();
    fVideoConferenceFullScreen->raise();
    fVideoConferenceFullScreen->activateWindow();
}

void MediaPart::imSpeakerFrameDblClick()
{
    formFacts().TraceCheckpoint(checkpoint::imSpeakerFrameDblClick);
    btVideoConferenceFullScreenClick();
}

void MediaPart::miVideoConferenceFullScreenClick()
{
    formFacts().TraceCheckpoint(checkpoint::miVideoConferenceFullScreenClick);
    btVideoConferenceFullScreenClick();
}

// ---- The tile area ----

QWidget* MediaPart::ConferenceTileArea() const { return sbVideoConferenceUL; }

// Asks whether the area itself was hidden, so it still counts as shown while the main window is
// minimised.
bool MediaPart::ConferenceTileAreaShown() const { return sbVideoConferenceUL && !sbVideoConferenceUL->isHidden(); }

void MediaPart::ShowConferenceTileArea(bool show)
{
    hvLinks& c = links();
    CreateConferenceControls();
    if (show) {
        // The area lies over the user list and takes over its geometry at each call, so calling
        // this again with true moves it to the list's present place.
        if (c.skin().UserListArea())
            sbVideoConferenceUL->setGeometry(c.skin().UserListArea()->geometry());
        sbVideoConferenceUL->raise();
        // Read before show(), because afterwards the answer would be true in any case and the
        // background would not be prepared.
        const bool was = ConferenceTileAreaShown();
        sbVideoConferenceUL->show();
        // The list under the tiles is told that it is covered, and its fast search is held back;
        // hiding the area takes both back.
        UsersListMain.ConferencePanelVisible = true;
        UsersListMain.SetFastSearchSuppressed(1);
        if (!was)
            sbVideoConferenceULResize();
        return;
    }
    // With the area already hidden the state of the user list is left untouched.
    if (!ConferenceTileAreaShown())
        return;
    sbVideoConferenceUL->hide();
    UsersListMain.ConferencePanelVisible = false;
    UsersListMain.SetFastSearchSuppressed(0);
}

void MediaPart::sbVideoConferenceULResize()
{
    formFacts().TraceCheckpoint(checkpoint::sbVideoConferenceULResize);
    if (!sbVideoConferenceUL)
        return;
    QWidget* tiles = sbVideoConferenceUL->widget();
    const QSize size = sbVideoConferenceUL->viewport()->size();
    // The width follows the viewport, which leaves out the scroll bar. The height is raised to
    // fill the viewport but not reduced: tiles 900 high stay at 900 in a viewport of 600.
    if (tiles->width() != size.width())
        tiles->resize(size.width(), std::max(tiles->height(), size.height()));
    // The tiles take the user list's background, so the area looks like the list it covers: white
    // without a graphic, repeated at its own size when "tiled", and otherwise stretched to the
    // viewport without keeping proportions.
    const QImage& graphic = UsersListMain.Background;
    QPalette pal = tiles->palette();
    if (graphic.isNull()) {
        pal.setColor(QPalette::Window, Qt::white);
    } else if (UsersListMain.BackgroundStyle == QLatin1String("tiled")) {
        pal.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(graphic)));
    } else {
        // The size is raised to at least 1 by 1, since scaling to an empty size would give a null
        // image.
        pal.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(graphic.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                                                                Qt::SmoothTransformation))));
    }
    tiles->setPalette(pal);
}
