// The default graphic packs: one zip archive per pack, each picture drawn from the shared glyphs.
#include "ArtPainter.h"
#include "Generators.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainterPath>

#include <tuple>

#include <minizip/zip.h>
#include <zlib.h>

using namespace art;

namespace {

// Entries are kept until the archive is closed: a later picture of a name replaces the earlier
// one, and each is deflated only when that makes it smaller, as zip tools do.
struct PackWriter {
    // Set by open() and read by close(), so the archive appears on disk only when close() runs.
    QString path;
    // UTF-8 entry name and encoded picture bytes. The list order is the order in which close()
    // writes the entries.
    QList<std::pair<QByteArray, QByteArray>> entries;

    // Only removes an older archive and resets the writer; it creates nothing and its result is
    // true in every case. A folder that cannot be written to shows up in close(), which is where
    // the archive is really created.
    bool open(const QString& archivePath)
    {
        QFile::remove(archivePath);
        path = archivePath;
        entries.clear();
        return true;
    }
    // Encodes the picture in memory, then stores it under its name. The format string goes to Qt
    // as the encoder's name and also selects the pixel layout, so "bmp" has to be spelled in lower
    // case to match the test below.
    void add(const QString& entry, const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // BMP entries drop the alpha channel, so such a picture needs an opaque ground before it
        // comes here. The other formats keep ARGB, which the icons need for their clear
        // surroundings.
        const QImage img = QByteArray(format) == "bmp" ? image.convertToFormat(QImage::Format_RGB32)
                                                         : image.convertToFormat(QImage::Format_ARGB32);
        img.save(&buffer, format);
        const QByteArray name = entry.toUtf8();
        for (auto& e : entries) {
            // Names are compared byte by byte, so a difference in case makes a second entry. A
            // replaced picture keeps the place of the first one in the list.
            if (e.first == name) {
                e.second = bytes;
                return;
            }
        }
        entries.append({name, bytes});
    }
    // Tries the compression out and throws the result away; minizip compresses again when the
    // entry is written. With 100 bytes of data a zlib result of 105 counts as 99 and is deflated,
    // while 106 counts as 100 and the entry is stored. Empty data is stored too, because any
    // result is larger than nothing.
    static bool deflates(const QByteArray& data)
    {
        // Holds the buffer's capacity going into compress2 and the real length coming out.
        // compressBound gives the worst case, so incompressible data still fits, and the length is
        // compared only after compress2 has succeeded.
        uLongf packed = compressBound(uLong(data.size()));
        QByteArray out(qsizetype(packed), Qt::Uninitialized);
        // The zlib wrapper adds six bytes a zip entry does not have.
        return compress2(reinterpret_cast<Bytef*>(out.data()), &packed, reinterpret_cast<const Bytef*>(data.constData()),
                         uLong(data.size()), Z_BEST_COMPRESSION) == Z_OK
            && qsizetype(packed) - 6 < data.size();
    }
    // Writes the kept entries in one go and reports whether every step worked. When the archive
    // cannot be created it returns before the entries are cleared; the next open() clears them.
    bool close()
    {
        zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        if (!z)
            return false;
        bool ok = true;
        for (const auto& [name, data] : entries) {
            // A zeroed info carries no current time, so the entry's header does not change from
            // one run to the next.
            zip_fileinfo info {};
            // The chain stops at the first failing step, and the remaining entries are then passed
            // over while the loop runs out. Negative window bits ask for raw deflate without the
            // zlib wrapper, as zip entries need. The flag 0x0800 marks the names as UTF-8, without
            // which the Cyrillic letter in the RemoteControl names could be read wrongly.
            ok = ok
                 && zipOpenNewFileInZip4_64(z, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                            deflates(data) ? Z_DEFLATED : 0, Z_BEST_COMPRESSION, 0, -MAX_WBITS, 8,
                                            Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0x0800, 0)
                        == ZIP_OK
                 && zipWriteInFileInZip(z, data.constData(), unsigned(data.size())) == ZIP_OK
                 && zipCloseFileInZip(z) == ZIP_OK;
        }
        // zipClose stands before "&& ok" on purpose: it must run after a failed entry too, to
        // release the handle. Swapping the operands would skip it in exactly that case.
        ok = zipClose(z, nullptr) == ZIP_OK && ok;
        entries.clear();
        return ok;
    }
};

// Draws one glyph over the full square on a clear ground. A default QColor is invalid, so leaving
// out the badge argument means no dot.
QImage icon(int size, const QString& glyphName, QColor colour, QColor badge = QColor())
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    glyph(p, glyphName, QRectF(0, 0, size, size), colour);
    if (badge.isValid()) {
        p.setRenderHint(QPainter::Antialiasing);
        // The white ring grows with the icon: 1 pixel at 16, 1.5 at 24 and 2 at 32. The dot's fill
        // ends at 0.76 + 0.22 = 0.98 of the size, just inside the lower right corner.
        p.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        p.setBrush(badge);
        p.drawEllipse(QPointF(size * 0.76, size * 0.76), size * 0.22, size * 0.22);
    }
    return img;
}

