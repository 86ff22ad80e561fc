#include "client/parts/FormFacts.h"

#include "client/parts/MainForm.h"

QString CurrentDataFolder()
{
    if (!MainFormWindow() || formFacts().DataFolder.isEmpty())
        return QString();
    QString folder = formFacts().DataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

double CurrentScreenScale()
{
    return MainFormWindow() ? formFacts().ScreenScale : 1.0;
}

int ScaledPixels(int designPixels)
{
    return int(designPixels * CurrentScreenScale());
}
