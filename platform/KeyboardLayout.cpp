#include "platform/KeyboardLayout.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The layouts the server was set up with ("us,de"), or empty.
QString xkbLayouts(::Display* d)
{
    const Atom rules = XInternAtom(d, "_XKB_RULES_NAMES", True);
    if (rules == None)
        return QString();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QString layouts;
    if (XGetWindowProperty(d, DefaultRootWindow(d), rules, 0, 1024, False, XA_STRING, &type, &format, &items,
                           &after, &data) == Success && data && format == 8) {
        // Five texts one after another, each ended by a zero byte: rules, model, layouts, ...
        const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(items));
        const QList<QByteArray> parts = all.split('\0');
        if (parts.size() > 2)
            layouts = QString::fromLatin1(parts[2]);
    }
    if (data)
        XFree(data);
    return layouts;
}

}  // namespace

QString LayoutAbbrevOfName(const QString& layout)
{
    const QString name = layout.trimmed().toLower();
    if (name == QLatin1String("us") || name == QLatin1String("gb") || name.startsWith(QLatin1String("en")))
        return QStringLiteral("EN");
    return name.left(2).toUpper();
}

QString KeyboardLayoutAbbrev()
{
    static X11Connection connection;
    if (connection.Open()) {
        ::Display* d = static_cast<::Display*>(connection.Handle());
        const QStringList layouts = xkbLayouts(d).split(QLatin1Char(','), Qt::SkipEmptyParts);
        XkbStateRec state{};
        int group = 0;
        if (XkbGetState(d, XkbUseCoreKbd, &state) == Success)
            group = state.group;
        if (group >= 0 && group < layouts.size())
            return LayoutAbbrevOfName(layouts[group]);
    }
    if (QInputMethod* method = QGuiApplication::inputMethod()) {
        const QString code = QLocale::languageToCode(method->locale().language());
        if (!code.isEmpty() && code != QLatin1String("C"))
            return code.left(2).toUpper();
    }
    return QString();
}
