#include "client/language/LanguageBindings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/language/LanguagePart.h"

namespace {

const sLanguageBinding kBindings[] = {
    {"TfOptions", "cbProxyEnabled", LangTarget::Caption, 0, "FirstStart", 5},
    {"TfOptions", "btConfigureProxy", LangTarget::Caption, 0, "Buttons", 50},
    {"TfOptions", "gbProxy", LangTarget::Caption, 0, "Options", 47},
    {"TfOptions", "", LangTarget::Window, 0, "Options", 0},
    {"TfOptions", "btOk", LangTarget::Caption, 0, "Buttons", 3},
    {"TfOptions", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfOptions", "btChangeDir", LangTarget::Caption, 0, "Buttons", 13},
    {"TfOptions", "btChangeServerAddress", LangTarget::Caption, 0, "Buttons", 13},
    {"TfOptions", "tvOptions", LangTarget::Node, 0, "Options", 10},
    {"TfOptions", "tvOptions", LangTarget::Node, 1, "Options", 8},
    {"TfOptions", "tvOptions", LangTarget::Node, 2, "Options", 11},
    {"TfOptions", "tvOptions", LangTarget::Node, 3, "Options", 41},
    {"TfOptions", "tvOptions", LangTarget::Node, 4, "Options", 40},
    {"TfOptions", "tvOptions", LangTarget::Node, 5, "Options", 58},
    {"TfOptions", "tvOptions", LangTarget::Node, 6, "Options", 114},
    {"TfOptions", "tvOptions", LangTarget::Node, 7, "Options", 9},
    {"TfOptions", "tvOptions", LangTarget::Node, 8, "Options", 12},
    {"TfOptions", "tvOptions", LangTarget::Node, 9, "Options", 61},
    {"TfOptions", "tvOptions", LangTarget::Node, 10, "Options", 86},
    {"TfOptions", "tvOptions", LangTarget::Node, 11, "Options", 13},
    {"TfOptions", "tvOptions", LangTarget::Node, 12, "Options", 137},
    {"TfOptions", "tvOptions", LangTarget::Node, 13, "Options", 123},
    {"TfOptions", "tvOptions", LangTarget::Node, 14, "Plugins", 0},
    {"TfOptions", "btStartPlugin", LangTarget::Caption, 0, "Plugins", 1},
    {"TfOptions", "btStopPlugin", LangTarget::Caption, 0, "Plugins", 2},
    {"TfOptions", "btConfigurePlugin", LangTarget::Caption, 0, "Plugins", 3},
    {"TfOptions", "btAboutPlugin", LangTarget::Caption, 0, "Plugins", 7},
    {"TfOptions", "btApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfOptions", "cbReceiveFilesImmediately", LangTarget::Caption, 0, "Options", 5},
    {"TfOptions", "cbSendFilesLogging", LangTarget::Caption, 0, "Options", 65},
    {"TfOptions", "cbDivideFilesFromDifferentUsers", LangTarget::Caption, 0, "Options", 66},
    {"TfOptions", "cbAutoReplaceFiles", LangTarget::Caption, 0, "Options", 78},
    {"TfOptions", "tsMainWindowView", LangTarget::Caption, 0, "Options", 41},
    {"TfOptions", "tsChannelsView", LangTarget::Caption, 0, "Options", 40},
    {"TfOptions", "GroupBox21", LangTarget::Caption, 0, "Options", 39},
    {"TfOptions", "GroupBox19", LangTarget::Caption, 0, "Options", 53},
    {"TfOptions", "gbHistoryLimits", LangTarget::Caption, 0, "Options", 73},
    {"TfOptions", "lbHistoryLimits1", LangTarget::Caption, 0, "Options", 74},
    {"TfOptions", "lbHistoryLimits2", LangTarget::Caption, 0, "Options", 75},
    {"TfOptions", "lbHistoryLimits3", LangTarget::Caption, 0, "Options", 76},
    {"TfOptions", "lbHistoryLimits4", LangTarget::Caption, 0, "Options", 77},
    {"TfOptions", "cbImagesHistory", LangTarget::Caption, 0, "Options", 54},
    {"TfOptions", "cbMessagesForMultipleRecipientsHistory", LangTarget::Caption, 0, "Options", 55},
    {"TfOptions", "cbSystemMesVisible0", LangTarget::Caption, 0, "Options", 3},
    {"TfOptions", "cbSystemMesVisible1", LangTarget::Caption, 0, "Options", 4},
    {"TfOptions", "cbSystemMesVisible3", LangTarget::Caption, 0, "Options", 6},
    {"TfOptions", "tsGeneral", LangTarget::Caption, 0, "Options", 59},
    {"TfOptions", "tsHistory", LangTarget::Caption, 0, "Options", 61},
    {"TfOptions", "gbLocalPorts", LangTarget::Caption, 0, "Options", 62},
    {"TfOptions", "lbLocalTCP", LangTarget::Caption, 0, "Options", 63},
    {"TfOptions", "lbLocalUDP", LangTarget::Caption, 0, "Options", 64},
    {"TfOptions", "GroupBox6", LangTarget::Caption, 0, "Options", 14},
    {"TfOptions", "cbAutoLoad", LangTarget::Caption, 0, "Options", 15},
    {"TfOptions", "cbCheckForUpdatesEnabled", LangTarget::Caption, 0, "Options", 70},
    {"TfOptions", "gbMainTrayPopupMessages", LangTarget::Caption, 0, "Options", 1},
    {"TfOptions", "cbTrayPopupMessagesEnabled", LangTarget::Caption, 0, "Options", 2},
    {"TfOptions", "cbTrayPopupMessagesAnimation", LangTarget::Caption, 0, "Options", 21},
    {"TfOptions", "gbTrayIcons", LangTarget::Caption, 0, "Options", 51},
    {"TfOptions", "gbUserListItemSize", LangTarget::Caption, 0, "Options", 96},
    {"TfOptions", "gbFonts", LangTarget::Caption, 0, "Options", 97},
    {"TfOptions", "btChannelsMessagesFont", LangTarget::Caption, 0, "Options", 98},
    {"TfOptions", "btTraypopupMessagesFont", LangTarget::Caption, 0, "Options", 1},
    {"TfOptions", "btBulletinBoardFont", LangTarget::Caption, 0, "Options", 99},
    {"TfOptions", "pChannelsMessagesFontExample", LangTarget::Caption, 0, "Options", 100},
    {"TfOptions", "pTrayPopupMessagesFontExample", LangTarget::Caption, 0, "Options", 100},
    {"TfOptions", "pBulletinBoardFontExample", LangTarget::Caption, 0, "Options", 100},
    {"TfOptions", "GroupBox9", LangTarget::Caption, 0, "Options", 52},
    {"TfOptions", "GroupBox16", LangTarget::Caption, 0, "MainWindow", 13},
    {"TfOptions", "GroupBox7", LangTarget::Caption, 0, "MainWindow", 2},
    {"TfOptions", "btDefaults", LangTarget::Caption, 0, "Options", 67},
    {"TfOptions", "gbTaskbarButtons", LangTarget::Caption, 0, "Options", 115},
    {"TfOptions", "cbTaskbarPrivateChannelNotification", LangTarget::Caption, 0, "Options", 116},
    {"TfOptions", "cbTaskbarPublicChannelNotification", LangTarget::Caption, 0, "Options", 117},
    {"TfOptions", "lbTaskbarMessageNotificationCount", LangTarget::Caption, 0, "Options", 118},
    {"TfOptions", "cbTrayPrivateChannelNotification", LangTarget::Caption, 0, "Options", 116},
    {"TfOptions", "cbTrayPublicChannelNotification", LangTarget::Caption, 0, "Options", 117},
    {"TfOptions", "cbTraySwitchChannels", LangTarget::Caption, 0, "Options", 120},
    {"TfOptions", "cbAllMessagesImportant", LangTarget::Caption, 0, "Options", 79},
    {"TfOptions", "cbSpellcheckEnabled", LangTarget::Caption, 0, "Options", 82},
    {"TfOptions", "cbSkinScale", LangTarget::ScaleItem, 0, "Options", 102},
    {"TfOptions", "lbDelayInSeconds", LangTarget::Caption, 0, "Options", 72},
    {"TfOptions", "gbVideoClips", LangTarget::Caption, 0, "Options", 109},
    {"TfOptions", "cbShowVideoInChannels", LangTarget::Caption, 0, "Options", 110},
    {"TfOptions", "lbVideoClipsSize", LangTarget::Caption, 0, "Options", 111},
    {"TfOptions", "cbShowSmiles", LangTarget::Caption, 0, "Options", 16},
    {"TfOptions", "cbShowPictures", LangTarget::Caption, 0, "Options", 17},
    {"TfOptions", "gbChannelsView", LangTarget::Caption, 0, "Options", 20},
    {"TfOptions", "cbPublicChannelsPreviousMessages", LangTarget::Caption, 0, "Options", 46},
    {"TfOptions", "GroupBox23", LangTarget::Caption, 0, "Options", 68},
    {"TfOptions", "gbFilesReceiveCatalog", LangTarget::Caption, 0, "Options", 34},
    {"TfOptions", "cbFormOt2", LangTarget::Caption, 0, "General", 3},
    {"TfOptions", "GroupBox1", LangTarget::Caption, 0, "Options", 23},
    {"TfOptions", "cbSoundsD", LangTarget::Caption, 0, "Options", 24},
    {"TfOptions", "cbSounds", LangTarget::Item, 0, "Options", 25},
    {"TfOptions", "cbSounds", LangTarget::Item, 1, "Options", 26},
    {"TfOptions", "cbSounds", LangTarget::Item, 2, "Options", 27},
    {"TfOptions", "cbSounds", LangTarget::Item, 3, "Options", 28},
    {"TfOptions", "cbSounds", LangTarget::Item, 4, "Options", 29},
    {"TfOptions", "cbSounds", LangTarget::Item, 5, "Options", 30},
    {"TfOptions", "cbSounds", LangTarget::Item, 6, "Options", 31},
    {"TfOptions", "cbSounds", LangTarget::Item, 7, "Options", 32},
    {"TfOptions", "cbSounds", LangTarget::Item, 8, "Options", 33},
    {"TfOptions", "cbSounds", LangTarget::Item, 9, "Options", 18},
    {"TfOptions", "btOpenGroupsConfigure", LangTarget::Caption, 0, "UserGroupsConfigure", 0},
    {"TfOptions", "btOpenIgnoreList", LangTarget::Caption, 0, "Ignore", 0},
    {"TfOptions", "btOpenChannelsSettings", LangTarget::Caption, 0, "ConfigureChannel", 0},
    {"TfOptions", "gbPrimaryUserList", LangTarget::Caption, 0, "Options", 84},
    {"TfOptions", "gbPrimaryUserListView", LangTarget::Caption, 0, "Options", 86},
    {"TfOptions", "cbPrimaryUserListViewFastSearch", LangTarget::Caption, 0, "Options", 87},
    {"TfOptions", "gbPrimaryUserListGroup", LangTarget::Caption, 0, "Options", 88},
    {"TfOptions", "rbPrimaryUserListGroupChannels", LangTarget::Caption, 0, "Options", 89},
    {"TfOptions", "rbPrimaryUserListGroupGroups", LangTarget::Caption, 0, "Options", 90},
    {"TfOptions", "gbPrimaryUserListColumns", LangTarget::Caption, 0, "UserList", 21},
    {"TfOptions", "cbPrimaryUserListColumnsIP", LangTarget::Caption, 0, "General", 3},
    {"TfOptions", "cbPrimaryUserListColumnsIT", LangTarget::Caption, 0, "General", 46},
    {"TfOptions", "cbPrimaryUserListColumnsAP", LangTarget::Caption, 0, "General", 47},
    {"TfOptions", "gbPrimaryUserListGridLines", LangTarget::Caption, 0, "Options", 91},
    {"TfOptions", "cbPrimaryUserListGridLinesHoriz", LangTarget::Caption, 0, "Options", 92},
    {"TfOptions", "cbPrimaryUserListGridLinesVert", LangTarget::Caption, 0, "Options", 93},
    {"TfOptions", "cbPrimaryUserListShowOfflineUsersInGroups", LangTarget::Caption, 0, "Options", 94},
    {"TfOptions", "cbPrimaryUserListShowOther", LangTarget::Caption, 0, "Options", 95},
    {"TfOptions", "gbSecondaryUserList", LangTarget::Caption, 0, "Options", 85},
    {"TfOptions", "gbSecondaryUserListView", LangTarget::Caption, 0, "Options", 86},
    {"TfOptions", "cbSecondaryUserListViewFastSearch", LangTarget::Caption, 0, "Options", 87},
    {"TfOptions", "gbSecondaryUserListGroup", LangTarget::Caption, 0, "Options", 88},
    {"TfOptions", "rbSecondaryUserListGroupChannels", LangTarget::Caption, 0, "Options", 89},
    {"TfOptions", "rbSecondaryUserListGroupGroups", LangTarget::Caption, 0, "Options", 90},
    {"TfOptions", "gbSecondaryUserListColumns", LangTarget::Caption, 0, "UserList", 21},
    {"TfOptions", "cbSecondaryUserListColumnsIP", LangTarget::Caption, 0, "General", 3},
    {"TfOptions", "cbSecondaryUserListColumnsIT", LangTarget::Caption, 0, "General", 46},
    {"TfOptions", "cbSecondaryUserListColumnsAP", LangTarget::Caption, 0, "General", 47},
    {"TfOptions", "gbSecondaryUserListGridLines", LangTarget::Caption, 0, "Options", 91},
    {"TfOptions", "cbSecondaryUserListGridLinesHoriz", LangTarget::Caption, 0, "Options", 92},
    {"TfOptions", "cbSecondaryUserListGridLinesVert", LangTarget::Caption, 0, "Options", 93},
    {"TfOptions", "cbSecondaryUserListShowOfflineUsersInGroups", LangTarget::Caption, 0, "Options", 94},
    {"TfOptions", "cbSecondaryUserListShowOther", LangTarget::Caption, 0, "Options", 95},
    {"TfOptions", "gbUserListDefaultAction", LangTarget::Caption, 0, "Options", 69},
    {"TfOptions", "rbUserListDefaultMessage", LangTarget::Caption, 0, "UserList", 3},
    {"TfOptions", "rbUserListDefaultPrivate", LangTarget::Caption, 0, "UserList", 5},
    {"TfOptions", "cbUsersHistory", LangTarget::Caption, 0, "Options", 36},
    {"TfOptions", "cbChannelsHistory", LangTarget::Caption, 0, "Options", 37},
    {"TfOptions", "cbEventsHistory", LangTarget::Caption, 0, "Options", 38},
    {"TfOptions", "gbHistoryMain", LangTarget::Caption, 0, "Options", 52},
    {"TfOptions", "btUserListExternalCommandsConfigure", LangTarget::Caption, 0, "Options", 7},
    {"TfOptions", "gbDesktopMainSettings", LangTarget::Caption, 0, "Options", 124},
    {"TfOptions", "gbDesktopAccessPassword", LangTarget::Caption, 0, "Password", 1},
    {"TfOptions", "btDesktopAccessSetPassword", LangTarget::Caption, 0, "Password", 7},
    {"TfOptions", "rbDesktopPasswordAccessMode0", LangTarget::Caption, 0, "Options", 133},
    {"TfOptions", "rbDesktopPasswordAccessMode1", LangTarget::Caption, 0, "Options", 134},
    {"TfOptions", "cbDesktopAccessMode", LangTarget::Item, 0, "Options", 126},
    {"TfOptions", "cbDesktopAccessMode", LangTarget::Item, 1, "Options", 128},
    {"TfOptions", "cbDesktopAccessMode", LangTarget::Item, 2, "Options", 130},
    {"TfOptions", "gbVideoCallsMainSettings", LangTarget::Caption, 0, "Options", 52},
    {"TfOptions", "cbVideoCallsRequestOnTop", LangTarget::Caption, 0, "Options", 138},
    {"TfOptions", "cbVideoCallsDefaultAudioOnly", LangTarget::Caption, 0, "Options", 139},
    {"TfOptions", "btVideoCallsSetFormat", LangTarget::Caption, 0, "Options", 140},
    {"TfProxySetup", "", LangTarget::Window, 0, "FirstStart", 6},
    {"TfProxySetup", "gbAddress", LangTarget::Caption, 0, "FirstStart", 7},
    {"TfProxySetup", "gbPort", LangTarget::Caption, 0, "FirstStart", 0},
    {"TfProxySetup", "gbAuthentication", LangTarget::Caption, 0, "FirstStart", 8},
    {"TfProxySetup", "cbProxyAuthentication", LangTarget::Caption, 0, "FirstStart", 9},
    {"TfProxySetup", "eProxyLogin", LangTarget::EditLabel, 0, "FirstStart", 10},
    {"TfProxySetup", "eProxyPassword", LangTarget::EditLabel, 0, "Password", 1},
    {"TfProxySetup", "cbShowPassword", LangTarget::Caption, 0, "Password", 2},
    {"TfProxySetup", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfProxySetup", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfChangeAddressWarningDialog", "", LangTarget::Window, 0, "General", 58},
    {"TfChangeAddressWarningDialog", "lbWarningText", LangTarget::Newlines, 0, "Options", 80},
    {"TfChangeAddressWarningDialog", "btUnlock", LangTarget::Unlock, 0, "Options", 81},
    {"TfChangeAddressWarningDialog", "btClose", LangTarget::Caption, 0, "Buttons", 5},
    {"TfNewChannel", "cbChannelVisible", LangTarget::Caption, 0, "ChannelsList", 2},
    {"TfNewChannel", "cbChannelInviteOnly", LangTarget::Caption, 0, "ChannelsList", 3},
    {"TfNewChannel", "", LangTarget::Window, 0, "ChannelsList", 5},
    {"TfNewChannel", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfNewChannel", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfInviteToChannel", "", LangTarget::Window, 0, "Invite", 0},
    {"TfInviteToChannel", "btApplyInvite", LangTarget::Caption, 0, "Buttons", 48},
    {"TfInviteToChannel", "btRejectInvite", LangTarget::Caption, 0, "Buttons", 49},
    {"TfChannels", "eFastSearch", LangTarget::TextHint, 0, "Buttons", 47},
    {"TfChannels", "stWait", LangTarget::Caption, 0, "System", 2},
    {"TfChannels", "", LangTarget::Window, 0, "ChannelsList", 0},
    {"TfChannels", "btCreateChannel", LangTarget::Caption, 0, "ChannelsList", 9},
    {"TfChannels", "btJoinToChannel", LangTarget::Caption, 0, "ChannelsList", 10},
};

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index)
{
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

QWidget* TargetOf(QWidget* form, const sLanguageBinding& row)
{
    if (!*row.control)
        return form;
    const QString name = QString::fromLatin1(row.control);
    if (row.target == LangTarget::EditLabel)
        return form->findChild<QLabel*>(name + QStringLiteral("_label"));
    return form->findChild<QWidget*>(name);
}

}  // namespace

const QList<sLanguageBinding>& LanguageBindings()
{
    static const QList<sLanguageBinding> rows(std::begin(kBindings), std::end(kBindings));
    return rows;
}

QString LanguageBindingText(const sLanguageBinding& row)
{
    QString text = LangString(QString::fromLatin1(row.section), row.text);
    switch (row.target) {
    case LangTarget::ScaleItem: {
        const double scale = fChatClient && fChatClient->ScreenScale > 0 ? fChatClient->ScreenScale : 1.0;
        const QString automatic =
            scale > 1.75 ? QStringLiteral("225%") : scale > 1.25 ? QStringLiteral("150%") : QStringLiteral("100%");
        const int at = text.indexOf(QStringLiteral("%VALUE%"));
        if (at >= 0)
            text.replace(at, 7, automatic);
        break;
    }
    case LangTarget::Newlines:
        text = ExpandNewlineEscapes(text);
        break;
    case LangTarget::Unlock: {
        const int at = text.indexOf(QStringLiteral("[%SEC%]"));
        if (at >= 0)
            text.remove(at, 7);
        break;
    }
    default:
        break;
    }
    return text;
}

QString BoundTextOf(QWidget* form, const sLanguageBinding& row)
{
    QWidget* w = form ? TargetOf(form, row) : nullptr;
    if (!w)
        return QString();
    switch (row.target) {
    case LangTarget::Window:
        return w->windowTitle();
    case LangTarget::Hint:
        return w->toolTip();
    case LangTarget::Description:
        return w->whatsThis();
    case LangTarget::TextHint:
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->placeholderText();
        return QString();
    case LangTarget::Item:
    case LangTarget::ScaleItem:
        if (auto* c = qobject_cast<QComboBox*>(w))
            return row.index < c->count() ? c->itemText(row.index) : QString();
        if (auto* l = qobject_cast<QListWidget*>(w))
            return row.index < l->count() ? l->item(row.index)->text() : QString();
        return QString();
    case LangTarget::Node:
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            if (QTreeWidgetItem* node = NodeAt(t, row.index))
                return node->text(0);
        return QString();
    case LangTarget::Column:
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            return t->headerItem()->text(row.index);
        return QString();
    default:
        break;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    // Pages and panels keep their caption as their window title.
    return w->windowTitle();
}

void ApplyLanguageBindings(QWidget* form, const char* formClass)
{
    if (!form)
        return;
    // Combo boxes keep their selection while their items are replaced.
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (qstrcmp(row.form, formClass) != 0)
            continue;
        QWidget* w = TargetOf(form, row);
        if (!w)
            continue;
        const QString text = LanguageBindingText(row);
        switch (row.target) {
        case LangTarget::Window:
            w->setWindowTitle(text);
            continue;
        case LangTarget::Hint:
            w->setToolTip(text);
            continue;
        case LangTarget::Description:
            w->setWhatsThis(text);
            continue;
        case LangTarget::TextHint:
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setPlaceholderText(text);
            continue;
        case LangTarget::Item:
        case LangTarget::ScaleItem:
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                if (row.index < c->count())
                    c->setItemText(row.index, text);
            } else if (auto* l = qobject_cast<QListWidget*>(w)) {
                if (row.index < l->count())
                    l->item(row.index)->setText(text);
            }
            continue;
        case LangTarget::Node:
            if (auto* t = qobject_cast<QTreeWidget*>(w))
                if (QTreeWidgetItem* node = NodeAt(t, row.index))
                    node->setText(0, text);
            continue;
        case LangTarget::Column:
            if (auto* t = qobject_cast<QTreeWidget*>(w))
                t->headerItem()->setText(row.index, text);
            continue;
        default:
            break;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(text);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text);
        else
            w->setWindowTitle(text);
    }
}
