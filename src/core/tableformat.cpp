#include "core/tableformat.h"

#include <string>
#include <vector>

#include "platform/cp1251.h"

namespace tableformat {

const char kTableFileName[] = "База фильмов.csv";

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
    const char* name; // UTF-8, as normalised (lower case, "е" for "ё")
    HeaderMeaning meaning;
};
using M = HeaderMeaning;
const KnownHeader kKnownHeaders[] = {
    {"№", {M::NumberOnly, 0, false}},
    {"номер", {M::NumberOnly, 0, false}},
    {"number", {M::NumberOnly, 0, false}},
    {"название фильма", {M::Field, catalog::colName, false}},
    {"title", {M::Field, catalog::colName, false}},
    {"name", {M::Field, catalog::colName, false}},
    {"количество дисков", {M::Field, catalog::colKol, false}},
    {"disks", {M::Field, catalog::colKol, false}},
    {"discs", {M::Field, catalog::colKol, false}},
    {"media", {M::Field, catalog::colKol, false}},
    {"в главной роли", {M::Field, catalog::colRol, false}},
    {"actor", {M::Field, catalog::colRol, false}},
    {"actors", {M::Field, catalog::colRol, true}},
    {"cast", {M::Field, catalog::colRol, true}},
    {"starring", {M::Field, catalog::colRol, true}},
    {"последнее изменение", {M::Field, catalog::colDate, false}},
    {"примечание", {M::Field, catalog::colText, false}},
    {"notes", {M::Field, catalog::colText, false}},
    {"comments", {M::Field, catalog::colText, false}},
    {"description", {M::Field, catalog::colText, false}},
    {"отдал (кому)", {M::Field, catalog::colOut, false}},
    {"loaned to", {M::Field, catalog::colOut, false}},
    {"borrower", {M::Field, catalog::colOut, false}},
    {"дата", {M::Field, catalog::colDatOut, false}},
    {"date loaned", {M::Field, catalog::colDatOut, false}},
};

bool isSpace(char c) {
    return catalog::isControlOrSpace(c) || static_cast<unsigned char>(c) == 0xA0;
}

// A header name in Windows-1251 as it is compared: without the spaces around it, in lower
// case, with "е" for "ё".
std::string normalised(std::string_view name) {
    std::size_t begin = 0, end = name.size();
    while (begin < end && isSpace(name[begin]))
        ++begin;
    while (end > begin && isSpace(name[end - 1]))
        --end;
    std::string out(name.substr(begin, end - begin));
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
            c = static_cast<char>(b + 32);
        else if (b == 0xA8 || b == 0xB8) // Ё, ё
            c = static_cast<char>(0xE5);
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

} // namespace tableformat
