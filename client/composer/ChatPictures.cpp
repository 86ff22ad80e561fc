// Pictures for the chat windows: preparing a picture within a window's limits, uploading its
// full-size original to the server's picture store, sending the picture message, and fetching
// an original back (server code 97).
#include "client/composer/ChatPictures.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainForm.h"
#include "client/parts/ServerLink.h"

#include <QMainWindow>
#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "client/parts/ChatLines.h"
#include "client/composer/hvComposer.h"
#include "client/chat/files/FileCache.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/CompanionPrograms.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/Connection.h"
#include "client/shell/Sounds.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/hvGraphics.h"
#include "client/parts/ChatInput.h"

namespace {

// Upload pieces are cut to this size in HandlePictureTransfer, so an original of 300000 bytes
// leaves as 131072, 131072 and 37856 bytes.
constexpr int kPictureChunk = 131072;
// Upper bound on the total a server may announce for a download; it is checked before the receive
// buffer is resized to that total.
constexpr qint64 kMaxOriginalDownload = 100000000;

// Limits of one full-size original: bytes of the encoded JPEG, and pixels as width times height
// rather than a side length.
struct OriginalLimits {
    int bytes;
    int pixels;
};

// Level 0, level 8 and unknown levels share the default row, so the limits are never zero. Level 0
// still produces no original, because PreparePicture tests the level itself before making one.
OriginalLimits originalLimits(int level)
{
    switch (level) {
    case 1: return {300000, 1100000};
    case 2: return {600000, 2200000};
    case 3: return {900000, 3300000};
    case 4: return {1500000, 5500000};
    case 5: return {2400000, 8800000};
    case 6: return {3600000, 13200000};
    case 7: return {7200000, 26400000};
    default: return {10000000, 70400000};
    }
}

// Folds the two spellings of the JPEG extension into one before the kind is looked up: "JPEG" and
// "jpg" both come out as "jpg".
QString graphicExtension(const sPictureGraphic& graphic)
{
    QString e = graphic.Extension.toLower();
    if (e == QLatin1String("jpeg"))
        e = QStringLiteral("jpg");
    return e;
}

// The quarter turns (clockwise) that undo a camera's EXIF orientation, as the full decoder
// applies it: only the plain quarter turns, never the mirrored ones.
int quarterTurnsOf(QImageIOHandler::Transformations t)
{
    if (t == QImageIOHandler::TransformationRotate90)
        return 1;
    if (t == QImageIOHandler::TransformationRotate270)
        return 3;
    return 0;
}

// The result is in Format_RGB32, or null when the image was null. An image already in that format
// is returned without a conversion and shares its pixels with the argument.
QImage to24Bit(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // Transparent parts become white, as over a white sheet.
    QImage white(image.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before anything is painted over it.
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(0, 0, image);
    p.end();
    return white;
}

QByteArray readAll(QIODevice* stream)
{
    if (!stream)
        return {};
    if (!stream->isOpen() && !stream->open(QIODevice::ReadOnly))
        return {};
    // Rewinding matters because SendPicture may prepare the same stream a second time after a
    // cancelled upload; without it the second read would start at the end and find nothing.
    stream->seek(0);
    return stream->readAll();
}

// Packet 199 carries both directions of the original's transfer, and its first byte tells the
// requests apart. This code sends 0 to announce an upload, 1 for a piece, 3 to cancel, and 4 to
// ask for a piece of a download.
void sendPacket199(hvLinks& c, int sub, const QByteArray& fields)
{
    QByteArray p;
    AppendByte(p, sub);
    p += fields;
    ServerLinkOf(c).SendPacket(199, p);
}

// Uploads and downloads share one progress window, created the first time one is needed.
// HandlePictureTransfer reaches the same window through fSendImageProgress to move or finish it.
TfSendImageProgress* pictureProgress(hvLinks& c)
{
    if (!fSendImageProgress.Get())
        fSendImageProgress = new TfSendImageProgress(&FormWindowOf(c));
    return fSendImageProgress.Get();
}

}  // namespace

int OriginalByteLimitForLevel(int level) { return originalLimits(level).bytes; }
int OriginalPixelLimitForLevel(int level) { return originalLimits(level).pixels; }

bool IsPictureStrip(int width, int height)
{
    // Rejecting empty sizes first keeps the division below from dividing by zero.
    if (width <= 0 || height <= 0)
        return false;
    const int longSide = qMax(width, height);
    const int shortSide = qMin(width, height);
    // Both tests must hold. 2000 x 80 is a strip (ratio 25, wider than 1800), while 1000 x 20 is
    // not, although its ratio is 50, because neither side is long enough.
    return longSide / double(shortSide) > 24.0 && (height > 1600 || width > 1800);
}

bool DecodePictureForSending(const QByteArray& bytes, int kind, qint64 minPixels, QImage& bitmap,
                             int& quarterTurns)
{
    quarterTurns = 0;
    QImage decoded;
    if (kind == PictureKindJpeg) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The reader serves only to learn the size and orientation from the header, so the
        // reduction can be chosen before any pixels are decoded.
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        const QImageIOHandler::Transformations t = reader.transformation();
        if (size.isValid() && size.width() > 0 && size.height() > 0 && minPixels > 0
            && qint64(size.width()) * size.height() > minPixels) {
            // The smallest reduction that keeps at least minPixels: scale both sides alike.
            const double f = std::sqrt(double(minPixels) / (double(size.width()) * size.height()));
            // Rounding up keeps the area from falling below minPixels. For 4000 x 3000 and 1100000
            // pixels, f is about 0.3028, which gives 1212 x 909, or 1101708 pixels.
            const int w = qMax(1, int(std::ceil(size.width() * f)));
            const int h = qMax(1, int(std::ceil(size.height() * f)));
            if (DecodeJpegScaled(bytes, w, h, decoded, ScratchDecoded)) {
                quarterTurns = quarterTurnsOf(t);
                bitmap = to24Bit(decoded);
                return true;
            }
        }
        // Reached for a small JPEG, for minPixels 0, and also when the reduced decoding failed.
        // quarterTurns is still 0 here, so the caller turns nothing.
        if (!DecodeImageToBitmap(bytes, decoded, true))
            return false;
    } else if (kind == PictureKindBmp) {
        if (!LoadBitmapFromBytes(bytes, decoded))
            return false;
    } else if (kind == PictureKindPng) {
        if (!LoadPngFromBytes(bytes, decoded))
            return false;
    } else {
        return false;
    }
    bitmap = to24Bit(decoded);
    // to24Bit passes a null image through, so a decoder that reported success without delivering
    // pixels is caught here.
    return !bitmap.isNull();
}

