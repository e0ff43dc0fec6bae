#pragma once
// Reading a stored "date given" as the user's regional settings write it.

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

namespace regional {

// A date given as the user's short date format reads it: day, month and year in the
// format's order between its separators, blanks in unfilled positions, a two-digit year
// within the eighty years before and the twenty after this one. Anything else is no date.
std::optional<QDate> readDateGiven(const QString& stored, const QString& format, QChar separator);

} // namespace regional
