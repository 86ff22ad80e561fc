// A user list's options: the settings file, the options menu, the settings dialog's choices and
// the binding of the owner window's controls.
#include <QAction>
#include "client/foundation/text/LatinText.h"
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTree.h"
#include "client/contacts/TfUsersStat.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettingsStore.h"
#include "client/parts/MainWindowShell.h"
#include "platform/IniFile.h"

namespace {

// A tag's place in this table is also its place in OptionsItems, so a new menu item needs its tag
// here and a larger OptionItemCount. Tag 130, for example, sits at slot 11, right after 100 to
// 110.
const int kTags[hvUsersList::OptionItemCount] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 130, 131,
                                                 132, 160, 161, 162, 190, 191, 192, 193, 194, 210, 211, 212};

// Returns -1 for a tag outside the table; callers must rule that out before using the result as an
// array index.
int TagSlot(int tag)
{
    for (int i = 0; i < hvUsersList::OptionItemCount; ++i)
        if (kTags[i] == tag)
            return i;
    return -1;
}


double DpiFactor() { return CurrentScreenScale(); }

}  // namespace

// Gives nullptr for an unknown tag, and also for a known one while the menu items are not created
// or have been freed, so callers outside the creation code test the result.
QAction* hvUsersList::OptionItem(int tag) const
{
    const int slot = TagSlot(tag);
    return slot >= 0 ? OptionsItems[slot] : nullptr;
}

// ---- Settings file ----

QString hvUsersList::CollapsedGroupsText(const QStringList& names)
{
    // The names Work, My Team and a"b become Work,"My Team","a""b", which ParseCollapsedGroups
    // turns back into the same three names.
    QStringList parts;
    for (const QString& name : names) {
        // An empty name is written as a pair of quotes. Left bare, it would vanish when it is the
        // only or the last name, because the parser adds nothing after a trailing comma.
        bool quote = name.isEmpty();
        for (QChar ch : name)
            if (ch.unicode() <= ' ' || ch == QLatin1Char(',') || ch == QLatin1Char('"'))
                quote = true;
        if (quote) {
            QString q = name;
            q.replace(QLatin1Char('"'), S("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << name;
        }
    }
    return parts.join(QLatin1Char(','));
}

// The delimited text of a string list: names separated by commas (or blanks outside quotes), a
// quoted name running to its closing quote with doubled quotes inside.
QStringList hvUsersList::ParseCollapsedGroups(const QString& text)
{
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    // Blanks separate names in the parser just as commas do, which is why the writer quotes a name
    // with a blank in it: My Team without quotes would come back as two names.
    auto skipSpace = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipSpace();
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            // A quoted name ends at the first quote that is not doubled. If no closing quote
            // comes, the name takes the rest of the text.
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // This loop may take no character when a comma stands right here, as in a,,b. The
            // result is then an empty name, and the comma is consumed below, so the outer loop
            // still advances.
            while (i < n && text[i] != QLatin1Char(',') && text[i].unicode() > ' ')
                item += text[i++];
        }
        out << item;
        skipSpace();
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipSpace();
        }
    }
    return out;
}