int hvComposer::GetOriginalByteLimit() const { return OriginalByteLimitForLevel(sServerOptions.FullPictureLevel); }
int hvComposer::GetOriginalPixelLimit() const { return OriginalPixelLimitForLevel(sServerOptions.FullPictureLevel); }

// Both outputs are emptied first and an empty picture is the only sign of failure. A filled
// picture is one kind byte followed by JPEG data, whatever kind came in. The original may already
// be filled when a later step gives up on the picture, so the caller must discard it in that case,
// as SendPicture does.
void hvComposer::PreparePicture(QByteArray& original, QByteArray& picture, bool watermark, bool silent, bool scale,
                              int byteLimit, int pixelLimit, int kind, QIODevice* stream,
                              const sPictureGraphic* graphic, const QString& source)
{
    original.clear();
    picture.clear();
    if (byteLimit <= 0 || pixelLimit <= 0)
        return;
    // The source "g" together with a graphic selects the in-memory picture. Any other non-empty
    // source is a file path, and an empty one means the stream.
    const bool fromGraphic = source == QLatin1String("g") && graphic;
    if (kind == -1) {
        const QString extension = fromGraphic ? graphicExtension(*graphic) : GetNormalisedExtension(source);
        kind = ExtensionToPictureKind(extension);
    }
    if (kind != PictureKindJpeg && kind != PictureKindBmp && kind != PictureKindPng)
        return;

    // The bytes the picture comes from (a graphic may carry only its image).
    QByteArray bytes;
    if (fromGraphic)
        bytes = graphic->Bytes;
    else if (!source.isEmpty() && source != QLatin1String("g"))
        bytes = ReadFileBytes(source);
    else
        bytes = readAll(stream);

    // Shortcut for a JPEG from the editor that already fits the pixel limit, give or take 100
    // pixels: it keeps its bytes and gets no separate original. Strips are excluded here so that
    // they reach the refusal further down.
    if (fromGraphic && kind == PictureKindJpeg) {
        const int w = graphic->Image.width(), h = graphic->Image.height();
        const qint64 area = qint64(w) * h;
        if (area > 0 && area <= qint64(pixelLimit) + 100 && !IsPictureStrip(w, h)) {
            QByteArray jpeg = bytes;
            if (jpeg.isEmpty())
                EncodeBitmapToJpeg(graphic->Image, jpeg, 90);
            // The kind byte put in front counts too. With a limit of 60000, a JPEG of 59998 bytes
            // passes and makes a message picture of 59999; one of 59999 bytes is encoded again
            // below.
            if (jpeg.size() < byteLimit - 1) {
                picture = QByteArray(1, char(PictureKindJpeg)) + jpeg;
                return;
            }
            QImage bitmap;
            if (!DecodeImageToBitmap(jpeg, bitmap, true))
                return;
            QByteArray encoded;
            if (EncodeJpegWithinSize(to24Bit(bitmap), encoded, byteLimit))
                picture = QByteArray(1, char(PictureKindJpeg)) + encoded;
            return;
        }
    }

    // Silent sending never makes an original, and neither does a server at level 0 or a caller
    // that wants no scaling.
    const bool wantOriginal = scale && sServerOptions.FullPictureLevel != 0 && !silent;
    QImage bitmap;
    int quarterTurns = 0;
    if (fromGraphic && bytes.isEmpty()) {
        bitmap = to24Bit(graphic->Image);
    } else {
        // Nothing larger than the original (or, without one, the chat picture) is ever needed,
        // so a large JPEG is decoded at a reduced size right away.
        const qint64 needed = !scale ? 0 : wantOriginal ? GetOriginalPixelLimit() : pixelLimit;
        if (!DecodePictureForSending(bytes, kind, needed, bitmap, quarterTurns))
            return;
    }
    // A camera photo may still lie on its side: every decision below is about the upright
    // picture, but the shrinking is done on the lying one and only the small results are turned,
    // which spares turning the large decoded picture.
    const bool sideways = quarterTurns == 1 || quarterTurns == 3;
    // These are the upright measures: a lying bitmap of 4000 x 3000 counts as 3000 wide and 4000
    // high.
    const int width = sideways ? bitmap.height() : bitmap.width();
    const int height = sideways ? bitmap.width() : bitmap.height();
    if (qint64(width) * height == 0 || IsPictureStrip(width, height))
        return;

    // Only a picture that has to shrink gets an original. One that is at most 600 wide and within
    // the pixel limit goes out at its own size, and original stays empty.
    if (scale && (qint64(width) * height > pixelLimit || width > 600)) {
        if (wantOriginal) {
            // Fitting into a pixel count alone keeps the proportions, so the lying picture fits
            // into the same size as the upright one, with the sides swapped.
            QImage fitted;
            if (qint64(width) * height > GetOriginalPixelLimit())
                FitBitmapInto(bitmap, fitted, GetOriginalPixelLimit(), 0, 0, 1);
            else
                fitted = bitmap;
            if (sideways) {
                // The target is created with the fitted sides swapped, since a quarter turn
                // exchanges width and height.
                QImage turned = ScratchBitmap(ScratchTurned, fitted.height(), fitted.width());
                TurnBitmapQuarter(fitted, turned, quarterTurns);
                fitted = QImage();
                EncodeJpegWithinSize(turned, original, GetOriginalByteLimit());
            } else {
                EncodeJpegWithinSize(fitted, original, GetOriginalByteLimit());
            }
        }
        // The chat picture's width limit is the upright width: fit the upright size, then scale
        // the lying picture to that size with its sides swapped.
        QSize size = FitPictureSize(width, height, pixelLimit, 600, 0);
        if (size.isEmpty())
            return;
        // If the upright picture is to become 600 x 800, the lying bitmap has to be scaled to 800
        // x 600; the turn further down then gives the upright size.
        if (sideways)
            size.transpose();
        // This overwrites the bitmap, so the original has to be made from it beforehand.
        StretchBitmapInPlace(bitmap, size.width(), size.height(), 1);
    }
    // A sideways picture that needed no shrinking is turned here as well, so from here on the
    // bitmap is upright in every case.
    if (sideways) {
        QImage upright;
        TurnBitmapQuarter(bitmap, upright, quarterTurns);
        bitmap = upright;
    }
    if (bitmap.width() < 6 || bitmap.height() < 4)
        return;

    // The mark is drawn only when a larger original exists, which keeps it off pictures that have
    // nothing more to show.
    if (watermark && !silent && !original.isEmpty()) {
        const QImage& mark = MainGraphics.GetPng(QStringLiteral("Other"), QStringLiteral("PictureScaleWatermark"));
        // The mark needs 10 pixels of margin on each side: one 40 pixels wide is drawn only on a
        // picture wider than 60. Otherwise the picture goes out unmarked.
        if (!mark.isNull() && mark.width() + 20 < bitmap.width() && mark.height() + 20 < bitmap.height()) {
            QPainter p(&bitmap);
            p.drawImage(bitmap.width() - mark.width() - 10, bitmap.height() - mark.height() - 10, mark);
        }
    }
    QByteArray encoded;
    if (EncodeJpegWithinSize(bitmap, encoded, byteLimit))
        picture = QByteArray(1, char(PictureKindJpeg)) + encoded;
}

