// Command 92: settings the server imposes. Each command first lifts every lock of the one
// before, then applies its list: each listed setting's controls are locked, its value taken
// when it differs, and the changed settings files are written.
#include <QDir>
#include "client/parts/UserListOptions.h"
#include "client/parts/Links.h"
#include <QFileInfo>

#include <cmath>

#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/parts/MainWindowShell.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/EnforcedSettings.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/shell/ClientOptionFlags.h"
#include "client/shell/MainSettings.h"
#include "client/shell/SettingDescriptors.h"
#include "client/parts/FormWindows.h"

#include <QAction>

int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

EnforcedSettingsState& ShellSettingsPart::Enforced() {
    if (!enforcedState) enforcedState = std::make_unique<EnforcedSettingsState>();
    return *enforcedState;
}

namespace {

enum Marks : int { MarkMain = 1, MarkNetwork = 2, MarkUserLists = 4, MarkVideo = 8, MarkAudio = 16 };

// The controls and menu items a lock disables: the ones its row of the settings table names.
QStringList LockedControlsOf(const sSettingDescriptor& d) {
    QStringList names;
    for (const char* name : {d.control, d.control2, d.control3, d.alsoLocked})
        if (name) names += QString::fromLatin1(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return names;
}

// The settings files a change must be written to, and the running calls that must hear of it.
int MarksOf(const sSettingDescriptor& d) {
    switch (d.enforced) {
    case EnforcedRule::UserListSwitch: return MarkUserLists;
    case EnforcedRule::Port: return MarkMain | MarkNetwork;
    // The stream is made again for its size and rate; the quality is read at each frame.
    case EnforcedRule::Resolution:
    case EnforcedRule::FrameRate: return MarkMain | MarkVideo;
    case EnforcedRule::InRange:
    case EnforcedRule::AudioDelay: return MarkMain | MarkAudio;
    default: return MarkMain;
    }
}

void SetPicturesOffBit(hvLinks& c, EnforcedSettingsState& state, bool picturesOn) {
    const uint16_t flags = WithOptionSetting(uint16_t(c.connection().OptionFlags()), kOptionNoPicturesBit, picturesOn);
    state.ClientOptionFlags = flags;
    c.connection().SetOptionFlags(flags);
}

template <class T>
bool Take(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// 92: enforced settings.
void ShellSettingsPart::HandleEnforcedSettings(hvDataGet& data) {
    EnforcedSettingsState& state = Enforced();
    const auto edit = MainSettingsStore().Change();
    sMainSettingsRecord& settings = *edit;

    // Everything the previous command locked is free again.
    state.LockedControls.clear();
    state.ResolutionFixed = state.FrameRateFixed = state.QualityFixed = false;
    EnforcedSettingsApplied = true;
    // A settings dialog not built yet takes the locks when it is built.
    if (hvSettingsWindow* options = MadeSettingsWindow()) options->EnableAllSettings();
    userLists().EnableUserListOptionItems();
    ExitHidden = false;
    mainWindowShell().SetExitItemsVisible(true);
    shellTrayPart().ApplyServerLocks(state);
    mediaLines().ApplyEnforcedCallSettings(false, false);

    if (data.Remaining() <= 0) return;
    chatLines().AddSystemLine(languageTexts().GetLangString(QStringLiteral("MainWindow"), 98), QStringLiteral(";sys"), true,
                           true, QStringLiteral("normal"));

    int marks = 0;
    const int count = data.ReadByte();
    // A list cut inside an entry ends here: what follows the cut is no exit byte.
    bool cut = false;
    for (int n = 0; n < count; ++n) {
        // An entry is at least an id, a value and a text count.
        if (data.Remaining() < 9) {
            cut = true;
            break;
        }
        const int id = data.ReadInt();
        const int value = data.ReadInt();
        const int beforeText = data.Position();
        const QString text = data.ReadStringW8();
        if (data.Position() == beforeText) {
            cut = true;
            break;
        }
        // Ids of settings this client does not have are passed over.
        const sSettingDescriptor* d = SettingByLockId(id);
        if (!d) continue;
        for (const QString& control : LockedControlsOf(*d))
            state.LockedControls.insert(control);

        bool changed = false;
        switch (d->enforced) {
        case EnforcedRule::Plain:
            if (d->type == SettingType::Switch) {
                if (d->lockedOutInPortableMode && formFacts().PortableMode) break;
                // The value as the server sent it is compared with the setting as 0 or 1, so any
                // value other than 0 and 1 is a change (and leads to saving) even when the switch
                // stays on.
                changed = value != d->ClientValue(links());
                d->SetClientValue(links(), value != 0 ? 1 : 0);
            } else {
                // Kept within what loading the settings would let through.
                const int taken = d->correct ? d->correct(value) : value;
                changed = taken != d->get(settings);
                d->set(settings, taken);
            }
            if (changed && d->applyNow) d->applyNow(links());
            // The user lists take the icon size whether or not it changed.
            if (d->userListsFollow) userLists().LockUserListItemSizeItems();
            break;
        case EnforcedRule::UserListSwitch: {
            // The user-list options live with the user lists; kept here by their name.
            const QString key = SettingPath(*d);
            changed = !state.Values.contains(key) || state.Values.value(key) != value;
            state.Values.insert(key, value);
            changed = userLists().ApplyForcedUserListSetting(d->userList, d->userListOption, value) || changed;
            break;
        }
        case EnforcedRule::Pictures:
            changed = value != d->get(settings);
            d->set(settings, value != 0 ? 1 : 0);
            if (changed) {
                SetPicturesOffBit(links(), state, value != 0);
                SendClientOptionFlags(links(), state.ClientOptionFlags);
            }
            break;
        case EnforcedRule::Port:
            if (value >= 1 && value <= 65535) {
                changed = value != d->ClientValue(links());
                d->SetClientValue(links(), value);
            }
            break;
        case EnforcedRule::InRange:
            if (value >= d->enforcedMin && value <= d->enforcedMax) {
                changed = value != d->get(settings);
                d->set(settings, value);
            }
            break;
        case EnforcedRule::AudioDelay:
            if (value >= d->enforcedMin && value <= d->enforcedMax) {
                const int delay = 50 * (value + 1);
                changed = delay != d->get(settings);
                d->set(settings, delay);
            }
            break;
        case EnforcedRule::Folder: {
            QString folder = text;
            if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
            // Outside input must not point the program's file writes where the desktop looks
            // for programs to start.
            if (!folder.isEmpty() && !IsFolderAllowedForServerFiles(folder)) {
                chatLines().AddSystemLine(
                    QStringLiteral("The received-files folder the server set was not taken: a server may only choose a "
                                   "folder inside your home folder that is not hidden and holds no desktop settings or data."),
                    QStringLiteral(";sys"), true, true, QStringLiteral("error"));
                break;
            }
            changed = Take(settings.*(d->text), folder);
            break;
        }
        case EnforcedRule::Resolution: {
            const int x = text.indexOf(QLatin1Char('x'));
            if (x < 0) break;
            bool okWidth = false, okHeight = false;
            const int width = text.left(x).toInt(&okWidth);
            const int height = text.mid(x + 1).toInt(&okHeight);
            if (!okWidth || !okHeight) break;
            state.ResolutionFixed = true;
            changed = width != d->get(settings);
            d->set(settings, width);
            changed = Take(settings.VideoHeight, height) || changed;
            break;
        }
        case EnforcedRule::FrameRate: {
            state.FrameRateFixed = true;
            const int index = value < 10 ? 2 : (value < 20 ? 1 : 0);
            changed = index != d->get(settings);
            d->set(settings, index);
            break;
        }
        case EnforcedRule::Quality: {
            // Halves round upward, in the quality and in the track-bar position alike. Values
            // past 80 give qualities up to 97.5 as imposed; what no value of a JPEG quality can
            // be is held to its ends.
            const int quality = RoundHalfUp(qBound(10.0, value * 0.875 + 10, 100.0));
            state.QualityFixed = true;
            changed = quality != d->get(settings);
            d->set(settings, quality);
            // The track bar ends at 80; a higher imposed quality shows at its end.
            state.QualityTrackPosition = qMin(100, RoundHalfUp((quality - 10) * 100.0 / 70.0));
            break;
        }
        }
        if (changed) marks |= MarksOf(*d);
    }

    shellTrayPart().ApplyServerLocks(state);
    // The settings dialog locks the controls and shows the enforced values at once, also while open.
    if (hvSettingsWindow* options = MadeSettingsWindow()) options->ApplyServerLocks();
    // The call settings dialog locks its controls, and a running call takes the imposed voice
    // settings at once: both are the rows' own work.
    mediaLines().ApplyEnforcedCallSettings(false, (marks & MarkAudio) != 0);

    // Without the exit byte the changes are in force but neither written nor refreshed.
    if (cut || data.Remaining() <= 0) return;
    ExitHidden = data.ReadByte() != 0;
    mainWindowShell().SetExitItemsVisible(!ExitHidden);

    // A running call's picture is made again for an imposed size or frame rate.
    if (marks & MarkVideo) mediaLines().ApplyEnforcedCallSettings(true, false);

    if (marks & MarkMain) {
        ++state.MainSettingsSaves;
        mainSettings().Save();
        if (marks & MarkNetwork) {
            ++state.NetworkSettingsSaves;
            const QString folder = formFacts().DataFolder;
            if (!folder.isEmpty()) shellSettingsPart().SaveNetworkSettings(folder + QStringLiteral("Config/Network.ini"));
        }
    }
    if (marks & MarkUserLists) {
        ++state.UserListSettingsSaves;
        userLists().FinishForcedUserListSettings();
    }
}
