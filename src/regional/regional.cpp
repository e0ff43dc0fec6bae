#include "regional/regional.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "platform/cp1251.h"
#include "platform/os.h"

namespace regional {

namespace {

bool isDateLetter(QChar c) {
    return c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y');
}

// The format with the month as a number where it names the month ("dd-MMM-yy" becomes
// "dd-MM-yy"), and without the day of the week and what separates it from the date. Qt
// writes such names in English whatever the user's language, and a name may not fit the
// field or the code page; the number in its place keeps the user's order.
QString withNumbersOnly(const QString& format) {
    QString numeric;
    bool quoted = false;
    bool afterWeekday = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            afterWeekday = false;
            numeric += c;
            continue;
        }
        if (quoted || !isDateLetter(c)) {
            // The separator after a weekday belongs to it.
            if (quoted || !afterWeekday)
                numeric += c;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run - 1;
        afterWeekday = c == QLatin1Char('d') && run >= 3;
        if (afterWeekday) {
            // A weekday at the end takes the separator before it along.
            if (i + 1 == format.size())
                while (!numeric.isEmpty() && !isDateLetter(numeric.back()))
                    numeric.chop(1);
            continue;
        }
        numeric += c == QLatin1Char('M') && run >= 3 ? QStringLiteral("MM") : QString(run, c);
    }
    return numeric;
}

// True when what follows the first field of a format, outside quotes, is a space.
bool firstSeparatorIsASpace(const QString& format) {
    bool quoted = false, seenLetter = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (isDateLetter(c))
            seenLetter = true;
        else if (seenLetter)
            return c == QLatin1Char(' ');
    }
    return false;
}

// The date field of a catalog line is ten characters wide, and its text must be in the
// catalog's code page. A format that breaks either ("yyyy. MM. dd." in Hungarian,
// "d.MM.yy 'г'." in Bulgarian, Arabic ones with direction marks) is used without its
// spaces, words and marks: day, month and year as the user's format has them, in its
// order, each pair joined by the first separator that stood between them.
QString fittedNumericFormat(const QString& format) {
    const bool hasMarks = std::any_of(format.cbegin(), format.cend(),
                                      [](QChar c) { return c.category() == QChar::Other_Format; });
    // A space between the fields would be no separator for the date-given field, which
    // tells the fields apart by characters that are not spaces.
    if (!hasMarks && !firstSeparatorIsASpace(format) &&
        QDate(2026, 12, 28).toString(format).size() <= 10)
        return format;
    QString fitted;
    QChar separator;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (isDateLetter(c)) {
            if (!fitted.isEmpty() && fitted.back() != c)
                fitted += separator.isNull() ? QLatin1Char('.') : separator;
            fitted += c;
            separator = QChar();
        } else if (separator.isNull() && c != QLatin1Char(' ') &&
                   c.category() != QChar::Other_Format) {
            separator = c;
        }
    }
    return fitted;
}

} // namespace

QString fittedDateFormat(const QString& format) {
    if (!format.contains(QLatin1Char('d')) || !format.contains(QLatin1Char('M')) ||
        !format.contains(QLatin1Char('y')))
        return QStringLiteral("MM/dd/yy");
    return fittedNumericFormat(withNumbersOnly(format));
}

QString shortDateFormat() {
    const QLocale system = QLocale::system();
    // The C locale's own short format names the month ("d MMM yyyy"); the POSIX C locale's
    // numeric one stands for it.
    if (system.language() == QLocale::C)
        return QStringLiteral("MM/dd/yy");
    return fittedDateFormat(system.dateFormat(QLocale::ShortFormat));
}

QString todayDateText() {
    return QDate::currentDate().toString(shortDateFormat());
}

QChar dateSeparator() {
    const QString format = shortDateFormat();
    const auto separator = std::find_if_not(format.cbegin(), format.cend(), isDateLetter);
    return separator != format.cend() ? *separator : QLatin1Char('/');
}

QString emptyDateGiven() {
    return QStringLiteral("  %1  %1  ").arg(dateSeparator());
}

QChar decimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

char listSeparator() {
    // A setting of several characters, or one a table cannot be separated by, is none.
    if (const auto setting = platform::os::listSeparatorSetting();
        setting && setting->size() == 1 && (*setting)[0] > ' ' && (*setting)[0] < 127 &&
        (*setting)[0] != '"')
        return (*setting)[0];
    return decimalSeparator() == QLatin1Char(',') ? ';' : ',';
}

QString fromCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char b : bytes)
        *out++ = QChar(static_cast<char16_t>(codepage::charOfCp1251(b)));
    return text;
}

std::string toCp1251(const QString& text, bool* ok) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    bool encodable = true;
    for (QChar ch : text) {
        // A half of a surrogate pair is no character of the code page either.
        const int byte = codepage::cp1251ByteOf(ch.unicode());
        if (byte < 0) {
            encodable = false;
            bytes.push_back('?');
        } else {
            bytes.push_back(static_cast<char>(byte));
        }
    }
    if (ok)
        *ok = encodable;
    return bytes;
}

QString titleFromFileName(const QString& filePath) {
    QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle() {
    return titleFromFileName(QCoreApplication::applicationFilePath());
}

} // namespace regional
