#pragma once
#include <QtGlobal>

class QKeyEvent;

// The keys of remote control as the wire carries them: a virtual-key code of the desktop system
// the protocol was made on (0x41 'A', 0x10 Shift, 0x25 Left ...) and the key's 8-bit scan code
// of the PC keyboard (set 1, without the extended-key bit). One table holds, per key, the
// virtual key, its scan code, the X keysym it stands for on a US layout and the key's Linux
// input code (the X keycode less 8), so both directions use the same facts:
//  - the viewer turns a Qt key event into a virtual key and scan code;
//  - the sharer turns them into the keysym it asks its X server to press.
namespace virtualkeys {

constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

struct sWireKey {
    int VirtualKey = 0;   // 0: no such key on the wire
    int ScanCode = 0;
};

// The key of a Qt key event. Keys that are the same wherever they sit (Shift, arrows, function
// keys, the keypad) are taken from the event's key; keys that type characters are taken by their
// place on the keyboard when the event carries the X keycode (so a Cyrillic or German layout
// sends the key the user pressed), else by the character as a US keyboard types it.
sWireKey FromKeyEvent(const QKeyEvent& event);
// The same from the parts of an event (tests build them without a window system).
sWireKey FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

// The X keysym a virtual key stands for; the scan code tells the right-hand Shift from the left.
// 0 for a virtual key the table does not know.
unsigned long KeysymForVirtualKey(int virtualKey, int scanCode);
// The Linux input code of a scan code's key (main block, function keys and keypad: set-1 codes
// up to 0x58 are the same numbers); 0 for a code outside that range.
int InputCodeForScanCode(int scanCode);
// The Linux input code of a virtual key's key (the right-hand Shift by its scan code); 0 for a
// virtual key the table does not know.
int InputCodeForVirtualKey(int virtualKey, int scanCode);

}  // namespace virtualkeys
