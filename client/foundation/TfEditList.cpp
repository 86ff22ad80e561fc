#include "client/foundation/TfEditList.h"

TfEditList* fEditList = nullptr;

TfEditList::TfEditList(QWidget* parent) : QDialog(parent) {}

TfEditList::~TfEditList()
{
    if (fEditList == this)
        fEditList = nullptr;
}
