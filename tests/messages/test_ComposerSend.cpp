// The composer's Send button and attachments, watched at the packets the client sends: packet
// 242 byte for byte, the upload of the attachments driven by the server's offsets, the checks
// that stop a send, and the limits of what can be attached.
#include "tests/messages/ComposerFixture.h"

#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "client/composer/ChatPictures.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/model/hvChannels.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/text/PackedMessageText.h"
#include "richview/RVGraphic.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/LogFileRecords.h"
#include "client/chat/files/FileCache.h"
#include "client/foundation/wire/Md5Hex.h"

#include <QDirIterator>
#include <map>
#include <tuple>
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/model/hvConversations.h"

namespace {

// The raw 16 bytes and not hex text: upload packets and attachment lists identify a file by these
// bytes. The hex form appears only where the file cache is asked for a name.
QByteArray Md5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

// The announcement expected for a file. Its first byte is written here as 0 in place of the
// builder's own, so the sub code is pinned by the test while the rest comes from
// BuildFileAnnounce.
QByteArray Announce(const QByteArray& id, qint32 size) {
    QByteArray p;
    AppendByte(p, 0);
    return p + BuildFileAnnounce(id, size, 0).mid(1);
}
}  // namespace

// Runs the real send with the server played by timers. They read the packets the client has sent
// and dispatch the answers while btSendClick is still waiting in an upload window. The tests then
// compare the recorded packets and message boxes with what they expect.
class ComposerSend : public ComposerTest {
protected:
    void SetUp() override {
        ComposerTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // With ann online, a message to her raises no question about an offline recipient, so a
        // test that writes to her sees only its own boxes.
        Online("ann", true);
    }
    TfSendMessages& w() { return *fSendMessages; }
    void Start(const QStringList& names, const QString& text = QString(), const QByteArray& body = QByteArray()) {
        ASSERT_TRUE(w().StartMessage(PackRecipientList(names), text, body));
    }
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        PutFile(path, bytes);
        return path;
    }
    // Makes a file of a given size without writing its content. The bytes read as zeros, so two
    // such files of equal size have the same content and would count as one attachment.
    QString SizedFile(const QString& name, qint64 size) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return path;
    }
    // Builds packet 242 for one recipient without a picture: flags, name, compressed texts,
    // attachments. With no attachments the last field is a single zero byte. Tests with a list of
    // recipients or a picture put together or read their packet themselves, as its fields differ.
    static QByteArray Expected242(quint8 flags, const QString& to, const QByteArray& packed,
                                  const QByteArray& attachments = QByteArray(1, '\0')) {
        QByteArray p;
        AppendByte(p, flags);
        AppendStringW8(p, to);
        AppendStringA16(p, CompressString(packed));
        AppendStringA16(p, attachments);
        return p;
    }
    QByteArray Only242() {
        const auto s = SentWith(242);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // When nothing was sent the result is empty, so a caller that indexes into it checks for
        // that first.
        EXPECT_EQ(s.size(), 1u) << boxes.join('|').toStdString();
        return s.empty() ? QByteArray() : s[0].second;
    }
    // Plays the server's file store while the upload window is open: each announcement is
    // answered with offset 0 (or the whole size for a file it holds), each piece with the bytes
    // held so far. refuse: the reason of a refusal given to the first announcement instead.
    void ServeUploads(QSet<QByteArray> held = {}, int refuse = 0) {
        // The timer belongs to the composer window and is not stopped here, so it goes on
        // answering after the send that it was started for.
        auto* timer = new QTimer(fSendMessages);
        // The counters are shared pointers because the callback outlives this function. This one
        // counts the 201 packets already answered, since SentWith returns the whole list each
        // time.
        auto answered = std::make_shared<size_t>(0);
        auto got = std::make_shared<qint64>(0);
        QObject::connect(timer, &QTimer::timeout, [this, answered, got, held, refuse] {
            // A copy of the list: packets the client sends in reply to a Dispatch below are picked
            // up on the timer's next turn.
            const auto s = SentWith(201);
            while (*answered < s.size()) {
                const QByteArray packet = s[*answered].second;
                hvDataGet d;
                d.SetData(packet);
                // Counted before the Dispatch, so a turn of the timer nested inside it would not
                // answer the same packet again.
                ++*answered;
                const int sub = d.ReadByte();
                const QByteArray id = d.ReadStringA8();
                QByteArray reply;
                if (sub == 0) {
                    const qint32 size = d.ReadInt();
                    // With a reason given, an announcement is answered by 0 and that reason, and
                    // no offset follows.
                    if (refuse) {
                        AppendByte(reply, 0);
                        AppendByte(reply, refuse);
                        Dispatch(95, reply);
                        continue;
                    }
                    *got = held.contains(id) ? size : 0;
                } else {
                    *got += d.ReadStringA24().size();
                }
                // The answer is 1 and the offset wanted next. A new file of 300,000 bytes gets 0,
                // 131072, 262144 and finally 300000, which is its size and ends it. A file already
                // held gets its size at once, so no piece is asked for.
                AppendByte(reply, 1);
                AppendInt(reply, qint32(*got));
                Dispatch(95, reply);
            }
        });
        // A zero interval fires whenever an event loop is idle, which includes the one that runs
        // while the upload window is open.
        timer->start(0);
    }
    // What the server's picture store saw of a full-size original.
    struct PictureStore {
        QByteArray id, uploaded;
        // Stays at -1 until an announcement arrives, which tells no announcement from an announced
        // size.
        qint32 announced = -1;
        // The offset each piece claims to start at, in order of arrival.
        QList<qint32> offsets;
    };
    // Sends while playing the server's picture store: from the announcement on, it asks for the
    // original's pieces, each from the bytes it holds so far. cancel: the user closes the upload
    // window at the announcement instead.
    void SendServingPictureStore(PictureStore& store, bool cancel = false) {
        // Unlike in ServeUploads, the callback uses this function's locals by reference, so the
        // timer must not outlive the call.
        size_t answered = 0;
        auto* timer = new QTimer(fSendMessages);
        QObject::connect(timer, &QTimer::timeout, [&] {
            const auto s = SentWith(199);
            while (answered < s.size()) {
                hvDataGet d;
                d.SetData(s[answered++].second);
                const int sub = d.ReadByte();
                if (sub == 0) {
                    store.id = d.ReadStringA8();
                    store.announced = d.ReadInt();
                    if (cancel) {
                        // Closes the upload window as the user would. No offset is sent for this
                        // announcement, so no piece can follow it.
                        fSendImageProgress->btCancel->click();
                        continue;
                    }
                } else if (sub == 1) {
                    d.ReadStringA8();
                    store.offsets << d.ReadInt();
                    store.uploaded += d.ReadStringA24();
                } else {
                    // Other sub codes, such as the cancel sent after the window is closed, get no
                    // answer.
                    continue;
                }
                // The same question serves the announcement and each piece: the id and the number
                // of bytes held so far. After the announcement that is 0, and after the last piece
                // it equals the announced size.
                QByteArray ask;
                AppendByte(ask, 0);
                AppendStringA8(ask, store.id);
                AppendInt(ask, qint32(store.uploaded.size()));
                Dispatch(97, ask);
            }
        });
        timer->start(0);
        // The announcement, the pieces and the answers to them all happen inside this call, so the
        // store is complete when it returns.
        w().btSendClick();
        // Deleted before the captured locals go out of scope. A later turn of the timer would use
        // them after their end.
        delete timer;
    }
    // Holds the files to attach. The folder and its content are removed with the fixture at the
    // end of the test.
    QTemporaryDir files;
};

