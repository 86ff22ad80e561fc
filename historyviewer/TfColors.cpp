/*
 * Runs a dialog of eight colour rows whose edits stay in its own buttons until they are applied.
 * Each showing copies the viewer's current colours into the buttons; picking a colour or resetting
 * a row changes one button and then refreshes the default buttons and Apply. Applying copies the
 * button colours into the viewer's set, restyles and reformats the view and stores the values in
 * the ini file. Rows reach the viewer's set only through kRowColor, so both can keep their own
 * order.
 */
#include "historyviewer/TfColors.h"

#include "historyviewer/TfLogViewerMain.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

TButtonColor::TButtonColor(QWidget* parent) : QPushButton(parent)
{
    // ColorPicked is emitted here and not by SetColor, so code that sets a colour must refresh the
    // dialog's buttons itself, as DefaultClick and showEvent do.
    connect(this, &QPushButton::clicked, this, [this] {
        if (PickColor())
            emit ColorPicked();
    });
}

void TButtonColor::SetColor(quint32 value)
{
    color = value;
    update();
}

bool TButtonColor::PickColor()
{
    QColorDialog dialog(ViewerStyles::TColorToQColor(color), this);
    dialog.setObjectName(QStringLiteral("ButtonColorDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor c = dialog.selectedColor();
    if (!c.isValid())
        return false;
    // Red takes the lowest byte and blue the third: red 255, green 128, blue 0 gives 0x000080FF.
    SetColor(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
    return true;
}

void TButtonColor::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    // The swatch stands at the button's left; the caption follows it.
    QPainter p(this);
    // Five pixels stay free above and below: a button 30 high gets a swatch of 20 at (6, 5), which
    // ends before the caption's 28 px padding.
    const int h = height() - 10;
    const QRect swatch(6, 5, h, h);
    p.setPen(Qt::black);
    p.setBrush(ViewerStyles::TColorToQColor(color));
    p.drawRect(swatch);
}

// Row 2 reads and writes index 6 of the set, row 3 index 2. Each index from 0 to 7 must occur
// exactly once, or two rows would overwrite the same colour.
const int TfColors::kRowColor[kRows] = {0, 1, 6, 2, 3, 7, 5, 4};

TfColors::TfColors(TfLogViewerMain& m) : QDialog(&m), main(m)
{
    setObjectName(QStringLiteral("fColors"));
    setWindowFlag(Qt::Tool);
    auto* grid = new QGridLayout;
    const char* colorNames[kRows] = {"btBackground1Color", "btBackground2Color", "btNameColor", "btTextColor",
                                     "btSystemTextColor", "btMyNameColor", "btErrorTextColor", "btHyperlinkColor"};
    const char* defaultNames[kRows] = {"btDefaultBackground1Color", "btDefaultBackground2Color", "btDefaultNameColor",
                                       "btDefaultTextColor", "btDefaultSystemTextColor", "btDefaultMyNameColor",
                                       "btDefaultErrorTextColor", "btDefaultHyperlinkColor"};
    // ilDefaultBtns: 13 x 12 swatches at the display's scale, framed in black.
    const QSize imageSize(int(13 * main.DisplayScale), int(12 * main.DisplayScale));
    for (int row = 0; row < kRows; ++row) {
        auto* colorButton = new TButtonColor(this);
        colorButton->setObjectName(QString::fromLatin1(colorNames[row]));
        colorButton->setMinimumWidth(200);
        colorButton->setStyleSheet(QStringLiteral("text-align: left; padding-left: 28px;"));
        auto* defaultButton = new QToolButton(this);
        defaultButton->setObjectName(QString::fromLatin1(defaultNames[row]));
        defaultButton->setIconSize(imageSize);
        QPixmap image(imageSize);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is copied into defaultImages.
            QPainter p(&image);
            p.setPen(Qt::black);
            p.setBrush(ViewerStyles::TColorToQColor(DefaultOf(row)));
            // A one-pixel outline covers one pixel more than the given width and height, so a 13 x
            // 12 image needs 12 x 11 to keep its right and bottom edges visible.
            p.drawRect(0, 0, imageSize.width() - 1, imageSize.height() - 1);
        }
        defaultImages[row] = image;
        colorButtons[row] = colorButton;
        defaultButtons[row] = defaultButton;
        grid->addWidget(colorButton, row, 0);
        grid->addWidget(defaultButton, row, 1);
        connect(colorButton, &TButtonColor::ColorPicked, this, [this] {
            UpdateDefaultButtons();
            UpdateApplyButton();
        });
        // The row is captured by value, as the loop variable is gone by the time of a click.
        connect(defaultButton, &QToolButton::clicked, this, [this, row] { DefaultClick(row); });
    }
    // The named pointers refer to the same buttons as the arrays, so their order must match
    // colorNames and kRowColor.
    btBackground1Color = colorButtons[0];
    btBackground2Color = colorButtons[1];
    btNameColor = colorButtons[2];
    btTextColor = colorButtons[3];
    btSystemTextColor = colorButtons[4];
    btMyNameColor = colorButtons[5];
    btErrorTextColor = colorButtons[6];
    btHyperlinkColor = colorButtons[7];
    btDefaultBackground1Color = defaultButtons[0];
    btDefaultBackground2Color = defaultButtons[1];
    btDefaultNameColor = defaultButtons[2];
    btDefaultTextColor = defaultButtons[3];
    btDefaultSystemTextColor = defaultButtons[4];
    btDefaultMyNameColor = defaultButtons[5];
    btDefaultErrorTextColor = defaultButtons[6];
    btDefaultHyperlinkColor = defaultButtons[7];

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    btOK = new QPushButton(this);
    btCancel = new QPushButton(this);
    btApply = new QPushButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btApply->setObjectName(QStringLiteral("btApply"));
    btOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    buttons->addWidget(btApply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    // Cancel need not undo anything: unapplied choices live only in the buttons, and the next
    // showing overwrites them.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
}

quint32 TfColors::DefaultOf(int row) const
{
    return main.DefaultColors.c[kRowColor[row]];
}

quint32 TfColors::CurrentOf(int row) const
{
    return main.CurrentColors.c[kRowColor[row]];
}

void TfColors::showEvent(QShowEvent* event)
{
    // Every showing starts from the colours the view uses now; choices not applied are dropped.
    for (int row = 0; row < kRows; ++row)
        colorButtons[row]->SetColor(CurrentOf(row));
    // Both updates compare the buttons with the viewer's colours, so every row must be loaded
    // first.
    UpdateDefaultButtons();
    UpdateApplyButton();
    QDialog::showEvent(event);
}

void TfColors::UpdateDefaultButtons()
{
    for (int row = 0; row < kRows; ++row) {
        // A row at its default has nothing to reset: its button is disabled and loses its swatch,
        // which comes back from defaultImages once the colour differs.
        const bool atDefault = colorButtons[row]->Color() == DefaultOf(row);
        defaultButtons[row]->setEnabled(!atDefault);
        defaultButtons[row]->setIcon(atDefault ? QIcon() : QIcon(defaultImages[row]));
    }
}

void TfColors::UpdateApplyButton()
{
    bool differs = false;
    // The comparison is by value, so picking a colour and then returning to the one in use
    // disables Apply again.
    for (int row = 0; row < kRows; ++row)
        differs = differs || colorButtons[row]->Color() != CurrentOf(row);
    btApply->setEnabled(differs);
}

void TfColors::DefaultClick(int row)
{
    colorButtons[row]->SetColor(DefaultOf(row));
    UpdateDefaultButtons();
    UpdateApplyButton();
}

void TfColors::btApplyClick()
{
    // ApplyColors takes no arguments, so the set has to hold the new values before the call.
    for (int row = 0; row < kRows; ++row)
        main.CurrentColors.c[kRowColor[row]] = colorButtons[row]->Color();
    main.ApplyColors();
    main.rvMainLog->Format();
    // Buttons and set are equal now, which disables Apply and keeps a following OK from applying a
    // second time.
    UpdateApplyButton();
    // Without a history folder the colours still take effect in the view but are not stored.
    if (!QFileInfo::exists(main.HistoryFolder))
        return;
    TMemIniFile ini(main.HistoryFolder + QStringLiteral("ViewerSettings.ini"));
    // The cast keeps all 32 bits, so a system colour is written as a negative number: 0xFF000005
    // becomes -16777211.
    for (int row = 0; row < kRows; ++row)
        ini.WriteInteger(QStringLiteral("Colors"), QString::fromLatin1(ViewerStyles::kColorKeys[kRowColor[row]]),
                         qint32(colorButtons[row]->Color()));
    ini.UpdateFile();
}

void TfColors::btOKClick()
{
    if (btApply->isEnabled())
        btApplyClick();
    accept();
}