// A speech bubble laid out on a grid of 16 units, so one set of numbers serves any size. An
// invalid mark colour leaves out the three dots and gives a plain bubble.
QImage bubble(int size, QColor colour, QColor mark)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), size / 16.0));
    p.setBrush(colour);
    const double u = size / 16.0;
    QPainterPath b;
    b.addRoundedRect(QRectF(1 * u, 1.5 * u, 14 * u, 10.5 * u), 3 * u, 3 * u);
    QPainterPath tail;
    tail.moveTo(4 * u, 11 * u);
    tail.lineTo(3.5 * u, 15 * u);
    tail.lineTo(8 * u, 11.5 * u);
    // Body and tail are united into one outline first. Drawn as two shapes, the darker pen would
    // leave a line across the place where they meet.
    p.drawPath(b.united(tail));
    if (mark.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        // The dots sit at 4.5, 8 and 11.5 units, symmetrical about the middle of the 16, and at
        // 6.75, which is half-way down the body (1.5 + 10.5 / 2).
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF((4.5 + 3.5 * i) * u, 6.75 * u), 1.2 * u, 1.2 * u);
    }
    return img;
}

// The icon of a presence state's mode: what the state switches off (sounds, important
// messages, tray pop-ups), each drawn as its sign struck through; a state that switches all three
// off shows the do-not-disturb sign. None of them is a round dot, which a menu would show as the
// chosen item.
QImage stateModeIcon(int size, bool soundsOff, bool importantOff, bool popupsOff)
{
    const Palette& pal = palette();
    const QColor off(0xc0, 0x39, 0x2b);
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 16.0;
    // This case returns early, so the code below has at most two signs to place. With no flag set
    // the list stays empty and only the stroke is drawn.
    if (soundsOff && importantOff && popupsOff) {
        p.setPen(Qt::NoPen);
        p.setBrush(off);
        p.drawEllipse(QRectF(1.5 * u, 1.5 * u, 13 * u, 13 * u));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4 * u, 6.8 * u, 8 * u, 2.4 * u), 0.8 * u, 0.8 * u);
        return img;
    }
    QStringList signs;
    if (soundsOff)
        signs << QStringLiteral("speaker");
    if (importantOff)
        signs << QStringLiteral("importance");
    if (popupsOff)
        signs << QStringLiteral("mail");
    // One sign fills the icon, two share it side by side; one stroke strikes them all.
    const double w = signs.size() == 1 ? 14.0 : 8.5;
    // A single sign covers 1 to 15 units both ways. Two signs of 8.5 start at 1 and 7.5 and end at
    // 9.5 and 16, overlapping by 2 units so that each stays legible at 16 pixels; vertically they
    // run from 3.75 to 12.25.
    for (int i = 0; i < signs.size(); ++i)
        glyph(p, signs[i], QRectF((1 + i * 6.5) * u, (8 - w / 2) * u, w * u, w * u), pal.text);
    // Drawn last so that it lies over the signs. The lower limit of 1.5 pixels takes effect only
    // for icons under 12 pixels.
    p.setPen(QPen(off, qMax(1.5, 2 * u), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2 * u, 14 * u), QPointF(14 * u, 2 * u));
    return img;
}

