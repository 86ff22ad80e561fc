// A camera's own controls over its device node: the walk through the driver's controls and menus
// as the driver answers it (a fake driver in place of the kernel), the bounds against a driver that
// answers without end, and finding a camera's node from its identifier or its name.
#include "platform/CameraControls.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include <linux/videodev2.h>

namespace {

// Set in the id of a control query, this flag asks for the next control above that id instead of
// the one with that id.
constexpr quint32 kNext = V4L2_CTRL_FLAG_NEXT_CTRL;

// Builds an answer as a driver would give it. The struct starts zeroed, so the fields not named
// here are 0.
v4l2_queryctrl control(quint32 id, quint32 type, const char* name, int min, int max, int step, int def, quint32 flags = 0)
{
    v4l2_queryctrl q{};
    q.id = id;
    q.type = type;
    // strncpy fills the rest of the 32 bytes with zeros and, for a name of 32 characters or more,
    // writes no ending zero. The driver's field allows the same.
    std::strncpy(reinterpret_cast<char*>(q.name), name, sizeof q.name);
    q.minimum = min;
    q.maximum = max;
    q.step = step;
    q.default_value = def;
    q.flags = flags;
    return q;
}

// What a camera's driver answers to the control requests, as the kernel hands them on.
struct FakeDriver {
    std::vector<v4l2_queryctrl> controls;  // in id order
    // Keyed by control id and entry index. An index with no key here is a gap in the menu,
    // answered with an error.
    std::map<std::pair<quint32, quint32>, v4l2_querymenu> menus;
    // Separate from the list of controls: a control can be read and written only if it has a value
    // here, listed or not.
    std::map<quint32, int> values;
    bool walks = true;            // knows V4L2_CTRL_FLAG_NEXT_CTRL
    bool answersTheSame = false;  // a broken walk: the same control again and again
    // Counts every request, the refused ones included, so a test can tell how often the driver was
    // asked and not only what it answered.
    int requests = 0;
    int menuRequests = 0;

    void menu(quint32 id, quint32 index, const char* name)
    {
        v4l2_querymenu m{};
        m.id = id;
        m.index = index;
        std::strncpy(reinterpret_cast<char*>(m.name), name, sizeof m.name);
        menus[{id, index}] = m;
    }
    // In the kernel's struct the number and the name share the same bytes, so an entry carries one
    // or the other, and only the type of its control tells which.
    void integerMenu(quint32 id, quint32 index, qint64 value)
    {
        v4l2_querymenu m{};
        m.id = id;
        m.index = index;
        m.value = value;
        menus[{id, index}] = m;
    }
    // Fails as ioctl does, with -1 returned and the reason in errno.
    int fail(int error)
    {
        errno = error;
        return -1;
    }
    // Stands where ioctl on the open node would: a request code and a pointer to the struct of
    // that request, which is filled in or changed in place.
    int operator()(unsigned long request, void* argument)
    {
        ++requests;
        switch (request) {
        case VIDIOC_QUERYCTRL: {
            auto* q = static_cast<v4l2_queryctrl*>(argument);
            if (q->id & kNext) {
                // A driver that does not know the flag takes it as part of an id it does not have,
                // and says so with the same error.
                if (!walks)
                    return fail(EINVAL);
                if (answersTheSame && !controls.empty()) {
                    *q = controls.front();
                    return 0;
                }
                // The control with the next higher id.
                const quint32 after = q->id & ~(kNext | V4L2_CTRL_FLAG_NEXT_COMPOUND);
                // The lowest id above the one asked from wins, whatever the order of the list.
                // With ids 3, 9 and 5, asking from 3 gives 5. The flags were taken off first, or
                // the number compared would be far above the ids.
                const v4l2_queryctrl* next = nullptr;
                for (const v4l2_queryctrl& c : controls)
                    if (c.id > after && (!next || c.id < next->id))
                        next = &c;
                // No control above the last one: this error is how a walk ends in the ordinary
                // case.
                if (!next)
                    return fail(EINVAL);
                *q = *next;
                return 0;
            }
            // Without the flag only the exact id is answered, which is the way a driver that
            // cannot walk is asked.
            for (const v4l2_queryctrl& c : controls)
                if (c.id == q->id) {
                    *q = c;
                    return 0;
                }
            return fail(EINVAL);
        }
        case VIDIOC_QUERYMENU: {
            ++menuRequests;
            auto* m = static_cast<v4l2_querymenu*>(argument);
            // Copied out before the answer overwrites the struct they came in.
            const quint32 id = m->id, index = m->index;
            const auto it = menus.find({id, index});
            if (it == menus.end())
                return fail(EINVAL);
            *m = it->second;
            return 0;
        }
        case VIDIOC_G_CTRL: {
            auto* c = static_cast<v4l2_control*>(argument);
            const auto it = values.find(c->id);
            if (it == values.end())
                return fail(EINVAL);
            c->value = it->second;
            return 0;
        }
        case VIDIOC_S_CTRL: {
            auto* c = static_cast<v4l2_control*>(argument);
            // Asked with count, because indexing the map would create the control it is asked
            // about.
            if (!values.count(c->id))
                return fail(EINVAL);
            // The limit is the fake's own and has nothing to do with the range a control declares,
            // so a value within that range can still be refused.
            if (c->value > 100)
                return fail(ERANGE);
            values[c->id] = c->value;
            return 0;
        }
        default:
            return fail(ENOTTY);
        }
    }
};

// The driver is held by reference: it has to outlive the object returned, and its counters and
// values can be read by the test afterwards. In over(d)->List() the temporary lasts to the end of
// the statement, and the list it returns is the test's own.
std::unique_ptr<CameraControls> over(FakeDriver& driver)
{
    return V4l2CameraControls([&driver](unsigned long request, void* argument) { return driver(request, argument); });
}

}  // namespace