TEST_F(ComposerSend, AOneRecipientMessageGoesOutAsTheLayoutSaysAndIsKeptForResending) {
    Start({"ann"}, "Hello there");
    w().btSendClick();
    const QByteArray payload = Only242();
    EXPECT_EQ(payload, Expected242(0x00, "ann", msgtest::Packed({"Hello there"})));
    // The tail of the packet is the attachments field: length 1 as 01 00, then the zero byte.
    // Nothing follows it, so a message without a picture has no picture id field either.
    EXPECT_TRUE(payload.endsWith(QByteArray("\x01\x00\x00", 3)));
    EXPECT_EQ(PendingPersonalMessages.Count(), 1);
    // The kept copy is the packet byte for byte, so sending it again repeats exactly what went out
    // the first time.
    EXPECT_EQ(PendingPersonalMessages.TakeForResend("ann", 1), QList<QByteArray>({payload}));
    EXPECT_EQ(DraftHistory.Count, 0) << "the sent draft is gone";
    EXPECT_FALSE(w().isVisible());
}

TEST_F(ComposerSend, ImportanceSetsItsFlag) {
    Start({"ann"}, "x");
    w().ToggleImportance();
    w().btSendClick();
    // Importance is flag 0x02 and changes nothing else in the packet.
    EXPECT_EQ(Only242(), Expected242(0x02, "ann", msgtest::Packed({"x"})));
}

TEST_F(ComposerSend, ThreeRecipientsGoAsAListAndAreNotKeptForResending) {
    Start({"ann", "bob", "cid"}, "all of you");
    w().btSendClick();
    QByteArray expected;
    // Flag 0x01 says that the recipients are a packed list with a 24-bit length where a single
    // name would stand. The fields after it are the same.
    AppendByte(expected, 0x01);
    AppendStringA24(expected, PackRecipientList({"ann", "bob", "cid"}));
    AppendStringA16(expected, CompressString(msgtest::Packed({"all of you"})));
    AppendStringA16(expected, QByteArray(1, '\0'));
    const QByteArray payload = Only242();
    EXPECT_EQ(payload, expected);
    // 18 00 00 is a length of 24. The three bytes of the count leave 21, seven for each of the
    // three-letter names.
    EXPECT_EQ(payload.mid(1, 6), QByteArray("\x18\x00\x00\x03\x00\x00", 6)) << "A24 length, then the count 3";
    EXPECT_EQ(PendingPersonalMessages.Count(), 0);
}

TEST_F(ComposerSend, TwoRecipientsAlreadyMakeAList) {
    Start({"ann", "bob"}, "both");
    w().btSendClick();
    const QByteArray payload = Only242();
    // Checked first, as the next line reads byte 0 and the payload is empty when nothing was sent.
    ASSERT_FALSE(payload.isEmpty());
    EXPECT_EQ(payload.at(0), 0x01);
    EXPECT_EQ(PendingPersonalMessages.Count(), 0);
}

TEST_F(ComposerSend, AnAnswerPutsTheNewTextInFrontOfTheAnsweredOnes) {
    Start({"ann"}, "fine, thanks", msgtest::Packed({"how are you?", "earlier"}));
    w().btSendClick();
    // The answered texts keep their order behind the new one, so two texts become three.
    EXPECT_EQ(Only242(), Expected242(0, "ann", msgtest::Packed({"fine, thanks", "how are you?", "earlier"})));
}

TEST_F(ComposerSend, AnOfflineRecipientIsAskedAbout) {
    Start({"zed"}, "later");
    // Set before the click, because the question is put and answered inside btSendClick.
    boxAnswer = mbResultNo;
    w().btSendClick();
    EXPECT_TRUE(SentWith(242).empty());
    EXPECT_EQ(boxes, NameList({Lang(client, "Messages", 11)}));
    EXPECT_EQ(DraftHistory.Count, 1) << "the draft stays";
    // The refused draft is still shown, so a second click sends the same message, this time with
    // Yes as the answer.
    boxAnswer = mbResultYes;
    w().btSendClick();
    EXPECT_EQ(Only242(), Expected242(0, "zed", msgtest::Packed({"later"})));
    EXPECT_EQ(PendingPersonalMessages.Count(), 1) << "kept also for an offline recipient";
}

TEST_F(ComposerSend, NothingGoesOutWhileDisconnected) {
    Start({"ann"}, "x");
    // Only the flag is changed. It is put back at the end, and as the checks in between are
    // EXPECTs, that line is reached even when one of them fails.
    client->connectionPart().Connected = false;
    w().btSendClick();
    EXPECT_TRUE(SentWith(242).empty());
    EXPECT_EQ(boxes, NameList({Lang(client, "System", 9)}));
    client->connectionPart().Connected = true;
}

TEST_F(ComposerSend, TheTextLimitIsTheServersLessFive) {
    sServerOptions.PrivateTextMax = 5000;
    struct Case {
        int length;
        int answer;
        bool asked;
        int sentLength;  // -1: nothing sent
    };
    // With 5000 from the server the limit is 4995. A text of 4995 goes out without a question and
    // one of 4996 asks first. Yes cuts it to 4995 characters, No sends nothing.
    const Case cases[] = {{4995, mbResultYes, false, 4995}, {4996, mbResultYes, true, 4995}, {4996, mbResultNo, true, -1}};
    for (const Case& c : cases) {
        sent.clear();
        boxes.clear();
        DraftHistory.Clear();
        // The case answered with No leaves its draft behind, so each case starts from an empty
        // history with no draft shown.
        DraftHistory.Current = -1;
        Start({"ann"}, QString(c.length, QLatin1Char('a')));
        boxAnswer = c.answer;
        w().btSendClick();
        EXPECT_EQ(!boxes.isEmpty(), c.asked) << c.length;
        if (c.asked) {
            // The question names the server's own 5000 and not the 4995 that is applied, next to
            // the length of the text as typed.
            EXPECT_EQ(boxes.value(0),
                      Lang(client, "Messages", 10).replace("%MAX%", "5000").replace("%NUM%", QString::number(c.length)));
        }
        const auto s = SentWith(242);
        if (c.sentLength < 0) {
            EXPECT_TRUE(s.empty()) << c.length;
            continue;
        }
        ASSERT_EQ(s.size(), 1u) << c.length;
        const QByteArray payload = s[0].second;
        hvDataGet d;
        d.SetData(payload);
        // Flags and recipient are read only to get past them to the compressed text.
        d.ReadByte();
        d.ReadStringW8();
        EXPECT_EQ(GetMainMessageText(DecompressString(d.ReadStringA16())).size(), c.sentLength) << c.length;
    }
}

