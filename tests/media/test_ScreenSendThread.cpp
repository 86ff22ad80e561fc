// The sending thread of an accepted viewer on a real screen (a virtual X display of the test's
// own): the preview and the first full image, then one record per acknowledgement with only what
// changed, modes that change size and quality, the cursor, and the pointer a controlling viewer
// moves.
#include "tests/media/ScreenFixture.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "client/media/RemoteInput.h"
#include "platform/InputInjection.h"
#include "tests/support/VirtualDisplay.h"

using namespace screenwire;

namespace {

class SendThread : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (!ready)
            return;
        scope = std::make_unique<testx11::ProgramsOnDisplay>(*display);
        display->SetBackground(qRgb(0x30, 0x50, 0x70));
        display->MovePointer(QPoint(10, 10));
        Online(QStringLiteral("ben"));
    }
    void TearDown() override
    {
        ScreenFixture::TearDown();
        for (unsigned long w : windows)
            display->DestroyWindow(w);
        // The programs' platform comes back; the display's name is the fixture's own and goes
        // with it.
        scope.reset();
    }
    // ben asks and is let to watch (with control when asked).
    cScreenSendThread* Accept(bool control = false)
    {
        Screen(SubRequest, QStringLiteral("ben"));
        auto* r = ScreenStreamSend.At(0);
        (control ? r->Window->btControl : r->Window->btView)->click();
        return r->SendingThread.get();
    }
    std::vector<sFrameRecord> Records() const
    {
        std::vector<sFrameRecord> out;
        for (const Sent197& s : Sent(SubFrame)) {
            hvDataGet d;
            d.SetData(s.fields);
            out.push_back(ParseFrameRecord(d.ReadStringA24()));
        }
        return out;
    }
    bool WaitRecords(size_t n) { return testpeer::PumpUntil([&] { return Records().size() >= n; }, 15000); }
    void Ack() { Screen(SubAcknowledge, QStringLiteral("ben")); }
    static QSize JpegSize(const QByteArray& jpeg)
    {
        QImage image;
        return DecodeJpegWithin(jpeg, 4096, 4096, image) ? image.size() : QSize();
    }
    unsigned long Window(const QRect& rect, QRgb colour)
    {
        windows.push_back(display->ShowColourWindow(rect, colour));
        return windows.back();
    }

    std::unique_ptr<testx11::ProgramsOnDisplay> scope;
    std::vector<unsigned long> windows;
};

}  // namespace

TEST_F(SendThread, APreviewAndOneFullImageThenNothingUntilTheViewerAnswers)
{
    Accept();
    ASSERT_TRUE(WaitRecords(2));
    testpeer::PumpFor(300);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u) << "a viewer who never answers gets two records";
    EXPECT_EQ(records[0].Kind, FramePreview);
    EXPECT_EQ(QSize(records[0].Width, records[0].Height), QSize(80, 60));
    EXPECT_EQ(JpegSize(records[0].Jpeg), QSize(80, 60));
    EXPECT_EQ(records[1].Kind, FrameImage);
    EXPECT_EQ(QSize(records[1].Width, records[1].Height), QSize(320, 240));
    EXPECT_EQ(JpegSize(records[1].Jpeg), QSize(320, 240));
    EXPECT_EQ(QPoint(records[1].X, records[1].Y), QPoint(0, 0));
    // The pointer at (10, 10) of 320 x 240.
    EXPECT_DOUBLE_EQ(records[1].CursorX, 10.0 / 320);
    EXPECT_DOUBLE_EQ(records[1].CursorY, 10.0 / 240);
    EXPECT_TRUE(ScreenStreamSend.At(0)->SendingThread->Waiting());
}

TEST_F(SendThread, AfterTheAnswerOnlyTheChangedRectangleGoes)
{
    Accept();
    ASSERT_TRUE(WaitRecords(2));
    // A still screen: the answer brings nothing new.
    Ack();
    testpeer::PumpFor(200);
    ASSERT_EQ(Records().size(), 2u);
    // A window appears: only its rectangle goes, at its place.
    Window(QRect(100, 40, 50, 30), qRgb(250, 250, 0));
    ASSERT_TRUE(WaitRecords(3));
    const sFrameRecord r = Records()[2];
    EXPECT_EQ(r.Kind, FrameImage);
    EXPECT_EQ(QSize(r.Width, r.Height), QSize(320, 240));
    EXPECT_EQ(QPoint(r.X, r.Y), QPoint(100, 40));
    EXPECT_EQ(JpegSize(r.Jpeg), QSize(50, 30));
    // Nothing more until it is answered, however the screen changes.
    Window(QRect(0, 0, 10, 10), qRgb(255, 0, 0));
    testpeer::PumpFor(200);
    EXPECT_EQ(Records().size(), 3u);
    Ack();
    ASSERT_TRUE(WaitRecords(4));
    EXPECT_EQ(JpegSize(Records()[3].Jpeg), QSize(10, 10));
}

