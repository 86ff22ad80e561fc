// The settings dialog's page "Network": the proxy and the local ports.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the network page: the proxy switch with its configure button, and a grid with the two
// local ports.
void TfOptions::BuildNetworkPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgNetwork);
    QGroupBox* g = b.Group(Pages[pgNetwork], "gbProxy", l);
    cbProxyEnabled = new QCheckBox(QStringLiteral("cbProxyEnabled"), g);
    cbProxyEnabled->setObjectName(QStringLiteral("cbProxyEnabled"));
    g->layout()->addWidget(cbProxyEnabled);
    // The clicked signal comes from the user's clicks and not from setChecked, so filling the page
    // does not run the handler.
    connect(cbProxyEnabled, &QCheckBox::clicked, this, &TfOptions::cbProxyEnabledClick);
    btConfigureProxy = b.Button(g, "btConfigureProxy");
    connect(btConfigureProxy, &QPushButton::clicked, this, &TfOptions::btConfigureProxyClick);
    QGroupBox* ports = b.Group(Pages[pgNetwork], "gbLocalPorts", l);
    auto* grid = new QGridLayout;
    b.Label(ports, "lbLocalTCP", grid);
    // Port 0 lies outside the range, so the box cannot hold it.
    b.Spin(ports, "seTCPFileTransferPort", 1, 65535, grid);
    b.Label(ports, "lbLocalUDP", grid);
    b.Spin(ports, "seUDPVoicePort", 1, 65535, grid);
    static_cast<QVBoxLayout*>(ports->layout())->addLayout(grid);
    l->addStretch();
}
