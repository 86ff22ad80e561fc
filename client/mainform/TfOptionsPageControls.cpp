// The settings dialog's page "Controls": the send key and the user list's default action.
#include "client/mainform/OptionsPageBuilder.h"

#include "client/contacts/TfUserListExternalCommandsConfigure.h"

void TfOptions::BuildControlsPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgControls);
    QGroupBox* g = b.Group(Pages[pgControls], "GroupBox9", l);
    // No language text names the two keys: they keep the form's own captions.
    b.Radio(g, "rbEnter")->setText(QStringLiteral("Enter sends, Ctrl+Enter starts a new line"));
    b.Radio(g, "rbCtrlEnter")->setText(QStringLiteral("Ctrl+Enter sends, Enter starts a new line"));
    QGroupBox* d = b.Group(Pages[pgControls], "gbUserListDefaultAction", l);
    b.Radio(d, "rbUserListDefaultMessage");
    b.Radio(d, "rbUserListDefaultPrivate");
    QPushButton* ext = b.Button(Pages[pgControls], "btUserListExternalCommandsConfigure", l);
    connect(ext, &QPushButton::clicked, this, [] {
        if (fUserListExternalCommandsConfigure.Get())
            fUserListExternalCommandsConfigure->exec();
    });
    l->addStretch();
}