TEST_F(SendThread, AModeAskedWhileWaitingMakesTheNextRecordAFullImageOfItsSize)
{
    Accept();
    ASSERT_TRUE(WaitRecords(2));
    Screen(SubMode, QStringLiteral("ben"), ByteToBin(4));
    Ack();
    ASSERT_TRUE(WaitRecords(3));
    const sFrameRecord half = Records()[2];
    EXPECT_EQ(half.Kind, FrameImage);
    EXPECT_EQ(QSize(half.Width, half.Height), QSize(160, 120));
    EXPECT_EQ(JpegSize(half.Jpeg), QSize(160, 120));
    // Mode 0 asks for a preview again; the thread goes back to mode 7 by itself after it.
    Screen(SubMode, QStringLiteral("ben"), ByteToBin(0));
    Ack();
    ASSERT_TRUE(WaitRecords(4));
    EXPECT_EQ(Records()[3].Kind, FramePreview);
    ASSERT_TRUE(WaitRecords(5));
    EXPECT_EQ(Records()[4].Kind, FrameImage);
    EXPECT_EQ(QSize(Records()[4].Width, Records()[4].Height), QSize(320, 240));
}

TEST_F(SendThread, AnAnswerWhileTheThreadWorksKeepsItFromWaitingAfterItsNextRecord)
{
    cScreenSendThread* t = Accept();
    ASSERT_TRUE(WaitRecords(2));
    Window(QRect(10, 10, 20, 20), qRgb(0, 255, 0));
    // The answer to the full image wakes the thread; a second one finds it at work.
    Ack();
    ASSERT_FALSE(t->Waiting());
    Ack();
    EXPECT_TRUE(t->AcknowledgedWhileBusy);
    ASSERT_TRUE(WaitRecords(3));
    EXPECT_EQ(QPoint(Records()[2].X, Records()[2].Y), QPoint(10, 10));
    // It did not wait after that record: the next change goes without an answer.
    Window(QRect(200, 100, 20, 20), qRgb(0, 0, 255));
    ASSERT_TRUE(WaitRecords(4));
    EXPECT_EQ(QPoint(Records()[3].X, Records()[3].Y), QPoint(200, 100));
    testpeer::PumpFor(100);
    EXPECT_TRUE(t->Waiting());
}

TEST_F(SendThread, AMovingCursorOnAStillScreenGoesAtMostEvery500Milliseconds)
{
    Accept();
    ASSERT_TRUE(WaitRecords(2));
    Ack();
    display->MovePointer(QPoint(160, 120));
    testpeer::PumpFor(200);
    EXPECT_EQ(Records().size(), 2u) << "the last record went less than 500 ms ago";
    rig.Advance(501);
    ASSERT_TRUE(WaitRecords(3));
    const sFrameRecord cursor = Records()[2];
    EXPECT_EQ(cursor.Kind, FrameCursor);
    EXPECT_DOUBLE_EQ(cursor.CursorX, 0.5);
    EXPECT_DOUBLE_EQ(cursor.CursorY, 0.5);
    // A cursor record waits for its answer too.
    display->MovePointer(QPoint(0, 0));
    rig.Advance(501);
    testpeer::PumpFor(200);
    EXPECT_EQ(Records().size(), 3u);
    Ack();
    ASSERT_TRUE(WaitRecords(4));
    EXPECT_EQ(Records()[3].CursorX, 0.0);
}

TEST_F(SendThread, UnderRemoteControlTheCursorIsNotSent)
{
    Accept(true);
    ASSERT_TRUE(WaitRecords(2));
    Ack();
    Window(QRect(5, 5, 5, 5), qRgb(9, 9, 9));
    ASSERT_TRUE(WaitRecords(3));
    for (const sFrameRecord& r : Records()) {
        EXPECT_EQ(r.CursorX, -1.0);
        EXPECT_EQ(r.CursorY, -1.0);
    }
}

TEST_F(SendThread, RaisingTheAnswerStopsTheThreadAndNothingMoreIsSent)
{
    Accept();
    ASSERT_TRUE(WaitRecords(2));
    ScreenStreamSend.At(0)->Window->btView->click();
    const size_t count = Records().size();
    Ack();
    Window(QRect(50, 50, 30, 30), qRgb(1, 200, 1));
    testpeer::PumpFor(300);
    EXPECT_EQ(Records().size(), count);
}

