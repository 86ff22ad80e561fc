#include "platform/ClipboardWatch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void ClipboardWatch::Join(Changed onChange)
{
    receiver = std::move(onChange);
    if (joined)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    connection = QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [this] { changed(); });
    joined = true;
}

void ClipboardWatch::Leave()
{
    if (joined)
        QObject::disconnect(connection);
    joined = false;
    receiver = nullptr;
}

void ClipboardWatch::changed()
{
    if (receiver)
        receiver();
}

bool ClipboardWatch::ReadText(QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText())
        return false;
    text = data->text();
    return true;
}

bool ClipboardWatch::TakeUserText(QString& text)
{
    if (applying)
        return false;
    QString now;
    const bool hasText = ReadText(now);
    // The peer's text stays recognised until the clipboard holds something else.
    if (echoPending && hasText && now == echoText)
        return false;
    echoPending = false;
    echoText.clear();
    if (!hasText)
        return false;
    text = now;
    return true;
}

void ClipboardWatch::SetTextFromPeer(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // A clipboard without text counts as holding the empty text.
    QString now;
    ReadText(now);
    if (now == text)
        return;
    echoPending = true;
    echoText = text;
    applying = true;
    clipboard->setText(text, QClipboard::Clipboard);
    applying = false;
}
