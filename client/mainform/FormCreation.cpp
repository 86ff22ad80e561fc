#include "client/mainform/FormCreation.h"
#include "client/parts/Links.h"
#include "client/foundation/dialogs/OnDemandForm.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MainForm.h"

namespace {

// A window built after the start-up steps takes up what those steps gave the windows of the start.
void catchUpLateForm(QWidget* form, const char* className)
{
    if (MainFormWindow())
        hvLinks::OfMainForm()->formFacts().TakeUpStartedState(form, className);
}

}  // namespace

void CreateOtherForms()
{
    // Every window is declared here; each is built when first used (the first-start dialog when
    // there is no server to connect to, the login dialog when the server asks for a login, the
    // others when the user opens them or a server reply needs them).
    FormsOnDemand::Begin(&catchUpLateForm);
}

void DestroyOtherForms()
{
    FormsOnDemand::End();
}

QList<QWidget*> CreatedForms()
{
    return FormsOnDemand::Made();
}
