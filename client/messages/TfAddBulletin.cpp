#include "client/messages/TfAddBulletin.h"

TfAddBulletin* fAddBulletin = nullptr;

TfAddBulletin::TfAddBulletin(QWidget* parent) : QWidget(parent) {}

TfAddBulletin::~TfAddBulletin()
{
    if (fAddBulletin == this)
        fAddBulletin = nullptr;
}
