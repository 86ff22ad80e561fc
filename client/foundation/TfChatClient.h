#pragma once
#include <QMainWindow>

#include "client/accounts/AccountsPart.h"
#include "client/admin/AdminPart.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/media/MediaPart.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/ProtocolPart.h"
#include "client/shell/ShellPart.h"
#include "client/transfer/TransferPart.h"

// The main form: the hub every subsystem hangs off. Its state and methods live in the part
// classes, one per subsystem folder; this class only joins them to the window.
class TfChatClient : public QMainWindow,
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
};

extern TfChatClient* fChatClient;