TEST(CameraControls, TheWalkTakesEachControlOfASimpleKindUnderItsClassHeading)
{
    FakeDriver d;
    // A class heading has the class number with 1 in its low part, which lies below the ids of the
    // controls in that class. A walk in id order therefore meets the heading before the rows that
    // belong under it.
    d.controls = {
        control(V4L2_CTRL_CLASS_USER | 1, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0, V4L2_CTRL_FLAG_READ_ONLY),
        control(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0),
        control(V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 95, 0, 32),
        control(V4L2_CID_SATURATION, V4L2_CTRL_TYPE_INTEGER, "Saturation", 0, 100, 1, 50, V4L2_CTRL_FLAG_DISABLED),
        control(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1),
        control(V4L2_CID_DO_WHITE_BALANCE, V4L2_CTRL_TYPE_BUTTON, "Do White Balance", 0, 0, 0, 0, V4L2_CTRL_FLAG_WRITE_ONLY),
        control(V4L2_CID_GAMMA, V4L2_CTRL_TYPE_INTEGER64, "Gamma64", 0, 0, 1, 0),
        control(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 3, 1, 1),
        control(V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER, "White Balance Temperature", 2800, 6500, 10, 4600,
                V4L2_CTRL_FLAG_INACTIVE),
        control(V4L2_CTRL_CLASS_CAMERA | 1, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera Controls", 0, 0, 0, 0),
        control(V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_TYPE_STRING, "A String", 0, 32, 1, 0),
        control(V4L2_CID_FOCUS_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Focus (absolute)", 0, 250, 5, 0, V4L2_CTRL_FLAG_READ_ONLY),
        control(V4L2_CID_ZOOM_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER_MENU, "Zoom", 0, 2, 1, 0),
        control(V4L2_CID_ZOOM_CONTINUOUS, V4L2_CTRL_TYPE_INTEGER, "Upside down", 10, 5, 1, 7),
        control(V4L2_CID_PRIVACY, V4L2_CTRL_TYPE_INTEGER, "One value", 5, 5, 1, 5),
    };
    // Entry 2 of the frequency menu is a gap.
    d.menu(V4L2_CID_POWER_LINE_FREQUENCY, 0, "Disabled");
    d.menu(V4L2_CID_POWER_LINE_FREQUENCY, 1, "50 Hz");
    d.menu(V4L2_CID_POWER_LINE_FREQUENCY, 3, "Auto");
    d.integerMenu(V4L2_CID_ZOOM_ABSOLUTE, 0, 100);
    d.integerMenu(V4L2_CID_ZOOM_ABSOLUTE, 1, 200);
    // Beyond a signed 32-bit number, whose highest value is 2147483647, so the entry's value has
    // to be taken at its full 64 bits.
    d.integerMenu(V4L2_CID_ZOOM_ABSOLUTE, 2, 4000000000LL);
    // Fifteen controls go in and six are no rows, which leaves nine, in the order of the walk.
    const QList<CameraControl> list = over(d)->List();
    // The class headings, the disabled control, the 64-bit one, the string and the one whose
    // range is upside down are no rows.
    ASSERT_EQ(list.size(), 9);
    // The table below covers the first seven rows; the last two are looked at here.
    EXPECT_EQ(list[7].kind, CameraControl::Kind::IntegerMenu);
    EXPECT_EQ(list[7].group, QStringLiteral("Camera Controls"));
    // A range of one value is a range all the same.
    EXPECT_EQ(list[8].name, QStringLiteral("One value"));
    // A range is refused only when its minimum lies above its maximum, as 10 to 5 does.
    EXPECT_EQ(list[8].minimum, 5);
    EXPECT_EQ(list[8].maximum, 5);
    const struct {
        quint32 id;
        CameraControl::Kind kind;
        const char* name;
        const char* group;
        int min, max, step, def;
        // Read-only, write-only and inactive controls stay in the list and carry their mark; being
        // disabled is what takes a control out of it.
        bool readOnly, writeOnly, inactive;
    } expected[] = {
        {V4L2_CID_BRIGHTNESS, CameraControl::Kind::Integer, "Brightness", "User Controls", -64, 64, 1, 0, false, false, false},
        {V4L2_CID_CONTRAST, CameraControl::Kind::Integer, "Contrast", "User Controls", 0, 95, 1, 32, false, false, false},
        {V4L2_CID_AUTO_WHITE_BALANCE, CameraControl::Kind::Boolean, "White Balance, Automatic", "User Controls", 0, 1, 1, 1, false,
         false, false},
        {V4L2_CID_DO_WHITE_BALANCE, CameraControl::Kind::Button, "Do White Balance", "User Controls", 0, 0, 1, 0, false, true, false},
        {V4L2_CID_POWER_LINE_FREQUENCY, CameraControl::Kind::Menu, "Power Line Frequency", "User Controls", 0, 3, 1, 1, false, false,
         false},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, CameraControl::Kind::Integer, "White Balance Temperature", "User Controls", 2800, 6500,
         10, 4600, false, false, true},
        {V4L2_CID_FOCUS_ABSOLUTE, CameraControl::Kind::Integer, "Focus (absolute)", "Camera Controls", 0, 250, 5, 0, true, false,
         false},
    };
    for (int i = 0; i < list.size() && i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        const CameraControl& c = list[i];
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_EQ(c.kind, expected[i].kind);
        EXPECT_EQ(c.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(c.group, QString::fromLatin1(expected[i].group));
        EXPECT_EQ(c.minimum, expected[i].min);
        EXPECT_EQ(c.maximum, expected[i].max);
        EXPECT_EQ(c.step, expected[i].step) << "a step of 0 counts as 1";
        EXPECT_EQ(c.defaultValue, expected[i].def);
        EXPECT_EQ(c.readOnly, expected[i].readOnly);
        EXPECT_EQ(c.writeOnly, expected[i].writeOnly);
        EXPECT_EQ(c.inactive, expected[i].inactive);
    }
    // The menu's entries as the driver names them, the gap left out.
    const CameraControl& frequency = list[4];
    // The range 0 to 3 has four places. Entry 2 is refused by the driver, and the walk through the
    // menu goes on past it to entry 3.
    ASSERT_EQ(frequency.entries.size(), 3);
    EXPECT_EQ(frequency.entries[0].index, 0);
    EXPECT_EQ(frequency.entries[1].text, QStringLiteral("50 Hz"));
    // The third entry keeps the driver's number 3 and not its place 2 in the list, since that
    // number is what the driver takes as the control's value.
    EXPECT_EQ(frequency.entries[2].index, 3);
    EXPECT_EQ(frequency.entries[2].text, QStringLiteral("Auto"));
}

// An integer menu names its entries by their numbers; a menu whose every entry is a gap has no
// choice to offer and is left out.
TEST(CameraControls, IntegerMenusAreTheirNumbersAndAMenuWithoutEntriesIsLeftOut)
{
    FakeDriver d;
    // The second menu declares five entries, 0 to 4, and none of them is given to the fake, so
    // each request for one is refused.
    d.controls = {control(V4L2_CID_ZOOM_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER_MENU, "Zoom", 0, 2, 1, 0),
                  control(V4L2_CID_COLORFX, V4L2_CTRL_TYPE_MENU, "Colour Effects", 0, 4, 1, 0)};
    d.integerMenu(V4L2_CID_ZOOM_ABSOLUTE, 0, 100);
    d.integerMenu(V4L2_CID_ZOOM_ABSOLUTE, 2, 4000000000LL);
    const QList<CameraControl> list = over(d)->List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].kind, CameraControl::Kind::IntegerMenu);
    ASSERT_EQ(list[0].entries.size(), 2);
    EXPECT_EQ(list[0].entries[0].text, QStringLiteral("100"));
    // Entry 1 is a gap, so the entry at place 1 is the driver's entry 2.
    EXPECT_EQ(list[0].entries[1].index, 2);
    // Squeezed into a signed 32-bit number this would read -294967296.
    EXPECT_EQ(list[0].entries[1].text, QStringLiteral("4000000000"));
}