TEST_F(ComposerSend, AnsweredTextsBeyondTwiceTheLimitAreCutAndTheCountStaysTrue) {
    sServerOptions.PrivateTextMax = 5000;
    // At two bytes a character this text takes 12,000 bytes, more than the 10,000 allowed for the
    // whole packed body. It has to be cut, and no room is left for the text after it.
    const QString longAnswer(6000, QLatin1Char('q'));
    Start({"ann"}, "new", msgtest::Packed({longAnswer, "dropped"}));
    w().btSendClick();
    const QByteArray payload = Only242();
    hvDataGet d;
    d.SetData(payload);
    d.ReadByte();
    d.ReadStringW8();
    const QByteArray packed = DecompressString(d.ReadStringA16());
    EXPECT_LE(packed.size(), 10000);
    hvDataGet items;
    items.SetData(packed);
    // The count stands in front of the texts and has to be lowered from 3 to 2 when the last one
    // is dropped. A reader that trusted a count of 3 would run past the end.
    const int count = items.ReadWord();
    EXPECT_EQ(count, 2) << "the cut item is the last one counted";
    EXPECT_EQ(items.ReadStringW16(), "new");
    EXPECT_TRUE(longAnswer.startsWith(items.ReadStringW16()));
    // Nothing lies behind the counted texts, so no part of "dropped" was left in the body.
    EXPECT_EQ(items.Remaining(), 0);
}

TEST_F(ComposerSend, TwoPicturesAreRefusedBeforeAnythingGoesOut) {
    // Level 2 lets a picture through, so the refusal comes from there being two of them.
    sServerOptions.PrivatePictureLevel = 2;
    Start({"ann"}, "ab");
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    w().rvSendMes->InsertPicture("p1", RVGraphic::FromImage(image));
    w().rvSendMes->InsertPicture("p2", RVGraphic::FromImage(image));
    w().btSendClick();
    // The whole record is empty, not just code 242: the check comes before any upload or message.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes, NameList({Lang(client, "Messages", 6)}));
}

TEST_F(ComposerSend, APictureTravelsAtItsPositionInTheText) {
    sServerOptions.PrivatePictureLevel = 2;
    client->connectionPart().NoteServerVersion(550);  // no full-size upload
    Start({"ann"});
    QTest::keyClicks(w().rvSendMes, "abcdef");
    w().rvSendMes->SetCaret(0, 3);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    w().rvSendMes->InsertPicture("p", RVGraphic::FromImage(image));
    w().btSendClick();
    EXPECT_TRUE(SentWith(199).empty());
    const QByteArray payload = Only242();
    hvDataGet d;
    d.SetData(payload);
    // Flag 0x04 announces the picture field, which stands between the text and the attachments.
    EXPECT_EQ(d.ReadByte(), 0x04);
    EXPECT_EQ(d.ReadStringW8(), "ann");
    // The text travels without a mark for the picture. Its place is given only by the position in
    // the picture field.
    EXPECT_EQ(GetMainMessageText(DecompressString(d.ReadStringA16())), "abcdef");
    const QByteArray field = d.ReadStringA24();
    hvDataGet picture;
    picture.SetData(field);
    // The field holds a 24-bit position, a format byte and then the image itself. Position 3 means
    // after "abc".
    EXPECT_EQ(picture.ReadU24(), 3);
    EXPECT_EQ(picture.ReadByte(), 1) << "a JPEG";
    // A rough lower bound, enough to tell an encoded image from an empty or broken field.
    EXPECT_GT(picture.Remaining(), 100);
    EXPECT_EQ(d.ReadStringA16(), QByteArray(1, '\0'));
    // One byte is left, a length of zero: with no full-size original uploaded, the id is empty but
    // its field is still there.
    EXPECT_EQ(d.Remaining(), 1) << "the picture id field";
}

TEST_F(ComposerSend, APictureIsRefusedWhereTheServerAllowsNone) {
    sServerOptions.PrivatePictureLevel = 0;
    Start({"ann"}, "x");
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    w().rvSendMes->InsertPicture("p", RVGraphic::FromImage(image));
    w().btSendClick();
    // The text alone could have been sent, but the picture stops the whole message.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes, NameList({Lang(client, "Messages", 4)}));
}

