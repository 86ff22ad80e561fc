// The server's login-name template and the gender guess for a new name.
#include "client/accounts/hvAccounts.h"

#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/MachineFacts.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "platform/IniFile.h"

namespace {
const char* const Placeholders[] = {"%WINDOWS_USER%",       "%COMPUTER_NAME%",    "%DOMAIN_NAME_DISPLAY%",
                                    "%DOMAIN+DIRECTORY+NAME%", "%DIRECTORY+NAME%", "%NAME+DIRECTORY%"};

const char FemaleNames[] =
    "Татьяна,Елена,Ольга,Наталья,Ирина,Валентина,Мария,Галина,Анна,Светлана,Людмила,Нина,Екатерина,Надежда,"
    "Марина,Юлия,Любовь,Лидия,Александра,Вера,Анастасия,Тамара,Лариса,Наталия,Зинаида,Антонина,Евгения,Раиса,"
    "Оксана,Виктория,Алла,Клавдия,Зоя,Маргарита,Дарья,Елизавета,Инна,Ксения,Евдокия,Полина,Лилия,Валерия,Софья,"
    "Кристина,Олеся,Пелагея,Жанна,Алина,Алена,Римма,Варвара,Таисия,Яна,Вероника,Алевтина,Прасковья,Роза,Диана,"
    "Ираида,Альбина,Эльвира,Серафима,Нелли,Майя,София,Дина,Ангелина,Алиса,Фаина,Кира,Карина,Анжелика,Ульяна,"
    "Инесса,Арина,Элеонора,Анжела,Эльмира,Эмма,Марианна,Матрена,Инга,Наиля,Элла,Клара,Гульнара,Альфия,Эмилия,"
    "Василиса,Марфа,Капиталина,Динара,Нинель,Венера,Лия,Ефросинья,Сания,Алефтина,Анфиса,Капитолина,Лада,Алеся,"
    "Ева,Аграфена,Розалия,Милена,Агриппина,Милана,Агафья,Анисья,Федосья,Акулина,Глафира,Просковья,Рахиль,Фекла,"
    "Сарра,Берта,Степанида,Дора,Эсфирь,Агрипина,Федосия,Домна,Аксинья,Федора,Ефросиния,Лукерья,Ревекка,Васса,"
    "Устинья,Саша,Настя,Геля,Анжела,Аня,Тоня,Валя,Лера,Варя,Вика,Галя,Гуля,Даша,Женя,Дуся,Катя,Лена,Лиза,Зина,"
    "Ира,Клава,Ксюша,Лида,Люба,Мила,Рита,Маша,Надя,Наташа,Оля,Рая,Света,Соня,Тома,Таня,Уля,Эля,Юля";

// A value that still holds a placeholder would be replaced for ever; such values lose their
// percent signs so that every expansion ends.
QString defuse(QString value) {
    for (const char* p : Placeholders)
        if (value.contains(QLatin1String(p))) return value.remove(QLatin1Char('%'));
    return value;
}
}  // namespace

QString hvAccounts::ExpandLoginTemplate() const {
    QString t = LoginTemplate;
    for (const char* p : Placeholders) {
        const QString ph = QLatin1String(p);
        for (int pos = t.indexOf(ph); pos >= 0; pos = t.indexOf(ph)) {
            t.remove(pos, ph.size());
            t.insert(pos, defuse(GetPlaceholderValue(ph)));
        }
    }
    return NormaliseNick(t, true);
}

QString hvAccounts::GetPlaceholderValue(const QString& placeholder) const {
    const MachineFacts& facts = machineFacts();
    auto fallback = [&] { return facts.UserName().left(256); };
    if (placeholder == QLatin1String("%WINDOWS_USER%")) return fallback();
    if (placeholder == QLatin1String("%COMPUTER_NAME%")) return facts.ComputerName().left(15);
    if (placeholder == QLatin1String("%DOMAIN_NAME_DISPLAY%")) {
        const QString v = NormaliseNick(facts.UserDisplayName().left(1023), true);
        return v.isEmpty() ? fallback() : v;
    }
    const bool canonical = placeholder == QLatin1String("%DOMAIN+DIRECTORY+NAME%") ||
                           placeholder == QLatin1String("%DIRECTORY+NAME%") ||
                           placeholder == QLatin1String("%NAME+DIRECTORY%");
    if (!canonical) return {};
    QString c = facts.UserCanonicalName().left(1023);
    if (c.isEmpty() || NormaliseNick(c, true).isEmpty()) return fallback();
    const QString sep = QStringLiteral(", ");
    if (placeholder == QLatin1String("%DOMAIN+DIRECTORY+NAME%")) {
        c.replace(QLatin1Char('/'), sep);
    } else {
        const int first = c.indexOf(QLatin1Char('/'));
        if (first >= 0) c.remove(0, first + 1);
        if (placeholder == QLatin1String("%NAME+DIRECTORY%")) {
            // k is the 1-based position of the last "/", 0 without one.
            const int k = c.lastIndexOf(QLatin1Char('/')) + 1;
            c = c.mid(k) + sep + c.left(qMax(0, k - 1));
        }
        c.replace(QLatin1Char('/'), sep);
    }
    return c.isEmpty() ? fallback() : c;
}

bool hvAccounts::IsFemaleName(const QString& name) {
    const QStringList names = QString::fromUtf8(FemaleNames).split(QLatin1Char(','));
    for (const QString& n : names)
        if (name.contains(n, Qt::CaseSensitive)) return true;
    return false;
}
