// The composer's hint on its recipient shows his state text as typed: never a picture read from a
// file, never a bold tag (the received message's sender: MessagesWindowDetails).
#include "tests/messages/ComposerFixture.h"
#include "tests/support/ShownAsTyped.h"

#include <QEvent>

namespace {

class PlainHints : public ComposerTest {};

TEST_F(PlainHints, TheRecipientsHintShowsHisStateAsTyped)
{
    for (const QString& typed : {shown::PictureText, shown::BoldText}) {
        SCOPED_TRACE(typed.toStdString());
        ChatUsers.Clear();
        Online(QStringLiteral("eve"));
        ChatUsers.At(ChatUsers.Count - 1)->StateText = typed;
        const QString expected = QStringLiteral("eve [") + typed + QStringLiteral("]\n10.0.0.7");

        // The composer's recipient, when the pointer comes over his name or icon.
        Draft({QStringLiteral("eve")});
        fSendMessages->show();
        for (QLabel* l : {fSendMessages->lbReceiverName, fSendMessages->imReceiverIcon}) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(l, &enter);
            EXPECT_EQ(shown::HintAt(l, QPoint(1, 1)), expected);
        }
    }
}

}  // namespace
