#pragma once
#include <QWidget>

// The one-to-one call window. One instance, created at start-up in the fixed form order and kept until exit.
class TfVideo : public QWidget {
    Q_OBJECT
public:
    explicit TfVideo(QWidget* parent = nullptr);
    ~TfVideo() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();
};

extern TfVideo* fVideo;
