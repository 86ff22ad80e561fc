/*
 * Answers for the data folder and screen scale come from the registered main form, with a fallback
 * for each while there is none.
 */
#include "client/parts/FormFacts.h"

#include "client/parts/MainForm.h"
#include "client/parts/Links.h"

QString CurrentDataFolder()
{
    const hvLinks* form = hvLinks::OfMainForm();
    if (!form || form->formFacts().DataFolder.isEmpty())
        return QString();
    QString folder = form->formFacts().DataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

double CurrentScreenScale()
{
    const hvLinks* form = hvLinks::OfMainForm();
    return form ? form->formFacts().ScreenScale : 1.0;
}

int ScaledPixels(int designPixels)
{
    // At a scale of 1.25, 15 design pixels give 18.75 and so 18.
    return int(designPixels * CurrentScreenScale());
}
