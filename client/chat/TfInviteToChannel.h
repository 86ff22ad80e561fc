#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QDialog>
#include <QString>

class hvLinks;
class QPushButton;
class QTimer;
class RichView;
class RVStyle;

// The channel invitation window: invitations that ask for an answer wait in a queue of at most 16
// and are shown one at a time, never while the user is typing in the main window's chat input or in
// the message composer, and without taking the keyboard focus. Closing the window, whatever the
// way, sends exactly one answer (packet 252). One instance, built the first time it is used and
// kept until exit.
class TfInviteToChannel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kQueueCapacity = 16;

    // Links: those of the main form the window works for, or nullptr when there is none.
    explicit TfInviteToChannel(hvLinks* links, QWidget* parent = nullptr);
    ~TfInviteToChannel() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // Appends an invitation while fewer than 16 wait; a 17th is dropped without an answer.
    void QueueInvitation(const QString& inviter, const QString& channel);
    int QueuedCount() const;
    // Idle tests other windows use before popping up.
    static bool IsMainInputIdle();
    static bool IsMessageInputIdle();

    void tmInvRequestTimer();
    // The part of a timer tick that runs once the user is idle: takes the first invitation and
    // shows it (or drops it when the inviter has left).
    void ShowNextInvitation();
    void btApplyInviteClick();
    void btRejectInviteClick();
    // The hint over the inviter's link.
    QString rvInviteToChannelItemHint(int item) const;

    QString InviterName;
    QString InviterIP;
    QString InviteChannel;

    RichView* rvInviteToChannel;
    QPushButton* btApplyInvite;
    QPushButton* btRejectInvite;
    QTimer* tmInvRequest;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;
    // The main form's user-information sheet, or nullptr while there is none.
    RVStyle* mainSheet() const;
    void onViewMouseDown(Qt::MouseButton button, int item);
    RVStyle* style;
    bool answered = true;
};

extern FormHolder<TfInviteToChannel> fInviteToChannel;
