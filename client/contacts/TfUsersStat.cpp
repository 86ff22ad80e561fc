#include "client/contacts/TfUsersStat.h"

TfUsersStat* fUsersStat = nullptr;

TfUsersStat::TfUsersStat(QWidget* parent) : QWidget(parent) {}

TfUsersStat::~TfUsersStat()
{
    if (fUsersStat == this)
        fUsersStat = nullptr;
}

void TfUsersStat::ApplyLanguage()
{
    // Waits for the form's controls.
}
