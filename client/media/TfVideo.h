#pragma once
#include <QWidget>

// The one-to-one call window. One instance, created at start-up in the fixed form order and kept until exit.
class hvDataGet;

class TfVideo : public QWidget {
    Q_OBJECT
public:
    explicit TfVideo(QWidget* parent = nullptr);
    ~TfVideo() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // The call a media datagram belongs to: the sender's 4 address bytes and the datagram's
    // 5-byte head; -1 when no active call matches.
    int FindCallPeerByKey(const QByteArray& address4, const QByteArray& key5);
    // Plays one media record (reader standing after the head) for the call in that slot.
    void ProcessCallMedia(hvDataGet& data, int slot);
};

extern TfVideo* fVideo;
