#pragma once
// What the operating system's regional settings and the old run-time library gave the
// program: today's date text, the separators, the code page of the texts, and the
// application title.

#include <QChar>
#include <QString>
#include <string>
#include <string_view>

namespace regional {

// The user's short date format as a QDate format string, fitted to the catalog's date
// field (fittedDateFormat). The C locale's, which names the month, is the POSIX C
// locale's numeric "MM/dd/yy".
QString shortDateFormat();
// A short date format as the catalog's ten-character date field can hold it: day, month
// and year in the format's order, as numbers ("dd-MMM-yy" becomes "dd-MM-yy"), without
// the day of the week, and, where the format could be longer than ten characters or holds
// marks the code page lacks, without spaces and words, each pair of fields joined by the
// first separator between them. A format without all three fields gives "MM/dd/yy".
QString fittedDateFormat(const QString& format);
// Today's local date alone, in the short date format.
QString todayDateText();
// The separator of the short date format ("." in Russian, "/" in American English).
QChar dateSeparator();
// What the empty "Дата:" field stores: its blank positions and the separators.
QString emptyDateGiven();
// The user's decimal separator.
QChar decimalSeparator();
// The separator of a table's fields that the user's spreadsheet reads: the regional setting
// where the system keeps one (Windows), elsewhere ";" where the decimal separator is ","
// (a "," there belongs to the numbers), else ",".
char listSeparator();

// Windows-1251 bytes to text and back. toCp1251 sets *ok to false when some character has
// no byte in the code page (and then the result must not be stored).
QString fromCp1251(std::string_view bytes);
std::string toCp1251(const QString& text, bool* ok = nullptr);

// The program file's name without its folder, cut before its first ".", every character
// after the first in lower case.
QString applicationTitle();
// The same rule for a given file path (the rule itself, for the tests).
QString titleFromFileName(const QString& filePath);

} // namespace regional
