#pragma once
#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

// A folder that files named by outside input (a peer's file list, an attachment's name) are
// written into, held open by its descriptor. Every name is resolved by the kernel below that
// descriptor, in one step where the kernel can (openat2 with RESOLVE_BENEATH and no links), else by
// a walk of openat with O_NOFOLLOW from it: no link on the way or at the end is followed, and no
// ".." leads out, whatever a name says and whatever was put in the folder meanwhile. The folder
// itself is the user's choice and is opened as its path says, links included.
//
// Names are relative, with "/" between parts; a leading "/" is refused. Failures return -1 or
// false with errno set: ELOOP or ENOTDIR for a link on the way, EXDEV for a name that climbs out,
// ENOENT for a missing part, as the kernel reports them.
class ConfinedFolder {
public:
    ConfinedFolder() = default;
    ~ConfinedFolder();
    ConfinedFolder(const ConfinedFolder&) = delete;
    ConfinedFolder& operator=(const ConfinedFolder&) = delete;

    // Opens the folder (closing one held before); false when it is not a folder that can be opened.
    bool Open(const QString& folder);
    // Opens one level of a folder as the folder: the level is a single name and never a link,
    // whatever the folder above it is. Path() is then the folder, the level and "/".
    bool OpenLevel(const QString& folder, const QString& level);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    // The folder as it was opened, empty when none is held.
    const QString& Path() const { return path; }

    // Opens the name below the folder with open(2)'s flags (O_CLOEXEC is always added; mode only
    // counts with O_CREAT). A descriptor the caller closes, or -1.
    int OpenFile(const QString& name, int flags, mode_t mode = 0644) const;
    // The name's own entry (a link is described, not followed); false when it cannot be reached.
    bool Stat(const QString& name, struct stat& status) const;
    // Creates every folder of the name below the folder that does not exist yet ("a/b" makes a
    // and a/b); true when all of them stand as folders (not links) afterwards.
    bool MakeFolders(const QString& name) const;
    // Removes the file the name leads to (never a folder, never what a link points to).
    bool RemoveFile(const QString& name) const;
    // Renames a file to another name in the same folder, in one step: whatever stood under the
    // new name (a file, or a link, never followed) is replaced. EXDEV when the two names are in
    // different folders.
    bool RenameFile(const QString& from, const QString& to) const;

private:
    int descriptor = -1;
    QString path;
};

namespace testseams {

// Whether the kernel's one-step resolution below a folder may be used; a test answers false to
// run the walk that kernels without it get. Empty: used wherever the kernel has it.
using BeneathResolutionSeam = std::function<bool()>;
void SetBeneathResolutionSeam(BeneathResolutionSeam seam);

}  // namespace testseams