// A name fills the driver's 32 bytes without an ending zero: all 32 are taken, none past them;
// control characters in it are left out.
TEST(CameraControls, ANameIsReadWithinItsThirtyTwoBytes)
{
    FakeDriver d;
    v4l2_queryctrl full = control(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "", 0, 10, 1, 0);
    std::memset(full.name, 'A', sizeof full.name);
    // The field after the name: it would read as more name past the 32 bytes.
    full.minimum = 0x42424242;
    // The minimum is now a very large number, so the maximum has to be larger still. Otherwise the
    // range would be upside down and the control left out before its name was looked at.
    full.maximum = 0x7FFFFFFF;
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ast" is one. Without the line break and that control character the name is
    // plain "Contrast".
    d.controls = {full, control(V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Con\ntr\x01" "ast", 0, 10, 1, 0)};
    const QList<CameraControl> list = over(d)->List();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QString(32, QLatin1Char('A')));
    EXPECT_EQ(list[1].name, QStringLiteral("Contrast"));
}

// A driver that cannot walk its controls is asked control by control: the standard ones, then its
// private ones up to the first it does not know.
TEST(CameraControls, ADriverWithoutTheWalkIsAskedControlByControl)
{
    FakeDriver d;
    // The first request of the walk is refused, which has to lead to the other way of asking and
    // not to an empty list.
    d.walks = false;
    // V4L2_CID_LASTP1 is the first id past the standard range, so the one below it is still asked
    // for and the one on it is not. Among the private ones nothing answers at base + 2, so base +
    // 3 is not reached.
    d.controls = {control(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128),
                  control(V4L2_CID_LASTP1 - 1, V4L2_CTRL_TYPE_INTEGER, "Last standard", 0, 1, 1, 0),
                  control(V4L2_CID_LASTP1, V4L2_CTRL_TYPE_INTEGER, "Past the standard ones", 0, 1, 1, 0),
                  control(V4L2_CID_PRIVATE_BASE, V4L2_CTRL_TYPE_BOOLEAN, "Private 0", 0, 1, 1, 0),
                  control(V4L2_CID_PRIVATE_BASE + 1, V4L2_CTRL_TYPE_BOOLEAN, "Private 1", 0, 1, 1, 0),
                  control(V4L2_CID_PRIVATE_BASE + 3, V4L2_CTRL_TYPE_BOOLEAN, "After a gap", 0, 1, 1, 0)};
    const QList<CameraControl> list = over(d)->List();
    QStringList names;
    for (const CameraControl& c : list)
        names << c.name;
    // Gaps do not end the standard range: hardly any id between the first and the last standard
    // control is known here, and both are found. In the private range the first gap is the end.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Brightness"), QStringLiteral("Last standard"), QStringLiteral("Private 0"),
                                  QStringLiteral("Private 1")}));
}

