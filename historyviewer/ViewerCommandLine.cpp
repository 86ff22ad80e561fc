/*
 * Turns the viewer's argument list into a filled options struct, working on its own copy of the
 * list so that taken items can be cut out. Absent options keep their defaults, and a repeated one
 * overwrites the earlier value.
 */
#include "historyviewer/ViewerCommandLine.h"

sViewerOptions ParseViewerArguments(QStringList args)
{
    sViewerOptions options;
    int i = 0;
    while (i < args.size()) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        int take = 0;
        if (a == QLatin1String("-ld") && hasValue) {
            options.historyFolder = args[i + 1];
            take = 2;
        } else if (a == QLatin1String("-language") && hasValue) {
            options.language = args[i + 1];
            take = 2;
        } else if (a == QLatin1String("-source") && hasValue) {
            const QString& kind = args[i + 1];
            if ((kind == QLatin1String("user") || kind == QLatin1String("channel")) && i + 2 < args.size()) {
                options.source = kind == QLatin1String("user") ? sViewerOptions::Source::User
                                                               : sViewerOptions::Source::Channel;
                options.sourceName = args[i + 2];
                take = 3;
            } else if (kind == QLatin1String("events")) {
                options.source = sViewerOptions::Source::Events;
                take = 2;
            }
        } else if (a == QLatin1String("-monitor") && hasValue) {
            bool ok = false;
            const int value = args[i + 1].toInt(&ok, 10);
            options.monitor = ok ? value : -1;
            take = 2;
        }
        if (take > 0) {
            // The fresh start lets a skipped option meet its value once the items between are
            // gone: "-source -ld C:\h user bob" skips -source at first, takes -ld, then reads
            // "-source user bob". Each restart shortens the list, so the loop ends.
            args.erase(args.begin() + i, args.begin() + i + take);
            i = 0;
        } else {
            ++i;
        }
    }
    return options;
}
