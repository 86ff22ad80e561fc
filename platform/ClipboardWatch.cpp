/*
 * Passes clipboard text between the desktop and a remote peer and tells the user's own copies from
 * everything else. Join subscribes to the toolkit's signals; on each change the receiver is called
 * and is meant to ask TakeUserText whether there is something to send. SetTextFromPeer goes the
 * other way and leaves marks behind (applying, echoPending, exchangedText) by which TakeUserText
 * later knows the change it caused. Under WhileFocused a peer's text may be parked until
 * focusChanged delivers it.
 */
#include "platform/ClipboardWatch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <QMimeData>

#include <utility>

ClipboardWatch::Access ClipboardWatch::AccessOf(const QString& platformName)
{
    // Without an application object a null name stays null and the answer is Anytime.
    const QString name = platformName.isNull() && qApp ? QGuiApplication::platformName() : platformName;
    return name.startsWith(QLatin1String("wayland")) ? Access::WhileFocused : Access::Anytime;
}

void ClipboardWatch::Join(Changed onChange)
{
    // Replaced before the joined check, so a second Join swaps the receiver without connecting the
    // signals twice.
    receiver = std::move(onChange);
    if (joined)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    connection = QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [this] { changed(); });
    focusConnection = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, clipboard, [this] { focusChanged(); });
    joined = true;
}

void ClipboardWatch::Leave()
{
    if (joined) {
        QObject::disconnect(connection);
        QObject::disconnect(focusConnection);
    }
    // The echo marks are left as they are: an echo reported after a new Join is still recognised.
    joined = false;
    receiver = nullptr;
    peerWaiting = false;
    peerText.clear();
    peerWanted = nullptr;
    exchanged = false;
    exchangedText.clear();
}

void ClipboardWatch::focusChanged()
{
    if (!peerWaiting || !QGuiApplication::focusWindow())
        return;
    // The waiting state is emptied first, so a text whose peer no longer wants it is dropped for
    // good.
    peerWaiting = false;
    const QString text = std::exchange(peerText, QString());
    const std::function<bool()> wanted = std::exchange(peerWanted, nullptr);
    if (wanted && !wanted())
        return;
    SetTextFromPeer(text);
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
    // Once something else was seen, the same text counts as a copy again: peer's "abc", user's
    // "x", then "abc" is reported.
    echoPending = false;
    echoText.clear();
    if (!hasText)
        return false;
    // The desktop announcing again what was exchanged last is no copy of the user's.
    if (way == Access::WhileFocused) {
        if (exchanged && now == exchangedText)
            return false;
        exchanged = true;
        exchangedText = now;
    }
    text = now;
    return true;
}

void ClipboardWatch::SetTextFromPeer(const QString& text, std::function<bool()> stillWanted)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (way == Access::WhileFocused) {
        // Set without the focus, the desktop would ignore it while the toolkit believed it done.
        if (!QGuiApplication::focusWindow()) {
            peerWaiting = true;
            peerText = text;
            peerWanted = std::move(stillWanted);
            return;
        }
        peerWaiting = false;
        peerText.clear();
        peerWanted = nullptr;
        exchanged = true;
        exchangedText = text;
    }
    // A clipboard without text counts as holding the empty text.
    QString now;
    // A failed read leaves the string null, which compares equal to an empty peer text, so a
    // picture is not overwritten by it.
    ReadText(now);
    if (now == text)
        return;
    // Marked before the call, since the change signal may arrive inside setText.
    echoPending = true;
    echoText = text;
    applying = true;
    clipboard->setText(text, QClipboard::Clipboard);
    applying = false;
}
