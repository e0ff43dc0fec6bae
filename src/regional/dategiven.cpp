/*
 * Turns stored text into a date in two steps: dateGivenParts cuts it into three pieces, then
 * readDateGiven matches them to day, month and year by where d, M and y first occur in the format.
 * The format's own separators play no part. Failure at either step gives nullopt.
 */
#include "regional/dategiven.h"

#include <QStringList>

namespace regional {

std::optional<QStringList> dateGivenParts(const QString& stored, QChar separator) {
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if ((stored[i] < QLatin1Char('0') || stored[i] > QLatin1Char('9')) &&
            stored[i] != QLatin1Char(' '))
            marks << i;
    // Here a space can separate too: "05 01 24" has no marks, yet splits into three on a space.
    if (marks.size() != 2) {
        const QStringList parts = stored.split(separator);
        return parts.size() == 3 ? std::optional<QStringList>(parts) : std::nullopt;
    }
    return QStringList{stored.left(marks[0]), stored.mid(marks[0] + 1, marks[1] - marks[0] - 1),
                       stored.mid(marks[1] + 1)};
}

std::optional<QDate> readDateGiven(const QString& stored, const QString& format, QChar separator) {
    const std::optional<QStringList> split = dateGivenParts(stored, separator);
    if (!split)
        return std::nullopt;
    const QStringList& parts = *split;
    const qsizetype dayAt = format.indexOf(QLatin1Char('d'));
    const qsizetype monthAt = format.indexOf(QLatin1Char('M'));
    const qsizetype yearAt = format.indexOf(QLatin1Char('y'));
    if (dayAt < 0 || monthAt < 0 || yearAt < 0)
        return std::nullopt;
    // Which part is which: their order in the format.
    const auto place = [&](qsizetype at) {
        // Counts the fields starting earlier: in "dd.MM.yy" they start at 0, 3 and 6, giving
        // places 0, 1 and 2.
        return int(at > dayAt) + int(at > monthAt) + int(at > yearAt);
    };
    int values[3] = {};
    qsizetype yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        // The limit of four also keeps toInt from overflowing.
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        values[i] = part.toInt();
        if (i == place(yearAt))
            yearDigits = part.size();
    }
    const int day = values[place(dayAt)];
    const int month = values[place(monthAt)];
    int year = values[place(yearAt)];
    // In 2026, 46 becomes 2046 and stays, while 47 becomes 2047, beyond the limit, and drops to
    // 1947.
    if (yearDigits <= 2) {
        const int thisYear = QDate::currentDate().year();
        year += thisYear / 100 * 100;
        if (year > thisYear + 20)
            year -= 100;
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace regional
