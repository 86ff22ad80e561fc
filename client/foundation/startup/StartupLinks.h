#pragma once
// Links from the start-up code to steps that other subsystems own. Each link calls the owner's
// member of the main form as soon as it exists and otherwise does nothing, so start-up runs while
// the subsystems grow around it. Include only from .cpp files of the start-up.

#include <QString>

namespace startuplinks {

#define HV_STARTUP_LINK0(Name)                                                             \
    template <class C>                                                                     \
    bool Name(C& c)                                                                        \
    {                                                                                      \
        if constexpr (requires { c.Name(); }) {                                            \
            c.Name();                                                                      \
            return true;                                                                   \
        } else {                                                                           \
            return false;                                                                  \
        }                                                                                  \
    }

#define HV_STARTUP_LINK1(Name)                                                             \
    template <class C, class A>                                                            \
    bool Name(C& c, const A& a)                                                            \
    {                                                                                      \
        if constexpr (requires { c.Name(a); }) {                                           \
            c.Name(a);                                                                     \
            return true;                                                                   \
        } else {                                                                           \
            return false;                                                                  \
        }                                                                                  \
    }

HV_STARTUP_LINK0(CreateTextStyles)
HV_STARTUP_LINK0(RebuildAccountsMenu)
HV_STARTUP_LINK0(StartSavedPlugins)
HV_STARTUP_LINK0(ApplyMainFont)
HV_STARTUP_LINK0(CreatePanelButtons)
HV_STARTUP_LINK0(ColorFileTransferFrames)
HV_STARTUP_LINK1(ApplySkin)
HV_STARTUP_LINK0(UpdateTrayUnreadState)

#undef HV_STARTUP_LINK0
#undef HV_STARTUP_LINK1

// Stage 95: the system chat window, so that error lines have a target.
template <class C>
void OpenSystemWindow(C& c)
{
    const QString name = QStringLiteral(";sys");
    if constexpr (requires { c.OpenChatWindow(name, 0); })
        c.OpenChatWindow(name, 0);
    if constexpr (requires { c.SwitchChatWindow(name, false); })
        c.SwitchChatWindow(name, false);
}

template <class C>
void SetSkinActiveLook(C& c, bool active)
{
    if constexpr (requires { c.SetSkinActiveLook(active); })
        c.SetSkinActiveLook(active);
}

template <class C>
void SetCurrentWindowUnread(C& c, bool unread)
{
    if constexpr (requires { c.SetCurrentWindowUnread(unread); })
        c.SetCurrentWindowUnread(unread);
}

// The tray icon's add (0), modify (1) and delete (2) operations.
template <class C>
bool UpdateTrayIcon(C& c, int operation)
{
    if constexpr (requires { c.UpdateTrayIcon(operation); }) {
        c.UpdateTrayIcon(operation);
        return true;
    } else {
        return false;
    }
}

template <class C>
void SetTrayAutoLoadEnabled(C& c, bool enabled)
{
    if constexpr (requires { c.miTrayAutoLoadWithWindows->setEnabled(enabled); })
        if (c.miTrayAutoLoadWithWindows)
            c.miTrayAutoLoadWithWindows->setEnabled(enabled);
}

// A file transfer is under way: the transfer window is not finished and has a peer connection.
template <class W>
bool FileTransferRunning(W* w)
{
    if constexpr (requires { w->Finished; w->HasNoPeerConnection(); })
        return w && !w->Finished && !w->HasNoPeerConnection();
    else
        return false;
}

}  // namespace startuplinks