// Fills Options and SortColumn from the file at Options.IniPath, which must be set before the
// call. The main list and the other one differ in their defaults: without stored values the main
// list starts with groups, idle and activity columns, horizontal grid and fast search off, the
// other with them on.
void hvUsersList::LoadSettings(int main)
{
    const TMemIniFile ini(Options.IniPath);
    const bool m = main == 1;
    const double f = DpiFactor();
    auto b = [&](const char* section, const char* key, int def) -> quint8 {
        // Flags are reduced to exactly 0 or 1, since the code elsewhere tests them with == 1.
        return ini.ReadBool(S(section), S(key), def != 0) ? 1 : 0;
    };
    // The nick column is not a stored choice: it is switched on at each load, and SaveSettings
    // writes no key for it.
    Options.NickVisible = 1;
    Options.GroupsCustom = b("Groups", "Custom", m ? 0 : 1);
    Options.ShowOffline = b("Groups", "ShowOffline", 1);
    Options.IPVisible = b("Visible", "IP", 0);
    Options.ITVisible = b("Visible", "IT", m ? 0 : 1);
    Options.AWVisible = b("Visible", "AW", m ? 0 : 1);
    // The default width follows the screen scale and drops the fraction: at a scale of 1.25 the
    // main list gets 100 and the other list 137 (from 137.5).
    const int defWidth = int(std::trunc((m ? 80 : 110) * f));
    Options.NickWidth = ini.ReadInteger(S("Width"), S("Nick"), defWidth);
    Options.IPWidth = ini.ReadInteger(S("Width"), S("IP"), defWidth);
    Options.ITWidth = ini.ReadInteger(S("Width"), S("IT"), defWidth);
    Options.GridVert = b("Grid", "Vert", 0);
    Options.GridHoriz = b("Grid", "Horiz", m ? 0 : 1);
    Options.FastSearchVisible = b("FastSearch", "Visible", m ? 0 : 1);
    Options.OtherUsersVisible = b("OtherUsers", "Visible", 1);
    Options.SortPictures = ini.ReadInteger(S("Sort"), S("Pictures"), 0);
    SortColumn = ini.ReadInteger(S("Sort"), S("Column"), 0);
    Options.NickPosition = ini.ReadInteger(S("Position"), S("Nick"), 0);
    Options.IPPosition = ini.ReadInteger(S("Position"), S("IP"), 1);
    Options.ITPosition = ini.ReadInteger(S("Position"), S("IT"), 2);
    Options.AWPosition = ini.ReadInteger(S("Position"), S("AW"), 3);
    Options.ExpandedInside = b("Expanded", "Inside", 1);
    Options.ExpandedOutside = b("Expanded", "Outside", 1);
    Options.ExpandedOffline = b("Expanded", "Offline", 1);
    Options.CollapsedGroups = ParseCollapsedGroups(ini.ReadString(S("Expanded"), S("CollapsedGroups"), QString()));

    // There are four columns, so a position outside 0 to 3 falls back to that column's own default
    // place.
    auto position = [](int& value, int def) {
        if (value < 0 || value > 3)
            value = def;
    };
    position(Options.NickPosition, 0);
    position(Options.IPPosition, 1);
    position(Options.ITPosition, 2);
    position(Options.AWPosition, 3);
    // The three valid values correspond to menu tags 130 to 132; anything else would leave no sort
    // item checked.
    if (Options.SortPictures < 0 || Options.SortPictures > 2)
        Options.SortPictures = 0;
    // A negative or oversized width is replaced by the scaled 80 for both lists, not by the 110
    // the second list has as its default. At a scale of 1.5 the limit is 4500 and the replacement
    // 120.
    const int fallback = int(std::trunc(80 * f));
    for (int* width : {&Options.NickWidth, &Options.IPWidth, &Options.ITWidth})
        if (*width < 0 || *width > 3000 * f)
            *width = fallback;
}

