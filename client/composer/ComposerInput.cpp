// The chat input editors: their keys, the input history, the checks before a text leaves,
// pasted pictures and files dropped on the chat area.
#include <QClipboard>
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"
#include <QKeyEvent>
#include <QMimeData>
#include <QObject>

#include "client/accounts/hvAccounts.h"
#include "client/parts/ChatLines.h"
#include "client/composer/hvComposer.h"
#include "client/composer/ChatPictures.h"
#include "client/composer/InputTextTools.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/Sounds.h"
#include "client/parts/TransferWindow.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/TickCount.h"
#include "richview/RVGraphic.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "client/parts/ChatInput.h"

namespace {

// The number of sent texts kept for recall; SendInputText drops the oldest ones beyond it.
constexpr int kHistoryKept = 31;

// Hands an input editor's keys to the composer before the editor sees them.
class InputKeys : public QObject {
public:
    // The editor is the parent, so the filter is deleted along with it. The window is passed as a
    // function and asked at each key press, so the name is the one valid at that moment.
    InputKeys(hvLinks& c, RichViewEdit* input, std::function<QString()> window)
        : QObject(input), client(c), editor(input), name(std::move(window)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the event go on to the editor; true from InputEditorKeyDown below
        // swallows the key.
        if (watched != editor || event->type() != QEvent::KeyPress)
            return false;
        return Composer.InputEditorKeyDown(client, editor, name(), static_cast<QKeyEvent*>(event));
    }

private:
    hvLinks& client;
    RichViewEdit* editor;
    std::function<QString()> name;
};

void clearEditor(RichViewEdit* input)
{
    input->SetPlainText(QString());
    input->Format();
}


// Retypes the editor's text through a converter, keeping the caret where it was.
void convertEditor(RichViewEdit* input, QString (*convert)(const QString&))
{
    const QString text = input->GetPlainText();
    // The caret is read before SetPlainText, which replaces the items it refers to.
    const int item = input->GetCurrentItemNo();
    const int offset = input->GetOffsetInCurrentItem();
    input->SetPlainText(convert(text));
    input->Format();
    input->SetCaret(item, offset);
    input->viewport()->update();
}

}  // namespace

// InputHistoryPosition counts back from the newest text: 1 is the last one sent, 0 means no
// browsing yet. With three entries, repeated calls show index 2, 1, 0 and then stay at 0, because
// the position stops at the size of the list.
void hvComposer::InputHistoryOlder(RichViewEdit* input)
{
    if (!input)
        return;
    InputHistoryPosition = qMin(InputHistoryPosition + 1, int(InputHistory.size()));
    if (InputHistory.isEmpty())
        return;
    input->SetPlainText(InputHistory.at(InputHistory.size() - InputHistoryPosition));
    input->Format();
}

void hvComposer::InputHistoryNewer(RichViewEdit* input)
{
    if (!input)
        return;
    // The position never drops below 1, so stepping forward ends at the last sent text rather than
    // at an empty editor. From position 3 of 3 it shows index 1, then 2, and stays there.
    InputHistoryPosition = qMax(InputHistoryPosition - 1, 1);
    if (InputHistory.isEmpty())
        return;
    InputHistoryPosition = qMin(InputHistoryPosition, int(InputHistory.size()));
    input->SetPlainText(InputHistory.at(InputHistory.size() - InputHistoryPosition));
    input->Format();
}

