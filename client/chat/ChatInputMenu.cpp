// The chat input's context menu and spelling: the input-text menu follows the current chat window,
// and the dictionaries of the program's Spellcheck folder are loaded with the language.
#include "client/chat/ChatPart.h"
#include "client/chat/hvChanVis.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/inputtext/hvSpellCheck.h"
#include "client/parts/FormFacts.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "richview/RichViewEdit.h"


void ChatPart::AttachSpellChecking(RichViewEdit& input)
{
    // Every input underlines what the spell checker rejects; the menu offers the suggestions.
    input.OnSpellCheck = [this](const QString& word) { return InputTextMenu.CheckSpelling(word); };
    input.OnSpellSuggest = [](const QString& word) { return SpellChecker.Suggest(word); };
}

void ChatPart::SetInputTextMenuTarget(RichViewEdit* input)
{
    hvLinks& c = links();
    if (!InputTextMenu.MenuPopup || InputTextMenu.MenuOwner != &c.formWindow()) {
        InputTextMenu.Init();
        InputTextMenu.MenuMode = 1;
        InputTextMenu.ChatClient = &c;
        InputTextMenu.SpellcheckOn = [&c] { return c.mainSettings().Values().SpellcheckEnabled; };
        InputTextMenu.ButtonText = [&c](int n) { return c.languageTexts().GetLangString(QStringLiteral("Buttons"), n); };
        InputTextMenu.Attach(&c.formWindow(), input, nullptr);
        return;
    }
    InputTextMenu.SetTarget(input, nullptr);
}

void ChatPart::LoadSpellDictionaries(const QString& language)
{
    hvLinks& c = links();
    const QString folder = c.formFacts().ProgramFolder + QStringLiteral("Spellcheck/");
    SpellChecker.Clear();
    // The dictionaries are read when the first check needs them (the first word typed into an
    // editor, a suggestion asked for): they take tens of megabytes and a noticeable moment to
    // read, and a client that only reads its chats never needs them.
    for (const QString& name : SpellDictionaryNames(folder, language, c.mainSettings().Values().SpellcheckEnabled))
        SpellChecker.AddDictionaryLater(folder, name);
    InputTextMenu.ApplyLanguage();
    for (int p = 0; p < ChanVis.Count; ++p)
        if (RichViewEdit* input = ChanVis.SlotAt(p)->Input)
            input->RecheckSpelling();
}
