#pragma once
#include "historyviewer/ViewerStyles.h"

#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <functional>

class QFrame;
class TfLogViewerMain;

// A push button that shows a colour and lets the user pick another in a colour dialog on click.
// Colours are kept as the stored 32-bit values (0x00BBGGRR or a system colour 0xFF0000nn).
class TButtonColor : public QPushButton {
    Q_OBJECT
public:
    explicit TButtonColor(QWidget* parent = nullptr);
    quint32 Color() const { return color; }
    void SetColor(quint32 value);
    // Opens the colour dialog; true when a colour was chosen.
    bool PickColor();

signals:
    void ColorPicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint32 color = 0;
};

// The colours dialog: the eight colours of the history view, each with a reset to its default,
// applied to the view's styles and stored in the Colors section of ViewerSettings.ini.
class TfColors : public QDialog {
    Q_OBJECT
public:
    explicit TfColors(TfLogViewerMain& main);

    static constexpr int kRows = 8;
    // Rows in the dialog's order: Background1, Background2, Header, Text, SystemText, HeaderMy,
    // ErrorText, Hyperlink; each row's index into the viewer's colour set.
    static const int kRowColor[kRows];

    TButtonColor* btBackground1Color = nullptr;
    TButtonColor* btBackground2Color = nullptr;
    TButtonColor* btNameColor = nullptr;
    TButtonColor* btTextColor = nullptr;
    TButtonColor* btSystemTextColor = nullptr;
    TButtonColor* btMyNameColor = nullptr;
    TButtonColor* btErrorTextColor = nullptr;
    TButtonColor* btHyperlinkColor = nullptr;
    QToolButton* btDefaultBackground1Color = nullptr;
    QToolButton* btDefaultBackground2Color = nullptr;
    QToolButton* btDefaultNameColor = nullptr;
    QToolButton* btDefaultTextColor = nullptr;
    QToolButton* btDefaultSystemTextColor = nullptr;
    QToolButton* btDefaultMyNameColor = nullptr;
    QToolButton* btDefaultErrorTextColor = nullptr;
    QToolButton* btDefaultHyperlinkColor = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btApply = nullptr;
    QFrame* Bevel1 = nullptr;

    TButtonColor* ColorButton(int row) const { return colorButtons[row]; }
    QToolButton* DefaultButton(int row) const { return defaultButtons[row]; }
    // The swatch of each row's default colour (the default buttons' images).
    QPixmap DefaultImage(int row) const { return defaultImages[row]; }

    void UpdateDefaultButtons();
    void UpdateApplyButton();
    void btApplyClick();
    void btOKClick();
    void DefaultClick(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    quint32 DefaultOf(int row) const;
    quint32 CurrentOf(int row) const;
    TfLogViewerMain& main;
    TButtonColor* colorButtons[kRows] = {};
    QToolButton* defaultButtons[kRows] = {};
    QPixmap defaultImages[kRows];
};
