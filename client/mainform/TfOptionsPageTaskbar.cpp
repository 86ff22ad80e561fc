// The settings dialog's page "Taskbar": the taskbar button and the tray icons.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the taskbar page: the taskbar notifications with their count, then the tray switches and
// four sliders, each with a preview picture beside it. The previews are kept in iTray, and a moved
// slider reports its number to tbTrayIconChange.
void TfOptions::BuildTaskbarPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgTaskbar);
    QGroupBox* g = b.Group(Pages[pgTaskbar], "gbTaskbarButtons", l);
    b.Check(g, "cbTaskbarPrivateChannelNotification");
    b.Check(g, "cbTaskbarPublicChannelNotification");
    auto* row = new QHBoxLayout;
    b.Label(g, "lbTaskbarMessageNotificationCount", row);
    b.Spin(g, "seTaskbarMessageNotificationCount", 1, 64, row);
    static_cast<QVBoxLayout*>(g->layout())->addLayout(row);
    QGroupBox* t = b.Group(Pages[pgTaskbar], "gbTrayIcons", l);
    b.Check(t, "cbTrayPrivateChannelNotification");
    b.Check(t, "cbTrayPublicChannelNotification");
    b.Check(t, "cbTraySwitchChannels");
    // Highest position of each slider; counting 0, the first has seven positions and the last two
    // have three each.
    const int maxima[] = {6, 4, 2, 2};
    for (int k = 0; k < 4; ++k) {
        auto* tr = new QHBoxLayout;
        auto* bar = new QSlider(Qt::Horizontal, t);
        // Names count from 1 and arrays from 0: k = 0 makes tbTrayIcon1, shown in iTray[0].
        bar->setObjectName(QStringLiteral("tbTrayIcon%1").arg(k + 1));
        bar->setRange(0, maxima[k]);
        // The default page step of 10 would jump from one end to the other on these short ranges.
        bar->setPageStep(1);
        tr->addWidget(bar, 1);
        // Also fires when code sets a different value, so filling the page updates the previews
        // too.
        connect(bar, &QSlider::valueChanged, this, [this, k] { tbTrayIconChange(k + 1); });
        iTray[k] = new QLabel(t);
        iTray[k]->setTextFormat(Qt::PlainText);
        iTray[k]->setObjectName(QStringLiteral("iTray_%1").arg(k + 1));
        iTray[k]->setFixedSize(20, 20);
        // The tray pictures are drawn larger than the preview: shown whole, scaled down.
        iTray[k]->setScaledContents(true);
        tr->addWidget(iTray[k]);
        // Only sliders 3 and 4 get a blink button, named sbTrayIcon3_blink and sbTrayIcon4_blink.
        if (k >= 2) {
            auto* blink = new QToolButton(t);
            blink->setObjectName(QStringLiteral("sbTrayIcon%1_blink").arg(k + 1));
            blink->setCheckable(true);
            blink->setText(QStringLiteral("*"));
            tr->addWidget(blink);
            connect(blink, &QToolButton::clicked, this, b.changed);
        }
        static_cast<QVBoxLayout*>(t->layout())->addLayout(tr);
    }
    l->addStretch();
}
