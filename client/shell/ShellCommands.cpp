/*
 * Maps a rights word, a key press or a language name to a plain result that the caller acts on;
 * only the folder helper touches the disk. ResolveMainShortCut folds Backtab into Tab, uses
 * VirtualKeyOf to test the speak key, then runs its Ctrl, Alt and Esc stages in order, so one
 * press can append several actions. No state is kept between calls.
 */
#include "client/shell/ShellCommands.h"

#include <QDir>

// Each flag tests bits of the low or high byte, and one bit may open several entries. With rights
// 0x0210, low 0x10 sets restrictions, renameChannel and channelOptions, while high 0x02 sets
// serverLogs from version 504 on; either bit alone sets adminPanel.
sAdminRightsView AdminRightsView(quint16 rights, int serverVersion)
{
    const int low = rights & 0xFF;
    const int high = rights >> 8;
    sAdminRightsView v;
    v.adminPanel = (low & (0x01 | 0x02 | 0x08 | 0x10 | 0x20)) || (high & (0x01 | 0x02 | 0x04));
    v.restrictions = low & (0x08 | 0x10 | 0x20);
    v.renameChannel = low & 0x10;
    v.channelOptions = low & (0x10 | 0x20);
    v.adminsList = low & 0x02;
    v.accounts = low & 0x01;
    v.serverLogs = (high & 0x02) && serverVersion > 503;
    v.activation = high & 0x01;
    v.forum = low & 0x08;
    v.force = high & 0x04;
    return v;
}

int VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;  // same codes as the characters
    // Relies on Qt numbering F1 to F24 consecutively: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_ScrollLock: return 0x91;
    default: return 0;
    }
}

bool ResolveMainShortCut(int key, Qt::KeyboardModifiers mods, const sShortCutContext& c, QList<sShortCutAction>& actions)
{
    using A = sShortCutAction;
    bool handled = false;
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    // 1. The conference speak key; processing goes on.
    const int vk = VirtualKeyOf(key);
    // Keys without a code yield 0, which is also "no speak key", so the zero test keeps them from
    // matching.
    if (c.speakKey != 0 && vk == c.speakKey && c.speakReady) {
        actions.append(A{A::Speak});
        handled = true;
    }
    // 2. Ctrl.
    if (mods & Qt::ControlModifier) {
        if (key == Qt::Key_Tab) {
            if (c.tabCount > 0) {
                int index;
                // Both directions wrap. With three tabs, going forward from 2 gives 0 and going
                // back from 0 gives 2; with no current tab (-1) they give 0 and 2.
                if (mods & Qt::ShiftModifier)
                    index = c.currentTab <= 0 ? c.tabCount - 1 : c.currentTab - 1;
                else
                    index = (c.currentTab < 0 || c.currentTab >= c.tabCount - 1) ? 0 : c.currentTab + 1;
                actions.append(A{A::SwitchTab, index});
            }
            handled = true;
        } else if (key == Qt::Key_W) {
            if (!c.currentWindow.isEmpty() && c.currentWindow != QLatin1String(";sys") && !c.currentForced)
                actions.append(A{A::CloseChatWindow});
            // Consumed even when the window may not be closed, so handled can be true with no
            // action appended.
            handled = true;
        } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            // Digits count from 1 and 0 stands for the tenth tab: Ctrl+1 gives index 0, Ctrl+0
            // gives 9.
            const int index = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
            if (c.tabCount > index)
                actions.append(A{A::SwitchTab, index});
            handled = true;
        } else if (key == Qt::Key_L) {
            if (c.button0Enabled)
                actions.append(A{A::PanelButton, 0});
            handled = true;
        } else if (key == Qt::Key_M) {
            if (c.button1Enabled)
                actions.append(A{A::PanelButton, 1});
            handled = true;
        } else if (key == Qt::Key_P) {
            if (c.button5Enabled)
                actions.append(A{A::PanelButton, 5});
            handled = true;
        } else if (key == Qt::Key_F) {
            // Unlike the other Ctrl keys, this one is left unconsumed when its condition fails.
            if (c.mainForeground) {
                actions.append(A{A::Find});
                handled = true;
            }
        }
    }
    // 3. Alt.
    if ((mods & Qt::AltModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The index is not checked against a number of states here. Ctrl+Alt+1 reaches this after
        // the Ctrl stage, so it can append both SwitchTab 0 and SelectState 0.
        actions.append(A{A::SelectState, key == Qt::Key_0 ? 9 : key - Qt::Key_1});
        handled = true;
    }
    // 4. Esc.
    if (key == Qt::Key_Escape) {
        if (mods & Qt::ShiftModifier) {
            actions.append(A{A::ClearChatWindow});
            handled = true;
        } else if (c.mainForeground) {
            actions.append(A{A::CloseMainWindow});
            handled = true;
        }
    }
    return handled;
}

QString HelpFileName(const QString& language)
{
    return language.toLower() == QLatin1String("russian") ? QStringLiteral("halvenor_client_ru.html")
                                                          : QStringLiteral("halvenor_client.html");
}

void CreateFolderLevels(const QString& path)
{
    if (QDir(path).exists())
        return;
    int made = 0;
    for (int i = 0; i < path.size() && made < 100; ++i) {
        const QChar ch = path.at(i);
        // A trailing separator is skipped because the final mkdir covers the whole path.
        if ((ch != QLatin1Char('/') && ch != QLatin1Char('\\')) || i == path.size() - 1)
            continue;
        // Counts separators, including those after folders that already exist.
        ++made;
        const QString level = path.left(i + 1);
        // mkdir makes one level only, so parents come first: "/a/b/c" tries "/a/", then "/a/b/",
        // and the last call makes "c". Results are ignored, so a caller isn't told of a failure.
        if (i > 0 && !QDir(level).exists())
            QDir().mkdir(level);
    }
    QDir().mkdir(path);
}
