// The settings dialog's page "General": the server address, the language, start-up and update checks.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the general page: an editable address box with a button that starts hidden, the language
// list and two switches. Edits of the address and a change of language reach the dialog through
// handlers connected here, while the stored values are filled in later.
void TfOptions::BuildGeneralPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgGeneral);
    QGroupBox* g = b.Group(Pages[pgGeneral], "GroupBox6", l);
    auto* row = new QHBoxLayout;
    cbeServerNewAddressPort = new QComboBox(g);
    cbeServerNewAddressPort->setObjectName(QStringLiteral("cbeServerNewAddressPort"));
    cbeServerNewAddressPort->setEditable(true);
    cbeServerNewAddressPort->setMaxVisibleItems(16);
    // Pressing Enter does not add the typed text to the drop-down list; entries are added by code
    // only.
    cbeServerNewAddressPort->setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only once the box is editable, so setEditable must come first.
    cbeServerNewAddressPort->lineEdit()->setMaxLength(1024);
    connect(cbeServerNewAddressPort, &QComboBox::editTextChanged, this, [this] { cbeServerNewAddressPortChange(); });
    row->addWidget(cbeServerNewAddressPort, 1);
    btChangeServerAddress = b.Button(g, "btChangeServerAddress", row);
    // Has a use only while the server locks the address, see SetServerAddressLocked.
    btChangeServerAddress->hide();
    connect(btChangeServerAddress, &QPushButton::clicked, this, &TfOptions::btChangeServerAddressClick);
    static_cast<QVBoxLayout*>(g->layout())->addLayout(row);
    QGroupBox* lang = b.Group(Pages[pgGeneral], "GroupBox16", l);
    cbLang = new QComboBox(lang);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    lang->layout()->addWidget(cbLang);
    // Fires for changes made by code too: the first item added to an empty list moves the index
    // from -1 to 0.
    connect(cbLang, &QComboBox::currentIndexChanged, this, [this] { UpdateApplyButton(); });
    QGroupBox* other = b.Group(Pages[pgGeneral], "GroupBox21", l);
    b.Check(other, "cbAutoLoad");
    b.Check(other, "cbCheckForUpdatesEnabled");
    l->addStretch();
}
