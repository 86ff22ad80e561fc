#pragma once
#include <QWidget>

// The one-to-one call window. One instance, created at start-up in the fixed form order and kept until exit.
class TfVideo : public QWidget {
    Q_OBJECT
public:
    explicit TfVideo(QWidget* parent = nullptr);
    ~TfVideo() override;
};

extern TfVideo* fVideo;
