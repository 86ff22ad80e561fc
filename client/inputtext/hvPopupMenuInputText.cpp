#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/inputtext/TfAddLink.h"
#include "client/inputtext/hvSpellCheck.h"
#include "richview/RichViewEdit.h"
#include "client/parts/ChatInput.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {
struct ItemDef {
    int caption;  // Buttons text; -1 for a separator
    const char* shortcut;
};
const ItemDef kEdit[12] = {{35, ""}, {-1, ""}, {51, ""}, {-1, ""}, {26, "Ctrl+Z"}, {-1, ""},
                           {27, "Ctrl+X"}, {28, "Ctrl+C"}, {29, "Ctrl+V"}, {20, ""}, {-1, ""}, {30, "Ctrl+A"}};
const ItemDef kFormat[11] = {{34, ""}, {-1, ""}, {52, "Ctrl+B"}, {53, "Ctrl+I"}, {54, "Ctrl+U"}, {55, ""},
                             {-1, ""}, {56, "Ctrl+E"}, {57, "Ctrl+R"}, {-1, ""}, {58, ""}};
const ItemDef kInput[6] = {{-1, ""}, {36, "Ctrl+Up"}, {37, "Ctrl+Down"}, {-1, ""}, {38, "F9"}, {39, ""}};
const char* const kOpen[11] = {"[url]", "", "[b]", "[i]", "[u]", "[s]", "", "[center]", "[right]", "", "[code]"};
const char* const kClose[11] = {"[/url]", "", "[/b]", "[/i]", "[/u]", "[/s]", "", "[/center]", "[/right]", "", "[/code]"};
}  // namespace

void hvPopupMenuInputText::Init()
{
    MenuMode = 0;
    MenuOwner = nullptr;
    MenuEditor = nullptr;
    MenuEdit = nullptr;
    MenuPopup = nullptr;
    for (auto& a : EditItems)
        a = nullptr;
    for (auto& a : FormatItems)
        a = nullptr;
    for (auto& a : InputItems)
        a = nullptr;
}

QString hvPopupMenuInputText::FormatOpen(int tag)
{
    return tag >= 0 && tag < 11 ? QString::fromLatin1(kOpen[tag]) : QString();
}

QString hvPopupMenuInputText::FormatClose(int tag)
{
    return tag >= 0 && tag < 11 ? QString::fromLatin1(kClose[tag]) : QString();
}

