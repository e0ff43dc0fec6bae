// Any bytes as the catalog file: loading never crashes or hangs, the rewrite writes each
// loaded record's line or refuses and leaves the file as it was, and the records loaded
// again are the same records.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include "core/catalog.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/brelvo-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
    }();
    return path;
}

void load(catalog::Catalog& c, const std::string& path) {
    c.BasePath = path;
    c.CurRow = 1;
    c.loadRecords();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = folder() + "/base.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    catalog::Catalog first;
    load(first, path);
    if (first.CurRow != first.records.entryRow())
        std::abort();
    // A file that holds more than its records (text after the end mark, long lines, a line
    // break inside a line, letters a UTF-8 file has and Windows-1251 lacks, an encoding
    // that is not read) is refused, and the refusal leaves the file as it was.
    const catalog::Refusal refusal = first.whyNotWritable();
    catalog::RewriteOutcome written;
    try {
        written = first.rewrite(first.records.recordCount());
    } catch (const platform::EInOutError&) {
        std::abort();
    }
    if (written.kind == catalog::RewriteOutcome::Kind::NotWritable ||
        written.refusal.kind == catalog::Refusal::Kind::Changed)
        std::abort();
    if (written.kind == catalog::RewriteOutcome::Kind::Refused) {
        if (!(refusal == written.refusal))
            std::abort();
        std::ifstream in(path, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        if (now != std::string(reinterpret_cast<const char*>(data), size))
            std::abort();
        return 0;
    }
    if (refusal)
        std::abort();
    // Lines copied as they stood and lines written from their fields alike: the file is
    // each record's written line, nothing else.
    std::string expected;
    for (int r = 1; r <= first.records.recordCount(); ++r)
        expected += catalog::catalogLine(first.records.row(r)) + "\r\n";
    {
        std::ifstream in(path, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (written != expected)
            std::abort();
    }

    catalog::Catalog second;
    load(second, path);
    if (second.records.rowCount() != first.records.rowCount())
        std::abort();
    for (int r = 1; r <= first.records.recordCount(); ++r) {
        if (!(first.records.row(r) == second.records.row(r)))
            std::abort();
    }
    return 0;
}