// Bounds against a driver that answers without end: a walk that names the same control again
// ends there; at most 1024 controls and 256 entries of one menu are taken.
TEST(CameraControls, ADriverThatAnswersWithoutEndIsAskedABoundedNumberOfTimes)
{
    {
        FakeDriver d;
        d.answersTheSame = true;
        d.controls = {control(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128)};
        // The repeated answer brings an id no higher than the one before. That ends the walk, and
        // the control is not listed twice.
        EXPECT_EQ(over(d)->List().size(), 1);
        // The first answer and its repetition take two requests, so the limit leaves one to spare.
        EXPECT_LE(d.requests, 3);
    }
    // One run exactly at the limit and one just past it: both have to give 1024, so the limit
    // neither cuts a full list short nor lets one more in.
    for (const int count : {1024, 1025}) {
        FakeDriver d;
        for (int i = 0; i < count; ++i)
            d.controls.push_back(control(V4L2_CID_PRIVATE_BASE + quint32(i), V4L2_CTRL_TYPE_BOOLEAN, "Private", 0, 1, 1, 0));
        EXPECT_EQ(over(d)->List().size(), 1024) << count;
    }
    // The same limit on the other way of asking. The ids follow each other without a gap from the
    // private base, as a gap would end the list before the limit did.
    for (const int count : {1024, 1025}) {
        FakeDriver d;
        d.walks = false;
        for (int i = 0; i < count; ++i)
            d.controls.push_back(control(V4L2_CID_PRIVATE_BASE + quint32(i), V4L2_CTRL_TYPE_BOOLEAN, "Private", 0, 1, 1, 0));
        EXPECT_EQ(over(d)->List().size(), 1024) << count << " asked control by control";
    }
    for (const int entries : {256, 257}) {
        FakeDriver d;
        // The declared range would mean more than two thousand million requests if each index up
        // to the maximum were asked for.
        d.controls = {control(V4L2_CID_COLORFX, V4L2_CTRL_TYPE_MENU, "Effects", 0, 0x7FFFFFFF, 1, 0)};
        for (int i = 0; i < entries; ++i)
            d.menu(V4L2_CID_COLORFX, quint32(i), "Effect");
        const QList<CameraControl> list = over(d)->List();
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].entries.size(), 256) << entries;
        // Requests are what is bounded, not just the entries kept. With exactly 256 entries, a
        // further request to find the end of the menu would already make it 257.
        EXPECT_EQ(d.menuRequests, 256) << entries;
    }
    // A menu from a negative index: the driver's entries start at 0.
    FakeDriver d;
    d.controls = {control(V4L2_CID_COLORFX, V4L2_CTRL_TYPE_MENU, "Effects", -5, 1, 1, 0)};
    d.menu(V4L2_CID_COLORFX, 0, "None");
    d.menu(V4L2_CID_COLORFX, 1, "Sepia");
    const QList<CameraControl> list = over(d)->List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].entries.size(), 2);
    // Only 0 and 1 are asked for. The index in the request is unsigned, so -5 would go to the
    // driver as 4294967291.
    EXPECT_EQ(d.menuRequests, 2);
}

