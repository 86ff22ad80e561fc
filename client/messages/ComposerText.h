#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class RVGraphic;
class RichViewEdit;

// The composer's small pure pieces: the packed recipient list (u24 count, then W8 names), the
// recipients as the label and the activity report show them, and a draft's picture.
QByteArray PackRecipientList(const QStringList& names);
// Every name the list holds (empty names too), at most as many as its count announces.
QStringList UnpackRecipientList(const QByteArray& packed);
// The u24 count at the front; 0 for a list too short to hold it.
int RecipientListCount(const QByteArray& packed);
// Names 0..k joined by ", "; "..." in place of the last separator when a name k+1 exists.
QString FormatRecipientNames(const QStringList& names, int k);
// The picture part a draft keeps (type byte 1 and a JPEG), limited to 10,000,000 bytes and
// 64,000,000 pixels, unscaled; empty when the picture cannot be made into one.
QByteArray PrepareDraftPicture(const RVGraphic& picture);
// F8 (switch layout) or F5 (transliterate): the editor's whole text retyped, the caret kept.
void ConvertComposerText(RichViewEdit& editor, bool switchLayout);
// A language text, and a design size times the screen scale (both safe before the main form).
QString composerLang(const char* section, int index);
int composerScaled(int value);
