#include "client/foundation/TfAbout.h"

TfAbout* fAbout = nullptr;

TfAbout::TfAbout(QWidget* parent) : QDialog(parent) {}

TfAbout::~TfAbout()
{
    if (fAbout == this)
        fAbout = nullptr;
}
