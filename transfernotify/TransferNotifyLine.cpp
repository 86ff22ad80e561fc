#include "transfernotify/TransferNotifyLine.h"

#include <QtEndian>

namespace {

bool isOption(const QString& item)
{
    return item == QLatin1String("-caption") || item == QLatin1String("-customdata")
        || item == QLatin1String("-data_window") || item == QLatin1String("-popup_window")
        || item == QLatin1String("-flash");
}

void apply(sTransferNotifyLine& line, const QString& option, const QString& value)
{
    if (option == QLatin1String("-caption"))
        line.Caption = TransferNotifyCaptionText(TransferNotifyHexBytes(value));
    else if (option == QLatin1String("-customdata"))
        line.CustomData = TransferNotifyHexBytes(value);
    else if (option == QLatin1String("-data_window"))
        line.DataWindow = value;
    else if (option == QLatin1String("-popup_window"))
        line.PopupWindow = value;
    else if (option == QLatin1String("-flash"))
        line.FlashText = value;
}

}  // namespace

QByteArray TransferNotifyHexBytes(const QString& text)
{
    if (text.size() % 2 != 0)
        return QByteArray();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return QByteArray();
    }
    return QByteArray::fromHex(text.toLatin1());
}

QString TransferNotifyCaptionText(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() % 2 != 0)
        return QString();
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

sTransferNotifyLine ParseTransferNotifyLine(const QStringList& commandLine)
{
    sTransferNotifyLine line;
    QStringList items = commandLine.mid(1);
    // An applied option leaves the list with its value, and the scan starts over: whatever an
    // option's value was, it is never read again as an item of its own.
    qsizetype i = 0;
    while (i < items.size()) {
        if (isOption(items[i]) && i + 1 < items.size()) {
            apply(line, items[i], items[i + 1]);
            items.remove(i, 2);
            i = 0;
        } else {
            ++i;
        }
    }
    return line;
}