// Writes the sections and keys that LoadSettings reads, so a key renamed in one must be renamed in
// the other. A list without a settings path saves nothing.
void hvUsersList::SaveSettings()
{
    if (Options.IniPath.isEmpty())
        return;
    TMemIniFile ini(Options.IniPath);
    auto w = [&](const char* section, const char* key, int value) { ini.WriteInteger(S(section), S(key), value); };
    w("Groups", "Custom", Options.GroupsCustom);
    w("Groups", "ShowOffline", Options.ShowOffline);
    w("Visible", "IP", Options.IPVisible);
    w("Visible", "IT", Options.ITVisible);
    w("Visible", "AW", Options.AWVisible);
    w("Sort", "Pictures", Options.SortPictures);
    w("Sort", "Column", SortColumn);
    w("Width", "Nick", Options.NickWidth);
    w("Width", "IP", Options.IPWidth);
    w("Width", "IT", Options.ITWidth);
    w("Position", "Nick", Options.NickPosition);
    w("Position", "IP", Options.IPPosition);
    w("Position", "IT", Options.ITPosition);
    w("Position", "AW", Options.AWPosition);
    w("Expanded", "Inside", Options.ExpandedInside);
    w("Expanded", "Outside", Options.ExpandedOutside);
    w("Expanded", "Offline", Options.ExpandedOffline);
    ini.WriteString(S("Expanded"), S("CollapsedGroups"), CollapsedGroupsText(Options.CollapsedGroups));
    w("Grid", "Vert", Options.GridVert);
    w("Grid", "Horiz", Options.GridHoriz);
    w("FastSearch", "Visible", Options.FastSearchVisible);
    w("OtherUsers", "Visible", Options.OtherUsersVisible);
    // A failed write leaves the previous file; nothing is reported.
    ini.UpdateFile();
}

// ---- Binding ----

void hvUsersList::createOptionsMenuItems()
{
    if (!OptionsMenu)
        return;
    // Creates one action, owned by OptionsMenu, and files it under its tag's slot. The tag must be
    // in kTags, because the slot is used without a test. Separators get no click handler.
    auto make = [&](int tag, bool separator, const QString& caption) {
        auto* action = new QAction(caption, OptionsMenu);
        action->setSeparator(separator);
        action->setData(tag);
        if (!separator)
            QObject::connect(action, &QAction::triggered, OptionsMenu, [this, tag] { OptionsMenuClick(tag); });
        OptionsItems[TagSlot(tag)] = action;
        return action;
    };
    for (int tag = 100; tag <= 110; ++tag) {
        const bool separator = tag == 102 || tag == 105 || tag == 108 || tag == 109;
        // The blank captions are placeholders; OptionsMenuPopup puts in the language's texts each
        // time the menu opens.
        make(tag, separator, separator ? S("-") : S(" "));
    }
    // The order shown differs from the order of the tags: 101 and its separator 108 come first,
    // then 100 and 102. The actions must already exist here, as OptionItem only looks them up.
    for (int tag : {101, 108, 100, 102, 103, 104, 105, 106, 107, 109, 110})
        OptionsMenu->addAction(OptionItem(tag));
    for (int tag : {106, 107, 110})
        OptionItem(tag)->setCheckable(true);
    // Builds the submenu under an existing item. With radio set, the choices share a group in
    // which checking one unchecks the others; otherwise each is toggled by itself.
    auto submenu = [&](int parentTag, std::initializer_list<int> tags, bool radio) {
        auto* menu = new QMenu(OptionsMenu);
        OptionItem(parentTag)->setMenu(menu);
        // Opening the submenu counts as a click on its parent item.
        QObject::connect(menu, &QMenu::aboutToShow, OptionsMenu, [this, parentTag] { OptionsMenuClick(parentTag); });
        auto* group = radio ? new QActionGroup(menu) : nullptr;
        for (int tag : tags) {
            QAction* action = make(tag, tag == 192, tag == 192 ? S("-") : QString());
            if (tag != 192) {
                action->setCheckable(true);
                // 193 and 194 are independent switches sharing the submenu with the 190/191
                // choice. Inside the exclusive group, checking one of them would uncheck the
                // chosen mode.
                if (group && tag != 193 && tag != 194)
                    group->addAction(action);
            }
            menu->addAction(action);
        }
    };
    submenu(100, {190, 191, 192, 193, 194}, true);
    submenu(103, {130, 131, 132}, true);
    submenu(104, {160, 161, 162}, false);
    submenu(101, {210, 211, 212}, true);
    QObject::connect(OptionsMenu, &QMenu::aboutToShow, OptionsMenu, [this] { OptionsMenuPopup(); });
    // The items go with the menu when the owner window frees it first.
    QObject::connect(OptionsMenu, &QObject::destroyed, [this] {
        // The actions are children of the menu and are deleted with it, so the pointers are
        // cleared here; otherwise FreeOptionsMenuItems would later delete them a second time.
        for (QAction*& item : OptionsItems)
            item = nullptr;
        OptionsMenu = nullptr;
    });
}

