#pragma once
#include <QMainWindow>
#include <memory>

#include "client/parts/Links.h"
#include "platform/WindowMessages.h"

class ServerCommandTable;
class FormLanguageHost;
class ProtocolPart;
class ShellPart;

// The form's part set (client/parts/PartLinks.h), owned apart so that it stands before the form's
// links are made and so that only the form's making sees the wiring, not every file that names the
// form.
struct hvPartSetOwner {
    hvPartSetOwner();
    ~hvPartSetOwner();
    hvPartSetOwner(const hvPartSetOwner&) = delete;
    hvPartSetOwner& operator=(const hvPartSetOwner&) = delete;
    hvPartSet* const partSet_;
};

// The main form: the window every subsystem hangs off. It owns one object of each part (one per
// subsystem folder), made in the order below and destroyed in the reverse order, and joins them
// to the window; the parts reach each other through their links, never through this class.
// This header names the parts only: a file that uses a part includes that part's header.
//
// Construction only builds the window (the designed form and the constructor's resets); the
// numbered start-up stages run from FormCreate(), which the program entry calls. A test can
// therefore construct a TfChatClient on its own, point its folders (ProgramFolder, DataFolder,
// HistoryFolder ...) at a QTemporaryDir and drive any method; or set ProcessParameters,
// HALVENOR_PROGRAM_FOLDER and XDG_DATA_HOME and call FormCreate() for the real start-up.
class TfChatClient : public QMainWindow, public hvMessageWindow, private hvPartSetOwner, public hvLinks {
    Q_OBJECT
public:
    explicit TfChatClient(QWidget* parent = nullptr);
    ~TfChatClient() override;

    // The message map: posted and sent window messages, and copy data from other programs.
    void WndProc(TMessage& message) override;

    // The parts (each sub-part also through the links: chatPart(), connectionPart() ...).
    ProtocolPart& protocolPart() const { return *protocol_; }
    ShellPart& shellPart() const { return *shell_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Filled as each part is made: a part's links point here from its construction on.
    hvPartSet& links_ = *partSet_;
    std::unique_ptr<FoundationPart> foundation_;
    std::unique_ptr<ProtocolPart> protocol_;
    std::unique_ptr<AccountsPart> accounts_;
    std::unique_ptr<LoginPart> login_;
    std::unique_ptr<LanguagePart> language_;
    std::unique_ptr<ShellPart> shell_;
    std::unique_ptr<ChatPart> chat_;
    std::unique_ptr<ContactsPart> contacts_;
    std::unique_ptr<MessagesPart> messages_;
    std::unique_ptr<TransferPart> transfer_;
    std::unique_ptr<MediaPart> media_;
    std::unique_ptr<AdminPart> admin_;
    std::unique_ptr<ExtensionsPart> extensions_;
    // The form's side of the language part.
    std::unique_ptr<FormLanguageHost> languageHost_;
    // The command table the session's dispatcher asks for handlers.
    std::unique_ptr<ServerCommandTable> serverCommands_;
};

extern TfChatClient* fChatClient;
