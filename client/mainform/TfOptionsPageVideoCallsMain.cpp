// The settings dialog's page "Audio and video calls": the call switches and the video format.
#include "client/mainform/OptionsPageBuilder.h"

#include "client/media/TfVideoFormat.h"

void TfOptions::BuildVideoCallsMainPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgVideoCallsMain);
    QGroupBox* g = b.Group(Pages[pgVideoCallsMain], "gbVideoCallsMainSettings", l);
    b.Check(g, "cbVideoCallsRequestOnTop");
    b.Check(g, "cbVideoCallsDefaultAudioOnly");
    QPushButton* format = b.Button(Pages[pgVideoCallsMain], "btVideoCallsSetFormat", l);
    connect(format, &QPushButton::clicked, this, [this] {
        if (!fVideoFormat.Get())
            return;
        fVideoFormat->close();
        fVideoFormat->exec();
    });
    l->addStretch();
}
