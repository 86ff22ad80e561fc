/*
 * Converts recipient names to and from their packed and label forms, makes a draft's picture part,
 * and retypes an editor's text in place. The packing and unpacking functions must agree on a u24
 * count followed by the names. The two helpers at the end fall back to neutral values while there
 * is no main window.
 */
#include "client/messages/ComposerText.h"

#include "client/parts/Links.h"
#include "client/composer/InputTextTools.h"
#include "client/composer/hvComposer.h"
#include "client/parts/FormFacts.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/composer/ChatPictures.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "richview/RVGraphic.h"
#include "richview/RichViewEdit.h"

QByteArray PackRecipientList(const QStringList& names)
{
    QByteArray out = U24ToBin(names.size());
    for (const QString& n : names)
        AppendStringW8(out, n);
    return out;
}

QStringList UnpackRecipientList(const QByteArray& packed)
{
    hvDataGet d;
    d.SetData(packed);
    const int count = d.ReadU24();
    QStringList names;
    // The Remaining test ends the loop when the count announces more names than the bytes hold, so
    // a wrong count cannot fill the list with empty names.
    for (int i = 0; i < count && d.Remaining() > 0; ++i)
        names << d.ReadStringW8();
    return names;
}

int RecipientListCount(const QByteArray& packed)
{
    hvDataGet d;
    d.SetData(packed);
    return d.ReadU24();
}

QString FormatRecipientNames(const QStringList& names, int k)
{
    QString out;
    // Index k is included. For Ann, Bob, Cid and k = 1 the loop gives "Ann, Bob, ", and the last
    // separator is then swapped for dots: "Ann, Bob...". With k = 2 no name is left over, and the
    // final chop gives "Ann, Bob, Cid".
    for (int i = 0; i <= k && i < names.size(); ++i)
        out += names[i] + QStringLiteral(", ");
    if (k + 1 < names.size()) {
        out.chop(2);
        out += QStringLiteral("...");
    }
    if (out.size() > 1 && (out.endsWith(QLatin1Char(',')) || out.endsWith(QLatin1Char(' '))))
        out.chop(2);
    return out;
}

QByteArray PrepareDraftPicture(const RVGraphic& picture)
{
    sPictureGraphic graphic;
    graphic.Extension = QString::fromLatin1(picture.SourceFormat());
    graphic.Bytes = picture.SourceBytes();
    graphic.Image = picture.CurrentImage();
    if (graphic.Extension.isEmpty())
        graphic.Extension = QStringLiteral("bmp");
    QByteArray unused, part;
    Composer.PreparePicture(unused, part, false, true, false, 10000000, 64000000, -1, nullptr, &graphic,
                            QStringLiteral("g"));
    return part;
}

void ConvertComposerText(RichViewEdit& editor, bool switchLayout)
{
    const QString text = editor.GetPlainText();
    // The caret is read before SetPlainText replaces the items it refers to, and is set again only
    // after Format has laid out the new text.
    const int item = editor.GetCurrentItemNo();
    const int offset = editor.GetOffsetInCurrentItem();
    editor.SetPlainText(switchLayout ? SwitchKeyboardLayout(text) : TransliterateToCyrillic(text));
    editor.Format();
    editor.SetCaret(item, offset);
    editor.viewport()->update();
}

QString composerLang(const char* section, int index)
{
    return MainFormWindow() ? LangString(QLatin1String(section), index) : QString();
}

// The product is cut, not rounded: 21 at a scale of 1.25 is 26.25 and gives 26.
int composerScaled(int value) { return int(value * (MainFormWindow() ? hvLinks::OfMainForm()->formFacts().ScreenScale : 1.0)); }
