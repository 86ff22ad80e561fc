#pragma once
#include <QString>

// The file-name part of a conversation partner's history files (<part>.hvlog, and the recent
// private messages prv_<part>.hvph). A name that is already a safe file name, holds no unpaired
// surrogate, does not end like a shortened name and fits the file system's limit is used as it
// is, so existing histories keep their files. Any other name gets a stable form: what is usable
// of it, cut to fit, followed by "~" and 16 hex digits of a digest of the whole name, so two
// partners never share one file and a partner always gets the same one.
QString HistoryFileName(const QString& partner);

// The longest part in UTF-8 bytes: the file system allows 255, and the longest name made of it
// is the repair's copy ".hvlog.damaged" or the rewrite's hidden ".<part>.hvlog.XXXXXX".
constexpr int kHistoryFileNameBytes = 240;
