#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
class hvLinks;

class QDialog;
class QIODevice;
class QKeyEvent;
class QMimeData;
class QWidget;
class RichView;
class RichViewEdit;
class TfChatClient;
class hvDataGet;
struct sPictureGraphic;

// What the user sends from the chat windows: text and action messages, pictures with their
// originals in the server's picture store, files through the server's file store, and the
// input editors' history. One global instance lives for the whole process; its state is shared
// by all chat windows (and, for the transfers, by the personal-message composer).
// The longest text the server takes in a channel and in a private chat (its own figures when it
// sent them).
int ChatChannelTextLimit();
int ChatPrivateTextLimit();

class hvComposer {
public:
    // ---- text ----
    // A text or action message: packet 248 for a channel, 246 for a private chat ("&" + name).
    void SendChatText(hvLinks& c, const QString& text, const QString& target, bool action);
    // The chat input editor of a window: its send item (with action true the F9 item), the
    // history items, a picture pasted as its only content, its keys and pasted content, and
    // files dropped on the window's chat view. The window's name says what it is ("&" private
    // chat, ";" the events window, else a channel).
    void SendInputText(hvLinks& c, RichViewEdit* input, const QString& window, bool action);
    void InputHistoryOlder(RichViewEdit* input);
    void InputHistoryNewer(RichViewEdit* input);
    void SendPastedPicture(hvLinks& c, RichViewEdit* input, const QString& window);
    // True when the key was used (the editor must not see it).
    bool InputEditorKeyDown(hvLinks& c, RichViewEdit* input, const QString& window, QKeyEvent* key);
    // True when the pasted or dropped content was a picture and went into the editor.
    bool PasteIntoChatInput(RichViewEdit* input, const QMimeData* mime);
    void ChatWindowDropFiles(hvLinks& c, const QString& window, const QStringList& paths);
    // Binds a chat window's input editor and chat view to the above: keys, pasted and dropped
    // pictures, dropped files. window() names the window they belong to when the event comes.
    void AttachChatInput(hvLinks& c, RichViewEdit* input, std::function<QString()> window);
    void AttachChatView(hvLinks& c, RichView* view, std::function<QString()> window);

    QStringList InputHistory;
    int InputHistoryPosition = 0;
    QString LastSentText;
    quint32 LastSentTick = 0;

    // ---- pictures ----
    // kind is -1 (detect), 1 JPEG, 2 BMP, 3 PNG; the picture comes from graphic when source is
    // "g", else from the file named by source, else from stream.
    void PreparePicture(QByteArray& original, QByteArray& picture, bool watermark, bool silent, bool scale,
                        int byteLimit, int pixelLimit, int kind, QIODevice* stream, const sPictureGraphic* graphic,
                        const QString& source);
    int GetOriginalByteLimit() const;
    int GetOriginalPixelLimit() const;
    void SendPicture(hvLinks& c, const QString& window, const QString& source, bool silent, int kind,
                     QIODevice* stream, const sPictureGraphic* graphic);
    // Server code 97: the picture store's upload requests and download pieces.
    void HandlePictureTransfer(hvLinks& c, hvDataGet& data);
    // The fetch's progress window is modal over owner (the main window when none is given).
    void OpenOriginalPicture(hvLinks& c, QWidget* owner = nullptr);

    QByteArray OriginalData;
    QByteArray OriginalId;
    QByteArray ClickedOriginalId;
    QByteArray OriginalDownload;
    qint64 OriginalReceived = 0;

    // ---- the server's file store (packet 201, server code 95) ----
    void SendFileToChat(hvLinks& c, const QString& window, const QString& path);
    void HandleServerFileStore(hvLinks& c, hvDataGet& data);
    void UploadServerFileChunk(hvLinks& c, qint64 offset);
    void ReceiveServerFileChunk(hvLinks& c, const QByteArray& key, const QByteArray& piece);
    bool DownloadServerFile(hvLinks& c, int purpose, const QByteArray& record, QString& outName, QWidget* parent);
    bool CheckSendRights(hvLinks& c, int kind);
    QString GetReceivedFilesFolder(hvLinks& c);
    // A click on a chat view's item, by the tag text the renderer stored with it.
    void ChatViewJump(hvLinks& c, const QString& tagText);

    // The file being uploaded is read piece by piece from disk, never whole.
    QString ServerFileUploadPath;
    QByteArray ServerFileData;
    QByteArray ServerFileKey;
    qint64 ServerFileSize = 0;
    int ServerFilePurpose = 0;
    int UploadOwner = 1;
    bool ServerFileDone = false;
    QDialog* ServerFileProgressForm = nullptr;
    bool RunServerFileExchange(hvLinks& c, QWidget* parent, const QString& caption, int sub,
                               const QByteArray& key, qint32 value, int purpose);
    // The connection is gone: the picture and file exchanges end unfinished.
    void CloseTransfers();
};

extern hvComposer Composer;
