#include "client/foundation/TfAddUserObject.h"

TfAddUserObject* fAddUserObject = nullptr;

TfAddUserObject::TfAddUserObject(QWidget* parent) : QDialog(parent) {}

TfAddUserObject::~TfAddUserObject()
{
    if (fAddUserObject == this)
        fAddUserObject = nullptr;
}
