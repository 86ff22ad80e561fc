// The settings dialog's page "Channels": how channels show messages, video clips and tray pop-ups.
#include "client/mainform/OptionsPageBuilder.h"

#include "client/foundation/dialogs/DialogButtons.h"
#include "client/chat/TfChannelSettings.h"

// Builds the channels page from top to bottom: message switches, one separate switch, video clips,
// tray pop-ups and a button that leads to another window. It sets object names and ranges but no
// stored values, which arrive later when FillControls runs.
void TfOptions::BuildChannelsViewPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgChannelsView);
    QGroupBox* g = b.Group(Pages[pgChannelsView], "gbChannelsView", l);
    for (const char* n : {"cbShowSmiles", "cbShowPictures", "cbSystemMesVisible0", "cbSystemMesVisible1",
                          "cbSystemMesVisible3"})
        b.Check(g, n);
    cbPublicChannelsPreviousMessages = b.Check(g, "cbPublicChannelsPreviousMessages");
    // Stays hidden until RevealStoredMessagesOption; a hidden widget takes no room in the layout,
    // so the group shows no gap.
    cbPublicChannelsPreviousMessages->hide();
    QGroupBox* g23 = b.Group(Pages[pgChannelsView], "GroupBox23", l);
    b.Check(g23, "cbFormOt2");
    QGroupBox* clips = b.Group(Pages[pgChannelsView], "gbVideoClips", l);
    b.Check(clips, "cbShowVideoInChannels");
    auto* size = new QHBoxLayout;
    b.Label(clips, "lbVideoClipsSize", size);
    b.Spin(clips, "seVideoInChannelsWidth", 1, 8000, size);
    b.Spin(clips, "seVideoInChannelsHeight", 1, 8000, size);
    // The cast relies on Group having given the box a QVBoxLayout. The row has no parent until it
    // is added here.
    static_cast<QVBoxLayout*>(clips->layout())->addLayout(size);
    QGroupBox* pop = b.Group(Pages[pgChannelsView], "gbMainTrayPopupMessages", l);
    b.Check(pop, "cbTrayPopupMessagesEnabled");
    b.Check(pop, "cbTrayPopupMessagesAnimation");
    auto* ttl = new QHBoxLayout;
    b.Label(pop, "lbDelayInSeconds", ttl);
    b.Spin(pop, "seTrayPopupMessagesTTL", 1, 999, ttl);
    static_cast<QVBoxLayout*>(pop->layout())->addLayout(ttl);
    QPushButton* chan = b.Button(Pages[pgChannelsView], "btOpenChannelsSettings", l);
    // The settings dialog runs modally: a window opened from it must be its own to take input.
    connect(chan, &QPushButton::clicked, this, [this] {
        // The window is fetched at the click, not while the page is built, and nothing opens when
        // Get yields none.
        if (fChannelSettings.Get())
            ShowOwnedBy(fChannelSettings, this);
    });
    l->addStretch();
}