void hvUsersList::FreeOptionsMenuItems()
{
    for (QAction*& item : OptionsItems) {
        // Deleting a submenu does not delete its actions, because make gave them OptionsMenu as
        // parent. They stay valid until the loop reaches their own slots.
        if (item && item->menu())
            delete item->menu();
        delete item;
        item = nullptr;
    }
}

void hvUsersList::Setup(int main, hvLinks* links)
{
    // The owner window must have assigned Tree before this call; without it nothing is bound and
    // links_ stays as it was. The search controls and the menu are optional.
    if (!Tree)
        return;
    links_ = links;
    // The header shows only with a column besides the nick (LayoutColumns decides): hidden until
    // then, its size (with the font of its captions) is not measured for nothing.
    Tree->setHeaderHidden(true);
    Tree->setModel(model_.get());
    Tree->Prepare();
    if (SearchTimer) {
        SearchTimer->setInterval(10);
        // The control itself is the connection's context object, so the connection ends when the
        // owner window destroys it. The same holds for the search field and tree connections
        // below.
        QObject::connect(SearchTimer, &QTimer::timeout, SearchTimer, [this] { searchTimerTick(); });
    }
    if (SearchEdit) {
        SearchEdit->setFrame(false);
        QObject::connect(SearchEdit, &QLineEdit::textChanged, SearchEdit, [this] { searchTextChange(); });
    }
    QObject::connect(Tree, &hvUsersTree::expanded, Tree, [this](const QModelIndex& index) { TreeExpanding(NodeOf(index)); });
    QObject::connect(Tree, &hvUsersTree::collapsed, Tree, [this](const QModelIndex& index) { TreeCollapsing(NodeOf(index)); });
    QObject::connect(Tree->header(), &QHeaderView::sectionResized, Tree, [this](int column, int, int size) { HeaderColumnResized(column, size); });
    QObject::connect(Tree->header(), &QHeaderView::sectionMoved, Tree, [this](int, int, int) { HeaderDragged(); });
    QObject::connect(Tree->header(), &QHeaderView::sectionClicked, Tree, [this](int column) { HeaderClicked(column); });
    createOptionsMenuItems();
    // The settings have to be loaded before the steps below, which apply the grid, column and fast
    // search options to the controls.
    LoadSettings(main);
    ApplyGridLines();
    LayoutColumns();
    if (SearchEdit)
        SearchEdit->setVisible(Options.FastSearchVisible == 1);
    Tree->setAcceptDrops(true);
    // A scroll area receives its drag and drop events through the viewport, so that widget must
    // accept drops as well.
    Tree->viewport()->setAcceptDrops(true);
}

// ---- Options menu ----

