#include "client/foundation/TfAddState.h"

TfAddState* fAddState = nullptr;

TfAddState::TfAddState(QWidget* parent) : QDialog(parent) {}

TfAddState::~TfAddState()
{
    if (fAddState == this)
        fAddState = nullptr;
}