// The pointer a controlling viewer moves lands where his records say, moves without a button too.
TEST_F(SendThread, AControllingViewersPointerLandsWhereHisRecordsSay)
{
    Accept(true);
    InputInjector& injector = RemoteInputInjector();
    const QSize screen(320, 240);
    QPoint at;
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildPointerRecord(InputMove, 0.25, 0.75)));
    ASSERT_TRUE(injector.PointerPosition(at));
    EXPECT_EQ(at, InputInjector::AbsoluteToPixel(AbsoluteUnits(0.25), AbsoluteUnits(0.75), screen));
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildWheelRecord(0.5, 0.5, -120)));
    ASSERT_TRUE(injector.PointerPosition(at));
    EXPECT_EQ(at, InputInjector::AbsoluteToPixel(32767, 32767, screen));
    // Without control the record is not played.
    ScreenStreamSend.At(0)->Window->btView->click();
    Screen(SubInput, QStringLiteral("ben"), PackStringA8(BuildPointerRecord(InputMove, 0.0, 0.0)));
    ASSERT_TRUE(injector.PointerPosition(at));
    EXPECT_EQ(at, InputInjector::AbsoluteToPixel(32767, 32767, screen));
}

// A program hid the pointer (a player, an editor while the user types): no record places it.
// Shown again, it goes with the next cursor record.
TEST_F(SendThread, APointerAProgramHidIsNotSent)
{
    display->HidePointerOver(Window(QRect(0, 0, 160, 240), qRgb(40, 40, 40)));
    display->MovePointer(QPoint(100, 100));
    Accept();
    ASSERT_TRUE(WaitRecords(2));
    for (const sFrameRecord& r : Records()) {
        EXPECT_EQ(r.CursorX, -1.0);
        EXPECT_EQ(r.CursorY, -1.0);
    }
    Ack();
    display->MovePointer(QPoint(240, 120));
    rig.Advance(501);
    ASSERT_TRUE(WaitRecords(3));
    EXPECT_EQ(Records()[2].Kind, FrameCursor);
    EXPECT_DOUBLE_EQ(Records()[2].CursorX, 0.75);
    EXPECT_DOUBLE_EQ(Records()[2].CursorY, 0.5);
}

// The server stopped taking what is sent: the send queue stands at its limit, and the preview
// tips it over. That send ends the session, and the end stops this very thread in the middle of
// its send: it is freed once the send has returned, and nothing more goes out.
TEST_F(SendThread, ASendThatEndsTheSessionStopsItsOwnThreadSafely)
{
    Accept();
    c.connectionPart().SendBuffer = QByteArray(ConnectionPart::MaxSendBuffer, '\0');
    ASSERT_TRUE(testpeer::PumpUntil([&] { return c.sessionPart().OutOfSession; }, 15000));
    c.connectionPart().SendBuffer.clear();
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].Kind, FramePreview);
    auto* r = ScreenStreamSend.At(0);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Streaming);
    EXPECT_EQ(r->SendingThread, nullptr);
    Window(QRect(30, 30, 40, 40), qRgb(250, 0, 0));
    testpeer::PumpFor(300);
    EXPECT_EQ(Records().size(), 1u);
}

// Two viewers looking at once, one at half the size: each record has its own viewer's size,
// whichever of them had the screen copied.
TEST_F(SendThread, ViewersInDifferentModesEachGetTheirOwnSize)
{
    Accept();
    Online(QStringLiteral("cid"));
    Screen(SubRequest, QStringLiteral("cid"));
    ScreenStreamSend.At(ScreenStreamSend.FindByName(QStringLiteral("cid")))->Window->btView->click();
    const auto sizesFor = [&](const QString& name) {
        std::vector<QSize> sizes;
        for (const Sent197& s : Sent(SubFrame)) {
            hvDataGet d;
            d.SetData(s.fields);
            const sFrameRecord r = ParseFrameRecord(d.ReadStringA24());
            if (s.name == name && r.Kind == FrameImage)
                sizes.push_back(QSize(r.Width, r.Height));
        }
        return sizes;
    };
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Records().size() >= 4; }, 15000));
    Screen(SubMode, QStringLiteral("cid"), ByteToBin(4));
    for (int round = 0; round < 3; ++round) {
        Window(QRect(20 * round, 20 * round, 30, 30), qRgb(200, 40 * round, 0));
        const size_t before = Records().size();
        Ack();
        Screen(SubAcknowledge, QStringLiteral("cid"));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return Records().size() >= before + 2; }, 15000)) << round;
    }
    for (const QSize& size : sizesFor(QStringLiteral("ben")))
        EXPECT_EQ(size, QSize(320, 240));
    const std::vector<QSize> cid = sizesFor(QStringLiteral("cid"));
    ASSERT_GE(cid.size(), 2u);
    EXPECT_EQ(cid.front(), QSize(320, 240));
    EXPECT_EQ(cid.back(), QSize(160, 120));
    for (size_t i = 1; i < cid.size(); ++i)
        EXPECT_EQ(cid[i], QSize(160, 120)) << i;
}
