#pragma once
#include <QString>
#include <QStringList>

// The options the client puts on the viewer's command line. The list is the program's arguments
// after its own path; the "-halvenor" placeholder is skipped like any unknown item.
struct sViewerOptions {
    QString historyFolder;     // -ld; empty when not given
    QString language;          // -language
    enum class Source { None, User, Channel, Events } source = Source::None;
    QString sourceName;        // the user or channel of -source
    int monitor = -1;          // -monitor
};

// Scans from the first argument; a taken option removes its items and the scan starts again, an
// option that is not taken (unknown second word, value missing at the end) is skipped.
sViewerOptions ParseViewerArguments(QStringList arguments);
