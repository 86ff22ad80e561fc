// The settings dialog's page "Screen sharing": screen access and its password.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the screen-sharing page: the access mode with a description under it, then the password
// group with its button and two radios. A change of mode goes to cbDesktopAccessModeChange.
void TfOptions::BuildScreenStreamPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgScreenStream);
    QGroupBox* g = b.Group(Pages[pgScreenStream], "gbDesktopMainSettings", l);
    cbDesktopAccessMode = new QComboBox(g);
    cbDesktopAccessMode->setObjectName(QStringLiteral("cbDesktopAccessMode"));
    cbDesktopAccessMode->addItems({QStringLiteral("off"), QStringLiteral("on request")});
    g->layout()->addWidget(cbDesktopAccessMode);
    // Connected after addItems, because adding the first entry selects it and would call the
    // handler while the description label and the password group are still null.
    connect(cbDesktopAccessMode, &QComboBox::currentIndexChanged, this, &TfOptions::cbDesktopAccessModeChange);
    lbDesktopAccessModeDescription = b.Label(g, "lbDesktopAccessModeDescription");
    lbDesktopAccessModeDescription->setWordWrap(true);
    gbDesktopAccessPassword = b.Group(Pages[pgScreenStream], "gbDesktopAccessPassword", l);
    QPushButton* set = b.Button(gbDesktopAccessPassword, "btDesktopAccessSetPassword");
    connect(set, &QPushButton::clicked, this, &TfOptions::btDesktopAccessSetPasswordClick);
    QRadioButton* r0 = b.Radio(gbDesktopAccessPassword, "rbDesktopPasswordAccessMode0");
    QRadioButton* r1 = b.Radio(gbDesktopAccessPassword, "rbDesktopPasswordAccessMode1");
    for (QRadioButton* r : {r0, r1}) {
        // Removes every connection from this click to the dialog, lambdas included, so that a
        // click runs UpdateApplyButton alone.
        disconnect(r, &QRadioButton::clicked, this, nullptr);
        connect(r, &QRadioButton::clicked, this, &TfOptions::UpdateApplyButton);
    }
    l->addStretch();
}
