#pragma once
// Catalogs for tests that need many or realistic records: every field as wide as its line
// allows, in Windows-1251 Cyrillic, so that a round trip through the file loses nothing.

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/catalog.h"

namespace testsupport {

// A record of the given fields in column order (Num, Name, Kol, ...); the rest are empty.
catalog::Record recordOf(std::initializer_list<std::string> fields);

// Record `number` of a catalog of full-width records. Two variants give two different
// catalogs of the same size, so that a rewrite always changes the bytes on disk.
catalog::Record fullWidthRecord(int number, int variant = 0);
std::vector<catalog::Record> fullWidthRecords(int count, int variant = 0);

// The bytes such records have in the catalog file: each record's line and CR LF.
std::string catalogBytes(const std::vector<catalog::Record>& records);

// The catalog file that the tests of rewrites and of the backup find before each attempt:
// five full-width records, of the other variant than those the tests write.
std::string startingCatalog();

// Loads the catalog file at path as the main window does: BasePath set, CurRow 1 first.
void loadCatalogFile(catalog::Catalog& c, const std::string& path);
// The bytes written into a real file and read back as the program reads a table.
std::string throughFile(const std::string& bytes);

// Runs op and returns the code of the EInOutError it threw, or 0 when it threw none.
int ioErrorCodeOf(const std::function<void()>& op);

// A new catalog file in place whose name the system could not make durable: the failure of
// its code, as the tests tell it from the others.
class NotDurable : public platform::EInOutError {
public:
    explicit NotDurable(int code) : platform::EInOutError(code) {}
};
// A rewrite refused before the file was touched, for the reason given.
class Refused : public platform::Exception {
public:
    explicit Refused(const catalog::Refusal& why)
        : platform::Exception("the catalog file may not be rewritten from memory"), refusal(why) {}
    catalog::Refusal refusal;
};
// The rewrite of rows 1..n as the tests make it: whatever the catalog answers but a save
// made whole is thrown, so that a test that did not expect it fails, and ioErrorCodeOf()
// reads the code of a save not made durable as that of any other failure: NotDurable,
// platform::VersionChanged for a file another program changed, Refused for the other
// refusals and catalog::RecordNotWritable for a record that cannot be written.
void rewrite(catalog::Catalog& c, int n);

} // namespace testsupport

namespace testsupport {
// A refusal that names no place (Unread, Incomplete, Changed).
catalog::Refusal refusalOf(catalog::Refusal::Kind kind);
// The refusals of a catalog file that holds what its records do not, at a line.
catalog::Refusal unkeptAt(catalog::RecordStore::Unkept::Kind kind, int line);
catalog::Refusal unreadableFrom(int line);
} // namespace testsupport

namespace catalog {
// Shows a record in test failures as its eight fields, bytes outside ASCII in hex.
void PrintTo(const Record& record, std::ostream* os);
// Shows a refusal as its kind and place.
void PrintTo(const Refusal& refusal, std::ostream* os);
} // namespace catalog