// Runs the checks in order and sends only when all pass. After a refusal the text stays in the
// editor for correction; it is cleared only after sending or as a quick repeat. With action set, a
// leading picture is not sent as one and no sound is played.
void hvComposer::SendInputText(hvLinks& c, RichViewEdit* input, const QString& window, bool action)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::SendInputText);
    if (!input || window.isEmpty())
        return;
    if (!action && input->IsSingleLineStartingWithPicture()) {
        if (ChatInputOf(c).ConfirmPrivateSend(window))
            SendPastedPicture(c, input, window);
        return;
    }
    QString text = input->GetPlainText();
    if (input->ReadOnly())
        return;
    const bool privateChat = window.startsWith(QLatin1Char('&'));
    const int limit = privateChat ? ChatPrivateTextLimit() : ChatChannelTextLimit();
    if (text.size() > limit) {
        QString question = LanguageTextsOf(c).GetLangString(QStringLiteral("Messages"), 10);
        question.replace(QStringLiteral("%MAX%"), QString::number(limit));
        question.replace(QStringLiteral("%NUM%"), QString::number(text.size()));
        if (ShowMessageBox(question, mbIconNone, mbButtonsYesNo) != mbResultYes)
            return;
        // After a yes the cut text takes the place of the full one everywhere below, so the repeat
        // check and the history see what is actually sent.
        text.truncate(limit);
    }
    InputHistoryPosition = 0;
    const quint32 now = GetTickCount();
    // The same text within three seconds is dropped, though the editor empties as if it had been
    // sent. The unsigned subtraction survives the wrap of the tick counter: a last tick of
    // 4294967000 and a current one of 500 give 796 ms.
    if (text == LastSentText && quint32(now - LastSentTick) < 3000) {
        clearEditor(input);
        return;
    }
    if (text.isEmpty())
        return;
    if (ChatLinesOf(c).CheckActionRate(privateChat ? 2 : 0))
        return;
    const quint8 repeats = sServerOptions.RepeatRunMax;
    // Applies outside private chats only, and a maximum of 0 in the server options turns it off.
    if (!privateChat && repeats > 0 && HasRepeatedCharRun(text, repeats, (Accounts.Rights & 0x80) != 0)) {
        ShowMessageBox(ReplaceFirst(LanguageTextsOf(c).GetLangString(QStringLiteral("System"), 30), QStringLiteral("%COUNT%"),
                                    QString::number(repeats)),
                       mbIconInformation, mbButtonsOK);
        return;
    }
    // Asked last, so nobody has to confirm a text that another check would refuse anyway.
    if (!ChatInputOf(c).ConfirmPrivateSend(window))
        return;
    SendChatText(c, text, window, action);
    // Makes room before the append: a full list of 31 shrinks to 30 and is back at 31 afterwards.
    while (InputHistory.size() > kHistoryKept - 1)
        InputHistory.removeFirst();
    InputHistory.append(text);
    LastSentText = text;
    // The clock is read again because the confirmation may have kept the user waiting; the three
    // seconds count from the actual sending.
    LastSentTick = GetTickCount();
    clearEditor(input);
    if (!action)
        SoundsOf(c).PlayEventSound(EventSound::CaretRet, window);
}

void hvComposer::SendPastedPicture(hvLinks& c, RichViewEdit* input, const QString& window)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::SendPastedPicture);
    if (!input || window.isEmpty() || !input->IsSingleLineStartingWithPicture())
        return;
    const std::shared_ptr<RVGraphic> picture = input->GetPicture(input->FirstPictureItem());
    if (!picture)
        return;
    sPictureGraphic graphic;
    // Extension, file bytes and decoded image all go along, so PreparePicture can reuse the bytes
    // when there are any and fall back to the image when there are none.
    graphic.Extension = QString::fromLatin1(picture->SourceFormat());
    graphic.Bytes = picture->SourceBytes();
    graphic.Image = picture->CurrentImage();
    if (graphic.Extension.isEmpty())
        graphic.Extension = QStringLiteral("bmp");   // a bitmap with no file behind it
    // "g" tells PreparePicture to use the graphic, and kind -1 makes it derive the kind from the
    // extension.
    SendPicture(c, window, QStringLiteral("g"), false, -1, nullptr, &graphic);
    clearEditor(input);
    input->SetCaret(0, 0);
    input->viewport()->update();
    SoundsOf(c).PlayEventSound(EventSound::CaretRet, window);
}

// Returns true for keys it has handled, which hides them from the editor. All other keys return
// false, so ordinary typing goes on unchanged.
bool hvComposer::InputEditorKeyDown(hvLinks& c, RichViewEdit* input, const QString& window, QKeyEvent* key)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::InputEditorKeyDown);
    if (!input || !key)
        return false;
    if (key->key() == Qt::Key_F8) {
        convertEditor(input, &SwitchKeyboardLayout);
        return true;
    }
    if (key->key() == Qt::Key_F5) {
        convertEditor(input, &TransliterateToCyrillic);
        return true;
    }
    if (key->key() == Qt::Key_F9) {
        SendInputText(c, input, window, true);
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter) {
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_Up) {
            InputHistoryOlder(input);
            return true;
        }
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_Down) {
            InputHistoryNewer(input);
            return true;
        }
        return false;
    }
    const bool ctrlEnter = MainSettingsOf(c).Values().Ctrl_Enter;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // The send key is Enter, or Ctrl+Enter when that is chosen; Shift+Enter sends too while
    // plain Enter does.
    if ((!ctrlEnter && (!ctrl)) || (ctrlEnter && ctrl)) {
        SendInputText(c, input, window, false);
        return true;
    }
    Q_UNUSED(shift);
    return false;
}

