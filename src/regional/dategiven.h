#pragma once
// Reading a stored "date given" as the user's regional settings write it.

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace regional {

// A date given as the user's short date format reads it: day, month and year in the
// format's order between two separators, blanks in unfilled positions, a two-digit year
// within the eighty years before and the twenty after this one. The separators are the
// two characters that are neither digits nor spaces, whatever they are, as the "Дата:"
// field reads them (a catalog from a PC with other settings has "05/01/24" or "05-01-24");
// separator is the user's, for a text without two such characters. Anything else is no
// date.
std::optional<QDate> readDateGiven(const QString& stored, const QString& format, QChar separator);

// The three parts of a stored date given, split on its two separators as readDateGiven
// finds them; nothing when it has no two.
std::optional<QStringList> dateGivenParts(const QString& stored, QChar separator);

} // namespace regional
