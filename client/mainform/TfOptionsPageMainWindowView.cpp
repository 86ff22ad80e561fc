// The settings dialog's page "Main window": skin, icon size, fonts and the other main-window switches.
#include "client/mainform/OptionsPageBuilder.h"

void TfOptions::BuildMainWindowViewPage(OptionsPageBuilder& b)
{
    QVBoxLayout* l = b.PageLayout(pgMainWindowView);
    QGroupBox* g = b.Group(Pages[pgMainWindowView], "GroupBox7", l);
    auto* row = new QHBoxLayout;
    cbSkinScale = new QComboBox(g);
    cbSkinScale->setObjectName(QStringLiteral("cbSkinScale"));
    cbSkinScale->addItems({QStringLiteral("auto"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("225%")});
    cbSkin = new QComboBox(g);
    cbSkin->setObjectName(QStringLiteral("cbSkin"));
    row->addWidget(cbSkin, 1);
    row->addWidget(cbSkinScale);
    static_cast<QVBoxLayout*>(g->layout())->addLayout(row);
    connect(cbSkinScale, &QComboBox::currentIndexChanged, this, [this] { cbSkinScaleChange(); });
    connect(cbSkin, &QComboBox::currentIndexChanged, this, b.changed);
    QGroupBox* size = b.Group(Pages[pgMainWindowView], "gbUserListItemSize", l);
    auto* sizes = new QHBoxLayout;
    const char* pictures[] = {"imIconUser16", "imIconUser24", "imIconUser32"};
    const char* radios[] = {"rbUserList16", "rbUserList24", "rbUserList32"};
    for (int k = 0; k < 3; ++k) {
        auto* w = new QRadioButton(QString::fromLatin1(radios[k]).mid(10), size);
        w->setObjectName(QString::fromLatin1(radios[k]));
        sizes->addWidget(w);
        connect(w, &QRadioButton::clicked, this, b.changed);
        // The picture beside each radio shows the list's user icon in that size; a click on
        // it chooses the radio.
        imIconUser[k] = new QLabel(size);
        imIconUser[k]->setTextFormat(Qt::PlainText);
        imIconUser[k]->setObjectName(QString::fromLatin1(pictures[k]));
        imIconUser[k]->setFixedSize(34, 34);
        imIconUser[k]->setAlignment(Qt::AlignCenter);
        imIconUser[k]->installEventFilter(this);
        sizes->addWidget(imIconUser[k]);
    }
    sizes->addStretch();
    delete size->layout();
    size->setLayout(sizes);
    QGroupBox* fonts = b.Group(Pages[pgMainWindowView], "gbFonts", l);
    const char* examples[] = {"pChannelsMessagesFontExample", "pTrayPopupMessagesFontExample", "pBulletinBoardFontExample"};
    const char* buttons[] = {"btChannelsMessagesFont", "btTraypopupMessagesFont", "btBulletinBoardFont"};
    for (int i = 0; i < 3; ++i) {
        auto* fr = new QHBoxLayout;
        pFontExample[i] = b.Label(fonts, examples[i], fr);
        pFontExample[i]->setFrameShape(QFrame::StyledPanel);
        // A click on the example opens the font dialog as its button does.
        pFontExample[i]->installEventFilter(this);
        btFont[i] = b.Button(fonts, buttons[i], fr);
        connect(btFont[i], &QPushButton::clicked, this, [this, i] { ChooseExampleFont(i); });
        static_cast<QVBoxLayout*>(fonts->layout())->addLayout(fr);
    }
    // The two boxes share an untitled group: no language text names it.
    QGroupBox* other = b.Group(Pages[pgMainWindowView], "gbMainOther", l);
    b.Check(other, "cbAllMessagesImportant");
    b.Check(other, "cbSpellcheckEnabled");
    l->addStretch();
}
