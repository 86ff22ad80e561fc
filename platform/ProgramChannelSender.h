#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

// Sends program-channel messages to one window from a thread of its own, one after the other in
// the order given. A program that also receives messages (a notifier) uses it so that its own
// window keeps answering while the receiver handles what it sent: the client answers a
// notifier's click by sending it something at once (stop flashing, a new caption, quit), which a
// notifier blocked in its own send could not take.
class hvProgramChannelSender : public QObject {
public:
    // Runs on the sender's own thread with whether the receiver took the message.
    using Done = std::function<void(bool delivered)>;

    hvProgramChannelSender(const QString& windowName, const QByteArray& token, int timeoutMs);
    // Delivers what is still queued, then stops its thread.
    ~hvProgramChannelSender() override;

    void Send(const QByteArray& data, Done done = {});

private:
    QString windowName;
    QByteArray token;
    int timeoutMs;
    QThread thread;
    QObject* worker = nullptr;
};
