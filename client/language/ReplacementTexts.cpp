#include "client/language/ReplacementTexts.h"

#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

void ClearReplacementItems(sReplaceSystemMessagesLangItem* items, int& count)
{
    for (int i = 0; i < kMaxReplacementLanguages; ++i) {
        items[i].LanguageName.clear();
        items[i].JoinLines.clear();
        items[i].LeaveLines.clear();
    }
    count = 0;
}

void FillReplacementItems(hvDataGet& data, sReplaceSystemMessagesLangItem* items, int& count)
{
    ClearReplacementItems(items, count);
    if (data.Remaining() <= 0)
        return;
    const int announced = data.ReadByte();
    if (announced > kMaxReplacementLanguages)
        return;
    for (int i = 0; i < announced; ++i) {
        sReplaceSystemMessagesLangItem& item = items[i];
        item.LanguageName = data.ReadStringW8();
        UnpackStringListW8(item.JoinLines, data.ReadStringA16());
        UnpackStringListW8(item.LeaveLines, data.ReadStringA16());
        count = i + 1;
    }
}

int MapVariantByteToIndex(uint8_t value, int n)
{
    if (n <= 0)
        return 0;
    const double band = 256.0 / double(n);
    int index = int(double(value) / band);
    if (index < 0 || index > n - 1)
        index = n - 1;
    return index;
}

QString SelectGenderText(const QString& line, int female)
{
    const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return line;
    if (female == 0)
        return line.left(semicolon);
    if (female == 1)
        return line.mid(semicolon + 1);
    return line;
}

bool FindReplacementText(const sReplaceSystemMessagesLangItem* items, int count, const QString& language, int kind,
                         int female, uint8_t variant, QString& text)
{
    if (kind != 2 && kind != 3)
        return false;
    for (int i = 0; i < count; ++i) {
        if (items[i].LanguageName != language)
            continue;
        const QStringList& lines = kind == 2 ? items[i].JoinLines : items[i].LeaveLines;
        if (lines.isEmpty())
            return false;
        text = SelectGenderText(lines.at(MapVariantByteToIndex(variant, int(lines.size()))), female);
        return true;
    }
    return false;
}
