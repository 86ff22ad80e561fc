#include "client/foundation/text/PackedMessageText.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

QString GetMainMessageText(const QByteArray& packed)
{
    hvDataGet reader;
    reader.SetData(packed);
    if (reader.ReadWord() == 0)
        return QString();
    return reader.ReadStringW16();
}

QString GetQuotedMessageText(const QByteArray& packed)
{
    hvDataGet reader;
    reader.SetData(packed);
    const int count = reader.ReadWord();
    if (count == 0)
        return QString();
    QString text = reader.ReadStringW16();
    if (count >= 2)
        text += QStringLiteral("\n\n> ") + reader.ReadStringW16();
    return text;
}

QByteArray InsertIntoMessageText(const QByteArray& packed, int position, const QString& text)
{
    if (position < 0)
        return packed;
    hvDataGet reader;
    reader.SetData(packed);
    const int count = reader.ReadWord();
    if (count == 0)
        return QByteArray();
    QString main = reader.ReadStringW16();
    if (position > main.size())
        return QByteArray();
    main.insert(position, text);
    return WordToBin(count) + PackStringW16(main) + reader.GetRest();
}
