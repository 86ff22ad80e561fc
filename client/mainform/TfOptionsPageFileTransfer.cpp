// The settings dialog's page "File transfer": the received-files folder and how files are received.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the file-transfer page: the folder line with its change button, then the switches for
// receiving and logging. The folder is display only, and a new one comes in through
// btChangeDirClick.
void TfOptions::BuildFileTransferPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgFileTransfer);
    QGroupBox* g = b.Group(Pages[pgFileTransfer], "gbFilesReceiveCatalog", l);
    auto* row = new QHBoxLayout;
    eFilesDir = new QLineEdit(g);
    eFilesDir->setObjectName(QStringLiteral("eFilesDir"));
    // Nothing can be typed here, so no handler for edited text is connected.
    eFilesDir->setReadOnly(true);
    // Stretch 1 gives the line all spare width, leaving the button at its own size.
    row->addWidget(eFilesDir, 1);
    btChangeDir = b.Button(g, "btChangeDir", row);
    connect(btChangeDir, &QPushButton::clicked, this, &TfOptions::btChangeDirClick);
    static_cast<QVBoxLayout*>(g->layout())->addLayout(row);
    QGroupBox* o = b.Group(Pages[pgFileTransfer], "GroupBox19", l);
    for (const char* n : {"cbReceiveFilesImmediately", "cbDivideFilesFromDifferentUsers", "cbAutoReplaceFiles",
                          "cbSendFilesLogging"})
        b.Check(o, n);
    l->addStretch();
}
