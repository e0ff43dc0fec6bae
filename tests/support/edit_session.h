#pragma once
// A catalog folder loaded as the main window loads it (base.txt and base.bak beside it),
// edited through one editor: the tests of the edits on real files share it.

#include <string>
#include <vector>

#include "core/editor.h"
#include "samples.h"
#include "tempdir.h"

namespace testsupport {

struct EditSession {
    TempDir dir;
    catalog::Catalog c;
    catalog::Editor editor{c};

    explicit EditSession(const std::string& bytes) {
        writeFile(path(), bytes);
        c.BackupPath = dir.file("base.bak");
        loadCatalogFile(c, path());
    }
    std::string path() const { return dir.file("base.txt"); }
    // What a file holding every record in memory holds.
    std::string inMemory() const {
        std::vector<catalog::Record> records;
        for (int r = 1; r <= c.records.recordCount(); ++r)
            records.emplace_back(c.records.row(r));
        return catalogBytes(records);
    }
};

} // namespace testsupport