void hvPopupMenuInputText::Attach(QWidget* owner, RichViewEdit* editor, QWidget* edit)
{
    MenuOwner = owner;
    MenuEditor = editor;
    MenuEdit = edit;
    MenuPopup = new QMenu(owner);
    MenuPopup->setObjectName(MenuMode == 1 ? QStringLiteral("pmInputText") : QStringLiteral("pmInputTextOther"));
    auto make = [this](QMenu* menu, const ItemDef& def, int tag) {
        QAction* a = def.caption < 0 ? menu->addSeparator() : menu->addAction(QString());
        a->setData(tag);
        if (*def.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
            // The shortcuts work while the input has the focus, not in the whole window.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        return a;
    };
    for (int t = 0; t < 12; ++t) {
        EditItems[t] = make(MenuPopup, kEdit[t], t);
        if (t == 2) {
            auto* sub = new QMenu(MenuPopup);
            EditItems[t]->setMenu(sub);
            for (int f = 0; f < 11; ++f) {
                FormatItems[f] = make(sub, kFormat[f], f);
                QObject::connect(FormatItems[f], &QAction::triggered, MenuPopup, [this, f] { FormatItemClick(f); });
            }
        } else if (kEdit[t].caption >= 0) {
            QObject::connect(EditItems[t], &QAction::triggered, MenuPopup, [this, t] { EditItemClick(t); });
        }
    }
    if (MenuMode == 1) {
        for (int t = 0; t < 6; ++t)
            InputItems[t] = make(MenuPopup, kInput[t], t);
        QObject::connect(InputItems[1], &QAction::triggered, MenuPopup, [this] {
            if (ChatClient)
                ChatInputOf(*ChatClient).InputHistoryOlder();
        });
        QObject::connect(InputItems[2], &QAction::triggered, MenuPopup, [this] {
            if (ChatClient)
                ChatInputOf(*ChatClient).InputHistoryNewer();
        });
        QObject::connect(InputItems[4], &QAction::triggered, MenuPopup, [this] {
            if (ChatClient)
                ChatInputOf(*ChatClient).SendInputAction();
        });
        QObject::connect(InputItems[5], &QAction::triggered, MenuPopup, [this] {
            if (ChatClient)
                ChatInputOf(*ChatClient).SendInputText();
        });
    }
    QObject::connect(MenuPopup, &QMenu::aboutToShow, MenuPopup, [this] { OnMenuPopup(); });
    ApplyLanguage();
    bindTarget();
}

void hvPopupMenuInputText::Detach()
{
    delete MenuPopup.data();
    const int mode = MenuMode;
    Init();
    MenuMode = mode;
}

void hvPopupMenuInputText::SetTarget(RichViewEdit* editor, QWidget* edit)
{
    MenuEditor = editor;
    MenuEdit = edit;
    bindTarget();
}

void hvPopupMenuInputText::bindTarget()
{
    if (!MenuPopup)
        return;
    // The shortcuts follow the input: they live on the target widget.
    QWidget* target = MenuEdit ? MenuEdit.data() : static_cast<QWidget*>(MenuEditor.data());
    if (!target)
        return;
    for (QAction* a : MenuPopup->actions())
        if (!a->shortcut().isEmpty())
            target->addAction(a);
    for (QAction* a : FormatItems)
        if (a && !a->shortcut().isEmpty())
            target->addAction(a);
    if (target->property("hvInputMenuBound").toBool())
        return;
    target->setProperty("hvInputMenuBound", true);
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(target, &QWidget::customContextMenuRequested, MenuPopup,
                     [this, target](const QPoint& pos) { showAt(pos, target); });
    if (MenuEditor && target == MenuEditor.data()) {
        // CheckSpelling accepts every word while spell checking is off.
        MenuEditor->OnSpellCheck = [this](const QString& word) { return CheckSpelling(word); };
        MenuEditor->RecheckSpelling();
    }
}

void hvPopupMenuInputText::showAt(const QPoint& localPos, QWidget* source)
{
    if (!MenuPopup)
        return;
    // The menu acts on the input it was opened on.
    if (source != MenuEdit.data() && source != static_cast<QWidget*>(MenuEditor.data()))
        return;
    MenuPopup->popup(source->mapToGlobal(localPos));
}

void hvPopupMenuInputText::ApplyLanguage()
{
    if (!ButtonText)
        return;
    for (int t = 0; t < 12; ++t)
        if (EditItems[t] && kEdit[t].caption >= 0)
            EditItems[t]->setText(ButtonText(kEdit[t].caption));
    for (int t = 0; t < 11; ++t)
        if (FormatItems[t] && kFormat[t].caption >= 0)
            FormatItems[t]->setText(ButtonText(kFormat[t].caption));
    if (MenuMode == 1)
        for (int t = 0; t < 6; ++t)
            if (InputItems[t] && kInput[t].caption >= 0)
                InputItems[t]->setText(ButtonText(kInput[t].caption));
    SetSendKeyText(SendKeyText);
}

void hvPopupMenuInputText::SetSendKeyText(const QString& text)
{
    SendKeyText = text;
    if (MenuMode != 1 || !InputItems[5])
        return;
    QString caption = InputItems[5]->text();
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        caption.truncate(tab);
    // The text after a tab is what a menu shows in its shortcut column.
    InputItems[5]->setText(text.isEmpty() ? caption : caption + QLatin1Char('\t') + text);
}

bool hvPopupMenuInputText::CheckSpelling(const QString& word) const
{
    if (!SpellcheckOn || !SpellcheckOn())
        return true;
    return SpellChecker.Check(word);
}

void hvPopupMenuInputText::OnMenuPopup()
{
    if (!MenuPopup)
        return;
    for (QAction* a : MenuPopup->actions())
        if (a->data().toInt() == kSuggestionTag) {
            MenuPopup->removeAction(a);
            delete a;
        }
    if (auto* line = qobject_cast<QLineEdit*>(MenuEdit.data())) {
        EditItems[4]->setEnabled(line->isUndoAvailable());
        for (int t : {6, 7, 9})
            EditItems[t]->setEnabled(line->hasSelectedText());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(MenuEdit.data())) {
        EditItems[4]->setEnabled(memo->document()->isUndoAvailable());
        for (int t : {6, 7, 9})
            EditItems[t]->setEnabled(memo->textCursor().hasSelection());
    } else if (RichViewEdit* e = MenuEditor) {
        EditItems[4]->setEnabled(true);
        for (int t : {6, 7, 9})
            EditItems[t]->setEnabled(e->SelectionExists());
        if (SpellcheckOn && SpellcheckOn() && !e->SelectionExists()) {
            const int item = e->GetCurrentItemNo();
            const int offset = e->GetOffsetInCurrentItem();
            for (const RichViewEdit::Misspelling& m : e->Misspellings()) {
                if (m.item != item || offset < m.offset || offset > m.offset + m.length)
                    continue;
                e->SetSelectionBounds(m.item, m.offset, m.item, m.offset + m.length);
                const QString word = e->GetSelectedText();
                const QStringList suggestions = SpellChecker.Suggest(word);
                if (suggestions.isEmpty())
                    break;
                QAction* first = MenuPopup->actions().isEmpty() ? nullptr : MenuPopup->actions().first();
                QFont bold = MenuPopup->font();
                bold.setBold(true);
                for (const QString& s : suggestions) {
                    auto* a = new QAction(s, MenuPopup);
                    a->setData(kSuggestionTag);
                    a->setFont(bold);
                    QObject::connect(a, &QAction::triggered, MenuPopup, [this, a] { SuggestionClick(a); });
                    MenuPopup->insertAction(first, a);
                }
                auto* separator = new QAction(MenuPopup);
                separator->setSeparator(true);
                separator->setData(kSuggestionTag);
                MenuPopup->insertAction(first, separator);
                break;
            }
        }
    }
    if (MenuMode == 1 && InputItems[1]) {
        int count = 0;
        int position = 0;
        if (ChatClient)
            ChatInputOf(*ChatClient).InputHistoryState(count, position);
        InputItems[1]->setEnabled(position < count);
        InputItems[2]->setEnabled(position > 1);
        RichViewEdit* e = MenuEditor;
        if (e && e->IsSingleLineStartingWithPicture()) {
            InputItems[5]->setEnabled(true);
            InputItems[4]->setEnabled(false);
        } else if (e && !e->GetPlainText().isEmpty()) {
            InputItems[5]->setEnabled(true);
            InputItems[4]->setEnabled(e->ParaCount() == 1);
        } else {
            InputItems[5]->setEnabled(false);
            InputItems[4]->setEnabled(false);
        }
    }
}

void hvPopupMenuInputText::SuggestionClick(QAction* item)
{
    if (RichViewEdit* e = MenuEditor; e && item)
        e->InsertText(item->text());
}

void hvPopupMenuInputText::EditItemClick(int tag)
{
    auto* line = qobject_cast<QLineEdit*>(MenuEdit.data());
    auto* memo = qobject_cast<QPlainTextEdit*>(MenuEdit.data());
    RichViewEdit* e = (line || memo) ? nullptr : MenuEditor.data();
    switch (tag) {
    case 0: {
        if (!fAddLink.Get())
            break;
        fAddLink->Execute(MenuOwner ? MenuOwner.data() : nullptr);
        const QString link = fAddLink->LinkText;
        if (link.isEmpty())
            break;
        if (line) {
            line->insert(link);
            if (line->maxLength() > 0 && line->text().size() > line->maxLength())
                line->setText(line->text().left(line->maxLength()));
        } else if (memo) {
            // A memo has no length limit of its own here.
            memo->textCursor().insertText(link);
        } else if (e) {
            e->InsertText(link);
        }
        break;
    }
    case 4:
        if (line) line->undo(); else if (memo) memo->undo(); else if (e) e->Undo();
        break;
    case 6:
        if (line) line->cut(); else if (memo) memo->cut(); else if (e) e->CutDef();
        break;
    case 7:
        if (line) line->copy(); else if (memo) memo->copy(); else if (e) e->CopyDef();
        break;
    case 8:
        if (line) line->paste(); else if (memo) memo->paste(); else if (e) e->Paste();
        break;
    case 9:
        if (line) line->del(); else if (memo) memo->textCursor().removeSelectedText(); else if (e) e->DeleteSelection();
        break;
    case 11:
        if (line) line->selectAll(); else if (memo) memo->selectAll();
        else if (e) {
            e->SelectAll();
            e->viewport()->update();
        }
        break;
    default: break;
    }
}

void hvPopupMenuInputText::FormatItemClick(int tag)
{
    const QString open = FormatOpen(tag);
    const QString close = FormatClose(tag);
    if (open.isEmpty())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(MenuEdit.data())) {
        const bool empty = !line->hasSelectedText();
        line->insert(open + line->selectedText() + close);
        // An empty pair waits for its text with the caret inside it.
        if (empty)
            line->setCursorPosition(line->cursorPosition() - int(close.size()));
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(MenuEdit.data())) {
        QTextCursor cursor = memo->textCursor();
        const bool empty = !cursor.hasSelection();
        cursor.insertText(open + cursor.selectedText().replace(QChar(0x2029), QLatin1Char('\n')) + close);
        if (empty) {
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, int(close.size()));
            memo->setTextCursor(cursor);
        }
        return;
    }
    if (RichViewEdit* e = MenuEditor)
        e->InsertAroundSelection(open, close);
}
