/*
 * Builds catalog records whose content follows from a number and a variant alone, and turns the
 * catalog's answers into forms a test can compare. The same call gives the same bytes each time,
 * so an expected file can be computed with catalogBytes() instead of being stored. rewrite() turns
 * each outcome other than a durable save into an exception, and ioErrorCodeOf() turns the I/O ones
 * back into a number. The PrintTo overloads at the end make records and refusals readable in test
 * output.
 */
#include "samples.h"

#include "tempdir.h"

namespace testsupport {

namespace {

// Cyrillic letters (0xC0..0xFF in Windows-1251) with a space now and then, never at either
// end, since reading a line trims the ends of every field.
std::string cyrillicText(int width, int seed) {
    std::string text(static_cast<std::size_t>(width), ' ');
    for (int k = 0; k < width; ++k) {
        // Places 5, 14, 23 and so on become spaces, except where one would be the last: with width
        // 15, place 14 stays a letter.
        const bool space = k % 9 == 5 && k != 0 && k != width - 1;
        // The step 7 shares no factor with 64, so 64 places in a row run through 64 different
        // codes before one repeats. The seed must not be negative, or the remainder could fall
        // below 0xC0.
        text[static_cast<std::size_t>(k)] =
            space ? ' ' : static_cast<char>(0xC0 + (seed + k * 7) % 64);
    }
    return text;
}

} // namespace

catalog::Record recordOf(std::initializer_list<std::string> fields) {
    catalog::Record r;
    int column = 0;
    // The column is not checked here: pass at most kColumnCount fields.
    for (const auto& f : fields)
        r[column++] = f;
    return r;
}

catalog::Record fullWidthRecord(int number, int variant) {
    // The variant shifts the seed by 17, which is no multiple of 64, so every letter differs
    // between the two variants. Record 1 has seed 31 in variant 0 and 48 in variant 1.
    const int seed = number * 31 + variant * 17;
    catalog::Record r;
    r.Num = std::to_string(number);
    r.Name = cyrillicText(catalog::kFieldWidths[catalog::colName], seed);
    // Stays within 100..999, so it is three digits wide for any number from 0 up: 899 gives 999
    // and 900 gives 100 in variant 0.
    r.Kol = std::to_string(100 + (number + variant) % 900);
    r.Rol = cyrillicText(catalog::kFieldWidths[catalog::colRol], seed + 1);
    r.Date = variant == 0 ? "21.12.2024" : "03.01.2025";
    r.Text = cyrillicText(catalog::kFieldWidths[catalog::colText], seed + 2);
    r.Out = cyrillicText(catalog::kFieldWidths[catalog::colOut], seed + 3);
    r.DatOut = variant == 0 ? "01.02.03" : "04.05.06";
    return r;
}

std::vector<catalog::Record> fullWidthRecords(int count, int variant) {
    std::vector<catalog::Record> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        records.push_back(fullWidthRecord(i, variant));
    return records;
}

std::string catalogBytes(const std::vector<catalog::Record>& records) {
    std::string bytes;
    bytes.reserve(records.size() * (catalog::kLineLength + 2));
    for (const auto& r : records)
        bytes += catalog::catalogLine(r) + "\r\n";
    return bytes;
}

std::string startingCatalog() {
    return catalogBytes(fullWidthRecords(5, 1));
}

void loadCatalogFile(catalog::Catalog& c, const std::string& path) {
    c.BasePath = path;
    c.CurRow = 1;
    c.loadRecords();
}

int ioErrorCodeOf(const std::function<void()>& op) {
    try {
        // Only EInOutError becomes a code. Other exceptions, Refused among them, pass through to
        // the test.
        op();
    } catch (const platform::EInOutError& e) {
        return e.ErrorCode;
    }
    return 0;
}

std::string throughFile(const std::string& bytes) {
    // Declared before the file object, so the folder is removed after that object is gone.
    TempDir dir;
    writeFile(dir.file("table.csv"), bytes);
    platform::TextFile file;
    file.assign(dir.file("table.csv"));
    file.reset();
    platform::Bytes text;
    file.readAll(text);
    file.close();
    return {text.data(), text.size()};
}

void rewrite(catalog::Catalog& c, int n) {
    const catalog::RewriteOutcome outcome = c.rewrite(n);
    // Looked at before the kind, so that even an outcome of kind Done throws when its name on disk
    // was not made durable.
    if (outcome.notDurable != 0)
        throw NotDurable(outcome.notDurable);
    switch (outcome.kind) {
    case catalog::RewriteOutcome::Kind::Done: break;
    case catalog::RewriteOutcome::Kind::Refused:
        if (outcome.refusal.kind == catalog::Refusal::Kind::Changed)
            throw platform::VersionChanged();
        throw Refused(outcome.refusal);
    case catalog::RewriteOutcome::Kind::NotWritable:
        throw catalog::RecordNotWritable(outcome.row, outcome.problems);
    }
}

catalog::Refusal refusalOf(catalog::Refusal::Kind kind) {
    return {kind, {}};
}

catalog::Refusal unkeptAt(catalog::RecordStore::Unkept::Kind kind, int line) {
    return {catalog::Refusal::Kind::Unkept, {kind, line}};
}

catalog::Refusal unreadableFrom(int line) {
    return {catalog::Refusal::Kind::UnreadableEncoding, {}, line};
}

} // namespace testsupport

namespace catalog {

// GoogleTest finds PrintTo through the namespace of its argument, so both overloads must stay in
// catalog.
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << "{refusal " << static_cast<int>(refusal.kind) << ", unkept "
        << static_cast<int>(refusal.unkept.kind) << " at line " << refusal.unkept.line << " row "
        << refusal.unkept.row << " column " << refusal.unkept.column << ", line " << refusal.line
        << "}";
}

void PrintTo(const Record& record, std::ostream* os) {
    static const char hex[] = "0123456789ABCDEF";
    *os << "{";
    for (int c = 0; c < kColumnCount; ++c) {
        *os << (c ? ", \"" : "\"");
        // The byte must be unsigned: as a signed char, 0xC7 would be negative and index outside
        // the hex table. Backslash and quote are written as \x5C and \x22, which keeps the quoted
        // text unambiguous.
        for (unsigned char ch : record[c]) {
            if (ch >= 32 && ch < 127 && ch != '\\' && ch != '"')
                *os << static_cast<char>(ch);
            else
                *os << "\\x" << hex[ch >> 4] << hex[ch & 15];
        }
        *os << "\"";
    }
    *os << "}";
}

} // namespace catalog