// The order is fixed: check the limits and the pending picture, prepare, upload the original, then
// send the message that names it. OriginalData and OriginalId are members because
// HandlePictureTransfer serves the upload from them. With silent set, refusals show no box, no
// original is uploaded and the rate check is skipped.
void hvComposer::SendPicture(hvLinks& c, const QString& window, const QString& source, bool silent, int kind,
                             QIODevice* stream, const sPictureGraphic* graphic)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::SendPicture);
    if (window.startsWith(QLatin1Char(';')))
        return;
    int byteLimit = 0, pixelLimit = 0;
    ChatInputOf(c).GetPictureLimits(window, byteLimit, pixelLimit);
    if (byteLimit == 0 || pixelLimit == 0) {
        if (!silent)
            ShowMessageBox(LanguageTextsOf(c).GetLangString(QStringLiteral("MainWindow"), 59), mbIconInformation, mbButtonsOK);
        return;
    }
    // One picture at a time: the last one must have come back from the server first.
    if (!ChatInputOf(c).SentPicture().isEmpty()) {
        if (!silent)
            ShowMessageBox(LanguageTextsOf(c).GetLangString(QStringLiteral("MainWindow"), 58), mbIconInformation, mbButtonsOK);
        return;
    }
    QByteArray picture;
    PreparePicture(OriginalData, picture, true, silent, true, byteLimit, pixelLimit, kind, stream, graphic, source);
    // The original is identified by the 16-byte MD5 of its JPEG data. An empty id stands for "no
    // original" in the message.
    OriginalId = OriginalData.isEmpty() ? QByteArray() : HexToBin16(MD5Hex(OriginalData));
    if (picture.isEmpty()) {
        if (!silent)
            ShowMessageBox(LanguageTextsOf(c).GetLangString(QStringLiteral("MainWindow"), 60), mbIconInformation, mbButtonsOK);
        OriginalData.clear();
        OriginalId.clear();
        return;
    }
    if (!silent && !OriginalData.isEmpty() && ServerLinkOf(c).ServerVersionNumber() > 550) {
        // The sender's own copy goes into the cache under the same key, so OpenOriginalPicture can
        // later show it without a download.
        StoreCachedFile(OriginalData, BinToHex16(OriginalId), QStringLiteral("jpg"));
        QByteArray start;
        AppendStringA8(start, OriginalId);
        AppendInt(start, qint32(OriginalData.size()));
        // This only announces the id and the size. The data follows piece by piece, as the server
        // asks HandlePictureTransfer for offsets.
        sendPacket199(c, 0, start);
        TfSendImageProgress* progress = pictureProgress(c);
        // The upload proceeds while the progress window runs, and Completed is read as soon as
        // Execute returns. The message must not be built earlier, as it depends on whether the
        // original arrived.
        progress->Execute(&FormWindowOf(c), true);
        if (!progress->Completed) {
            QByteArray cancel;
            AppendStringA8(cancel, OriginalId);
            sendPacket199(c, 3, cancel);
            QByteArray unused;
            // The first picture may carry the mark of an original that will now not be available,
            // so the chat picture is made again without it. The new original is thrown away.
            PreparePicture(unused, picture, false, silent, true, byteLimit, pixelLimit, kind, stream, graphic, source);
            // With the id emptied, the message names no original and late requests for this upload
            // fail the id check in HandlePictureTransfer.
            OriginalData.clear();
            OriginalId.clear();
            if (picture.isEmpty())
                return;
        }
    } else {
        // No original goes to the server: the message names none.
        OriginalData.clear();
        OriginalId.clear();
    }
    const bool privateChat = window.startsWith(QLatin1Char('&'));
    if (!silent) {
        // CheckActionRate returns true to refuse. Private chats use actions 2 and 3, other windows
        // 0 and 1, and the second is asked only when the first lets the message pass.
        if (ChatLinesOf(c).CheckActionRate(privateChat ? 2 : 0) || ChatLinesOf(c).CheckActionRate(privateChat ? 3 : 1))
            return;
    }
    // The server's echo of this message carries no picture: it shows this one, then empties it.
    ChatInputOf(c).RememberSentPicture(picture);
    QByteArray p;
    AppendByte(p, 2);
    // The leading '&' only marks a private chat inside the client, so it is cut off; the packet
    // number below carries that distinction instead.
    AppendStringW8(p, privateChat ? window.mid(1) : window);
    AppendStringA24(p, picture);
    AppendStringA8(p, OriginalId);
    ServerLinkOf(c).SendPacket(privateChat ? 246 : 248, p);
    SoundsOf(c).PlayEventSound(EventSound::CaretRet, window);
}

