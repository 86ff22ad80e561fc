#pragma once
#include <QImage>
#include <QString>

// The skin's pictures read and decoded on a second thread while the start does its other work.
// A start reads nearly every picture of the skin it shows, hundreds of small files; from the
// moment the skin's name is known, a worker walks its folder and decodes each picture, and the
// skin's loader takes what is ready instead of reading it again. A picture the loader asks for
// before the worker has reached it is read by the loader itself (the worker then leaves it); one
// the worker is decoding at that moment is waited for. A picture is handed out once; asked for
// again, it is read again. Only pictures whose bytes plainly are
// one format are kept (what any reader makes of them); anything else is left to the loader.
//
// A skin folder may come with its pictures already decoded: a pack beside it (PackPathOf), made
// when the program was built (WritePack). The start then takes the walk's names and the pictures
// from the pack, on any number of processors, and reads from the disk only what has changed
// since: a folder whose names are not the ones the pack saw is left to the disk, and a picture is
// handed out only while its file is still the one the pack was made from. Times of change decide
// it when they are the pack's; an installed or copied skin has its own times, and then a folder's
// names and a file's size and bytes (their checksum) decide. While the start runs, that is asked of the files afterwards (HandedOutStillMatch), all
// at once, once the first window has shown: a skin's hundreds of files asked one by one are a
// good part of the start. A pack that cannot be read whole and sound is not used.
namespace SkinPrefetch {

// Starts reading the pictures under skinFolder (a path ending in '/'). A folder that is not
// there (an archive skin) gives nothing to take, nor does a start that may run on one processor
// only. Ends an earlier prefetch first.
void Start(const QString& skinFolder);
// The decoded picture of the file at path when the prefetch has it: true, and image set. False
// when the prefetch holds nothing for that path; the caller reads the file itself.
bool Take(const QString& path, QImage& image);
// What the worker's walk of the skin's folder saw at path, without asking the file system again:
// a skin asks whether hundreds of files are there, most of them in folders the walk has read
// whole. Unknown when the walk has not read that folder (yet), or the name is a link, a kind it
// could not tell, or there only in another case (the caller looks at the disk itself).
enum class Seen { Unknown, File, Folder, Missing };
Seen Lookup(const QString& path);
// Asks the file of each picture a pack handed out while the start ran whether it is still what
// the pack was made from; each is asked once. False when any is not: the skin is then to be loaded
// again, and pictures handed out after the start are asked about before they are.
bool HandedOutStillMatch();
// Waits until the worker has decoded every picture it was going to, at most timeoutMs; false
// when it had not by then. What it holds stays to be taken.
bool WaitForWorker(int timeoutMs);
// Ends the prefetch: the worker stops at the next file and what it held is let go. A pack's
// pictures are still handed out after it (the buttons' looks shown later), each while its file is
// what the pack was made from, until the next Start; what its folders held no longer answers
// Lookup. Pictures handed out from a pack keep it open until the last of them goes.
void Finish();

// The pack of the skin folder skinFolder (a path ending in '/'): a file beside the folder.
QString PackPathOf(const QString& skinFolder);
// Walks skinFolder as the start does and writes its pack, with every picture the start would
// decode and the main-panel buttons' disabled looks. False, with error set, when it could not be written.
bool WritePack(const QString& skinFolder, QString* error = nullptr);

}  // namespace SkinPrefetch
