// What the arrival of a personal message does after it is stored and answered, done once per
// burst: a user back after a long absence gets thousands at once, and a sound started, or the
// messages window drawn, raised and focused, per message kept the window from answering for
// seconds. The end state is the one the message-by-message path leaves: the newest message's
// sound was the last one started, and the newest important message is the one shown in front.
#include "client/messages/MessagesPart.h"
#include "client/parts/ApplicationState.h"
#include "client/shell/Sounds.h"
#include "client/messages/TfMessages.h"
#include "client/model/hvMesVis.h"
#include "client/messages/ReceivedMessageStore.h"
#include "richview/RichView.h"

void MessagesPart::NoteArrival(const QString& sender, const QString& address, bool important)
{
    SettlingArrival.Sound = true;
    SettlingArrival.Sender = sender;
    SettlingArrival.Address = address;
    if (important && fMessages.Get()) {
        if (SettlingArrival.Important && SettlingArrival.ImportantListed)
            SettlingArrival.EarlierImportantIds.append(SettlingArrival.ImportantId);
        SettlingArrival.Important = true;
        // The newest listed message, as the window showed it at once before (a full list lists
        // the arrival nowhere: the newest listed one stands in for it).
        SettlingArrival.ImportantListed = ReceivedMessages.Count > 0;
        if (SettlingArrival.ImportantListed)
            SettlingArrival.ImportantId = ReceivedMessages.At(ReceivedMessages.Count - 1).Id;
    }
    ArrivalSettling.Note();
}

void MessagesPart::ArrivalsSettled()
{
    const sSettlingArrival a = SettlingArrival;
    SettlingArrival = sSettlingArrival();
    hvLinks& c = links();
    if (a.Sound && !c.sounds().PlayUserSound(a.Sender, a.Address, 3))
        c.sounds().PlayEventSound(EventSound::Messages, QString());
    // Nothing is listed any more (the store went with its account): there is nothing to bring up.
    if (a.Important && fMessages.Get() && ReceivedMessages.Count > 0) {
        bool marked = false;
        for (const qint32 id : a.EarlierImportantIds) {
            const int i = ReceivedMessages.FindById(id);
            if (i >= 0 && ReceivedMessages.At(i).Read == 0) {
                ReceivedMessages.At(i).Read = 1;
                marked = true;
            }
        }
        if (marked)
            ReceivedMessageStore.SaveUnreadList();
        if (Application.Minimized())
            Application.Restore();
        if (a.ImportantListed) {
            fMessages->ShowMessageById(quint32(a.ImportantId));
            fMessages->AnnounceShownMessage();
        }
        if (fMessages->isHidden())
            fMessages->show();
        fMessages->raise();
        fMessages->activateWindow();
        fMessages->rvMes->setFocus();
    }
}

void MessagesPart::SettleArrivalsNow()
{
    if (!ArrivalSettling.Pending())
        return;
    ArrivalSettling.Cancel();
    ArrivalsSettled();
}
