// Any text as a catalog line: reading never fails, and a record that fits its line reads
// back from the line written for it as the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const catalog::Record record = catalog::readCatalogLine(line);
    if (!catalog::fieldsTooWide(record).empty())
        std::abort(); // fields come from fixed positions: they always fit
    const std::string written = catalog::catalogLine(record);
    if (written.size() != catalog::kLineLength)
        std::abort();
    if (!(catalog::readCatalogLine(written) == record))
        std::abort();
    return 0;
}