// Transfers are driven by requests. Sub 0 is the server asking for a piece of an upload, sub 2
// delivers a piece of a download, and sub 10 ends a transfer with a refusal. Both directions
// compare the id with the one in progress, so answers to a cancelled or closed transfer are
// ignored.
void hvComposer::HandlePictureTransfer(hvLinks& c, hvDataGet& data)
{
    const int sub = data.ReadByte();
    if (sub == 0) {
        const QByteArray id = data.ReadStringA8();
        const qint32 offset = data.ReadInt();
        if (OriginalId.size() != 16 || id != OriginalId || offset < 0)
            return;
        TfSendImageProgress* progress = fSendImageProgress.Get();
        const qint64 length = OriginalData.size();
        // An offset at or past the end means the server has everything. Only the data is released:
        // SendPicture still needs OriginalId for the message. A repeated request then meets a
        // length of 0 and ends here again.
        if (offset >= length) {
            OriginalData.clear();
            if (progress)
                progress->Finish(true);
            return;
        }
        if (progress)
            progress->SetProgress(offset, length);
        QByteArray piece;
        AppendStringA8(piece, id);
        AppendInt(piece, offset);
        AppendStringA24(piece, OriginalData.mid(offset, int(qMin<qint64>(kPictureChunk, length - offset))));
        sendPacket199(c, 1, piece);
    } else if (sub == 2) {
        const QByteArray key = data.ReadStringA8();
        const qint64 total = data.ReadInt();
        const qint64 offset = data.ReadInt();
        const QByteArray piece = data.ReadStringA24();
        if (ClickedOriginalId.size() != 16 || key != ClickedOriginalId)
            return;
        // Pieces are accepted only in sequence and within the announced total, and all of this is
        // checked before the buffer is resized or written. With 131072 of 200000 bytes received, a
        // piece of 70000 is dropped because it would end at 201072.
        if (offset != OriginalReceived || total > kMaxOriginalDownload || total < 0 || OriginalReceived < 0
            || OriginalReceived + piece.size() > total)
            return;
        if (OriginalDownload.size() != total)
            OriginalDownload.resize(int(total));
        std::copy(piece.cbegin(), piece.cend(), OriginalDownload.begin() + OriginalReceived);
        OriginalReceived += piece.size();
        if (OriginalReceived == OriginalDownload.size()) {
            const QString hex = QString::fromLatin1(BinToHex16(key));
            // The file has to be in the cache before the viewer starts, because the viewer is
            // given its path there.
            StoreCachedFile(OriginalDownload, hex.toLatin1(), QStringLiteral("jpg"));
            if (fSendImageProgress.Made())
                fSendImageProgress->Finish(true);
            CompanionProgramsOf(c).RunImageViewer(CacheFolder() + hex + QStringLiteral(".jpg"));
            return;
        }
        if (fSendImageProgress.Made())
            fSendImageProgress->SetProgress(OriginalReceived, OriginalDownload.size());
        QByteArray next;
        AppendStringA8(next, key);
        // The number of bytes received is also the offset of the next piece. It fits 32 bits, as
        // the total is capped by kMaxOriginalDownload.
        AppendInt(next, qint32(OriginalReceived));
        sendPacket199(c, 4, next);
    } else if (sub == 10) {
        data.ReadStringA8();
        if (fSendImageProgress.Made())
            fSendImageProgress->Finish(false);
        // Shown from the event loop, one at a time: a burst of refusals never stops the reading.
        ConnectionOf(c).ServerBoxes().Show(QStringLiteral("picture"), LanguageTextsOf(c).GetLangString(QStringLiteral("Messages"), 28),
                                              mbIconInformation, mbButtonsOK);
    }
}

