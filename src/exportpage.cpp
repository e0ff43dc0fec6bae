#include "exportpage.h"

#include <cstddef>
#include <string_view>

#include "platform/files.h"

namespace exportpage {

const char kPageFileName[] = "База фильмов.htm";

namespace {

// The page's fixed lines are written here in UTF-8 for readability, but the page is
// Windows-1251. The core has no Qt and no iconv, so this turns the few characters those
// lines use (ASCII and the Cyrillic letters А..я, Ё, ё) into their bytes. It is meant for
// the literals below only: anything else is a programming error and shows as "?".
std::string cp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const auto trail = static_cast<unsigned char>(utf8[++i]);
            const unsigned code = ((lead & 0x1Fu) << 6) | (trail & 0x3Fu);
            if (code >= 0x410 && code <= 0x44F) { // А..я are 0xC0..0xFF in order
                out += static_cast<char>(0xC0 + (code - 0x410));
                continue;
            }
            if (code == 0x401) { // Ё
                out += static_cast<char>(0xA8);
                continue;
            }
            if (code == 0x451) { // ё
                out += static_cast<char>(0xB8);
                continue;
            }
        }
        out += '?';
    }
    return out;
}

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
    line("<html>");
    line("<head>");
    line(cp1251("<title>База фильмов</title>"));
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
    line("</head>");
    line("<body>");
    line("<div align=\"center\">");
    line(cp1251("  <h3>На данный момент в базе содержатся следующие фильмы:</h3>"));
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
               const std::string& dateText) {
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
