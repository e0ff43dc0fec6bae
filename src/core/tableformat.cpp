#include "core/tableformat.h"

#include <string>
#include <vector>

#include "core/catalog.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/os.h"

namespace tableformat {

const char kTableFileName[] = "База фильмов.csv";

const char* const kReportHeaders[2] = {"Строка", "Что сделано"};

const char* const kTableHeaders[catalog::kColumnCount] = {"№",
                                                          "Название фильма",
                                                          "Количество дисков",
                                                          "В главной роли",
                                                          "Последнее изменение",
                                                          "Примечание",
                                                          "Отдал (кому)",
                                                          "Дата"};

namespace {

bool startsFormula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@';
}

struct KnownHeader {
    const char* name; // UTF-8, as normalised (lower case, "е" for "ё", no spaces)
    HeaderMeaning meaning;
};
using M = HeaderMeaning;
constexpr HeaderMeaning number{M::NumberOnly, 0, false, 0};
constexpr HeaderMeaning field(int column, int rank = 0) {
    return {M::Field, column, false, rank};
}
constexpr HeaderMeaning list(int column) {
    return {M::Field, column, true, 0};
}
// The export's own names first; a "Media" or "Носитель" column holds a kind of disk, not a
// count, and is not known.
const KnownHeader kKnownHeaders[] = {
    {"№", number},
    {"номер", number},
    {"number", number},
    {"названиефильма", field(catalog::colName)},
    {"название", field(catalog::colName)},
    {"фильм", field(catalog::colName)},
    {"наименование", field(catalog::colName)},
    {"русскоеназвание", field(catalog::colName)},
    {"title", field(catalog::colName)},
    {"name", field(catalog::colName)},
    {"film", field(catalog::colName)},
    {"movie", field(catalog::colName)},
    {"translatedtitle", field(catalog::colName)},
    {"originaltitle", field(catalog::colName, 1)},
    {"оригинальноеназвание", field(catalog::colName, 1)},
    {"количестводисков", field(catalog::colKol)},
    {"дисков", field(catalog::colKol)},
    {"кол-водисков", field(catalog::colKol)},
    {"количество", field(catalog::colKol)},
    {"кол-во", field(catalog::colKol)},
    {"диски", field(catalog::colKol)},
    {"disks", field(catalog::colKol)},
    {"discs", field(catalog::colKol)},
    {"diskcount", field(catalog::colKol)},
    {"вглавнойроли", field(catalog::colRol)},
    {"актер", field(catalog::colRol)},
    {"главнаяроль", field(catalog::colRol)},
    {"actor", field(catalog::colRol)},
    {"актеры", list(catalog::colRol)},
    {"вролях", list(catalog::colRol)},
    {"actors", list(catalog::colRol)},
    {"cast", list(catalog::colRol)},
    {"starring", list(catalog::colRol)},
    {"последнееизменение", field(catalog::colDate)},
    {"изменено", field(catalog::colDate)},
    {"датаизменения", field(catalog::colDate)},
    {"lastchange", field(catalog::colDate)},
    {"примечание", field(catalog::colText)},
    {"примечания", field(catalog::colText)},
    {"комментарий", field(catalog::colText)},
    {"заметки", field(catalog::colText)},
    {"описание", field(catalog::colText)},
    {"notes", field(catalog::colText)},
    {"comments", field(catalog::colText)},
    {"comment", field(catalog::colText)},
    {"description", field(catalog::colText)},
    {"отдал(кому)", field(catalog::colOut)},
    {"кому", field(catalog::colOut)},
    {"комуотдал", field(catalog::colOut)},
    {"отдал", field(catalog::colOut)},
    {"взял", field(catalog::colOut)},
    {"укого", field(catalog::colOut)},
    {"borrower", field(catalog::colOut)},
    {"loanedto", field(catalog::colOut)},
    {"lentto", field(catalog::colOut)},
    {"дата", field(catalog::colDatOut)},
    {"когдаотдал", field(catalog::colDatOut)},
    {"датавыдачи", field(catalog::colDatOut)},
    {"отдано", field(catalog::colDatOut)},
    {"dateloaned", field(catalog::colDatOut)},
    {"lenton", field(catalog::colDatOut)},
};

bool isSpace(char c) {
    return catalog::isControlOrSpace(c) || static_cast<unsigned char>(c) == 0xA0;
}

// A header name in Windows-1251 as it is compared: without spaces, in lower case, with "е"
// for "ё".
std::string normalised(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (isSpace(c))
            continue;
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
            out += static_cast<char>(b + 32);
        else if (b == 0xA8 || b == 0xB8) // Ё, ё
            out += static_cast<char>(0xE5);
        else
            out += c;
    }
    return out;
}

} // namespace

bool needsFormulaGuard(std::string_view value) {
    const std::size_t first = value.find_first_not_of('\'');
    return first != std::string_view::npos && startsFormula(value[first]);
}

std::string_view formulaGuardRemoved(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'' && needsFormulaGuard(cell.substr(1)))
        return cell.substr(1);
    return cell;
}

std::string formulaGuarded(std::string_view value) {
    std::string cell;
    cell.reserve(value.size() + 1);
    if (needsFormulaGuard(value))
        cell += '\'';
    cell += value;
    return cell;
}

HeaderMeaning headerMeaning(std::string_view name) {
    // The known names in the code page the comparison is made in, converted once.
    static const std::vector<std::string> known = [] {
        std::vector<std::string> names;
        for (const KnownHeader& k : kKnownHeaders)
            names.push_back(codepage::toCp1251(k.name));
        return names;
    }();
    const std::string key = normalised(name);
    for (std::size_t i = 0; i < known.size(); ++i)
        if (key == known[i])
            return kKnownHeaders[i].meaning;
    return {};
}

namespace {

// A file name as the comparison of names takes it: without the trailing dots and spaces
// Windows drops, in lower case (ASCII; the catalog's names are ASCII).
std::string comparedName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool namesFile(const std::string& path, const std::string& file) {
    if (platform::sameFile(path, file))
        return true;
    // No file there yet (or it cannot be seen): the same name in the same folder.
    return comparedName(platform::os::nameOf(path)) == comparedName(platform::os::nameOf(file)) &&
           platform::sameFile(platform::os::folderOf(path), platform::os::folderOf(file));
}

} // namespace

Refusal refusalOf(const std::string& path, const std::string& catalogPath) {
    if (catalogPath.empty())
        return Refusal::None;
    if (namesFile(path, catalogPath))
        return Refusal::CatalogFile;
    const std::string backup =
        platform::joinPath(platform::os::folderOf(catalogPath), catalog::kBackupFileName);
    if (namesFile(path, backup))
        return Refusal::BackupFile;
    return Refusal::None;
}

void writeTableFile(const std::string& path, std::string_view text) {
    platform::TextFile table;
    table.assign(path);
    table.rewrite();
    table.write(text);
    table.close();
}

} // namespace tableformat
