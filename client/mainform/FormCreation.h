#pragma once
#include <QList>

class QWidget;

// The forms after the main form (the main form comes first and is created by the program entry
// itself). CreateOtherForms declares them all; each is built the first time something uses its
// global (client/foundation/dialogs/OnDemandForm.h), and then lives until the program ends.
void CreateOtherForms();
// Destroys the forms built since CreateOtherForms, the last built first, and sets their globals to
// null.
void DestroyOtherForms();
// The forms built so far, in the order they were built (the main form not included).
QList<QWidget*> CreatedForms();