TEST_F(ComposerSend, AttachmentsGoUpPieceByPieceAsTheServerAsksThenTheMessage) {
    QByteArray big(300000, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = char((i * 31) ^ (i >> 9));
    const QByteArray small("ten bytes!");
    Start({"ann"});
    w().AddAttachment(File("big.bin", big));
    w().AddAttachment(File("small.txt", small));
    ASSERT_EQ(w().ComposerFileCount, 2);
    EXPECT_TRUE(w().btSend->isEnabled()) << "attachments alone are a message";
    EXPECT_EQ(w().AttachmentRows.size(), 2u);
    // Must be started before the click, because btSendClick returns only when the uploads are
    // over.
    ServeUploads();
    w().btSendClick();
    const QByteArray idA = Md5(big), idB = Md5(small);
    std::vector<QByteArray> uploads;
    for (const auto& p : SentWith(201)) uploads.push_back(p.second);
    // The files go strictly one after the other: the second is announced only when the first is
    // complete. The pieces of the first are 131072, 131072 and 37856 bytes, which makes 300000.
    const std::vector<QByteArray> expected = {
        Announce(idA, 300000),
        BuildFilePiece(idA, big.mid(0, 131072)),
        BuildFilePiece(idA, big.mid(131072, 131072)),
        BuildFilePiece(idA, big.mid(262144, 37856)),
        Announce(idB, 10),
        BuildFilePiece(idB, small),
    };
    EXPECT_EQ(uploads, expected);
    const QByteArray list = msgtest::Attachments({{idA, "big.bin", 300000}, {idB, "small.txt", 10}});
    // Attachments set no flag. The message carries one empty text, and the list takes the place of
    // the zero byte.
    EXPECT_EQ(Only242(), Expected242(0, "ann", msgtest::Packed({""}), list));
    EXPECT_EQ(Composer.UploadOwner, 1) << "the chat windows own the next upload again";
}

TEST_F(ComposerSend, AFileTheStoreHoldsGoesUpWithoutItsBytes) {
    const QByteArray a("held content"), b("new content");
    Start({"ann"}, "two files");
    w().AddAttachment(File("a", a));
    w().AddAttachment(File("b", b));
    ServeUploads({Md5(a)});
    w().btSendClick();
    std::vector<QByteArray> uploads;
    for (const auto& p : SentWith(201)) uploads.push_back(p.second);
    // The held file's announcement is answered with its full size of 12, so no piece of it follows
    // and the next file is announced at once.
    EXPECT_EQ(uploads, std::vector<QByteArray>({Announce(Md5(a), 12), Announce(Md5(b), 11), BuildFilePiece(Md5(b), b)}));
    EXPECT_EQ(SentWith(242).size(), 1u);
}

TEST_F(ComposerSend, ARefusedUploadSendsNoMessageAndKeepsTheDraft) {
    Start({"ann"}, "with a file");
    w().AddAttachment(File("a", "content"));
    // Reason 10 leads to the message checked below.
    ServeUploads({}, 10);
    w().btSendClick();
    EXPECT_TRUE(SentWith(242).empty());
    EXPECT_EQ(boxes, NameList({Lang(client, "Messages", 21)}));
    // The draft, its attachment and the window all stay, so the user can try again without
    // choosing the file anew.
    EXPECT_EQ(DraftHistory.Count, 1);
    EXPECT_EQ(w().ComposerFileCount, 1);
    EXPECT_TRUE(w().isVisible());
}

TEST_F(ComposerSend, AFileChangedSinceItWasAttachedIsNotUploaded) {
    Start({"ann"}, "x");
    const QString path = File("a", "original");
    w().AddAttachment(path);
    // Nine bytes in place of eight, so here the size alone gives the change away. No server is
    // played, because nothing may reach it.
    PutFile(path, "changed!!");
    w().btSendClick();
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(Lang(client, "Messages", 19)));
    EXPECT_EQ(DraftHistory.Count, 1);
}

TEST_F(ComposerSend, AFileRewrittenToTheSameSizeGoesUpOnlyWithItsOwnDigest) {
    const struct {
        const char* what;
        // Both contents have eight bytes like the one attached, so the size cannot tell them apart
        // and only the digest can.
        QByteArray now;
        bool sent;
    } cases[] = {{"changed", "ORIGINAL", false}, {"written again unchanged", "original", true}};
    // The case that sends comes last: the store it plays goes on answering after it.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        boxes.clear();
        sent.clear();
        Start({"ann"}, "x");
        // Each case has a file of its own, named after the case.
        const QString path = File(QString::fromLatin1(k.what), "original");
        w().AddAttachment(path);
        PutFile(path, k.now);
        {
            // Written later than it was attached, as an edit in another program is.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Both writes happen within moments of each other, so the later time is set by hand.
            // setFileTime needs the file to be open.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        if (k.sent)
            ServeUploads();
        w().btSendClick();
        if (k.sent) {
            ASSERT_FALSE(SentWith(201).empty());
            // A newer time alone is no reason to refuse: the content still has the digest taken
            // when it was attached, so the file is announced under it.
            EXPECT_EQ(SentWith(201)[0].second, Announce(Md5("original"), 8));
            EXPECT_EQ(SentWith(242).size(), 1u);
        } else {
            EXPECT_TRUE(sent.empty()) << "nothing goes up under the old digest";
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(Lang(client, "Messages", 19)));
            EXPECT_TRUE(w().isVisible()) << "the draft stays to be sent again";
        }
    }
}

TEST_F(ComposerSend, TheSameContentIsAttachedOnceAndEmptyFilesNotAtAll) {
    Start({"ann"});
    EXPECT_TRUE(w().AddAttachment(File("a", "same")));
    // The content decides, not the name. The second file returns true like the first although no
    // row is added for it.
    EXPECT_TRUE(w().AddAttachment(File("b", "same")));
    EXPECT_TRUE(w().AddAttachment(File("empty", "")));
    EXPECT_EQ(w().ComposerFileCount, 1);
    EXPECT_TRUE(boxes.isEmpty());
    // The two ways in differ for an empty file: AddAttachment returns true and adds nothing, while
    // the dialog's check returns false. Neither shows a message.
    EXPECT_FALSE(w().CheckChosenFileSize(files.filePath("empty"))) << "the dialog stays open without a word";
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ComposerSend, TheTotalSizeLimitHoldsToTheByte) {
    // 5,000 KB in all: with 3,000,000 bytes attached, 2,120,000 more fit and one byte more does not.
    Start({"ann"});
    ASSERT_TRUE(w().AddAttachment(SizedFile("first", 3000000)));
    const QString over = SizedFile("over", 2120001);
    QFile f(over);
    // ReadWrite keeps the file's length, where WriteOnly alone would empty it. The write then
    // replaces only the first byte.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("x");  // different content from the one that fits
    f.close();
    EXPECT_FALSE(w().CheckChosenFileSize(over));
    EXPECT_FALSE(w().AddAttachment(over));
    // The dialog's check and AddAttachment each show the message, so it appears twice.
    EXPECT_EQ(boxes, NameList({Lang(client, "Messages", 18).replace("%NUM%", "5000"),
                            Lang(client, "Messages", 18).replace("%NUM%", "5000")}));
    EXPECT_EQ(w().ComposerFileCount, 1);
    const QString fits = SizedFile("fits", 2120000);
    EXPECT_TRUE(w().CheckChosenFileSize(fits));
    EXPECT_TRUE(w().AddAttachment(fits));
    EXPECT_EQ(w().ComposerFileCount, 2);
}

