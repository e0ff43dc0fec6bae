#include "platform/regional.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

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

} // namespace

QString shortDateFormat() {
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    return isNumericDateFormat(format) ? format : QStringLiteral("MM/dd/yy");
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
    QStringDecoder decoder("windows-1251");
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string toCp1251(const QString& text, bool* ok) {
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    if (ok)
        *ok = !encoder.hasError();
    return bytes.toStdString();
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
