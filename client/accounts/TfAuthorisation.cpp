#include "client/accounts/TfAuthorisation.h"

TfAuthorisation* fAuthorisation = nullptr;

TfAuthorisation::TfAuthorisation(QWidget* parent) : QDialog(parent) {}

TfAuthorisation::~TfAuthorisation()
{
    if (fAuthorisation == this)
        fAuthorisation = nullptr;
}
