#pragma once

// The companion programs as the user lists and the chat views start them. The extensions part implements it; code
// that needs nothing more includes this header and not the part's.

#include <QString>

class hvCompanionPrograms {
public:
    // Starts the history viewer for an account, optionally on a source, on that screen.
    virtual void RunHistoryViewer(const QString& windowName, const QString& fileName, const QString& userName) = 0;
    // Shows a picture in the image viewer.
    virtual void RunImageViewer(const QString& picturePath) = 0;
    // The update check the user asked for (the About box's button).
    virtual void StartManualUpdateCheck() = 0;

protected:
    ~hvCompanionPrograms() = default;
};

// What links.companionPrograms() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvCompanionPrograms& CompanionProgramsOf(const hvLinks& links);