// Expects ClickedOriginalId to hold the wanted key. Each way out empties it, so it has to be set
// again before the next call.
void hvComposer::OpenOriginalPicture(hvLinks& c, QWidget* owner)
{
    FormFactsOf(c).TraceCheckpoint(checkpoint::OpenOriginalPicture);
    if (ClickedOriginalId.size() != 16) {
        ClickedOriginalId.clear();
        return;
    }
    const QByteArray hex = BinToHex16(ClickedOriginalId);
    if (IsFileCached(hex, QStringLiteral("jpg"))) {
        CompanionProgramsOf(c).RunImageViewer(CacheFolder() + QString::fromLatin1(hex) + QStringLiteral(".jpg"));
        ClickedOriginalId.clear();
        return;
    }
    // Reset before asking, since the first piece is accepted only if its offset equals
    // OriginalReceived.
    OriginalReceived = 0;
    OriginalDownload.clear();
    QByteArray ask;
    AppendStringA8(ask, ClickedOriginalId);
    AppendInt(ask, 0);
    sendPacket199(c, 4, ask);
    pictureProgress(c)->Execute(owner ? owner : &FormWindowOf(c), false);
    // Cleared only after the progress window has ended, because HandlePictureTransfer needs the id
    // while pieces arrive. Afterwards any late piece is ignored, and the buffer is released.
    ClickedOriginalId.clear();
    OriginalDownload.clear();
}
