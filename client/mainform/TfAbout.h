#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;
class hvLinks;

// The about box: logo, version, home page, support address, credits and a link that starts a manual
// update check. One instance, built the first time it is used and kept until exit.
class TfAbout : public QDialog {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfAbout(hvLinks* links, QWidget* parent = nullptr);
    ~TfAbout() override;

    void lbCheckForUpdatesClick();
    // The built-in texts for the language of that name.
    void SetLanguageTexts(const QString& languageName);

    QWidget* Panel1;
    QLabel* imLogo;
    QLabel* lbVersion;
    QLabel* lbCheckForUpdates;
    QLabel* lbCSL;
    QLabel* lbSL;
    QLabel* lbCSL2;
    QLabel* lbSL2;
    QLabel* lbSMAuthor;
    QLabel* lbCopyr;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    void restLink(QLabel* link);
    void hotLink(QLabel* link);
    void layoutBox();
};

extern FormHolder<TfAbout> fAbout;
