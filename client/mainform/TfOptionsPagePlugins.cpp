// The settings dialog's page "Plug-ins": the plug-in list and its buttons.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the plug-ins page: the list on top and four buttons in a grid below. A change of the
// selected row goes to lvPluginsChange, and each button has its own handler.
void TfOptions::BuildPluginsPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgPlugins);
    lvPlugins = new QListWidget(Pages[pgPlugins]);
    lvPlugins->setObjectName(QStringLiteral("lvPlugins"));
    // The list takes the spare height, which is why this page needs no stretch at its end.
    l->addWidget(lvPlugins, 1);
    connect(lvPlugins, &QListWidget::currentRowChanged, this, &TfOptions::lvPluginsChange);
    // Two rows of two, so that longer captions still fit the page's width.
    auto* rows = new QGridLayout;
    // Addresses of the member pointers, so that the loop can fill them; the order must match the
    // names below.
    QPushButton** targets[] = {&btStartPlugin, &btStopPlugin, &btConfigurePlugin, &btAboutPlugin};
    const char* names[] = {"btStartPlugin", "btStopPlugin", "btConfigurePlugin", "btAboutPlugin"};
    for (int k = 0; k < 4; ++k) {
        *targets[k] = new QPushButton(QString::fromLatin1(names[k]), Pages[pgPlugins]);
        (*targets[k])->setObjectName(QString::fromLatin1(names[k]));
        // Start and Stop form the first row; k = 2 gives row 1, column 0, which puts Configure
        // under Start.
        rows->addWidget(*targets[k], k / 2, k % 2);
    }
    l->addLayout(rows);
    connect(btStartPlugin, &QPushButton::clicked, this, &TfOptions::btStartPluginClick);
    connect(btStopPlugin, &QPushButton::clicked, this, &TfOptions::btStopPluginClick);
    connect(btConfigurePlugin, &QPushButton::clicked, this, &TfOptions::btConfigurePluginClick);
    connect(btAboutPlugin, &QPushButton::clicked, this, &TfOptions::btAboutPluginClick);
}
