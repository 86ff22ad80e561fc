#include "client/messages/TfMessages.h"

TfMessages* fMessages = nullptr;

TfMessages::TfMessages(QWidget* parent) : QWidget(parent) {}

TfMessages::~TfMessages()
{
    if (fMessages == this)
        fMessages = nullptr;
}
