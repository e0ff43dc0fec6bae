// Any bytes as a catalog line, and any bytes as the fields of a record: the writer either
// refuses the record or produces exactly one line of 165 characters that reads back as the
// same record. No input can make it write a line break or the end-of-catalog byte where a
// reader would take it as one.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/catalog.h"

namespace {

// Writes the record if it can be written, and checks what was written.
void checkWriter(const catalog::Record& record) {
    std::string written;
    try {
        written = catalog::catalogLine(record);
    } catch (const catalog::RecordNotWritable&) {
        if (catalog::unwritableFields(record).empty())
            std::abort(); // refused for nothing
        return;
    }
    if (!catalog::unwritableFields(record).empty())
        std::abort(); // written although a field cannot be
    if (written.size() != catalog::kLineLength)
        std::abort();
    if (written.find_first_of("\r\n") != std::string::npos || written.front() == 26)
        std::abort();
    const catalog::Record back = catalog::readCatalogLine(written);
    for (int c = 0; c < catalog::kColumnCount; ++c) {
        if (back[c] != catalog::trimControls(record[c]))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as a line of the file: its fields always fit their places.
    const catalog::Record read = catalog::readCatalogLine(input);
    for (const auto& problem : catalog::unwritableFields(read)) {
        if (problem.fault == catalog::FieldFault::TooWide)
            std::abort(); // fields come from fixed positions
    }
    checkWriter(read);

    // The input as the eight fields of a record, as any caller might fill them: each field
    // runs up to the next byte 255 (a letter of the code page like any other elsewhere).
    catalog::Record record;
    std::size_t start = 0;
    for (int c = 0; c < catalog::kColumnCount && start <= input.size(); ++c) {
        const std::size_t end = std::min(input.find('\xFF', start), input.size());
        record[c] = std::string(input.substr(start, end - start));
        start = end + 1;
    }
    checkWriter(record);
    return 0;
}