TEST(CameraControls, ValuesAreReadAndWrittenThroughTheDriver)
{
    FakeDriver d;
    d.controls = {control(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128)};
    d.values[V4L2_CID_BRIGHTNESS] = 77;
    auto controls = over(d);
    int value = 0;
    ASSERT_TRUE(controls->Value(V4L2_CID_BRIGHTNESS, value));
    EXPECT_EQ(value, 77);
    // 100 is the highest value the fake accepts. 101 lies well within the control's declared 0 to
    // 255 and is still refused, so the answer has to come from the driver and not from the
    // declared range.
    EXPECT_TRUE(controls->SetValue(V4L2_CID_BRIGHTNESS, 100));
    EXPECT_EQ(d.values[V4L2_CID_BRIGHTNESS], 100);
    EXPECT_FALSE(controls->SetValue(V4L2_CID_BRIGHTNESS, 101)) << "the driver refuses it";
    // A refused write leaves the earlier value standing.
    EXPECT_EQ(d.values[V4L2_CID_BRIGHTNESS], 100);
    // A value the driver does not give, so it shows whether a failed read leaves the caller's
    // variable alone.
    value = -1;
    EXPECT_FALSE(controls->Value(V4L2_CID_CONTRAST, value));
    EXPECT_EQ(value, -1);
    // The fake holds no value for this control, so writing to it is refused just as reading it is.
    EXPECT_FALSE(controls->SetValue(V4L2_CID_CONTRAST, 1));
}

