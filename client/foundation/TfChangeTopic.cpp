#include "client/foundation/TfChangeTopic.h"

TfChangeTopic* fChangeTopic = nullptr;

TfChangeTopic::TfChangeTopic(QWidget* parent) : QDialog(parent) {}

TfChangeTopic::~TfChangeTopic()
{
    if (fChangeTopic == this)
        fChangeTopic = nullptr;
}
