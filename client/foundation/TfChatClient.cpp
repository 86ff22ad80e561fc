#include "client/foundation/TfChatClient.h"

TfChatClient* fChatClient = nullptr;

TfChatClient::TfChatClient(QWidget* parent) : QMainWindow(parent) {}

TfChatClient::~TfChatClient() = default;