void hvUsersList::OptionsMenuPopup()
{
    if (!OptionsMenu)
        return;
    // The captions, as the language applier names them (the same for both lists).
    struct Caption {
        int tag;
        const char* section;
        int index;
    };
    static const Caption captions[] = {{101, "Options", 103}, {210, "Options", 104}, {211, "Options", 105},
                                       {212, "Options", 106}, {100, "UserList", 41}, {190, "UserList", 42},
                                       {191, "UserList", 43}, {193, "Options", 95},  {194, "Options", 94},
                                       {103, "UserList", 20}, {130, "UserList", 25}, {131, "UserList", 26},
                                       {132, "UserList", 27}, {104, "UserList", 21}, {160, "General", 3},
                                       {161, "General", 46},  {162, "General", 47},  {106, "UserList", 22},
                                       {107, "UserList", 23}, {110, "UserList", 35}};
    // Without a main form there is no language source, and the items keep the captions they have.
    // An empty text from the language file likewise leaves the old caption in place.
    if (links_) {
        for (const Caption& c : captions) {
            const QString text = LanguageTextsOf(*links_).GetLangString(S(c.section), c.index);
            if (QAction* item = OptionItem(c.tag); item && !text.isEmpty())
                item->setText(text);
        }
    }
    // With no links the middle size counts as chosen, so 211 is checked. A stored size of 2 checks
    // 212.
    const int size = links_ ? MainSettingsOf(*links_).Values().UserListItemSize : 1;
    // setChecked does not emit triggered, so bringing the marks in line with the options here does
    // not run OptionsMenuClick.
    auto check = [&](int tag, bool on) {
        if (QAction* item = OptionItem(tag))
            item->setChecked(on);
    };
    for (int s = 0; s < 3; ++s)
        check(210 + s, s == size);
    for (int s = 0; s < 3; ++s)
        check(130 + s, s == Options.SortPictures);
    check(160, Options.IPVisible == 1);
    check(161, Options.ITVisible == 1);
    check(162, Options.AWVisible == 1);
    check(191, Options.GroupsCustom == 1);
    check(190, Options.GroupsCustom != 1);
    check(193, Options.OtherUsersVisible == 1);
    check(194, Options.ShowOffline == 1);
    check(106, Options.GridVert == 1);
    check(107, Options.GridHoriz == 1);
    check(110, Options.FastSearchVisible == 1);
    // The offline switch is offered only in group mode; in channel mode it is hidden but its
    // stored value is kept.
    if (QAction* item = OptionItem(194))
        item->setVisible(Options.GroupsCustom == 1);
}

// Handles both real clicks and the opening of a submenu, which arrives with the parent's tag.
// Options is changed first, then the view is brought up to date by the cheapest sufficient step: a
// repaint, a column layout, a sort or a full Rebuild.
void hvUsersList::OptionsMenuClick(int tag)
{
    auto toggle = [](quint8& v) { v = v == 1 ? 0 : 1; };
    switch (tag) {
    case 100:
    case 101:
        // Opening a submenu queues -10 or -11, which the command runner ignores.
        break;
    case 106:
        toggle(Options.GridVert);
        ApplyGridLines();
        SaveSettings();
        break;
    case 107:
        toggle(Options.GridHoriz);
        ApplyGridLines();
        SaveSettings();
        break;
    case 110:
        toggle(Options.FastSearchVisible);
        SaveSettings();
        UpdateFastSearch();
        break;
    case 130:
    case 131:
    case 132:
        // The tag carries the value: 131 gives 1. Only the order of the rows depends on it, so
        // sorting is enough and no rebuild is made.
        Options.SortPictures = tag - 130;
        SortTree();
        SaveSettings();
        break;
    case 160:
        toggle(Options.IPVisible);
        LayoutColumns();
        SaveSettings();
        break;
    case 161:
        toggle(Options.ITVisible);
        LayoutColumns();
        SaveSettings();
        break;
    case 162:
        toggle(Options.AWVisible);
        LayoutColumns();
        SaveSettings();
        break;
    case 190:
    case 191:
        // The mode decides which parent rows exist and where users are placed, hence the Rebuild.
        Options.GroupsCustom = tag == 191 ? 1 : 0;
        SaveSettings();
        Rebuild();
        break;
    case 193:
        toggle(Options.OtherUsersVisible);
        SaveSettings();
        Rebuild();
        break;
    case 194:
        toggle(Options.ShowOffline);
        SaveSettings();
        Rebuild();
        break;
    case 210:
    case 211:
    case 212:
        // The item size is kept in the main form's settings, not in this list's file, so without
        // links the click has no effect.
        if (links_) {
            MainSettingsOf(*links_).Store().Set(&sMainSettingsRecord::UserListItemSize, quint8(tag - 210));
            MainSettingsOf(*links_).Save();
        }
        break;
    // Opening the submenus of 103 and 104 also ends up here and changes nothing.
    default:
        break;
    }
}

