#pragma once
#include <QMainWindow>

#include "client/accounts/AccountsPart.h"
#include "client/admin/AdminPart.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/startup/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/media/MediaPart.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/ProtocolPart.h"
#include "client/shell/ShellPart.h"
#include "client/transfer/TransferPart.h"
#include "platform/WindowMessages.h"

// The main form: the hub every subsystem hangs off. Its state and methods live in the part
// classes, one per subsystem folder; this class only joins them to the window.
//
// Construction only builds the window (the designed form and the constructor's resets); the
// numbered start-up stages run from FormCreate(), which the program entry calls. A test can
// therefore construct a TfChatClient on its own, point its folders (ProgramFolder, DataFolder,
// HistoryFolder ...) at a QTemporaryDir and drive any method; or set ProcessParameters,
// HALVENOR_PROGRAM_FOLDER and XDG_DATA_HOME and call FormCreate() for the real start-up.
class TfChatClient : public QMainWindow,
                     public hvMessageWindow,
                     public FoundationPart,
                     public ProtocolPart,
                     public AccountsPart,
                     public LanguagePart,
                     public ShellPart,
                     public ChatPart,
                     public ContactsPart,
                     public MessagesPart,
                     public TransferPart,
                     public MediaPart,
                     public AdminPart,
                     public ExtensionsPart {
    Q_OBJECT
public:
    explicit TfChatClient(QWidget* parent = nullptr);
    ~TfChatClient() override;

    // The message map: posted and sent window messages, and copy data from other programs.
    void WndProc(TMessage& message) override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

extern TfChatClient* fChatClient;
