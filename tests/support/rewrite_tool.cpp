// Runs catalog operations in a process of their own, so that tests can kill it in the
// middle of a rewrite or run it with failing system calls preloaded.
//
//   brelvo_rewrite_tool <folder> <records> [repeat]
//       Writes a catalog of <records> full-width records to <folder>/base.txt with the
//       catalog rewrite, <repeat> times (1 when not given); successive passes alternate
//       between two versions of the records, so each pass changes the file.
//   brelvo_rewrite_tool again <folder> <records>
//       Writes a catalog of <records> full-width records, then, with the same catalog in
//       memory, adds one more record and writes it again, as the next Add of the same
//       copy would. Prints the outcome of each ("rewrite ok", "rewrite error <code>",
//       "rewrite refused") and, between them, "writable" or "refused: <why>".
//   brelvo_rewrite_tool load <folder> [backup]
//       Loads <folder>/base.txt as the main window does (keeping the file read at
//       <folder>/base.bak when "backup" is given) and prints what it got:
//       "records N rows R currow C", one "record <line>" per record, the outcome of
//       loading ("load ok" or "load error <code>"), then tries to write the records back
//       and prints "rewrite ok", "rewrite error <code>" or "rewrite refused".
//   brelvo_rewrite_tool saves <folder> <n>
//       Loads <folder>/base.txt with its backup <folder>/base.bak as the main window does,
//       then adds a record and saves <n> times, and ends the run. Prints "save ok" or
//       "save error <code>" for each save and "end" at the end, each followed by
//       "told <code>" when the user would hear then that base.bak is stale.
//
// A failed operation also goes to stderr as "EInOutError <code>: <text>". Exit status:
// 0 success, 1 usage, 2 EInOutError, 3 any other refusal.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/catalog.h"
#include "samples.h"

namespace {

int report(const platform::Exception& e) {
    if (const auto* late = dynamic_cast<const testsupport::NotDurable*>(&e)) {
        std::fprintf(stderr, "EInOutError %d: CatalogNotDurable %d: the new file is in place\n",
                     late->ErrorCode, late->ErrorCode);
        return 2;
    }
    if (const auto* io = dynamic_cast<const platform::EInOutError*>(&e)) {
        std::fprintf(stderr, "EInOutError %d: %s\n", io->ErrorCode, io->what());
        return 2;
    }
    std::fprintf(stderr, "Exception: %s\n", e.what());
    return 3;
}

int rewriteMany(const std::string& folder, int count, int repeat) {
    catalog::Catalog c;
    c.BasePath = platform::joinPath(folder, catalog::kCatalogFileName);
    try {
        for (int pass = 0; pass < repeat; ++pass) {
            catalog::RecordStore fresh;
            for (auto& r : testsupport::fullWidthRecords(count, pass % 2))
                fresh.append(std::move(r));
            c.records = std::move(fresh);
            testsupport::rewrite(c, c.records.recordCount());
        }
    } catch (const platform::Exception& e) {
        return report(e);
    }
    return 0;
}

void rewriteAndSay(catalog::Catalog& c) {
    try {
        testsupport::rewrite(c, c.records.recordCount());
        std::printf("rewrite ok\n");
    } catch (const platform::EInOutError& e) {
        report(e);
        std::printf("rewrite error %d\n", e.ErrorCode);
    } catch (const platform::Exception& e) {
        std::printf("rewrite refused\n");
    }
}

int again(const std::string& folder, int count) {
    catalog::Catalog c;
    c.BasePath = platform::joinPath(folder, catalog::kCatalogFileName);
    for (auto& r : testsupport::fullWidthRecords(count))
        c.records.append(std::move(r));
    rewriteAndSay(c);
    const catalog::Refusal why = c.whyNotWritable();
    std::printf("%s\n", why ? ("refused: " + std::to_string(static_cast<int>(why.kind))).c_str()
                            : "writable");
    c.records.append(testsupport::fullWidthRecord(count + 1));
    rewriteAndSay(c);
    return 0;
}

int load(const std::string& folder, bool backup) {
    catalog::Catalog c;
    c.BasePath = platform::joinPath(folder, catalog::kCatalogFileName);
    if (backup)
        c.BackupPath = platform::joinPath(folder, catalog::kBackupFileName);
    c.CurRow = 1;
    int status = 0;
    std::string outcome = "load ok";
    try {
        c.loadRecords();
    } catch (const platform::EInOutError& e) {
        status = report(e);
        outcome = "load error " + std::to_string(e.ErrorCode);
    }
    std::printf("records %d rows %d currow %d\n", c.records.recordCount(), c.records.rowCount(),
                c.CurRow);
    for (int r = 1; r <= c.records.recordCount(); ++r)
        std::printf("record %s\n", catalog::catalogLine(c.records.row(r)).c_str());
    std::printf("%s\n", outcome.c_str());
    try {
        testsupport::rewrite(c, c.records.recordCount());
        std::printf("rewrite ok\n");
    } catch (const platform::EInOutError& e) {
        std::printf("rewrite error %d\n", e.ErrorCode);
    } catch (const platform::Exception& e) {
        std::printf("rewrite refused\n");
    }
    return status;
}

void sayWhatTheUserHears(catalog::Catalog& c) {
    if (const auto stale = c.takeBackupNotice())
        std::printf("told %d\n", stale->code);
}

int saves(const std::string& folder, int n) {
    catalog::Catalog c;
    c.BackupPath = platform::joinPath(folder, catalog::kBackupFileName);
    testsupport::loadCatalogFile(c, platform::joinPath(folder, catalog::kCatalogFileName));
    for (int i = 0; i < n; ++i) {
        c.records.append(testsupport::fullWidthRecord(c.records.recordCount() + 1));
        const int code =
            testsupport::ioErrorCodeOf([&] { testsupport::rewrite(c, c.records.recordCount()); });
        if (code == 0)
            std::printf("save ok\n");
        else
            std::printf("save error %d\n", code);
        sayWhatTheUserHears(c);
    }
    c.endRun();
    std::printf("end\n");
    sayWhatTheUserHears(c);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "load")
        return load(argv[2], false);
    if (argc == 4 && std::string(argv[1]) == "load" && std::string(argv[3]) == "backup")
        return load(argv[2], true);
    if (argc == 4 && std::string(argv[1]) == "saves")
        return saves(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "again")
        return again(argv[2], std::atoi(argv[3]));
    if (argc == 3 || argc == 4) {
        const int count = std::atoi(argv[2]);
        const int repeat = argc == 4 ? std::atoi(argv[3]) : 1;
        if (count >= 0 && count <= catalog::kMaxRecords && repeat > 0)
            return rewriteMany(argv[1], count, repeat);
    }
    std::fprintf(stderr,
                 "usage: %s <folder> <records> [repeat]\n       %s load <folder> [backup]\n",
                 argv[0], argv[0]);
    return 1;
}
