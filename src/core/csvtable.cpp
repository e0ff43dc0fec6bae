#include "core/csvtable.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace csvtable {

namespace {

// The line breaks in a span of text: CR LF, LF or a lone CR each count once.
int lineBreaksIn(std::string_view span) {
    int n = 0;
    for (std::size_t i = 0; i < span.size(); ++i) {
        if (span[i] == '\n')
            ++n;
        else if (span[i] == '\r' && (i + 1 == span.size() || span[i + 1] != '\n'))
            ++n;
    }
    return n;
}

// Where the first of the bytes a, b or c stands in text from `from` on, or text.size().
// (string_view::find_first_of looks each byte up in the set with a call of its own.) Eight
// bytes at a time while none of them is one of the three: a field's text is long, and
// seldom holds one before its end.
std::size_t findAnyOf(std::string_view text, std::size_t from, char a, char b, char c) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const auto holdsByte = [](std::uint64_t eight, char byte) {
        const std::uint64_t x = eight ^ (kOnes * static_cast<unsigned char>(byte));
        return ((x - kOnes) & ~x & kHighs) != 0; // some byte of x is 0
    };
    std::size_t i = from;
    for (std::uint64_t eight = 0; i + 8 <= text.size(); i += 8) {
        std::memcpy(&eight, text.data() + i, 8);
        if (holdsByte(eight, a) || holdsByte(eight, b) || holdsByte(eight, c))
            break;
    }
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == a || ch == b || ch == c)
            return i;
    }
    return text.size();
}

} // namespace

TableReader::TableReader(std::string_view text, char separator)
    : text_(text), separator_(separator) {}

bool TableReader::next(TableRow& row) {
    const std::size_t n = text_.size();
    if (at_ >= n)
        return false;
    row.line = line_;
    row.openQuote = false;
    // The strings of the row before are filled again, so that a table of many rows costs
    // no allocation per field; those the row leaves over go at the end.
    std::size_t used = 0;
    const auto nextField = [&]() -> std::string& {
        if (used == row.fields.size())
            row.fields.emplace_back();
        std::string& field = row.fields[used++];
        field.clear();
        return field;
    };
    struct Trim {
        std::vector<std::string>& fields;
        const std::size_t& used;
        ~Trim() { fields.resize(used); }
    } trim{row.fields, used};
    for (;;) {
        std::string& field = nextField();
        if (text_[at_] == '"') {
            ++at_;
            for (;;) {
                const auto* quote =
                    static_cast<const char*>(std::memchr(text_.data() + at_, '"', n - at_));
                const std::size_t end = quote ? static_cast<std::size_t>(quote - text_.data()) : n;
                const std::string_view span = text_.substr(at_, end - at_);
                field += span;
                line_ += lineBreaksIn(span);
                if (!quote) {
                    // The quote was never closed: the field took the rest of the text.
                    at_ = n;
                    row.openQuote = true;
                    return true;
                }
                at_ = end + 1;
                if (at_ < n && text_[at_] == '"') {
                    field += '"';
                    ++at_;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what stands after a closing quote, up to the field's end.
        const std::size_t end = findAnyOf(text_, at_, separator_, '\r', '\n');
        field += text_.substr(at_, end - at_);
        at_ = end;
        if (at_ >= n)
            return true;
        if (text_[at_] == separator_) {
            ++at_;
            if (at_ < n)
                continue;
            nextField(); // a separator at the very end leaves an empty field
            return true;
        }
        // A line break ends the row.
        if (text_[at_] == '\r' && at_ + 1 < n && text_[at_ + 1] == '\n')
            ++at_;
        ++at_;
        ++line_;
        return true;
    }
}

char TableReader::separatorOf(std::string_view text, std::string_view candidates) {
    std::array<std::size_t, 256> count{};
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted)
            ++count[static_cast<unsigned char>(c)];
    }
    char best = ',';
    std::size_t most = 0;
    for (char c : candidates) {
        if (count[static_cast<unsigned char>(c)] > most) {
            most = count[static_cast<unsigned char>(c)];
            best = c;
        }
    }
    return best;
}

void appendRow(std::string& out, const std::vector<std::string_view>& fields, char separator) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            out += separator;
        first = false;
        const bool quote = findAnyOf(field, 0, separator, '\r', '\n') < field.size() ||
                           field.find('"') != std::string_view::npos ||
                           (!field.empty() && (field.front() == ' ' || field.back() == ' '));
        if (!quote) {
            out += field;
            continue;
        }
        out += '"';
        for (std::size_t from = 0;;) {
            const std::size_t quoteAt = field.find('"', from);
            out.append(field.substr(from, quoteAt == std::string_view::npos ? quoteAt
                                                                            : quoteAt + 1 - from));
            if (quoteAt == std::string_view::npos)
                break;
            out += '"'; // doubled
            from = quoteAt + 1;
        }
        out += '"';
    }
    out += "\r\n";
}

} // namespace csvtable