TEST_F(ComposerSend, FilesOfTwoGibibytesAndMoreAreRefusedWithAClearMessage) {
    // Far above 2 GiB, so the server's limit cannot be the one that refuses the file.
    sServerOptions.PrivateFileMaxKB = 1000000000;
    Start({"ann"});
    // 2147483648 bytes, one more than a signed 32-bit size can hold. The cast comes before the
    // shift because a plain int has no room for the result.
    const QString big = SizedFile("huge", qint64(1) << 31);  // sparse
    EXPECT_FALSE(w().CheckChosenFileSize(big));
    EXPECT_FALSE(w().AddAttachment(big));
    // The message names the limit that really applies: 2147483647 / 1024 is 2097151 KB after
    // integer division.
    const QString shown = Lang(client, "Messages", 18).replace("%NUM%", QString::number(0x7FFFFFFF / 1024));
    EXPECT_EQ(boxes, NameList({shown, shown}));
    EXPECT_EQ(w().ComposerFileCount, 0);
    boxes.clear();
    // One byte less fits the wire (not read here: the dialog's check does not read the file).
    EXPECT_TRUE(w().CheckChosenFileSize(SizedFile("almost", (qint64(1) << 31) - 1)));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ComposerSend, DroppedFilesBecomeAttachmentsFoldersAreSkippedAndTenIsTheMost) {
    Start({"ann"});
    QDir(files.path()).mkdir("folder");
    // The folder is skipped without a message and the file dropped with it is still attached.
    w().DropFiles({files.filePath("folder") + "/", File("one", "1")});
    EXPECT_EQ(w().ComposerFileCount, 1);
    QStringList twelve;
    // Each file has a content of its own (7, 1007, 2007 and so on). Equal ones would be attached
    // once and the limit of ten would not be reached.
    for (int i = 0; i < 12; ++i) twelve << File(QStringLiteral("f%1").arg(i), QByteArray::number(i * 1000 + 7));
    // One file is attached already, so nine of the twelve fit and three are left over. The message
    // appears once for the whole drop and not for each of them.
    w().DropFiles(twelve);
    EXPECT_EQ(w().ComposerFileCount, 10);
    EXPECT_EQ(boxes, NameList({Lang(client, "Messages", 23).replace("%NUM%", "10")}));
    // Removes "one", the first row, which makes f0 the first.
    w().DeleteAttachmentClick(0);
    EXPECT_EQ(w().ComposerFileCount, 9);
    EXPECT_EQ(w().ComposerFiles[0].Name, "f0") << "the rows after it move up";
    EXPECT_EQ(w().AttachmentRows.size(), 9u);
}