// A button face of a tool strip in three looks.
QImage toolButton(int size, const QString& glyphName, int look)
{
    const Palette& pal = palette();
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Look 0 is at rest and has no face, 1 is under the mouse and 2 is pressed. The half-pixel
    // inset puts the one-pixel outline on whole pixels, which keeps its straight parts sharp.
    if (look > 0) {
        p.setPen(QPen(pal.accent, 1));
        p.setBrush(look == 1 ? QColor(0xe8, 0xf0, 0xfe) : QColor(0xcf, 0xdf, 0xfb));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.2, size * 0.2);
    }
    // At 24 pixels the margin is 4.32 and the glyph 15.36 wide. The pressed look moves the glyph
    // down by one pixel, so the button seems to give way.
    const double pad = size * 0.18;
    glyph(p, glyphName, QRectF(pad, pad + (look == 2 ? 1 : 0), size - 2 * pad, size - 2 * pad), look ? pal.accent.darker(130) : pal.text);
    return img;
}

}  // namespace

// Builds the archives one after another, each in its own block with its own writer. Once a pack
// fails, ok stays false and short-circuits every later open() and close(): the remaining pictures
// are still drawn into memory, but their archives are neither removed nor written.
bool GenerateGraphicPacks(const QString& folder)
{
    // Creates missing parent folders as well and accepts a folder that is already there. The
    // result is not needed here, since a folder that is still missing makes the first close()
    // fail.
    QDir().mkpath(folder);
    const Palette& pal = palette();
    // Shared by the UserList and UserIcons packs, so a person or group has the same colour in the
    // small list icons and in the 48-pixel pictures.
    const QColor male(0x3d, 0x7e, 0xdb), female(0xd9, 0x4f, 0x8c), grey(0x8a, 0x93, 0xa2), gold(0xe0, 0xa1, 0x2e);
    bool ok = true;

    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("UserList.zip"));
        for (int s : {16, 24, 32}) {
            const QString n = QString::number(s);
            w.add(QStringLiteral("Male") + n + QStringLiteral(".ico"), icon(s, QStringLiteral("person"), male), "ico");
            w.add(QStringLiteral("Female") + n + QStringLiteral(".ico"), icon(s, QStringLiteral("female"), female), "ico");
            w.add(QStringLiteral("User") + n + QStringLiteral(".ico"), icon(s, QStringLiteral("person"), grey), "ico");
            // A copy, so that grey stays opaque for the UserIcons pack further down. Alpha 110 of
            // 255 leaves the figure at about 43 percent.
            QColor faded = grey;
            faded.setAlpha(110);
            w.add(QStringLiteral("UserHidden") + n + QStringLiteral(".ico"), icon(s, QStringLiteral("person"), faded), "ico");
            w.add(QStringLiteral("Group") + n + QStringLiteral(".ico"), icon(s, QStringLiteral("group"), gold), "ico");
        }
        w.add(QStringLiteral("pm_SendMessage.ico"), icon(16, QStringLiteral("mail"), pal.text), "ico");
        w.add(QStringLiteral("pm_SendFile.ico"), icon(16, QStringLiteral("clip"), pal.text), "ico");
        w.add(QStringLiteral("pm_VideoCall.ico"), icon(16, QStringLiteral("camera"), pal.text), "ico");
        w.add(QStringLiteral("pm_Desktop.ico"), icon(16, QStringLiteral("desktop"), pal.text), "ico");
        ok = ok && w.close();
    }
    {
        // The state menu's mode icons, by what a state switches off: 0 sounds, 1 important
        // messages, 2 tray pop-ups, 3 both of the last two, 4 sounds and pop-ups, 5 sounds and
        // important messages, 6 all three.
        const bool modes[7][3] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, true, true},
                                  {true, false, true},  {true, true, false},  {true, true, true}};
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("StateIcons.zip"));
        // The row of the table becomes the second number of the name, so reordering rows changes
        // what a file shows: "24_3.ico" is row 3, important messages and pop-ups. Sizes and rows
        // together give 21 icons.
        for (int s : {16, 24, 32})
            for (int i = 0; i < 7; ++i)
                w.add(QStringLiteral("%1_%2.ico").arg(s).arg(i), stateModeIcon(s, modes[i][0], modes[i][1], modes[i][2]), "ico");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("TrayIcons.zip"));
        const QColor online[7] = {QColor(0x2e, 0x8b, 0xfd), QColor(0x2e, 0xb8, 0x5c), QColor(0x39, 0xa8, 0xe0),
                                  QColor(0x7a, 0x5c, 0xe0), QColor(0x24, 0x33, 0x52), QColor(0x16, 0x9c, 0x8a),
                                  QColor(0xd9, 0x4f, 0x8c)};
        // File numbers start at 1 while the arrays start at 0, here and in the three loops below,
        // so online[0] becomes "State1_1.ico".
        for (int i = 0; i < 7; ++i)
            w.add(QStringLiteral("State1_%1.ico").arg(i + 1), bubble(32, online[i], Qt::white), "ico");
        const QColor offline[5] = {QColor(0xa4, 0xab, 0xb8), QColor(0x8a, 0x93, 0xa2), QColor(0xc3, 0xc8, 0xd0),
                                   QColor(0x6d, 0x75, 0x84), QColor(0xb0, 0xa4, 0x98)};
        // The invalid mark leaves out the dots, so these bubbles differ from the State1 ones in
        // shape as well as in colour.
        for (int i = 0; i < 5; ++i)
            w.add(QStringLiteral("State2_%1.ico").arg(i + 1), bubble(32, offline[i], QColor()), "ico");
        const QColor unread[3] = {QColor(0xf2, 0xb1, 0x2b), QColor(0xe0, 0x7a, 0x2e), QColor(0x2e, 0xb8, 0x5c)};
        for (int i = 0; i < 3; ++i)
            w.add(QStringLiteral("State3_%1.ico").arg(i + 1), bubble(32, unread[i], Qt::white), "ico");
        const QColor priv[3] = {QColor(0xd6, 0x3b, 0x3b), QColor(0xd9, 0x4f, 0x8c), QColor(0x7a, 0x5c, 0xe0)};
        for (int i = 0; i < 3; ++i)
            w.add(QStringLiteral("State4_%1.ico").arg(i + 1), icon(32, QStringLiteral("mail"), priv[i]), "ico");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("GroupsConfigure.zip"));
        const char* names[5][2] = {{"NewGroup", "folderGroup"}, {"NewUser", "person"}, {"Delete", "delete"}, {"Up", "up"}, {"Down", "down"}};
        // Each pair gives the entry's base name and its glyph. The same glyph is drawn twice, in
        // the darkened accent and in grey, so a button does not shift when it is disabled.
        for (const auto& n : names) {
            w.add(QLatin1String(n[0]) + QStringLiteral(".ico"), icon(16, QLatin1String(n[1]), pal.accent.darker(120)), "ico");
            w.add(QLatin1String(n[0]) + QStringLiteral("_disabled.ico"), icon(16, QLatin1String(n[1]), QColor(0xb8, 0xbe, 0xc8)), "ico");
        }
        ok = ok && w.close();
    }
    {
        // The image buttons of the administration panel: add, delete, edit, up and down under its
        // lists, and the small play button that tries a sound, each with its greyed form for a
        // disabled button.
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("ListButtons.zip"));
        const struct {
            const char* name;
            const char* glyph;
            int size;
        } names[] = {{"Add", "plus", 32}, {"Delete", "delete", 32}, {"Edit", "edit", 32},
                     {"Up", "up", 32},    {"Down", "down", 32},     {"Play", "play", 16}};
        // Both forms take the size from the table, which keeps a button and its greyed form
        // equally large; only "Play" is 16 pixels, the others are 32.
        for (const auto& n : names) {
            w.add(QLatin1String(n.name) + QStringLiteral(".ico"), icon(n.size, QLatin1String(n.glyph), pal.accent.darker(120)), "ico");
            w.add(QLatin1String(n.name) + QStringLiteral("_disabled.ico"),
                  icon(n.size, QLatin1String(n.glyph), QColor(0xb8, 0xbe, 0xc8)), "ico");
        }
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("Channels.zip"));
        w.add(QStringLiteral("FileDownload.ico"), icon(16, QStringLiteral("download"), pal.text), "ico");
        w.add(QStringLiteral("FilePlay.ico"), icon(16, QStringLiteral("play"), pal.text), "ico");
        w.add(QStringLiteral("FileSave.ico"), icon(16, QStringLiteral("save"), pal.text), "ico");
        w.add(QStringLiteral("FileShowInFolder.ico"), icon(16, QStringLiteral("folder"), pal.text), "ico");
        w.add(QStringLiteral("History.ico"), icon(16, QStringLiteral("history"), pal.text), "ico");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("Other.zip"));
        w.add(QStringLiteral("FileDownload32.ico"), icon(32, QStringLiteral("download"), pal.text), "ico");
        w.add(QStringLiteral("FileExecute32.ico"), icon(32, QStringLiteral("execute"), pal.text), "ico");
        w.add(QStringLiteral("FileOpenFolder32.ico"), icon(32, QStringLiteral("folder"), pal.text), "ico");
        w.add(QStringLiteral("FileSave32.ico"), icon(32, QStringLiteral("save"), pal.text), "ico");
        // A translucent dark plate under a white sign stays readable on light and dark pictures
        // alike. The sign is centred (14 + 36 + 14 = 64), and the inner block ends the painter
        // before the image is encoded.
        QImage mark = canvas(64, 64);
        {
            QPainter p(&mark);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 110));
            p.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
            glyph(p, QStringLiteral("fullscreen"), QRectF(14, 14, 36, 36), Qt::white);
        }
        w.add(QStringLiteral("PictureScaleWatermark.png"), mark, "png");
        w.add(QStringLiteral("DesktopStreamCursor.png"), icon(24, QStringLiteral("cursor"), Qt::black), "png");
        // The program's logo for the About box: the mark and the name on a clear ground, in the
        // box's proportions (1280 x 311), scaled down there with its alpha channel.
        QImage logo = canvas(1280, 311);
        {
            QPainter p(&logo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // The mark is as tall as the picture less 20 pixels above and below (20 + 271 + 20 =
            // 311). It ends at x = 311, so the text starting at 340 leaves a gap of 29.
            glyph(p, QStringLiteral("logo"), QRectF(40, 20, 271, 271), QColor());
            // No family is named, so the lettering depends on the default font of the machine that
            // runs the generator. Creating a font also needs a running QGuiApplication. The size
            // is in pixels, so the screen's resolution does not change it.
            QFont f;
            f.setPixelSize(170);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(0x2f, 0x6b, 0xe0));
            p.drawText(QRectF(340, 0, 920, 311), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Halvenor"));
        }
        w.add(QStringLiteral("Logo.png"), logo, "png");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("VideoConference.zip"));
        const QColor green(0x2e, 0xb8, 0x5c), red(0xd6, 0x3b, 0x3b);
        const char* icons[14][2] = {{"AcceptCall", "phone"},    {"AudioStart", "mic"},         {"AudioStop", "micOff"},
                                    {"ChangeCamera", "switch"}, {"DesktopStart", "desktop"},   {"DesktopStop", "desktopOff"},
                                    {"FullScreen", "fullscreen"}, {"Settings", "gear"},        {"VideoStart", "camera"},
                                    {"VideoStop", "cameraOff"}, {"Disconnect", "hangup"},      {"Devices", "devices"},
                                    {"SpeakerStart", "speaker"}, {"SpeakerStop", "speakerOff"}};
        for (const auto& n : icons) {
            const QString name = QLatin1String(n[0]);
            // The colour is chosen by entry name, not by glyph, so renaming either of these two
            // entries in the table turns its icon back to the plain text colour.
            const QColor c = name == QLatin1String("AcceptCall") ? green : name == QLatin1String("Disconnect") ? red : pal.text;
            w.add(name + QStringLiteral(".ico"), icon(32, QLatin1String(n[1]), c), "ico");
        }
        // Filled with an opaque colour because this picture is stored as BMP, which loses alpha in
        // add(). The sign is centred: 56 + 48 + 56 = 160 and 36 + 48 + 36 = 120.
        QImage noCam = canvas(160, 120, pal.frameDark);
        {
            QPainter p(&noCam);
            glyph(p, QStringLiteral("cameraOff"), QRectF(56, 36, 48, 48), pal.glyphDisabled);
        }
        w.add(QStringLiteral("NoCam.bmp"), noCam, "bmp");
        w.add(QStringLiteral("SpeakerBackground.png"), vgrad(64, 64, pal.frameDark2, pal.frameDark), "png");
        w.add(QStringLiteral("UserIcon.png"), icon(64, QStringLiteral("person"), pal.glyph), "png");
        w.add(QStringLiteral("UserListAudioStatus.png"), icon(16, QStringLiteral("speaker"), green), "png");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("UserIcons.zip"));
        w.add(QStringLiteral("Male.png"), icon(48, QStringLiteral("person"), male), "png");
        w.add(QStringLiteral("Female.png"), icon(48, QStringLiteral("female"), female), "png");
        w.add(QStringLiteral("User.png"), icon(48, QStringLiteral("person"), grey), "png");
        w.add(QStringLiteral("Group.png"), icon(48, QStringLiteral("group"), gold), "png");
        // The frames round the chosen gender on the log-in dialog: at rest, and under the mouse.
        for (const auto& [name, colour, pen] : {std::tuple{"GenderBorder_normal.png", QColor(0x2f, 0x6b, 0xe0), 2.0},
                                                std::tuple{"GenderBorder_over.png", QColor(0x5b, 0xa8, 0xff), 2.5}}) {
            QImage frame = canvas(56, 56);
            QPainter p(&frame);
            p.setRenderHint(QPainter::Antialiasing);
            // The pen is centred on the rectangle's line, so half of its width falls outside. At 4
            // pixels the stroke reaches from 1 to 55, at 5 pixels from 0.5 to 55.5, which still
            // fits the 56-pixel canvas.
            p.setPen(QPen(colour, pen * 2));
            // Without a fill the middle stays transparent, so a picture beneath the frame remains
            // visible.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(3, 3, 50, 50), 10, 10);
            // Finishes the drawing before add() converts and encodes the image.
            p.end();
            w.add(QLatin1String(name), frame, "png");
        }
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("SendMessage.zip"));
        const char* tools[3][2] = {{"AttachFile", "clip"}, {"Importance", "importance"}, {"InsertSmile", "smile"}};
        // The position in this array is also the look number given to toolButton, so the order has
        // to stay at rest, over, pressed.
        const char* looks[3] = {"_normal", "_over", "_pressed"};
        for (const auto& t : tools)
            for (int l = 0; l < 3; ++l)
                w.add(QLatin1String(t[0]) + QLatin1String(looks[l]) + QStringLiteral(".png"), toolButton(24, QLatin1String(t[1]), l), "png");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("BulletinBoard.zip"));
        w.add(QStringLiteral("Delete.png"), icon(16, QStringLiteral("delete"), QColor(0xd6, 0x3b, 0x3b)), "png");
        w.add(QStringLiteral("Edit.png"), icon(16, QStringLiteral("edit"), pal.text), "png");
        ok = ok && w.close();
    }
    {
        PackWriter w;
        ok = ok && w.open(folder + QStringLiteral("RemoteControl.zip"));
        const char* looks[3] = {"_normal", "_over", "_pressed"};
        // One pass per look writes the three buttons' pictures together, nine in all, with l
        // choosing both the name's suffix and the drawing.
        for (int l = 0; l < 3; ++l) {
            w.add(QStringLiteral("ConfigureButton") + QLatin1String(looks[l]) + QStringLiteral(".png"), toolButton(24, QStringLiteral("gear"), l), "png");
            w.add(QStringLiteral("WindowButton") + QLatin1String(looks[l]) + QStringLiteral(".png"), toolButton(24, QStringLiteral("window"), l), "png");
            // The close button's names begin with the Cyrillic capital Es, as the callers ask.
            w.add(QString(QChar(0x0421)) + QStringLiteral("loseButton") + QLatin1String(looks[l]) + QStringLiteral(".png"),
                  toolButton(24, QStringLiteral("close"), l), "png");
        }
        w.add(QStringLiteral("RequestIcon.png"), icon(32, QStringLiteral("request"), pal.accent), "png");
        ok = ok && w.close();
    }
    // True only when every archive was created, filled and closed.
    return ok;
}