// Returns true only when a picture was inserted. On false nothing in the editor has been changed.
bool hvComposer::PasteIntoChatInput(RichViewEdit* input, const QMimeData* mime)
{
    if (!input || !mime || input->ReadOnly() || !mime->hasImage())
        return false;
    std::shared_ptr<RVGraphic> graphic;
    // A picture that came as a file's bytes keeps them, so a small JPEG goes out unchanged.
    for (const char* format : {"image/jpeg", "image/png", "image/bmp"}) {
        const QByteArray bytes = mime->data(QString::fromLatin1(format));
        if (!bytes.isEmpty()) {
            // mid(6) cuts off "image/", so "image/jpeg" is handed over as "jpeg".
            graphic = RVGraphic::FromBytes(bytes, QByteArray(format).mid(6).constData());
            if (graphic && !graphic->IsPlaceholder())
                break;
            // Bytes that gave only a placeholder are discarded, so the next format gets its turn
            // and finally the plain image below.
            graphic.reset();
        }
    }
    if (!graphic) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (image.isNull())
            return false;
        graphic = RVGraphic::FromImage(image);
    }
    input->InsertPicture(QString(), graphic);
    input->Format();
    return true;
}

// Several files dropped on a private chat go through the transfer window. A single one is sent as
// a picture or a chat file, depending on its extension.
void hvComposer::ChatWindowDropFiles(hvLinks& c, const QString& window, const QStringList& paths)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::ChatWindowDropFiles);
    if (!ServerLinkOf(c).IsConnected() || Accounts.CurrentLogin.isEmpty()) {
        ShowMessageBox(LanguageTextsOf(c).GetLangString(QStringLiteral("System"), 9), mbIconInformation, mbButtonsOK);
        return;
    }
    if (paths.size() > 1 && window.startsWith(QLatin1Char('&'))) {
        TransferWindowOf(c).SendFilesTo(window.mid(1), paths);   // several files go to the partner peer to peer
        return;
    }
    // Several files dropped on a window that is not a private chat are ignored.
    if (paths.size() != 1 || window.isEmpty())
        return;
    const QString path = paths.front();
    const QString extension = GetNormalisedExtension(path);
    if (extension == QLatin1String("bmp") || extension == QLatin1String("jpg") || extension == QLatin1String("png")) {
        int bytes = 0, pixels = 0;
        ChatInputOf(c).GetPictureLimits(window, bytes, pixels);
        // SendPicture checks the limits too, but testing them here spares the user from confirming
        // a picture that this window cannot take.
        if (bytes == 0 || pixels == 0) {
            ShowMessageBox(LanguageTextsOf(c).GetLangString(QStringLiteral("MainWindow"), 59), mbIconInformation, mbButtonsOK);
            return;
        }
        if (ChatInputOf(c).ConfirmPrivateSend(window))
            SendPicture(c, window, path, false, -1, nullptr, nullptr);
        return;
    }
    SendFileToChat(c, window, path);
}

void hvComposer::AttachChatInput(hvLinks& c, RichViewEdit* input, std::function<QString()> window)
{
    if (!input)
        return;
    // The filter gets its own copy of the window function, so the caller's may go away. The client
    // reference is kept as it is and must outlive the editor.
    input->installEventFilter(new InputKeys(c, input, window));
    input->OnPasteContent = [this, input](const QMimeData* mime) { return PasteIntoChatInput(input, mime); };
}

void hvComposer::AttachChatView(hvLinks& c, RichView* view, std::function<QString()> window)
{
    if (!view)
        return;
    view->AcceptFileDrops = true;
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // The view is also the context object, so the connection ends when it is destroyed. window()
    // is called at the moment of the drop, not when the view is attached.
    QObject::connect(view, &RichView::FilesDropped, view, [this, &c, window](const QStringList& paths) {
        ChatWindowDropFiles(c, window(), paths);
    });
}
