#include "historyviewer/ViewerCommandLine.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    QStringList args;
    QString hist, language;
    sViewerOptions::Source source;
    QString name;
    int monitor;
};
}

TEST(ViewerCommandLine, OptionsInAnyOrderAndIncompleteOnesSkipped)
{
    using S = sViewerOptions::Source;
    const Case cases[] = {
        {{"-halvenor"}, "", "", S::None, "", -1},
        {{"-halvenor", "-ld", "/h/", "-language", "Russian", "-source", "channel", "#main", "-monitor", "1"},
         "/h/", "Russian", S::Channel, "#main", 1},
        {{"-monitor", "2", "-source", "user", "bob", "-halvenor", "-ld", "/x/"}, "/x/", "", S::User, "bob", 2},
        {{"-halvenor", "-source", "events"}, "", "", S::Events, "", -1},
        // A value that is not a number leaves the index at -1; the option is still taken.
        {{"-monitor", "one", "-ld", "/a/"}, "/a/", "", S::None, "", -1},
        // An option without its value at the end is ignored.
        {{"-ld", "/a/", "-language"}, "/a/", "", S::None, "", -1},
        // An unknown -source word is skipped; its words are then read as ordinary items.
        {{"-source", "forum", "x", "-ld", "/b/"}, "/b/", "", S::None, "", -1},
        // "user" without its name at the end of the line is not taken.
        {{"-ld", "/c/", "-source", "user"}, "/c/", "", S::None, "", -1},
        // Comparisons are exact: "-LD" is not "-ld".
        {{"-LD", "/d/"}, "", "", S::None, "", -1},
    };
    for (const Case& c : cases) {
        const sViewerOptions o = ParseViewerArguments(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(o.historyFolder, c.hist);
        EXPECT_EQ(o.language, c.language);
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.sourceName, c.name);
        EXPECT_EQ(o.monitor, c.monitor);
    }
}
