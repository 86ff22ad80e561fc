#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The command line of the file-transfer notification program, read the way the program has
// always read it: the first item stands where a program path would ("-halvenor") and is skipped;
// every option is followed by its value as an item of its own; option names are compared exactly;
// items that are no option are skipped, and an option given twice takes its later value.
//
//   -caption <hex of the caption's UTF-16LE bytes>   -customdata <hex>
//   -data_window <channel name of the client window that gets the reports>
//   -popup_window <name of the window the notifier brings up>   -flash 1|0
struct sTransferNotifyLine {
    QByteArray CustomData;
    QString Caption;
    QString DataWindow;    // empty until given
    QString PopupWindow;   // empty until given
    QString FlashText;
    // Both windows are needed; without them the program ends at once, silently.
    bool Complete() const { return !DataWindow.isEmpty() && !PopupWindow.isEmpty(); }
    bool Flash() const { return FlashText == QLatin1String("1"); }
};

// `commandLine` is the list the client builds, "-halvenor" first.
sTransferNotifyLine ParseTransferNotifyLine(const QStringList& commandLine);

// Two hexadecimal digits a byte, either case. A text of odd length, or one with anything but
// hexadecimal digits, gives no bytes at all.
QByteArray TransferNotifyHexBytes(const QString& text);
// UTF-16LE code units; an empty or odd-length byte string gives an empty text.
QString TransferNotifyCaptionText(const QByteArray& bytes);
