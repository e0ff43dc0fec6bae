#pragma once
// The HTML page of the film list: number and name of every record and the date of the
// export, in Windows-1251 with CR LF line ends.

#include <string>

#include "core/catalog.h"

namespace exportpage {

// The page's file name, as the file system spells it (UTF-8).
extern const char kPageFileName[];

// The whole page for the records of rows 1..N of the store, with dateText (Windows-1251
// bytes, the user's short date format) on its date line.
std::string pageText(const catalog::RecordStore& records, const std::string& dateText);

// Writes the page to path, replacing an earlier one whole only once the new one is
// complete. Throws platform::EInOutError; with code 5 and touching nothing when path is
// the catalog file at catalogPath itself, however reached (a link, another name of it).
void writePage(const std::string& path, const catalog::RecordStore& records,
               const std::string& dateText, const std::string& catalogPath = {});

} // namespace exportpage