// Takes a whole set of choices and does work only for those that differ from the current ones. All
// nine arguments have the same type, so the compiler does not notice a swapped pair; note that aw
// comes before it.
void hvUsersList::ApplyOptions(quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert, quint8 horiz,
                               quint8 search, quint8 aw, quint8 it)
{
    bool changed = false;
    // These three options decide which rows are listed, so they are stored together and cost a
    // single Rebuild even if all of them changed.
    if (groups != Options.GroupsCustom || offline != Options.ShowOffline || other != Options.OtherUsersVisible) {
        Options.GroupsCustom = groups;
        Options.ShowOffline = offline;
        Options.OtherUsersVisible = other;
        Rebuild();
        changed = true;
    }
    auto column = [&](quint8 value, quint8& field) {
        if (value != field) {
            field = value;
            LayoutColumns();
            changed = true;
        }
    };
    column(ip, Options.IPVisible);
    column(it, Options.ITVisible);
    column(aw, Options.AWVisible);
    if (search != Options.FastSearchVisible) {
        // The option must be stored before the call, since UpdateFastSearch reads it to choose
        // between showing and hiding.
        Options.FastSearchVisible = search;
        UpdateFastSearch();
        changed = true;
    }
    if (horiz != Options.GridHoriz) {
        Options.GridHoriz = horiz;
        ApplyGridLines();
        changed = true;
    }
    if (vert != Options.GridVert) {
        Options.GridVert = vert;
        ApplyGridLines();
        changed = true;
    }
    // The file is written at most once, after all changes, and not at all when nothing differed.
    if (changed)
        SaveSettings();
}

// Stores nothing and only schedules a repaint, so callers set the grid options first.
void hvUsersList::ApplyGridLines()
{
    if (Tree)
        Tree->viewport()->update();
}

namespace {

// Tells the window around the list that the search field was shown or hidden. The detached list
// reaches its window directly, the other through its links; with no links nothing happens.
void RelayoutOwner(hvUsersList& list)
{
    if (&list == &UsersListStat) {
        // A window not built yet lays itself out when it is built.
        if (TfUsersStat* window = fUsersStat.Made())
            window->UpdateLayout();
    } else if (hvLinks* links = list.FormLinks()) {
        // isHidden reports the field's own show or hide state, so the answer is right even while
        // the main window itself is not on screen.
        MainWindowShellOf(*links).UserListFastSearchShown(list.SearchEdit && !list.SearchEdit->isHidden());
    }
}

}  // namespace

void hvUsersList::UpdateFastSearch()
{
    if (!SearchEdit)
        return;
    if (Options.FastSearchVisible == 1) {
        // While the conference panel covers the main list's place, the option stays on but the
        // field is not shown and the layout is left alone.
        if (&UsersListMain == this && ConferencePanelVisible)
            return;
        SearchEdit->show();
    } else {
        // Clearing emits textChanged and so runs searchTextChange; otherwise the typed text would
        // remain in a field the user can no longer see.
        if (!SearchEdit->text().isEmpty())
            SearchEdit->clear();
        SearchEdit->hide();
    }
    RelayoutOwner(*this);
}

// Hides or restores the field for a time without touching Options.FastSearchVisible. Lifting the
// suppression shows it only if the option is on; with the option off, a call with 0 takes the
// hiding branch too.
void hvUsersList::SetFastSearchSuppressed(quint8 suppress)
{
    if (!SearchEdit)
        return;
    if (suppress == 0 && Options.FastSearchVisible == 1) {
        // isVisibleTo ignores whether the parent is on screen, so a field that already has the
        // wanted state returns here without a needless layout of the owner.
        if (SearchEdit->isVisibleTo(SearchEdit->parentWidget()))
            return;
        SearchEdit->show();
    } else {
        if (!SearchEdit->isVisibleTo(SearchEdit->parentWidget()))
            return;
        if (!SearchEdit->text().isEmpty())
            SearchEdit->clear();
        SearchEdit->hide();
    }
    RelayoutOwner(*this);
}