TEST_F(ComposerSend, AnAttachmentRowNamesTheFileAndItsDeleteButtonRemovesIt) {
    Start({"ann"}, "x");
    w().AddAttachment(File("notes.txt", QByteArray(1500, 'n')));
    w().AddAttachment(File("more.txt", QByteArray(20, 'm')));
    ASSERT_EQ(w().AttachmentRows.size(), 2u);
    auto* row = qobject_cast<QFrame*>(w().AttachmentRows[0]);
    ASSERT_NE(row, nullptr);
    // Lays the row out at once. Without it the positions checked below might still be those from
    // before the layout ran.
    row->layout()->activate();
    EXPECT_EQ(row->height(), 22);
    // Object names end in the row's index, so the same row can be found under another name once a
    // row above it is removed.
    auto* name = row->findChild<QLabel*>(QStringLiteral("lbAttachment0"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("notes.txt (") + FormatFileSize(1500) + QLatin1Char(')'));
    auto* remove = row->findChild<QToolButton*>(QStringLiteral("btDeleteAttachment0"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->size(), QSize(16, 16));
    EXPECT_FALSE(remove->icon().isNull()) << "the button shows the delete picture";
    // contentsRect leaves out the frame's border, so the distance is measured from the inside of
    // the frame.
    EXPECT_EQ(row->contentsRect().right() - remove->geometry().right(), 4) << "4 pixels from the row's right edge";
    // A real click on the button removes its own row.
    QTest::mouseClick(remove, Qt::LeftButton);
    // Rows may be waiting for their deferred deletion, which does not happen by itself here. From
    // this line on, row, name and remove may point to deleted widgets and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w().ComposerFileCount, 1);
    EXPECT_EQ(w().ComposerFiles[0].Name, QStringLiteral("more.txt"));
    ASSERT_EQ(w().AttachmentRows.size(), 1u);
    // The remaining row has been renumbered: more.txt was row 1 and is now found as lbAttachment0.
    EXPECT_EQ(w().AttachmentRows[0]->findChild<QLabel*>(QStringLiteral("lbAttachment0"))->text(),
              QStringLiteral("more.txt (") + FormatFileSize(20) + QLatin1Char(')'));
}

TEST_F(ComposerSend, TheAttachButtonChecksTheServerAndTheRecipient) {
    struct Case {
        int serverVersion;
        int clientVersion;
        quint8 flags2;
        int recipients;
        QString shown;  // empty: the file is attached
        bool dropRefused;  // a drop checks the versions alone, with the same message
    };
    const QString v540 = Lang(client, "System", 50).replace("%VER%", "5.40");
    // The cases come in pairs around each limit. Server 530 is refused and 531 accepted, and the
    // same holds for the recipient's client, which is looked at only when there is one recipient.
    // 0xFD is 0xFF without bit 0x02, and that bit allows attachments. Ten recipients are accepted
    // and eleven are not.
    const Case cases[] = {
        {530, 600, 0xFF, 1, Lang(client, "System", 33), true},
        {531, 600, 0xFF, 1, QString(), false},
        {600, 530, 0xFF, 1, v540, true},
        {600, 531, 0xFF, 1, QString(), false},
        {600, 530, 0xFF, 2, QString(), false},
        {600, 600, 0xFD, 1, Lang(client, "System", 53), false},
        {600, 600, 0xFF, 11, Lang(client, "Messages", 22).replace("%NUM%", "10"), false},
        {600, 600, 0xFF, 10, QString(), false},
    };
    const QString path = File("a", "attach me");
    int n = 0;
    for (const Case& c : cases) {
        // Cleared so that ann comes online afresh with the client version of this case.
        ChatUsers.Clear();
        Online("ann", true, "10.0.0.7", c.clientVersion);
        client->connectionPart().NoteServerVersion(c.serverVersion);
        sServerOptions.Flags2 = c.flags2;
        // Starts with ann and is filled up with u1, u2 and so on to the wanted number, so she is
        // the first recipient in each case.
        QStringList names{"ann"};
        while (names.size() < c.recipients) names << QStringLiteral("u%1").arg(names.size());
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        Start(names);
        // Forgets what starting the draft may have shown, so the boxes that remain come from the
        // attach button.
        boxes.clear();
        // Stands in for the user at the file dialog: it hands out the given path and records each
        // time it is asked.
        ChooserAnswers chooser({path});
        w().imAttachFileNormalClick();
        // value(0) gives an empty string when there was no box, which matches the empty shown of
        // an accepted case.
        EXPECT_EQ(boxes.value(0), c.shown) << n;
        EXPECT_EQ(w().ComposerFileCount, c.shown.isEmpty() ? 1 : 0) << n;
        // A refusal comes before the dialog, which then never opens.
        EXPECT_EQ(chooser.asked.size(), c.shown.isEmpty() ? 1 : 0) << n;
        // The drop below offers the same file. Were it still attached, it would be taken for a
        // duplicate and the count of one would prove nothing.
        w().ClearAttachments();
        boxes.clear();
        w().DropFiles({path});
        EXPECT_EQ(boxes, c.dropRefused ? NameList({c.shown}) : NameList()) << n;
        EXPECT_EQ(w().ComposerFileCount, c.dropRefused ? 0 : 1) << n;
        ++n;
    }
}

TEST_F(ComposerSend, TheAttachDialogStaysOpenWhileTheChosenFileDoesNotFit) {
    // 5,000 KB in all: an empty file is refused without a word, a file over the limit with one.
    const QString empty = File("empty", "");
    const QString over = SizedFile("over", 5000 * 1024 + 1);
    const QString fits = File("fits", "fits");
    const QString limit = Lang(client, "Messages", 18).replace("%NUM%", "5000");
    struct Case {
        const char* what;
        // The files chosen, in turn. When they run out the dialog counts as cancelled, so a single
        // refused file leads to two questions: the choice and the cancel.
        QStringList answers;
        int asked;
        QString attached;  // empty: nothing
        QStringList shown;
    };
    const Case cases[] = {
        {"cancelled at once", {}, 1, {}, {}},
        {"a file that fits closes it", {fits}, 1, "fits", {}},
        {"an empty file, then one that fits", {empty, fits}, 2, "fits", {}},
        {"a file too big, then one that fits", {over, fits}, 2, "fits", {limit}},
        {"a file too big, then cancelled", {over}, 2, {}, {limit}},
        {"refused twice, then cancelled", {over, empty}, 3, {}, {limit}},
    };
    for (const Case& c : cases) {
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        Start({"ann"});
        boxes.clear();
        ChooserAnswers chooser(c.answers);
        w().imAttachFileNormalClick();
        // Compares number and kind at once: the dialog was opened exactly c.asked times, each time
        // to open a file.
        EXPECT_EQ(chooser.asked, QList<ChooserKind>(c.asked, ChooserKind::OpenFile)) << c.what;
        EXPECT_EQ(boxes, c.shown) << c.what;
        // An ASSERT, because the name of the first attachment is read next.
        ASSERT_EQ(w().ComposerFileCount, c.attached.isEmpty() ? 0 : 1) << c.what;
        if (!c.attached.isEmpty()) {
            EXPECT_EQ(w().ComposerFiles[0].Name, c.attached) << c.what;
        }
    }
}

namespace {

// The personal-message records of every history log under a folder, by file name.
std::map<QString, std::vector<sLogRecord>> ComposerSendLogRecords(const QString& folder) {
    // Keyed by the bare file name, so files of the same name in different subfolders share one
    // entry. The result is what is on disk at the time of the call and does not follow later
    // writes.
    std::map<QString, std::vector<sLogRecord>> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        for (const sLogRecord& r : ReadWholeLogFile(path))
            if (r.kind == LogKind::Personal) out[QFileInfo(path).fileName()].push_back(r);
    }
    return out;
}

// The log file of a recipient: the one whose name starts with the recipient's.
const std::vector<sLogRecord>* ComposerSendLogOf(const std::map<QString, std::vector<sLogRecord>>& logs,
                                                 const QString& name) {
    // The pointer leads into the map passed in, so the caller must keep that map in a variable and
    // look again after assigning to it. The name is matched as a prefix without regard to case:
    // "ann" would also find a file that starts with "anna".
    for (const auto& [file, records] : logs)
        if (file.startsWith(name, Qt::CaseInsensitive)) return &records;
    return nullptr;
}

}  // namespace

// A sent message is written to the recipient's history: by the own account, with the picture's
// place kept, or with the placeholder text where pictures are not logged; a list is logged for
// each recipient only when lists are logged at all.
TEST_F(ComposerSend, ASentMessageIsWrittenToTheHistoryAsTheSettingsSay) {
    Accounts.CurrentLogin = "me";
    // The own account is online with an address, because the address written to each record is
    // checked below.
    Online("me", false, "10.1.2.3");
    Online("bob");
    sServerOptions.PrivatePictureLevel = 2;
    sServerOptions.ChannelPictureLevel = 3;
    // At 550 no full-size original is uploaded, so no picture server has to be played here.
    client->connectionPart().NoteServerVersion(550);
    // s refers into what this object holds, so edit has to live as long as s is used.
    const auto edit = client->shellSettingsPart().MainSettingsStore().Change();
    sMainSettingsRecord& s = *edit;
    const auto saved = std::make_tuple(s.HistoryUsers, s.HistoryImages, s.HistoryMessagesForMultipleRecipients);
    s.HistoryUsers = true;
    s.HistoryImages = false;
    s.HistoryMessagesForMultipleRecipients = false;
    ClientLogs.Users = 1;
    ClientLogs.Images = 0;

    // The placeholder goes where the picture stands in the message, in front of a quoted text;
    // a place the length limit cut off puts it at the end of what is sent.
    sServerOptions.PrivateTextMax = 5000;
    boxAnswer = mbResultYes;
    const QString mark = Lang(client, "MainWindow", 19);
    // With an empty placeholder the expected texts would look the same wherever the picture
    // stands.
    ASSERT_FALSE(mark.isEmpty());
    // Exactly the longest text that is sent under a limit of 5000. The last case adds one
    // character and puts the picture behind it, at 4996. That character is cut off and the
    // placeholder follows the 4995 that remain.
    const QString cut(4995, QLatin1Char('a'));
    const struct {
        const char* what;
        QString text;
        int at;
        QByteArray answered;
        QString logged;
    } cases[] = {
        {"inside", "abcdef", 3, {}, "abc" + mark + "def"},
        {"at the front", "abcdef", 0, {}, mark + "abcdef"},
        {"at the end", "abcdef", 6, {}, "abcdef" + mark},
        {"in a reply", "abcdef", 3, msgtest::Packed({"said before"}), "abc" + mark + "def\n\n> said before"},
        {"behind the cut", cut + "a", 4996, {}, cut + mark},
    };
    // Counts the messages sent so far. The packets and the log file both grow from case to case,
    // so both are compared with this running number.
    size_t logged = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        Start({"ann"}, k.text, k.answered);
        // The text is the last item at this point, so the caret goes into it at the place the case
        // asks for.
        w().rvSendMes->SetCaret(w().rvSendMes->ItemCount() - 1, k.at);
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        w().rvSendMes->InsertPicture("p", RVGraphic::FromImage(image));
        w().btSendClick();
        // The count is raised here and used again for the number of records below. gtest evaluates
        // the argument once, so this is safe inside the ASSERT.
        ASSERT_EQ(SentWith(242).size(), ++logged);
        // Read again for each case, because the file has one record more. The pointer found next
        // leads into this map.
        auto logs = ComposerSendLogRecords(history.path());
        const auto* ann = ComposerSendLogOf(logs, "ann");
        ASSERT_NE(ann, nullptr);
        ASSERT_EQ(ann->size(), logged);
        EXPECT_EQ(ann->back().name, "me");
        EXPECT_EQ(ann->back().text, k.logged);
        EXPECT_EQ(ann->back().flags, 0) << "no picture in the record";
        EXPECT_EQ(ann->back().ipv4, QByteArray::fromHex("0a010203")) << "the own address";
    }

    // A list while lists are not logged: nothing more is written.
    Start({"ann", "bob"}, "to both");
    w().btSendClick();
    ASSERT_EQ(SentWith(242).size(), logged + 1);
    auto logs = ComposerSendLogRecords(history.path());
    EXPECT_EQ(ComposerSendLogOf(logs, "ann")->size(), logged);
    // No record at all was made for bob, who so far got only the message to the list.
    EXPECT_EQ(ComposerSendLogOf(logs, "bob"), nullptr);

    // Lists logged: each recipient's file gets the record.
    s.HistoryMessagesForMultipleRecipients = true;
    ClientLogs.MessagesForMultipleRecipients = 1;
    Start({"ann", "bob"}, "again to both");
    w().btSendClick();
    // Assigning replaces the map, so pointers found in the earlier one are no longer valid and the
    // files are looked up again.
    logs = ComposerSendLogRecords(history.path());
    ASSERT_EQ(ComposerSendLogOf(logs, "ann")->size(), logged + 1);
    EXPECT_EQ(ComposerSendLogOf(logs, "ann")->back().text, "again to both");
    ASSERT_NE(ComposerSendLogOf(logs, "bob"), nullptr);
    EXPECT_EQ(ComposerSendLogOf(logs, "bob")->back().text, "again to both");

    // Later tests may share these settings, so the saved values go back. ClientLogs is reset by
    // hand as it was not saved.
    std::tie(s.HistoryUsers, s.HistoryImages, s.HistoryMessagesForMultipleRecipients) = saved;
    ClientLogs.Images = 1;
    ClientLogs.MessagesForMultipleRecipients = 0;
}

