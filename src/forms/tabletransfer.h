#pragma once
// What the two table commands of the main window need from the windows' side: the file
// dialogs and the rules of the user's regional settings that the import follows.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/tableimport.h"

class QWidget;

namespace tabletransfer {

// The save dialog of the export, in folder with the table's own file name; replacing an
// existing file asks first. The chosen path, or an empty one when the user cancelled.
QString chooseTableToWrite(QWidget* parent, const std::string& folder);
// The open dialog of the import, in folder. The chosen path, or an empty one.
QString chooseTableToRead(QWidget* parent, const std::string& folder);

// A date given from a table as the record stores it (Windows-1251), or nothing when it does
// not read as one: the date field's own form (two positions, the user's separator, two,
// the separator, two year digits; day and month may be blank) stays as it is, and any other
// date the user's format reads (a four-digit year) is written in that form.
std::optional<std::string> dateGivenToStore(std::string_view cell);

// A date of change from a table as the record stores it (as it stands), or nothing when it
// does not read as a date.
std::optional<std::string> dateOfChangeToStore(std::string_view cell);

// The import's rules under the user's regional settings, today.
tableimport::Rules importRules();

} // namespace tabletransfer
