/*
 * Feeds argument lists to ParseViewerCommandLine and path strings to NamesJpegFile and compares
 * what comes back with fixed expectations. Both work on plain values here, so no picture has to
 * exist on disk and no window is opened.
 */
#include <gtest/gtest.h>

#include "imageviewer/ViewerCommandLine.h"

namespace {

TEST(ViewerCommandLine, ReadsThePictureAndTheOptionPairsInAnyOrder)
{
    const struct {
        // The first entry stands for the program's own name, so {"viewer"} alone is a start
        // without a picture.
        QStringList args;
        bool hasPicture;
        QString picture;
        QString language;
    } cases[] = {
        {{"viewer", "-halvenor", "/p/a.jpg", "-language", "Deutsch", "-monitor", "1"}, true, "/p/a.jpg", "Deutsch"},
        {{"viewer", "-halvenor", "/p/a.jpg", "-monitor", "x", "-language", "Italiano"}, true, "/p/a.jpg", "Italiano"},
        {{"viewer", "-halvenor", "/p/a.jpg", "stray", "-language", "Russian"}, true, "/p/a.jpg", "Russian"},
        {{"viewer", "-halvenor", "/p/a.jpg"}, true, "/p/a.jpg", "English"},
        {{"viewer", "-halvenor", "/p/a.jpg", "-language", ""}, true, "/p/a.jpg", "English"},
        {{"viewer", "-halvenor", "/p/a.jpg", "-Language", "Deutsch"}, true, "/p/a.jpg", "English"},   // exact names
        {{"viewer", "-halvenor", "/p/a.jpg", "-language"}, true, "/p/a.jpg", "English"},   // no value follows
        {{"viewer", "/p/b.jpg", "-language", "Deutsch"}, true, "/p/b.jpg", "Deutsch"},   // started by hand
        {{"viewer", "-halvenor"}, false, "", "English"},
        {{"viewer"}, false, "", "English"},
    };
    for (const auto& c : cases) {
        // In the "stray" row, reading fixed pairs after the picture would join "stray" with
        // "-language" and lose "Russian"; the parser has to recover from a word that is no option.
        const sViewerCommandLine line = ParseViewerCommandLine(c.args);
        EXPECT_EQ(line.HasPicture, c.hasPicture) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.Picture, c.picture) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.Language, c.language) << c.args.join(' ').toStdString();
    }
}

TEST(ViewerCommandLine, APictureNameMustContainJpgInAnyCase)
{
    EXPECT_TRUE(NamesJpegFile("/home/u/photo.jpg"));
    EXPECT_TRUE(NamesJpegFile("/home/u/PHOTO.JPG"));
    EXPECT_TRUE(NamesJpegFile("/home/u/old.jpg.d/notes.txt"));   // only in a folder name
    // The letters "jpg" do not occur in "jpeg", so this common suffix is refused.
    EXPECT_FALSE(NamesJpegFile("/home/u/photo.jpeg"));
    EXPECT_FALSE(NamesJpegFile("/home/u/photo.png"));
    EXPECT_FALSE(NamesJpegFile(""));
}

} // namespace
