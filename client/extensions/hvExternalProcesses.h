#pragma once
#include <QString>
#include <QStringList>

#include <array>

class QProcess;
class QWidget;

// The companion programs the client starts from its program folder: the history viewer and the
// image viewer. The client never waits for them; a program that cannot be started is simply not
// there. At most 100 run at once, as slots that free themselves when their program ends.
class hvExternalProcesses {
public:
    static constexpr int kSlots = 100;
    static constexpr const char* kHistoryViewer = "halvenor-history-viewer";
    static constexpr const char* kImageViewer = "halvenor-image-viewer";

    void Init();
    ~hvExternalProcesses() { Cleanup(); }
    // Source: a user name gives that user; else a window name beginning with ";" the events, one
    // beginning with "&" the private chat's file-safe name, any other the channel's; all empty none.
    bool RunHistoryViewer(const QString& windowName, const QString& fileName, QWidget* owner, const QString& userName);
    bool RunImageViewer(const QString& picturePath, QWidget* owner);
    // Asks every started program to end (at exit).
    void Cleanup();
    int RunningCount() const;

    // The arguments after the program path. The first, "-halvenor", stands where the programs'
    // command line historically held the program path; they skip it.
    static QStringList HistoryViewerArguments(const QString& historyFolder, const QString& language,
                                              const QString& windowName, const QString& fileName,
                                              const QString& userName, int monitor);
    static QStringList ImageViewerArguments(const QString& picturePath, const QString& language, int monitor);

    // Where the programs are looked for, and the texts the command lines carry; set by the main form.
    QString ProgramFolder;
    QString HistoryFolder;
    QString LanguageName;

private:
    bool start(const QString& program, const QStringList& arguments);
    std::array<QProcess*, kSlots> slots_{};
};

extern hvExternalProcesses ExternalProcesses;
