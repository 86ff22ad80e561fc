#pragma once
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QVariant>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

#include "platform/InputInjection.h"

// Mouse and keyboard input played into a Wayland desktop for remote control, through the desktop
// portal's RemoteDesktop interface: the same operations as InputInjector, sent on a remote-desktop
// session that another part of the program opened (with keyboard and pointer devices, on the same
// session as the screen-cast stream it shares) and attached here. Positions come as absolute
// units, 0..65535 on each axis, and go to the portal as pixels of the attached stream; buttons and
// keys go as the Linux input (evdev) codes the portal takes. Every call is sent without waiting
// for the portal. While nothing is attached every call does nothing.
//
// What was pressed through it and not let go yet is remembered: Detach (and attaching another
// session) lets go of every such key and button first, so nothing stays held on the desktop when
// control ends. User-interface thread only.
class PortalInput : public QObject {
    Q_OBJECT
public:
    // Whether the desktop lets a program play keyboard and pointer input through the portal; known
    // once the portal answered CheckOffer (Unknown until then).
    enum class Offer { Unknown, Offered, NotOffered };

    // The evdev buttons.
    static constexpr int kButtonLeft = 0x110;
    static constexpr int kButtonRight = 0x111;
    static constexpr int kButtonMiddle = 0x112;
    // The portal's device types.
    static constexpr uint kDeviceKeyboard = 1;
    static constexpr uint kDevicePointer = 2;

    explicit PortalInput(QObject* parent = nullptr);
    ~PortalInput() override;

    // The bus to speak to instead of the session bus (a test's own); set before the first call.
    void SetBusAddress(const QString& address);

    void Attach(const QDBusObjectPath& session, quint32 node, const QSize& size);
    void Detach();
    bool Attached() const { return !session.isEmpty(); }
    QString Session() const { return session; }

    void MoveAbsolute(int x, int y);
    void SetButton(InputInjector::Button button, bool down);
    // Whole notches (120 each, positive away from the user) go as the wheel's steps; a turn that is
    // not a whole number of notches (a fine-stepped wheel) goes as a smooth scroll of that length.
    void TurnWheel(int delta);
    bool SetKey(int virtualKey, int scanCode, bool down);
    // The evdev key a virtual key and scan code stand for (EvdevKeyCode); 0 when none.
    unsigned int KeyCodeFor(int virtualKey, int scanCode) const { return unsigned(EvdevKeyCode(virtualKey, scanCode)); }
    bool SetKeyCode(unsigned int keycode, bool down);
    // Lets go of every key and button pressed through here and not let go yet, in the order they
    // were pressed.
    void ReleaseAll();

    // Asks the portal (without waiting) whether it offers keyboard and pointer input; OfferChanged
    // tells when the answer differs from what was known. No portal, no such interface, or devices
    // without keyboard or pointer: not offered.
    void CheckOffer();
    Offer offer() const { return known; }

    // The key of the wire's virtual key and scan code as an evdev code: keys that type characters
    // by their place (the scan code), keys the scan code cannot tell apart once the wire dropped
    // its extended bit (arrows and the keys above them, the keypad's Enter and slash, the right
    // Ctrl and Alt) by the virtual key, the right-hand Shift by its scan code. 0 when the key has
    // no evdev code.
    static int EvdevKeyCode(int virtualKey, int scanCode);
    // The pixel of a stream of that size an absolute position names (as InputInjector does).
    static QPoint StreamPixel(int x, int y, const QSize& size) { return InputInjector::AbsoluteToPixel(x, y, size); }
    // One notch of the wheel as the desktop's smooth scroll distance.
    static constexpr double kScrollPerNotch = 10.0;

signals:
    void OfferChanged();

private:
    QDBusConnection bus();
    void notify(const QString& method, const QList<QVariant>& arguments);

    QString address;
    QString connectionName;
    QString session;
    quint32 node = 0;
    QSize size;
    // What is held, in the order pressed (a button as its evdev code with held.button set).
    struct Held {
        bool button = false;
        unsigned int code = 0;
        bool operator==(const Held&) const = default;
    };
    void noteHeld(Held held, bool down);
    std::vector<Held> held;
    Offer known = Offer::Unknown;
    bool checking = false;
};
