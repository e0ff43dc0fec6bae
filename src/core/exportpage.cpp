#include "core/exportpage.h"

#include <cstddef>
#include <string_view>

#include "platform/cp1251.h"
#include "platform/files.h"

namespace exportpage {

const char kPageFileName[] = "База фильмов.htm";

namespace {

// Catalog text goes into the page as the user typed it: a name like "Tom & Jerry" or
// "<Untitled>" must show as such in a browser and must never become markup.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Right-aligned in a field of width characters, never cut. The padding counts the
// characters the reader sees, so escaping does not shift the columns of the page.
std::string rightAligned(std::string_view text, std::size_t width) {
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    return std::string(pad, ' ') + escapeHtml(text);
}

std::string entryLine(const catalog::RecordView& record) {
    return "<p>" + std::string(12, ' ') + rightAligned(record.Num, 4) +
           rightAligned(record.Name, 35) + "</p>";
}

// Produces the page line by line (without line ends), so that the text and the file are
// built by the same code.
template <typename Sink>
void emitPage(const catalog::RecordStore& records, const std::string& dateText, Sink&& line) {
    // The fixed lines are written here in UTF-8 for readability; the page is Windows-1251.
    line("<html>");
    line("<head>");
    line(codepage::toCp1251("<title>База фильмов</title>"));
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
    line("</head>");
    line("<body>");
    line("<div align=\"center\">");
    line(codepage::toCp1251("  <h3>На данный момент в базе содержатся следующие фильмы:</h3>"));
    line("</div>");
    line("<blockquote>");
    // Rows 1..N are the records; row 0 and the entry row after them hold none.
    for (int r = 1; r <= records.recordCount(); ++r)
        line(entryLine(records.row(r)));
    line("<div align=\"right\">");
    line(dateText);
    line("</div>");
    line("</blockquote>");
    line("</body>");
    line("</html>");
}

} // namespace

std::string pageText(const catalog::RecordStore& records, const std::string& dateText) {
    std::string text;
    emitPage(records, dateText, [&](const std::string& line) {
        text += line;
        text += "\r\n";
    });
    return text;
}

void writePage(const std::string& path, const catalog::RecordStore& records,
               const std::string& dateText, const std::string& catalogPath) {
    // A page named like the export but standing for the catalog (a link to base.txt) would
    // replace the user's records by a list of their names.
    if (!catalogPath.empty() && platform::sameFile(path, catalogPath))
        throw platform::EInOutError(5);
    // TextFile writes to a temporary file and puts it in place only at close(): a failure
    // anywhere leaves an earlier page whole and no half-written one. If a step throws,
    // the file object's destructor drops the temporary file.
    platform::TextFile page;
    page.assign(path);
    page.rewrite();
    emitPage(records, dateText, [&](const std::string& line) { page.writeLine(line); });
    page.close();
}

} // namespace exportpage
