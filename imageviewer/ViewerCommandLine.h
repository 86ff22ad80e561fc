#pragma once
#include <QString>
#include <QStringList>

// The viewer's command line as the client builds it: the program path, the dummy item "-halvenor"
// in the place where a program path would stand, the picture's path and then the option pairs
// "-language" name and "-monitor" number in any order. Option names are compared exactly.
struct sViewerCommandLine {
    bool HasPicture = false;   // there is at least one argument
    QString Picture;           // the first argument
    QString Language;          // from "-language"; "English" when none or empty
};

// arguments: everything the process got, its own path first.
sViewerCommandLine ParseViewerCommandLine(const QStringList& arguments);

// Whether the argument names a JPEG file: it contains ".jpg" once ASCII letters are lower-cased.
bool NamesJpegFile(const QString& argument);
