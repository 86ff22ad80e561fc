// The settings dialog's page "Sounds": the sounds switch and the list of sound events.
#include "client/mainform/OptionsPageBuilder.h"

// Builds the sounds page: the switch, a checkable list with one row for each sound event, and the
// Play button, which follows the selected row.
void TfOptions::BuildSoundsPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgSounds);
    QGroupBox* g = b.Group(Pages[pgSounds], "GroupBox1", l);
    QCheckBox* off = b.Check(g, "cbSoundsD");
    // Must come before the connect below; in the other order it would remove cbSoundsDClick as
    // well.
    disconnect(off, &QCheckBox::clicked, this, nullptr);
    connect(off, &QCheckBox::clicked, this, &TfOptions::cbSoundsDClick);
    cbSounds = new QListWidget(g);
    cbSounds->setObjectName(QStringLiteral("cbSounds"));
    for (int i = 0; i < sMainSettingsRecord::SoundEventCount; ++i) {
        auto* item = new QListWidgetItem(QString::fromLatin1(kSoundEventKeys[i]), cbSounds);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so the flag alone is not
        // enough.
        item->setCheckState(Qt::Unchecked);
    }
    // The list shows all its rows without scrolling.
    cbSounds->setFixedHeight(cbSounds->sizeHintForRow(0) * cbSounds->count() + 2 * cbSounds->frameWidth());
    g->layout()->addWidget(cbSounds);
    // Connected after the rows are filled, so that building them does not call
    // UpdateDependentControls while btPlay is still null.
    connect(cbSounds, &QListWidget::itemChanged, this, [this] { UpdateDependentControls(); });
    connect(cbSounds, &QListWidget::currentRowChanged, this, [this] {
        // The current row is -1 while none is chosen.
        btPlay->setEnabled(cbSounds->currentRow() >= 0 && cbSounds->isEnabled());
    });
    btPlay = b.Button(Pages[pgSounds], "btPlay", l);
    btPlay->setText(QStringLiteral("Play"));
    btPlay->setEnabled(false);
    connect(btPlay, &QPushButton::clicked, this, &TfOptions::btPlayClick);
    l->addStretch();
}
