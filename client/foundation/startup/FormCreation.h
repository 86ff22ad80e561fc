#pragma once
#include <QList>

class QWidget;

// The forms after the main form, created in their fixed order (the main form comes first and is
// created by the program entry itself). All of them live until the program ends.
void CreateOtherForms();
// Destroys the forms that CreateOtherForms made, the last created first.
void DestroyOtherForms();
// The forms created so far, in creation order (the main form not included).
QList<QWidget*> CreatedForms();
