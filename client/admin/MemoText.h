#pragma once
#include <QString>

// The multi-line texts the server stores (a channel's greeting, a board section's description)
// break their lines with CR LF, while a memo shows them and hands them back with LF alone (and may
// change other characters on the way). The panel therefore compares and sends them in the stored
// form:
//
// the text to store for what the memo holds now: the stored text itself while the memo still
// holds exactly what it showed when that text was loaded into it; otherwise the memo's text with
// each line break written as CR LF.
QString MemoStoredText(const QString& memo, const QString& shownAtLoad, const QString& storedAtLoad);