// A camera's node: its identifier when that is a path that exists, else the node whose driver name
// is the camera's (the first node of the camera, index 0 before others, lower numbers first).
TEST(CameraControls, TheNodeComesFromTheIdentifierOrTheCamerasName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sys = dir.path() + QStringLiteral("/sys");
    const QString dev = dir.path() + QStringLiteral("/dev");
    // Writes one entry as the kernel lays them out: a folder with its name and index files and,
    // apart from it, the device file. A failed ASSERT in here leaves only the lambda, so the test
    // goes on but counts as failed.
    auto node = [&](const QString& entry, const QByteArray& name, const QByteArray& index, bool withDevice = true) {
        ASSERT_TRUE(QDir().mkpath(sys + QLatin1Char('/') + entry));
        QFile n(sys + QLatin1Char('/') + entry + QStringLiteral("/name"));
        ASSERT_TRUE(n.open(QIODevice::WriteOnly));
        // The kernel ends these files with a line break, which has to be taken off before the
        // names are compared.
        n.write(name + "\n");
        // A null array means that no index file is written at all, which is not the same as a file
        // with nothing in it.
        if (!index.isNull()) {
            QFile i(sys + QLatin1Char('/') + entry + QStringLiteral("/index"));
            ASSERT_TRUE(i.open(QIODevice::WriteOnly));
            i.write(index + "\n");
        }
        if (withDevice) {
            ASSERT_TRUE(QDir().mkpath(dev));
            // An ordinary file is enough: finding a node only needs it to exist. Whether it is a
            // character device matters when it is opened.
            QFile d(dev + QLatin1Char('/') + entry);
            ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        }
    };
    node(QStringLiteral("video0"), "Built-in Camera", "0");
    // Three nodes share this name. video1 has the lowest number but index 1, so it comes after
    // those with index 0. Of these, video2 comes before video10: the numbers are compared, where
    // sorting as text would put video10 first.
    node(QStringLiteral("video1"), "USB Camera", "1");
    node(QStringLiteral("video10"), "USB Camera", "0");
    node(QStringLiteral("video2"), "USB Camera", "0");
    // Has no index file and is still found by its name.
    node(QStringLiteral("video3"), "Other Camera", QByteArray());
    // Listed by the kernel with no device file to open, so its name leads to no node.
    node(QStringLiteral("video4"), "Gone Camera", "0", false);
    // Has a name, an index and a device file, and is passed over because its entry is not a video
    // one.
    node(QStringLiteral("vbi0"), "Teletext", "0");
    // In the first row the identifier wins although the name belongs to other nodes. In the second
    // its path does not exist and in the third it is no path, so the name decides. A name has to
    // match whole: "USB" finds nothing.
    const struct {
        QByteArray id;
        QString name;
        QString node;
    } cases[] = {
        {QFile::encodeName(dev + QStringLiteral("/video3")), QStringLiteral("USB Camera"), dev + QStringLiteral("/video3")},
        {QFile::encodeName(dev + QStringLiteral("/video9")), QStringLiteral("USB Camera"), dev + QStringLiteral("/video2")},
        {"usb-0000:00:14.0-1", QStringLiteral("USB Camera"), dev + QStringLiteral("/video2")},
        {QByteArray(), QStringLiteral("Other Camera"), dev + QStringLiteral("/video3")},
        {QByteArray(), QStringLiteral("Built-in Camera"), dev + QStringLiteral("/video0")},
        {QByteArray(), QStringLiteral("Gone Camera"), QString()},
        {QByteArray(), QStringLiteral("Teletext"), QString()},
        {QByteArray(), QStringLiteral("USB"), QString()},
        {QByteArray(), QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraDeviceNode(c.id, c.name, sys, dev), c.node) << c.id.constData() << " " << c.name.toStdString();
}

// Only a character device is opened for its controls; one that is not a camera lists none.
TEST(CameraControls, OnlyACharacterDeviceIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/video0");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a camera");
    // Closed before the file is tried, so that its twelve bytes are written out and the size
    // checked below is the final one.
    f.close();
    EXPECT_EQ(OpenCameraControls(QFile::encodeName(file), QStringLiteral("Camera")), nullptr);
    EXPECT_EQ(QFileInfo(file).size(), 12) << "left as it was";
    // Neither way leads to a node here: the path does not exist and no camera has the name.
    EXPECT_EQ(OpenCameraControls("/no/such/node", QStringLiteral("No camera of this name")), nullptr);
    // A character device on any Linux system, so it passes the check and is opened, but it answers
    // no camera requests. Controls that cannot be listed are therefore an empty list and not a
    // null pointer.
    std::unique_ptr<CameraControls> null = OpenCameraControls("/dev/null", QString());
    ASSERT_NE(null, nullptr);
    EXPECT_TRUE(null->List().isEmpty());
    int value = 5;
    EXPECT_FALSE(null->Value(V4L2_CID_BRIGHTNESS, value));
    EXPECT_FALSE(null->SetValue(V4L2_CID_BRIGHTNESS, 1));
}

// The test seam answers in place of the nodes, and gives them back once cleared.
TEST(CameraControls, TheSeamStandsInForTheNodes)
{
    // The seam writes to this local through a reference, so the seam has to be cleared before the
    // test returns.
    QByteArray asked;
    testseams::SetCameraControlsSeam([&](const QByteArray& id, const QString&) -> std::unique_ptr<CameraControls> {
        asked = id;
        return nullptr;
    });
    // The same call gives an object when the nodes themselves are asked, so the null pointer can
    // only have come from the seam.
    EXPECT_EQ(OpenCameraControls("/dev/null", QString()), nullptr);
    EXPECT_EQ(asked, QByteArray("/dev/null"));
    // The seam outlasts the test if it is left in place, and a later call would then write to a
    // variable that is gone. The checks above are EXPECTs, which do not return, so this line is
    // reached even when one of them fails.
    testseams::SetCameraControlsSeam(nullptr);
    EXPECT_NE(OpenCameraControls("/dev/null", QString()), nullptr);
}
