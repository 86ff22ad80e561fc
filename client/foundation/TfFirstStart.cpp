#include "client/foundation/TfFirstStart.h"

TfFirstStart* fFirstStart = nullptr;

TfFirstStart::TfFirstStart(QWidget* parent) : QDialog(parent) {}

TfFirstStart::~TfFirstStart()
{
    if (fFirstStart == this)
        fFirstStart = nullptr;
}
