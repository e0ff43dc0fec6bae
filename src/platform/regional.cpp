#include "platform/regional.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include "platform/cp1251.h"

namespace platform {

namespace {

// A usable short date format holds day, month and year as numbers only.
bool isNumericDateFormat(const QString& format) {
    if (!format.contains(QLatin1Char('d')) || !format.contains(QLatin1Char('M')) ||
        !format.contains(QLatin1Char('y')))
        return false;
    if (format.contains(QLatin1String("MMM")) || format.contains(QLatin1String("ddd")))
        return false;
    return true;
}

// The first character of the format that is not a date letter, a space or a quote.
QChar firstSeparator(const QString& format) {
    for (QChar c : format) {
        if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y') &&
            c != QLatin1Char(' ') && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}

// The date field of a catalog line is ten characters wide. A format that can be longer
// ("yyyy. MM. dd." in Hungarian, "d.MM.yyyy 'г'." in Bulgarian) keeps its order of day,
// month and year and its separator, without spaces and words: "yyyy.MM.dd", "dd.MM.yyyy".
QString fittedDateFormat(const QString& format) {
    const QDate widest(2026, 12, 28);
    if (widest.toString(format).size() <= 10)
        return format;
    QString fitted;
    const QString sep = firstSeparator(format);
    for (QChar c : format) {
        const QString part = c == QLatin1Char('d')   ? QStringLiteral("dd")
                             : c == QLatin1Char('M') ? QStringLiteral("MM")
                             : c == QLatin1Char('y') ? QStringLiteral("yyyy")
                                                     : QString();
        if (part.isEmpty() || fitted.contains(part))
            continue;
        fitted += (fitted.isEmpty() ? QString() : sep) + part;
    }
    return fitted;
}

} // namespace

QString shortDateFormat() {
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    return isNumericDateFormat(format) ? fittedDateFormat(format) : QStringLiteral("MM/dd/yy");
}

QString todayDateText() {
    return QDate::currentDate().toString(shortDateFormat());
}

QChar dateSeparator() {
    const QString format = shortDateFormat();
    for (QChar c : format) {
        if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y'))
            return c;
    }
    return QLatin1Char('/');
}

QChar decimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString fromCp1251(const std::string& bytes) {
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

} // namespace platform