// A picture that had to be scaled goes up at full size first (199 announce and pieces driven by
// the server's code 97 offsets); the message then names the full-size picture by its MD5.
TEST_F(ComposerSend, AScaledPictureUploadsItsFullSizeOriginalFirst) {
    sServerOptions.PrivatePictureLevel = 2;
    // This and a server version above 5.50 are what make the client offer the original.
    sServerOptions.FullPictureLevel = 1;
    client->connectionPart().NoteServerVersion(600);
    // The original goes into the file cache before its upload: a cache of the test's own.
    QTemporaryDir cache;
    QDir().mkpath(cache.path() + QStringLiteral("/Cache"));
    SetCacheFolder(cache.path() + QStringLiteral("/Cache/"));
    // Larger than a message may carry, so the composer has to scale it down and the original
    // becomes worth uploading.
    QImage big(1000, 800, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    Start({"ann"}, "look");
    w().rvSendMes->SetCaret(w().rvSendMes->ItemCount() - 1, 4);
    w().rvSendMes->InsertPicture("p", RVGraphic::FromImage(big));

    PictureStore store;
    SendServingPictureStore(store);
    const QByteArray& uploaded = store.uploaded;
    const QByteArray& id = store.id;

    ASSERT_GT(store.announced, 0);
    EXPECT_EQ(uploaded.size(), store.announced);
    // The id announced before the first piece is the digest of the bytes that then arrived, so the
    // upload is both complete and in order.
    EXPECT_EQ(id, Md5(uploaded));
    ASSERT_FALSE(store.offsets.isEmpty());
    EXPECT_EQ(store.offsets.first(), 0);
    QImage original;
    // The upload is an encoded JPEG of the full 1000 by 800 and not the scaled picture.
    ASSERT_TRUE(original.loadFromData(uploaded, "JPEG"));
    EXPECT_EQ(original.size(), QSize(1000, 800));
    const QByteArray payload = Only242();
    ASSERT_FALSE(payload.isEmpty());
    hvDataGet d;
    d.SetData(payload);
    d.ReadByte();
    EXPECT_EQ(d.ReadStringW8(), "ann");
    d.ReadStringA16();
    const QByteArray picture = d.ReadStringA24();
    ASSERT_GT(picture.size(), 4);
    QImage shown;
    // The first four bytes are the position and the format. The image starts after them.
    ASSERT_TRUE(shown.loadFromData(picture.mid(4), "JPEG"));
    EXPECT_LE(shown.width(), 600) << "the message carries the scaled picture";
    d.ReadStringA16();
    // The last field names the original by its raw digest. The file cache knows the same picture
    // by the hex form with the extension jpg.
    EXPECT_EQ(d.ReadStringA8(), id) << "and names the full-size one";
    EXPECT_TRUE(IsFileCached(BinToHex16(id), QStringLiteral("jpg")));
    // The cache folder is given up before the temporary folder behind it is removed at the end of
    // the test.
    SetCacheFolder(QString());
}

// A sent message is appended to the conversation of its recipient (or of lists), whose history
// record is written before anyone hears of it; a list not logged is still appended, marked so.
TEST_F(ComposerSend, ASentMessageGoesThroughItsConversation) {
    Accounts.CurrentLogin = "me";
    Online("me", false, "10.1.2.3");
    Online("bob");
    auto& store = client->shellSettingsPart().MainSettingsStore();
    const auto& s = store.Values();
    // make_tuple copies the values. s is a reference to the live settings and would show the
    // changed ones later.
    const auto saved = std::make_tuple(s.HistoryUsers, s.HistoryMessagesForMultipleRecipients);
    store.Set(&sMainSettingsRecord::HistoryUsers, true);
    store.Set(&sMainSettingsRecord::HistoryMessagesForMultipleRecipients, false);
    ClientLogs.Users = 1;
    std::vector<std::pair<QString, size_t>> heard;
    std::vector<sConversationEntry> entries;
    // Sent personal messages, heard with the conversation each belongs to: the other user's log
    // name, none for a list.
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        const sSentPersonalMessage* sent = e.As<sSentPersonalMessage>();
        // Entries of other kinds are passed over, so heard and entries hold only sent personal
        // messages.
        if (!sent)
            return;
        const auto logs = ComposerSendLogRecords(history.path());
        const auto* ann = ComposerSendLogOf(logs, "ann");
        heard.emplace_back(sent->logName, ann ? ann->size() : 0);
        entries.push_back(e);
    });
    Start({"ann"}, "just you");
    w().btSendClick();
    Start({"ann", "bob"}, "both of you");
    w().btSendClick();
    // The listener uses this test's locals by reference. It is removed before the first ASSERT,
    // which could otherwise end the test and leave it registered.
    Conversations.UnsubscribeAll(listener);
    ASSERT_EQ(SentWith(242).size(), 2u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(QString("ann"), size_t(1))) << "the record is there when the listeners hear";
    // The count stays at 1, the record of the first message, because lists are not logged.
    EXPECT_EQ(heard[1], std::make_pair(QString(), size_t(1))) << "a list not logged adds no record";
    const sSentPersonalMessage* toAnn = entries[0].As<sSentPersonalMessage>();
    ASSERT_NE(toAnn, nullptr);
    EXPECT_TRUE(entries[0].toHistory);
    EXPECT_EQ(toAnn->logName, "ann");
    EXPECT_EQ(toAnn->author, "me");
    EXPECT_EQ(toAnn->text, "just you");
    EXPECT_EQ(toAnn->ipv4, QByteArray::fromHex("0a010203"));
    // A message to one person has a logName and no recipients. A list has the packed recipients
    // and no logName, as the second entry shows.
    EXPECT_TRUE(toAnn->recipients.isEmpty());
    const sSentPersonalMessage* toBoth = entries[1].As<sSentPersonalMessage>();
    ASSERT_NE(toBoth, nullptr);
    EXPECT_FALSE(entries[1].toHistory);
    EXPECT_EQ(toBoth->text, "both of you");
    EXPECT_EQ(toBoth->recipients, PackRecipientList({"ann", "bob"}));
    store.Set(&sMainSettingsRecord::HistoryUsers, std::get<0>(saved));
    store.Set(&sMainSettingsRecord::HistoryMessagesForMultipleRecipients, std::get<1>(saved));
}

// The full-size original of a scaled picture goes to the server's picture store only when the
// server is newer than 5.50, kept in the file cache first. When its upload window closes unfinished
// the server is told to drop it, and the message carries the picture prepared again without the
// scale mark and names no original.
TEST_F(ComposerSend, APicturesOriginalGoesUpPastFiveFiftyAndACancelledOneIsDropped) {
    struct Case {
        int serverVersion;
        bool cancel;      // the user closes the upload window at the announcement
        bool offered;     // 199 sub 0 goes out (and the original is cached)
        bool marked;      // the message's picture is the marked one, naming the original
    };
    // 550 and 551 stand on either side of the limit. At 550 nothing is offered, yet the message
    // still carries the marked picture and its id. Only the cancelled upload leads to the unmarked
    // picture without an id.
    const Case cases[] = {
        {550, false, false, true},
        {551, false, true, true},
        {551, true, true, false},
    };
    sServerOptions.PrivatePictureLevel = 2;
    sServerOptions.FullPictureLevel = 1;
    QImage big(900, 700, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) big.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, (x + y) % 256));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // The cases use the same picture and so the same id. A fresh folder for each one keeps an
        // earlier case's cached original from being found.
        QTemporaryDir cache;
        QDir().mkpath(cache.path() + QStringLiteral("/Cache"));
        SetCacheFolder(cache.path() + QStringLiteral("/Cache/"));
        client->connectionPart().NoteServerVersion(c.serverVersion);
        DraftHistory.Clear();
        DraftHistory.Current = -1;
        sent.clear();
        Start({"ann"}, "see");
        // Behind the last letter of "see", so the picture becomes the last item, where it is
        // fetched from below.
        w().rvSendMes->SetCaret(w().rvSendMes->ItemCount() - 1, 3);
        w().rvSendMes->InsertPicture("p", RVGraphic::FromImage(big));

        // What the composer makes of this picture, marked and not.
        const std::shared_ptr<RVGraphic> shown = w().rvSendMes->GetPicture(w().rvSendMes->ItemCount() - 1);
        ASSERT_TRUE(shown);
        sPictureGraphic graphic;
        graphic.Extension = QString::fromLatin1(shown->SourceFormat());
        graphic.Bytes = shown->SourceBytes();
        graphic.Image = shown->CurrentImage();
        // A picture without a source format is treated as a bmp.
        if (graphic.Extension.isEmpty()) graphic.Extension = QStringLiteral("bmp");
        // The limits come back as pixels and then bytes, while PreparePicture takes the bytes
        // first.
        const auto [pixels, bytes] = Channels.GetPictureLimits(
            QStringLiteral("&message"), sServerOptions.ChannelPictureLevel, sServerOptions.PrivatePictureLevel);
        QByteArray original, marked, unmarked, none;
        // This call yields the original and the marked picture. The next one, with two flags the
        // other way round, yields the unmarked picture. Both get the limits the composer is
        // expected to use, so the results can be compared byte for byte with the packet.
        Composer.PreparePicture(original, marked, true, false, true, bytes, pixels, -1, nullptr, &graphic, "g");
        Composer.PreparePicture(none, unmarked, false, true, true, bytes, pixels, -1, nullptr, &graphic, "g");
        ASSERT_FALSE(original.isEmpty()) << "the picture needs scaling";
        // If both were equal, the comparison with the sent field could not tell which of them went
        // out.
        ASSERT_NE(marked, unmarked);
        const QByteArray id = Md5(original);

        PictureStore store;
        SendServingPictureStore(store, c.cancel);

        const auto s = SentWith(199);
        if (!c.offered) {
            EXPECT_TRUE(s.empty());
        } else {
            ASSERT_FALSE(s.empty());
            EXPECT_EQ(s.front().second, BuildPictureAnnounce(id, qint32(original.size())));
            if (c.cancel) {
                // Just the announcement and the cancel: no piece was sent in between.
                ASSERT_EQ(s.size(), 2u);
                EXPECT_EQ(s.back().second, BuildPictureCancel(id));
            } else {
                EXPECT_EQ(store.uploaded, original);
                // Sub code 3 is the cancel, which must not follow a finished upload.
                for (const auto& p : s) EXPECT_NE(p.second.at(0), 3) << "no cancel";
            }
        }
        // The original is cached as soon as it is offered, so it is there after a cancelled upload
        // too, but not at 550.
        EXPECT_EQ(IsFileCached(BinToHex16(id), QStringLiteral("jpg")), c.offered);
        const QByteArray payload = Only242();
        ASSERT_FALSE(payload.isEmpty());
        hvDataGet d;
        d.SetData(payload);
        EXPECT_EQ(d.ReadByte(), 0x04);
        EXPECT_EQ(d.ReadStringW8(), "ann");
        d.ReadStringA16();
        const QByteArray field = d.ReadStringA24();
        // Leaves out the three bytes of position. What remains, the format byte and the image, is
        // what PreparePicture returns.
        EXPECT_EQ(field.mid(3), c.marked ? marked : unmarked);
        EXPECT_EQ(d.ReadStringA16(), QByteArray(1, '\0'));
        EXPECT_EQ(d.ReadStringA8(), c.marked ? id : QByteArray());
        // The id is the last field, and it is present but empty after a cancel.
        EXPECT_EQ(d.Remaining(), 0);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        // Done in each round, as the temporary folder of this case is removed when the round ends.
        SetCacheFolder(QString());
    }
}
